#pragma once
// What this machine has of a phone's pictures: pictures to choose from its files (the library
// and the saved-photos album are both the file chooser), no camera (capturing is not built, so
// the camera is unavailable even where a capture device exists). The photo library is
// GtkPhotoLibrary.h.
#include "platform/ImagePicker.h"

namespace vyr::gtk {

class GtkImageSources : public platform::ImageSources {
 public:
  bool isSourceTypeAvailable(long sourceType) override {
    return sourceType == platform::kImagePickerSourcePhotoLibrary || sourceType == platform::kImagePickerSourceSavedPhotosAlbum;
  }
  std::vector<std::string> availableMediaTypesForSourceType(long sourceType) override {
    if (!isSourceTypeAvailable(sourceType)) return {};
    return {platform::kTypeImage};
  }
  std::optional<int> cameraAuthorizationStatus() override { return std::nullopt; }
};

}  // namespace vyr::gtk
