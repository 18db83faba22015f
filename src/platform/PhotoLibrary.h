#pragma once
// The device's photo library, as far as the host reads it by asset URL.
#include <functional>
#include <optional>
#include <string>

#include "base/Url.h"
#include "base/Value.h"

namespace vyr::platform {

struct PhotoAsset {
  Bytes bytes;           // the default representation's bytes
  std::string mimeType;  // "" when the platform knows none for its type
};

struct PhotoAssetAnswer {
  enum class Kind { Asset, NotFound, Failure } kind = Kind::NotFound;
  PhotoAsset asset;
};

class PhotoLibrary {
 public:
  virtual ~PhotoLibrary() = default;
  // Answers once, possibly later and on another thread.
  virtual void assetForUrl(const Url& url, std::function<void(PhotoAssetAnswer)> answer) = 0;
};

}  // namespace vyr::platform
