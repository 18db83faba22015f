#pragma once
// The simulated photo library: assets are real image files, addressed by asset URL and listed
// in albums ("groups"); pictures written to the saved photos album become files of its own
// folder. Safe from any thread; answers that the platform gives later run on the main run loop.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/PhotoLibrary.h"

namespace vyr::sim {

class SimLibraryAsset : public platform::LibraryAsset {
 public:
  SimLibraryAsset(std::filesystem::path file, std::optional<std::string> type, Url url, std::string typeIdentifier);
  std::optional<std::string> type() const override { return type_; }
  std::vector<std::pair<std::string, Url>> urls() const override { return {{typeIdentifier_, url_}}; }
  // The simulated library keeps no separate thumbnails: the file itself stands for one.
  platform::Image thumbnail() const override;
  std::optional<Bytes> fullResolutionImageData() const override;
  std::string revision() const override { return fileRevision(file_); }

  const std::filesystem::path& file() const { return file_; }
  const Url& url() const { return url_; }

 private:
  std::filesystem::path file_;
  std::optional<std::string> type_;
  Url url_;
  std::string typeIdentifier_;
};

class SimLibraryGroup : public platform::LibraryGroup {
 public:
  SimLibraryGroup(std::string name, unsigned long type) : name_(std::move(name)), type_(type) {}
  std::string name() const override { return name_; }
  unsigned long type() const override { return type_; }
  void setAssetsFilter(platform::AssetsFilter filter) override;
  long numberOfAssets() const override;
  platform::Image posterImage() const override;
  void enumerateAssets(const std::function<void(const std::shared_ptr<platform::LibraryAsset>&)>& each) const override;

  void add(std::shared_ptr<SimLibraryAsset> asset);
  platform::AssetsFilter filter() const;

 private:
  std::vector<std::shared_ptr<SimLibraryAsset>> filtered() const;
  std::string name_;
  unsigned long type_;
  mutable std::mutex mutex_;
  platform::AssetsFilter filter_ = platform::AssetsFilter::AllAssets;
  std::vector<std::shared_ptr<SimLibraryAsset>> assets_;
};

class SimPhotoLibrary : public platform::PhotoLibrary {
 public:
  void assetForUrl(const Url& url, std::function<void(platform::PhotoAssetAnswer)> answer) override;
  int authorizationStatus() const override;
  void enumerateGroupsWithTypes(unsigned long types,
                                std::function<void(const std::shared_ptr<platform::LibraryGroup>&)> each,
                                std::function<void(const platform::Error&)> failure) override;
  void writeImageDataToSavedPhotosAlbum(
      Bytes data, std::function<void(std::optional<Url>, std::optional<platform::Error>)> completion) override;

  void addAsset(const std::string& url, std::filesystem::path file, std::string mimeType);
  void removeAsset(const std::string& url);
  // While denied, every read and write fails and the authorization status is "denied", as when
  // the user refused access to the library.
  void setAccessDenied(bool denied);

  // Albums, listed in the order they are added.
  std::shared_ptr<SimLibraryGroup> addGroup(std::string name, unsigned long type);
  // A library asset of the image file, appended to the group and readable by its asset URL.
  // `type` none: an asset for which the library gives no type.
  std::shared_ptr<SimLibraryAsset> addPhoto(SimLibraryGroup& group, std::filesystem::path file,
                                            std::optional<std::string> type = std::string(platform::kAssetTypePhoto));
  // A group holding every .jpg and .png file of the folder, in name order.
  std::shared_ptr<SimLibraryGroup> addGroupFromFolder(std::string name, unsigned long type,
                                                      const std::filesystem::path& folder);

  // Where pictures written to the saved photos album go (set by the platform).
  void setAlbumFolder(std::filesystem::path folder);
  // The files written to the saved photos album, in order.
  std::vector<std::filesystem::path> savedPhotos() const;

 private:
  struct Entry {
    std::filesystem::path file;
    std::string mimeType;
  };
  std::shared_ptr<SimLibraryGroup> savedPhotosGroupLocked();
  Url nextAssetUrlLocked(const std::string& extension);
  mutable std::mutex mutex_;
  std::map<std::string, Entry> assets_;
  std::vector<std::shared_ptr<SimLibraryGroup>> groups_;
  std::filesystem::path albumFolder_;
  std::vector<std::filesystem::path> saved_;
  int assetCounter_ = 0;
  bool denied_ = false;
};

}  // namespace vyr::sim
