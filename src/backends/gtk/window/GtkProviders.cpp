#include "backends/gtk/window/GtkProviders.h"

#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/window/GtkPicturesFolder.h"

namespace vyr::gtk {
namespace {

// Reports, once it is started, that there is no location service to ask.
class UnavailableLocationManager : public platform::LocationManager, public std::enable_shared_from_this<UnavailableLocationManager> {
 public:
  explicit UnavailableLocationManager(GtkRunLoop& loop) : loop_(loop) {}
  void setDesiredAccuracy(double) override {}
  void setDistanceFilter(double) override {}
  void setDelegate(std::weak_ptr<platform::LocationManagerDelegate> delegate) override { delegate_ = std::move(delegate); }
  void requestAlwaysAuthorization() override {}
  void requestWhenInUseAuthorization() override {}
  void startUpdatingLocation() override {
    std::weak_ptr<UnavailableLocationManager> self = weak_from_this();
    loop_.post([self] {
      auto me = self.lock();
      auto delegate = me ? me->delegate_.lock() : nullptr;
      // The location framework's "location unknown": no fix can be had.
      if (delegate) delegate->locationManager(*me, platform::Error{"kCLErrorDomain", 0, "No location service on this machine", {}});
    });
  }
  void stopUpdatingLocation() override {}

 private:
  GtkRunLoop& loop_;
  std::weak_ptr<platform::LocationManagerDelegate> delegate_;
};

}  // namespace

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
  if (!completion) return;
  std::optional<Url> url;
  std::optional<platform::Error> error;
  if (saved) url = Url::fileUrlWithPath(saved->string());
  else error = platform::Error{"ALAssetsLibraryErrorDomain", -3301, "The picture could not be saved: " + why, {}};
  loop_.post([completion = std::move(completion), url, error] { completion(url, error); });
}

std::shared_ptr<platform::LocationManager> GtkLocationServices::createLocationManager() {
  return std::make_shared<UnavailableLocationManager>(loop_);
}

}  // namespace vyr::gtk
