#pragma once
// The device's photo library: assets read by asset URL, the albums ("groups") with their
// assets, the user's permission, and writing a picture to the saved photos album.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Url.h"
#include "base/Value.h"
#include "platform/Image.h"
#include "platform/UrlRequest.h"

namespace vyr::platform {

struct PhotoAsset {
  Bytes bytes;           // the default representation's bytes
  std::string mimeType;  // "" when the platform knows none for its type
};

struct PhotoAssetAnswer {
  enum class Kind { Asset, NotFound, Failure } kind = Kind::NotFound;
  PhotoAsset asset;
};

// The library authorization states.
inline constexpr int kPhotoAuthorizationNotDetermined = 0;
inline constexpr int kPhotoAuthorizationRestricted = 1;
inline constexpr int kPhotoAuthorizationDenied = 2;
inline constexpr int kPhotoAuthorizationAuthorized = 3;

// Group types, combinable into a mask.
inline constexpr unsigned long kAssetsGroupLibrary = 1;
inline constexpr unsigned long kAssetsGroupAlbum = 2;
inline constexpr unsigned long kAssetsGroupEvent = 4;
inline constexpr unsigned long kAssetsGroupFaces = 8;
inline constexpr unsigned long kAssetsGroupSavedPhotos = 16;
inline constexpr unsigned long kAssetsGroupPhotoStream = 32;
inline constexpr unsigned long kAssetsGroupAll = 0xFFFFFFFFul;

inline constexpr const char* kAssetTypePhoto = "ALAssetTypePhoto";
inline constexpr const char* kAssetTypeVideo = "ALAssetTypeVideo";

// One photo or movie of the library. Its pictures are read anew on every call, so that an
// asset costs nothing while it is only listed.
class LibraryAsset {
 public:
  virtual ~LibraryAsset() = default;
  // kAssetTypePhoto or kAssetTypeVideo; none when the library gives none.
  virtual std::optional<std::string> type() const = 0;
  // Type identifier → library URL of each representation, in the library's order.
  virtual std::vector<std::pair<std::string, Url>> urls() const = 0;
  virtual Image thumbnail() const = 0;
  // The default representation at full resolution; none when it cannot be read.
  virtual std::optional<Bytes> fullResolutionImageData() const = 0;
  // Changes whenever the asset's picture does (a file rewritten in place), so that what is made
  // of it, a thumbnail, can be kept and still be known stale.
  virtual std::string revision() const = 0;

 protected:
  // The revision of an asset kept as a file: its modification time and size; "" when it is gone.
  static std::string fileRevision(const std::filesystem::path& file);
};

enum class AssetsFilter { AllAssets, AllPhotos };

class LibraryGroup {
 public:
  virtual ~LibraryGroup() = default;
  virtual std::string name() const = 0;
  virtual unsigned long type() const = 0;
  // Limits what numberOfAssets, posterImage and enumerateAssets see.
  virtual void setAssetsFilter(AssetsFilter filter) = 0;
  virtual long numberOfAssets() const = 0;
  virtual Image posterImage() const = 0;
  // Calls `each` with every asset in library order on the calling thread, then once with
  // nullptr. May be called from any thread.
  virtual void enumerateAssets(const std::function<void(const std::shared_ptr<LibraryAsset>&)>& each) const = 0;
};

class PhotoLibrary {
 public:
  virtual ~PhotoLibrary() = default;
  // Answers once, possibly later and on another thread.
  virtual void assetForUrl(const Url& url, std::function<void(PhotoAssetAnswer)> answer) = 0;

  virtual int authorizationStatus() const = 0;
  // Later, on the main thread: `each` once per group of the types in the mask and once more
  // with nullptr, or `failure` once (as when the user refused access).
  virtual void enumerateGroupsWithTypes(unsigned long types,
                                        std::function<void(const std::shared_ptr<LibraryGroup>&)> each,
                                        std::function<void(const Error&)> failure) = 0;
  // Stores an image file (JPEG or PNG, its metadata inside) as a new asset of the saved photos
  // album. May be called from any thread; `completion`, when given, runs later on the main
  // thread with the new asset's URL or the error.
  virtual void writeImageDataToSavedPhotosAlbum(
      Bytes data, std::function<void(std::optional<Url> assetUrl, std::optional<Error> error)> completion) = 0;
};

}  // namespace vyr::platform
