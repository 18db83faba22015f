/*
 * Turns a folder tree of picture files into groups of assets, gives each asset a URL carrying a
 * hash of its file's relative path, and turns such URLs back into files. Listing and saving both
 * record id and file in a map under a mutex; resolving a URL tries that map first and walks the
 * folders only when the id is absent. File bytes are read from disk at each request, so an asset
 * can fail after it was listed. Groups and save results are posted to the main loop, while the
 * answer for a URL is given before the call returns.
 */
#include "backends/gtk/pictures/GtkPhotoLibrary.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "backends/gtk/GLibOwned.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/pictures/GtkPicturesFolder.h"
#include "base/Format.h"
#include "media/PictureCodec.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace fs = std::filesystem;
namespace {

constexpr int kThumbnailPixels = 150;

// An asset's id: a hash of its path within the library, the same in every run.
std::string assetId(const fs::path& file, const fs::path& root) {
  // 64-bit FNV-1a over the bytes of the relative path. The id is part of URLs that outlive a run,
  // so changing the constants, the order of the two steps or the form of the path makes earlier
  // URLs miss.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : file.lexically_relative(root).string()) hash = (hash ^ c) * 1099511628211ull;
  return format("%016llX", {static_cast<unsigned long long>(hash)});
}

std::optional<std::string> idInUrl(const Url& url) {
  std::string text = url.absoluteString();
  auto start = text.find("?id=");
  if (start == std::string::npos) start = text.find("&id=");
  if (start == std::string::npos) return std::nullopt;
  // The id runs to the next '&' or to the end: "?id=0A&ext=PNG" gives "0A". Without a later '&'
  // the count is huge and substr cuts it to what remains.
  start += 4;
  return text.substr(start, text.find('&', start) - start);
}

Url assetUrl(const std::string& id, const std::string& extension) {
  // The parse result is used unchecked, so whatever goes into id and extension must keep the text
  // a URL that parses.
  return *Url::parse(format("assets-library://asset/asset.%@?id=%@&ext=%@", {extension, id, extension}));
}

}  // namespace

GtkLibraryAsset::GtkLibraryAsset(LibraryPicture picture, fs::path root, Url url)
    : picture_(std::move(picture)), root_(std::move(root)), url_(std::move(url)) {}

std::optional<Bytes> GtkLibraryAsset::fullResolutionImageData() const {
  auto bytes = readLibraryFile(picture_.file, root_);
  if (!bytes) logLine("The photo library cannot read %@: %@", {picture_.file.string(), bytes.error()});
  return std::move(bytes).asOptional();
}

platform::Image GtkLibraryAsset::thumbnail() const {
  // The toolkit's loaders decode whatever a file's coded data says, so they see only a file that
  // passes the pictures' own checks on what decoding it costs; those need the whole file.
  auto bytes = readLibraryFile(picture_.file, root_);
  if (!bytes) {
    logLine("The photo library cannot read %@: %@", {picture_.file.string(), bytes.error()});
    return nullptr;
  }
  if (auto admitted = media::probePicture(*bytes); !admitted) {
    logLine("The photo library shows no thumbnail of %@: %@", {picture_.file.string(), admitted.error()});
    return nullptr;
  }
  // Decoded at the reduced size the JPEG decoder scales to while decoding.
  auto loader = Ref<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  // Runs when the header has given the size, before the pixels are decoded. A 1200 by 600 picture
  // gets scale 0.125 and so 150 by 75. The cap of 1.0 keeps small pictures at their size, and the
  // floor of 1 keeps a 10 by 3000 one from a width of 0.
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(+[](GdkPixbufLoader* l, int w, int h, gpointer) {
                     double scale = std::min(1.0, static_cast<double>(kThumbnailPixels) / std::max(w, h));
                     gdk_pixbuf_loader_set_size(l, std::max(1, static_cast<int>(w * scale)), std::max(1, static_cast<int>(h * scale)));
                   }),
                   nullptr);
  bool fed = gdk_pixbuf_loader_write(loader.get(), bytes->data(), bytes->size(), nullptr);
  // A loader whose write failed has closed itself.
  bool whole = fed && gdk_pixbuf_loader_close(loader.get(), nullptr);
  // The loader owns this pixbuf, so the loader has to live until the upright one holds its own
  // reference.
  GdkPixbuf* decoded = whole ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  // The tag the toolkit's loader did not read (WebP's); one it read stays.
  if (decoded && picture_.exifOrientation != 1)
    gdk_pixbuf_set_option(decoded, "orientation", std::to_string(picture_.exifOrientation).c_str());
  auto upright = Ref<GdkPixbuf>::adopt(decoded ? gdk_pixbuf_apply_embedded_orientation(decoded) : nullptr);
  // Null stands for a failed write, a failed close or a failed turn alike, so one message serves
  // them all.
  if (!upright) {
    logLine("The photo library cannot show %@: not a readable picture", {picture_.file.string()});
    return nullptr;
  }
  platform::Image image;
  gchar* png = nullptr;
  gsize size = 0;
  if (gdk_pixbuf_save_to_buffer(upright.get(), &png, &size, "png", nullptr, nullptr))
    image = std::make_shared<const Bytes>(reinterpret_cast<const std::uint8_t*>(png), reinterpret_cast<const std::uint8_t*>(png) + size);
  g_free(png);
  return image;
}

void GtkLibraryGroup::enumerateAssets(const std::function<void(const std::shared_ptr<platform::LibraryAsset>&)>& each) const {
  for (const auto& asset : assets_) each(asset);
  each(nullptr);
}

GtkPhotoLibrary::GtkPhotoLibrary(GtkRunLoop& loop, std::optional<fs::path> root)
    : loop_(loop), root_(root ? std::move(*root) : picturesFolder()) {}

std::shared_ptr<GtkLibraryAsset> GtkPhotoLibrary::assetOf(LibraryPicture picture) {
  // Id and map entry are made while the picture is still whole; the last line moves it into the
  // asset.
  std::string id = assetId(picture.file, root_);
  Url url = assetUrl(id, picture.extension);
  remember(id, picture);
  return std::make_shared<GtkLibraryAsset>(std::move(picture), root_, std::move(url));
}

std::shared_ptr<GtkLibraryGroup> GtkPhotoLibrary::groupOf(const fs::path& folder, std::string name, unsigned long type) {
  std::vector<std::shared_ptr<GtkLibraryAsset>> assets;
  // Ids are hashed from the library's root and not from this folder, so files of the same name in
  // two albums keep different ids.
  for (auto& picture : picturesIn(folder, root_)) assets.push_back(assetOf(std::move(picture)));
  return std::make_shared<GtkLibraryGroup>(std::move(name), type, std::move(assets));
}

void GtkPhotoLibrary::enumerateGroupsWithTypes(unsigned long types,
                                               std::function<void(const std::shared_ptr<platform::LibraryGroup>&)> each,
                                               std::function<void(const platform::Error&)>) {
  std::vector<std::shared_ptr<platform::LibraryGroup>> groups;
  // The saved photos album first, then the albums by name.
  if (types & platform::kAssetsGroupSavedPhotos)
    groups.push_back(groupOf(root_, root_.filename().string(), platform::kAssetsGroupSavedPhotos));
  if (types & platform::kAssetsGroupAlbum)
    for (const auto& folder : albumFolders(root_))
      groups.push_back(groupOf(folder, folder.filename().string(), platform::kAssetsGroupAlbum));
  // The folders were already read on the caller's thread; only the callbacks wait for the loop.
  // The closure owns the groups and does not capture the library, so it can still run after the
  // library is gone. The null group tells the receiver that the list has ended.
  loop_.post([groups = std::move(groups), each = std::move(each)] {
    for (const auto& group : groups) each(group);
    each(nullptr);
  });
}

void GtkPhotoLibrary::remember(const std::string& id, const LibraryPicture& picture) {
  std::lock_guard lock(mutex_);
  pictures_[id] = picture;
}

std::optional<LibraryPicture> GtkPhotoLibrary::pictureOf(const Url& url) {
  auto id = idInUrl(url);
  if (!id) return std::nullopt;
  {
    // The lock covers the lookup and the copy only. It must be released before the search below,
    // because remember() takes the same non-recursive mutex, and a slow walk over the disk would
    // otherwise block other threads.
    std::lock_guard lock(mutex_);
    if (auto it = pictures_.find(*id); it != pictures_.end()) return it->second;
  }
  std::vector<fs::path> folders = albumFolders(root_);
  folders.insert(folders.begin(), root_);
  // A hash cannot be turned back into a path, so each file's id is computed until one matches.
  // Only the match is remembered.
  for (const auto& folder : folders)
    for (const auto& picture : picturesIn(folder, root_))
      if (assetId(picture.file, root_) == *id) {
        remember(*id, picture);
        return picture;
      }
  return std::nullopt;
}

void GtkPhotoLibrary::assetForUrl(const Url& url, std::function<void(platform::PhotoAssetAnswer)> answer) {
  // Keeps its default kind when the URL leads to no picture or the file has since vanished.
  platform::PhotoAssetAnswer result;
  if (auto picture = pictureOf(url)) {
    if (auto bytes = readLibraryFile(picture->file, root_)) {
      result.kind = platform::PhotoAssetAnswer::Kind::Asset;
      result.asset = {std::move(*bytes), picture->mimeType};
    } else if (fs::exists(fs::symlink_status(picture->file))) {
      // There, but not to be read (or no longer inside the library).
      result.kind = platform::PhotoAssetAnswer::Kind::Failure;
      logLine("The photo library cannot read %@: %@", {picture->file.string(), bytes.error()});
    }
  }
  answer(std::move(result));
}

void GtkPhotoLibrary::writeImageDataToSavedPhotosAlbum(
    Bytes data, std::function<void(std::optional<Url>, std::optional<platform::Error>)> completion) {
  // The file is written on the caller's thread, even when there is no completion to tell.
  auto saved = addPicture(root_, data);
  std::optional<Url> url;
  std::optional<platform::Error> error;
  if (saved) {
    bool png = saved->extension() == ".PNG";
    LibraryPicture picture{*saved, png ? "image/png" : "image/jpeg", png ? "PNG" : "JPG", 0};
    std::string id = assetId(*saved, root_);
    // Remembered at once, so that the new URL resolves without a walk through the folders.
    remember(id, picture);
    url = assetUrl(id, picture.extension);
  } else {
    error = platform::Error{"ALAssetsLibraryErrorDomain", -3301, "The picture could not be saved: " + saved.error(), {}};
  }
  if (completion) loop_.post([completion = std::move(completion), url, error] { completion(url, error); });
}

}  // namespace vyr::gtk
