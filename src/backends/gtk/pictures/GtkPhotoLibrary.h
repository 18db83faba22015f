#pragma once
// The desktop's photo library: the user's Pictures folder (LibraryFolder.h), its pictures
// addressed by asset URLs that name them by their place in the folder, so that a URL handed to
// the page still finds its file in a later run. Safe from any thread; answers that come later
// run on the main loop. The desktop asks no permission for the user's own folder: authorised.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "backends/gtk/pictures/LibraryFolder.h"
#include "platform/PhotoLibrary.h"

namespace vyr::gtk {

class GtkRunLoop;

class GtkLibraryAsset : public platform::LibraryAsset {
 public:
  GtkLibraryAsset(LibraryPicture picture, std::filesystem::path root, Url url);
  std::optional<std::string> type() const override { return std::string(platform::kAssetTypePhoto); }
  // Type identifiers on the desktop are MIME types.
  std::vector<std::pair<std::string, Url>> urls() const override { return {{picture_.mimeType, url_}}; }
  // The picture fitted into 150 by 150 pixels (the grid's 75 points at twice the scale),
  // upright, as a PNG; nullptr when it cannot be read.
  platform::Image thumbnail() const override;
  std::optional<Bytes> fullResolutionImageData() const override;
  std::string revision() const override { return fileRevision(picture_.file); }

 private:
  LibraryPicture picture_;
  std::filesystem::path root_;
  Url url_;
};

class GtkLibraryGroup : public platform::LibraryGroup {
 public:
  GtkLibraryGroup(std::string name, unsigned long type, std::vector<std::shared_ptr<GtkLibraryAsset>> assets)
      : name_(std::move(name)), type_(type), assets_(std::move(assets)) {}
  std::string name() const override { return name_; }
  unsigned long type() const override { return type_; }
  // Every asset is a photo: both filters see them all.
  void setAssetsFilter(platform::AssetsFilter) override {}
  long numberOfAssets() const override { return static_cast<long>(assets_.size()); }
  platform::Image posterImage() const override { return assets_.empty() ? nullptr : assets_.front()->thumbnail(); }
  void enumerateAssets(const std::function<void(const std::shared_ptr<platform::LibraryAsset>&)>& each) const override;

 private:
  std::string name_;
  unsigned long type_;
  std::vector<std::shared_ptr<GtkLibraryAsset>> assets_;
};

class GtkPhotoLibrary : public platform::PhotoLibrary {
 public:
  // `root`: the library's folder; by default the user's Pictures folder.
  explicit GtkPhotoLibrary(GtkRunLoop& loop, std::optional<std::filesystem::path> root = std::nullopt);
  void assetForUrl(const Url& url, std::function<void(platform::PhotoAssetAnswer)> answer) override;
  int authorizationStatus() const override { return platform::kPhotoAuthorizationAuthorized; }
  void enumerateGroupsWithTypes(unsigned long types, std::function<void(const std::shared_ptr<platform::LibraryGroup>&)> each,
                                std::function<void(const platform::Error&)> failure) override;
  void writeImageDataToSavedPhotosAlbum(
      Bytes data, std::function<void(std::optional<Url>, std::optional<platform::Error>)> completion) override;

 private:
  std::shared_ptr<GtkLibraryGroup> groupOf(const std::filesystem::path& folder, std::string name, unsigned long type);
  std::shared_ptr<GtkLibraryAsset> assetOf(LibraryPicture picture);
  // The file of an asset URL, looked for in the whole library when this run has not listed it.
  std::optional<LibraryPicture> pictureOf(const Url& url);
  void remember(const std::string& id, const LibraryPicture& picture);

  GtkRunLoop& loop_;
  std::filesystem::path root_;
  std::mutex mutex_;
  std::map<std::string, LibraryPicture> pictures_;  // by asset id
};

}  // namespace vyr::gtk
