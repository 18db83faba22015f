/*
 * Backs the photo library with the pictures folder: saving writes a file there, while lookups find
 * nothing and listing groups yields just the closing null. The save itself runs within the call;
 * its outcome, like the end of a listing, is posted to the loop, whereas an asset lookup answers
 * before it returns.
 */
#include "backends/gtk/window/GtkProviders.h"

#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/window/GtkPicturesFolder.h"

namespace vyr::gtk {

void GtkPhotoLibrary::assetForUrl(const Url&, std::function<void(platform::PhotoAssetAnswer)> answer) {
  answer(platform::PhotoAssetAnswer{platform::PhotoAssetAnswer::Kind::NotFound, {}});
}

void GtkPhotoLibrary::enumerateGroupsWithTypes(unsigned long, std::function<void(const std::shared_ptr<platform::LibraryGroup>&)> each,
                                               std::function<void(const platform::Error&)>) {
  // No album: only the end of the enumeration.
  loop_.post([each = std::move(each)] { each(nullptr); });
}

std::filesystem::path GtkPhotoLibrary::pictureFolder() const { return picturesFolder(); }

void GtkPhotoLibrary::writeImageDataToSavedPhotosAlbum(
    Bytes data, std::function<void(std::optional<Url>, std::optional<platform::Error>)> completion) {
  std::string why;
  auto saved = addPicture(picturesFolder(), data, why);
  // The save above is done even when nobody asked for its outcome.
  if (!completion) return;
  std::optional<Url> url;
  std::optional<platform::Error> error;
  if (saved) url = Url::fileUrlWithPath(saved->string());
  else error = platform::Error{"ALAssetsLibraryErrorDomain", -3301, "The picture could not be saved: " + why, {}};
  loop_.post([completion = std::move(completion), url, error] { completion(url, error); });
}

}  // namespace vyr::gtk
