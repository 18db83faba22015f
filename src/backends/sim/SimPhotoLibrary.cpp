#include "backends/sim/SimPhotoLibrary.h"

#include <fstream>
#include <iterator>

namespace vyr::sim {

void SimPhotoLibrary::addAsset(const std::string& url, std::filesystem::path file, std::string mimeType) {
  std::lock_guard lock(mutex_);
  assets_[url] = {std::move(file), std::move(mimeType)};
}

void SimPhotoLibrary::removeAsset(const std::string& url) {
  std::lock_guard lock(mutex_);
  assets_.erase(url);
}

void SimPhotoLibrary::setAccessDenied(bool denied) {
  std::lock_guard lock(mutex_);
  denied_ = denied;
}

void SimPhotoLibrary::assetForUrl(const Url& url, std::function<void(platform::PhotoAssetAnswer)> answer) {
  platform::PhotoAssetAnswer result;
  std::optional<Entry> entry;
  {
    std::lock_guard lock(mutex_);
    if (denied_) {
      result.kind = platform::PhotoAssetAnswer::Kind::Failure;
    } else if (auto it = assets_.find(url.absoluteString()); it != assets_.end()) {
      entry = it->second;
    }
  }
  if (entry) {
    std::ifstream in(entry->file, std::ios::binary);
    if (in) {
      result.kind = platform::PhotoAssetAnswer::Kind::Asset;
      result.asset.bytes.assign(std::istreambuf_iterator<char>(in), {});
      result.asset.mimeType = entry->mimeType;
    } else {
      result.kind = platform::PhotoAssetAnswer::Kind::Failure;
    }
  }
  answer(std::move(result));
}

}  // namespace vyr::sim
