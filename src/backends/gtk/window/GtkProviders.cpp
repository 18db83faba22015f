#include "backends/gtk/window/GtkProviders.h"

#include "backends/gtk/window/GtkMainLoop.h"

namespace vyr::gtk {

void GtkPhotoLibrary::assetForUrl(const Url&, std::function<void(platform::PhotoAssetAnswer)> answer) {
  answer(platform::PhotoAssetAnswer{platform::PhotoAssetAnswer::Kind::NotFound, {}});
}

void GtkPhotoLibrary::enumerateGroupsWithTypes(unsigned long, std::function<void(const std::shared_ptr<platform::LibraryGroup>&)> each,
                                               std::function<void(const platform::Error&)>) {
  // No album: only the end of the enumeration.
  loop_.post([each = std::move(each)] { each(nullptr); });
}

void GtkPhotoLibrary::writeImageDataToSavedPhotosAlbum(
    Bytes, std::function<void(std::optional<Url>, std::optional<platform::Error>)> completion) {
  if (!completion) return;
  loop_.post([completion = std::move(completion)] {
    completion(std::nullopt, platform::Error{"ALAssetsLibraryErrorDomain", -1, "This machine has no photo album to write to", {}});
  });
}

}  // namespace vyr::gtk
