#pragma once
// The simulated device's picture sources and camera permission, as a test sets them. A phone
// with a camera, a library and a saved photos album, each offering pictures and movies, and a
// camera the user allowed. Safe from any thread.
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ImagePicker.h"

namespace vyr::sim {

class SimImageSources : public platform::ImageSources {
 public:
  bool isSourceTypeAvailable(long sourceType) override;
  std::vector<std::string> availableMediaTypesForSourceType(long sourceType) override;
  std::optional<int> cameraAuthorizationStatus() override;

  void setSourceAvailable(long sourceType, bool available);
  void setMediaTypes(long sourceType, std::vector<std::string> mediaTypes);
  // None: the platform has no camera authorization query.
  void setCameraAuthorizationStatus(std::optional<int> status);

 private:
  std::mutex mutex_;
  std::set<long> available_{platform::kImagePickerSourcePhotoLibrary, platform::kImagePickerSourceCamera,
                            platform::kImagePickerSourceSavedPhotosAlbum};
  std::map<long, std::vector<std::string>> mediaTypes_;
  std::optional<int> cameraAuthorization_ = platform::kCameraAuthorizationAuthorized;
};

}  // namespace vyr::sim
