#pragma once
// What this machine has of a phone's pictures: pictures to choose from its files (the library
// and the saved-photos album are both the file chooser) and the cameras GStreamer finds (no
// permission guards them here: authorised). The photo library is GtkPhotoLibrary.h.
#include "backends/gtk/pictures/GtkCameras.h"
#include "platform/ImagePicker.h"

namespace vyr::gtk {

class GtkImageSources : public platform::ImageSources {
 public:
  bool isSourceTypeAvailable(long sourceType) override {
    if (sourceType == platform::kImagePickerSourceCamera) return cameraAvailable();
    return sourceType == platform::kImagePickerSourcePhotoLibrary || sourceType == platform::kImagePickerSourceSavedPhotosAlbum;
  }
  std::vector<std::string> availableMediaTypesForSourceType(long sourceType) override {
    if (!isSourceTypeAvailable(sourceType)) return {};
    return {platform::kTypeImage};
  }
  std::optional<int> cameraAuthorizationStatus() override { return platform::kCameraAuthorizationAuthorized; }
};

}  // namespace vyr::gtk
