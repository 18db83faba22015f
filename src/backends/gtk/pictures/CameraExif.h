#pragma once
// What a camera writes into its pictures: the date taken, the maker and model (from the
// device's name) and the pixel sizes, as an Exif segment in the JPEG file, and the same as the
// picker's properties of a fresh camera picture.
#include <ctime>
#include <string>

#include "base/Value.h"

namespace vyr::gtk {

struct CameraShot {
  std::string deviceName;
  int width = 0;
  int height = 0;
  std::time_t taken = 0;  // local time is written, as cameras do
};

// The JPEG with an Exif segment right after its start marker; the bytes unchanged when they
// are no JPEG.
Bytes withCameraExif(const Bytes& jpeg, const CameraShot& shot);

// The properties of the shot: "{TIFF}" (Make, Model, DateTime), "{Exif}" (DateTimeOriginal,
// PixelXDimension, PixelYDimension) and "Orientation".
Object cameraProperties(const CameraShot& shot);

}  // namespace vyr::gtk
