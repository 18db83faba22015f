#pragma once
// The cameras of this machine, as GStreamer's device monitor finds them (video sources: v4l2
// and PipeWire cameras alike). A test run may stand a pipeline description in for them, named
// by VYR_CAMERA_PIPELINE: it is then the one camera there is.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/gtk/GLibOwned.h"

typedef struct _GstElement GstElement;

namespace vyr::gtk {

// The environment setting that names a pipeline description standing in for the cameras.
inline constexpr const char* kCameraPipelineSetting = "VYR_CAMERA_PIPELINE";

struct CameraSource {
  std::string name;  // the device's name, as its metadata will tell it
  Ref<GstElement> element;  // for the caller to add to a pipeline
};

// Whether there is a camera at all. May be asked from any thread.
bool cameraAvailable();

// The source for the camera device asked (0 rear, 1 front): the device that reports that
// position, else, among those that do not report the other one, the first for the rear and
// the second for the front (the first when there is only one). None when there is no camera; a description that does not parse is an error text.
struct CameraChoice {
  std::optional<CameraSource> source;
  std::string error;
};
CameraChoice chooseCamera(long cameraDevice);

// Which of the devices, given the positions they report ("front", "back", or none), serves the
// camera device asked, by the rule above. The list is not empty.
std::size_t cameraIndexFor(const std::vector<std::optional<std::string>>& positions, long cameraDevice);

}  // namespace vyr::gtk
