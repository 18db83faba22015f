#pragma once
// The simulated photo library: assets are real image files, addressed by asset URL.
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/PhotoLibrary.h"

namespace vyr::sim {

class SimPhotoLibrary : public platform::PhotoLibrary {
 public:
  void assetForUrl(const Url& url, std::function<void(platform::PhotoAssetAnswer)> answer) override;
  void addAsset(const std::string& url, std::filesystem::path file, std::string mimeType);
  void removeAsset(const std::string& url);
  // While denied, every read fails, as when the user refused access to the library.
  void setAccessDenied(bool denied);

 private:
  struct Entry {
    std::filesystem::path file;
    std::string mimeType;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> assets_;
  bool denied_ = false;
};

}  // namespace vyr::sim
