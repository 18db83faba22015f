#pragma once
// The photo library of this machine is its picture files: a picture picker shows as a file
// chooser on image files, modal over the window it stands on. The chosen file's bytes reach
// the picker's delegate as its original image, with the file's URL as the item's reference;
// Cancel, or closing the chooser, reaches it as a cancel.
#include <functional>
#include <memory>

#include "backends/gtk/GtkForward.h"
#include "platform/ImagePicker.h"

namespace vyr::gtk {

// Runs a task as a host event.
using HostEntry = std::function<void(platform::Task)>;

// Shows the chooser for the picker and gives its window; the caller destroys it when the
// picker is dismissed. The chooser hides itself once the user has answered.
GtkWidget* openImageChooser(const std::shared_ptr<platform::ImagePickerController>& picker, GtkWindow* over, HostEntry host);

}  // namespace vyr::gtk
