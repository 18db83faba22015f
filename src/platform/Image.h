#pragma once
// Pictures as views and the photo library hand them around: the bytes of an image file (JPEG or
// PNG, its orientation in its own metadata), shared and never changed. Decoding is the media
// layer's job; the platform only stores, moves and shows these bytes.
#include <memory>
#include <string>

#include "base/Value.h"

namespace vyr::platform {

using Image = std::shared_ptr<const Bytes>;

// The image file of that name (extension included) in the application's resources, the top
// folder of the bundle; nullptr when there is none or it cannot be read.
Image imageNamed(const std::string& name);

}  // namespace vyr::platform
