#pragma once
// What this machine has of a phone's pictures: pictures to choose from its files (the library
// and the saved-photos album are both the file chooser), the cameras GStreamer finds (no
// permission guards them here: authorised), and a photo library that holds nothing but saves
// into the Pictures folder.
#include "backends/gtk/window/GtkCameras.h"
#include "platform/ImagePicker.h"
#include "platform/PhotoLibrary.h"

namespace vyr::gtk {

class GtkRunLoop;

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

class GtkPhotoLibrary : public platform::PhotoLibrary {
 public:
  explicit GtkPhotoLibrary(GtkRunLoop& loop) : loop_(loop) {}
  void assetForUrl(const Url& url, std::function<void(platform::PhotoAssetAnswer)> answer) override;
  std::filesystem::path pictureFolder() const override;
  int authorizationStatus() const override { return platform::kPhotoAuthorizationAuthorized; }
  void enumerateGroupsWithTypes(unsigned long types, std::function<void(const std::shared_ptr<platform::LibraryGroup>&)> each,
                                std::function<void(const platform::Error&)> failure) override;
  void writeImageDataToSavedPhotosAlbum(
      Bytes data, std::function<void(std::optional<Url>, std::optional<platform::Error>)> completion) override;

 private:
  GtkRunLoop& loop_;
};

}  // namespace vyr::gtk
