/*
 * Keeps a photo library over ordinary files: a map from asset URL to file and MIME type answers
 * lookups, while groups list assets for browsing. Photos added by a test and images saved by the
 * app go into both, under the same URL, so an asset found by enumeration can be looked up again.
 * The library's mutex guards its maps and lists, and each group has its own, which may be taken
 * while the library's is held but not the other way round. Group enumeration and save results are
 * posted to the main run loop, whereas assetForUrl answers on the calling thread before it
 * returns.
 */
#include "backends/sim/SimPhotoLibrary.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "base/Format.h"
#include "platform/Platform.h"

namespace vyr::sim {
namespace {

// None means the file could not be opened; an empty file gives empty bytes instead.
std::optional<Bytes> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string lowerExtension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 can be.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool isPng(const std::filesystem::path& file) { return lowerExtension(file) == ".png"; }

void onMain(platform::Task task) { platform::current().runLoop().post(std::move(task)); }

platform::Error accessDenied() {
  return {"ALAssetsLibraryErrorDomain", -3311, "User denied access",
          "The user has denied the application access to their media."};
}

}  // namespace

SimLibraryAsset::SimLibraryAsset(std::filesystem::path file, std::optional<std::string> type, Url url,
                                 std::string typeIdentifier)
    : file_(std::move(file)), type_(std::move(type)), url_(std::move(url)), typeIdentifier_(std::move(typeIdentifier)) {}

// The whole file serves as the thumbnail, without scaling. It is read afresh at each call, so a
// file deleted meanwhile gives a null image.
platform::Image SimLibraryAsset::thumbnail() const {
  auto bytes = readFile(file_);
  return bytes ? std::make_shared<const Bytes>(std::move(*bytes)) : nullptr;
}

std::optional<Bytes> SimLibraryAsset::fullResolutionImageData() const { return readFile(file_); }

void SimLibraryGroup::setAssetsFilter(platform::AssetsFilter filter) {
  std::lock_guard lock(mutex_);
  filter_ = filter;
}

platform::AssetsFilter SimLibraryGroup::filter() const {
  std::lock_guard lock(mutex_);
  return filter_;
}

void SimLibraryGroup::add(std::shared_ptr<SimLibraryAsset> asset) {
  std::lock_guard lock(mutex_);
  assets_.push_back(std::move(asset));
}

// Returns a copy of the list, so callers can run callbacks or read files with the group's lock
// released.
std::vector<std::shared_ptr<SimLibraryAsset>> SimLibraryGroup::filtered() const {
  std::lock_guard lock(mutex_);
  if (filter_ == platform::AssetsFilter::AllAssets) return assets_;
  // "All photos" leaves out what the library knows to be a movie.
  std::vector<std::shared_ptr<SimLibraryAsset>> photos;
  // An asset without a type is not known to be a movie, so it stays among the photos.
  for (const auto& asset : assets_)
    if (asset->type() != std::optional<std::string>(platform::kAssetTypeVideo)) photos.push_back(asset);
  return photos;
}

long SimLibraryGroup::numberOfAssets() const { return static_cast<long>(filtered().size()); }

// The first asset that passes the filter, so a leading movie is skipped under "all photos".
platform::Image SimLibraryGroup::posterImage() const {
  auto assets = filtered();
  return assets.empty() ? nullptr : assets.front()->thumbnail();
}

void SimLibraryGroup::enumerateAssets(const std::function<void(const std::shared_ptr<platform::LibraryAsset>&)>& each) const {
  for (const auto& asset : filtered()) each(asset);
  // A null asset marks the end, and comes for an empty group too.
  each(nullptr);
}

void SimPhotoLibrary::addAsset(const std::string& url, std::filesystem::path file, std::string mimeType) {
  std::lock_guard lock(mutex_);
  // Adding a URL again replaces its file and MIME type.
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

int SimPhotoLibrary::authorizationStatus() const {
  std::lock_guard lock(mutex_);
  return denied_ ? platform::kPhotoAuthorizationDenied : platform::kPhotoAuthorizationAuthorized;
}

// A denied library and an unreadable file both answer Failure. A URL that is not in the map leaves
// the answer's kind at its default.
void SimPhotoLibrary::assetForUrl(const Url& url, std::function<void(platform::PhotoAssetAnswer)> answer) {
  platform::PhotoAssetAnswer result;
  std::optional<Entry> entry;
  {
    std::lock_guard lock(mutex_);
    if (denied_) {
      result.kind = platform::PhotoAssetAnswer::Kind::Failure;
    } else if (auto it = assets_.find(url.absoluteString()); it != assets_.end()) {
      // The entry is copied so that the file is read after the lock is released; a removeAsset in
      // between does not disturb it.
      entry = it->second;
    }
  }
  if (entry) {
    if (auto bytes = readFile(entry->file)) {
      result.kind = platform::PhotoAssetAnswer::Kind::Asset;
      result.asset.bytes = std::move(*bytes);
      result.asset.mimeType = entry->mimeType;
    } else {
      result.kind = platform::PhotoAssetAnswer::Kind::Failure;
    }
  }
  // No lock is held here, so the answer may call back into the library.
  answer(std::move(result));
}

std::shared_ptr<SimLibraryGroup> SimPhotoLibrary::addGroup(std::string name, unsigned long type) {
  auto group = std::make_shared<SimLibraryGroup>(std::move(name), type);
  std::lock_guard lock(mutex_);
  groups_.push_back(group);
  return group;
}

// The caller must hold mutex_, as the counter changes here. Added and saved photos share that
// counter, which keeps their URLs apart: when it reaches 3, a PNG gets asset.PNG?id=3&ext=PNG.
Url SimPhotoLibrary::nextAssetUrlLocked(const std::string& extension) {
  return *Url::parse(format("assets-library://asset/asset.%@?id=%d&ext=%@", {extension, ++assetCounter_, extension}));
}

std::shared_ptr<SimLibraryAsset> SimPhotoLibrary::addPhoto(SimLibraryGroup& group, std::filesystem::path file,
                                                           std::optional<std::string> type) {
  bool png = isPng(file);
  std::shared_ptr<SimLibraryAsset> asset;
  {
    std::lock_guard lock(mutex_);
    Url url = nextAssetUrlLocked(png ? "PNG" : "JPG");
    // Copies the path into the map before the next statement moves it into the asset; swapping the
    // two would store an emptied path.
    assets_[url.absoluteString()] = {file, png ? "image/png" : "image/jpeg"};
    asset = std::make_shared<SimLibraryAsset>(std::move(file), std::move(type), url, png ? "public.png" : "public.jpeg");
  }
  // Listed in the group last, so an asset met while enumerating is already known by its URL.
  group.add(asset);
  return asset;
}

std::shared_ptr<SimLibraryGroup> SimPhotoLibrary::addGroupFromFolder(std::string name, unsigned long type,
                                                                     const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string ext = lowerExtension(entry.path());
    if (entry.is_regular_file() && (ext == ".jpg" || ext == ".jpeg" || ext == ".png")) files.push_back(entry.path());
  }
  // Directory order is unspecified, so sorting makes ids and the poster image repeatable. It goes
  // by text: IMG_10.jpg comes before IMG_2.jpg.
  std::sort(files.begin(), files.end());
  auto group = addGroup(std::move(name), type);
  for (auto& file : files) addPhoto(*group, file);
  return group;
}

// The wanted types are a bit mask: a group of type 2 matches 6 but not 4. Groups and permission
// are captured at the call, so changes made before the posted task runs do not alter its outcome.
void SimPhotoLibrary::enumerateGroupsWithTypes(unsigned long types,
                                               std::function<void(const std::shared_ptr<platform::LibraryGroup>&)> each,
                                               std::function<void(const platform::Error&)> failure) {
  std::vector<std::shared_ptr<platform::LibraryGroup>> matching;
  bool denied;
  {
    std::lock_guard lock(mutex_);
    denied = denied_;
    for (const auto& group : groups_)
      if (group->type() & types) matching.push_back(group);
  }
  onMain([denied, matching = std::move(matching), each = std::move(each), failure = std::move(failure)] {
    if (denied) {
      failure(accessDenied());
      return;
    }
    for (const auto& group : matching) each(group);
    // The null group tells the caller that the list is complete, even when nothing matched; after
    // a failure it is not sent.
    each(nullptr);
  });
}

// Needs mutex_ held by the caller. It builds a missing group itself because addGroup would lock
// the same mutex again.
std::shared_ptr<SimLibraryGroup> SimPhotoLibrary::savedPhotosGroupLocked() {
  for (const auto& group : groups_)
    if (group->type() == platform::kAssetsGroupSavedPhotos) return group;
  auto group = std::make_shared<SimLibraryGroup>("Camera Roll", platform::kAssetsGroupSavedPhotos);
  groups_.push_back(group);
  return group;
}

void SimPhotoLibrary::setAlbumFolder(std::filesystem::path folder) {
  std::lock_guard lock(mutex_);
  albumFolder_ = std::move(folder);
}

std::vector<std::filesystem::path> SimPhotoLibrary::savedPhotos() const {
  std::lock_guard lock(mutex_);
  return saved_;
}

// The file is written on the calling thread with the library locked, so two saves cannot choose
// the same name. The completion gets either a URL or an error, and comes later on the main thread.
void SimPhotoLibrary::writeImageDataToSavedPhotosAlbum(
    Bytes data, std::function<void(std::optional<Url>, std::optional<platform::Error>)> completion) {
  // Anything not starting like a PNG is treated as JPEG, and data under 8 bytes, the length of the
  // full PNG signature, is never a PNG.
  bool png = data.size() >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
  std::optional<Url> url;
  std::optional<platform::Error> error;
  {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    // The error code is ignored here because a folder that could not be made shows up as a failed
    // write below.
    std::filesystem::create_directories(albumFolder_, ec);
    // Numbered by the saves that succeeded: after two, the next is IMG_0003. A failed save does
    // not advance the number, so the next one of that kind reuses the name.
    auto file = albumFolder_ / format("IMG_%04d.%@", {static_cast<int>(saved_.size()) + 1, png ? "PNG" : "JPG"});
    if (denied_) {
      error = accessDenied();
    } else if (std::ofstream out(file, std::ios::binary);
               !out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size())).flush()) {
      // The flush in the condition pushes the bytes out before success is decided, so a write that
      // fails late still ends here, with no URL or group entry made.
      error = platform::Error{"ALAssetsLibraryErrorDomain", -3301, "Write busy", std::nullopt};
    } else {
      url = nextAssetUrlLocked(png ? "PNG" : "JPG");
      assets_[url->absoluteString()] = {file, png ? "image/png" : "image/jpeg"};
      savedPhotosGroupLocked()->add(std::make_shared<SimLibraryAsset>(file, std::string(platform::kAssetTypePhoto), *url,
                                                                      png ? "public.png" : "public.jpeg"));
      saved_.push_back(file);
    }
  }
  if (completion) onMain([completion = std::move(completion), url, error] { completion(url, error); });
}

}  // namespace vyr::sim
