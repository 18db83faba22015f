#pragma once
// The camera picker on this machine: a capture window over the app with the live picture, a
// shutter button and Cancel, and, when the picker lets the user edit, the taken frame to use
// or retake. The frame reaches the picker's delegate as a JPEG file's bytes with the metadata
// a camera writes; a camera that fails reaches it as an error, and the window closes.
#include <memory>

#include "backends/gtk/GtkForward.h"
#include "backends/gtk/pictures/GtkImageChooser.h"
#include "platform/ImagePicker.h"

namespace vyr::gtk {

// Shows the capture window for the picker and gives it; the caller destroys it when the picker
// is dismissed, which also stops the camera. The window hides itself once the user has answered.
GtkWidget* openCameraCapture(const std::shared_ptr<platform::ImagePickerController>& picker, GtkWindow* over, HostEntry host);

}  // namespace vyr::gtk
