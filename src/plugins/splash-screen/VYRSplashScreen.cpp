#include "plugins/splash-screen/VYRSplashScreen.h"

#include "base/Text.h"
#include "host/VYRCommandDelegate.h"
#include "host/VYRViewController.h"
#include "host/WebViewPreferences.h"
#include "media/PictureCodec.h"
#include "platform/Log.h"
#include "platform/Platform.h"

namespace vyr {
namespace {

platform::Platform& os() { return platform::current(); }

// The bundle's image of that name for the screen's scale: the plain file, else the larger ones,
// with its size in points.
std::pair<platform::Image, media::Size> launchImageNamed(const std::string& name) {
  // The first file that exists and can be read wins, and its pixels are divided by its scale: a
  // 640 by 1136 file ending in @2x counts as 320 by 568 points.
  for (int scale : {1, 2, 3}) {
    auto file = name + (scale == 1 ? "" : "@" + std::to_string(scale) + "x") + ".png";
    platform::Image image = platform::imageNamed(file);
    if (!image) continue;
    auto info = media::probePicture(*image);
    if (!info) continue;
    return {image, {info->pixelWidth / double(scale), info->pixelHeight / double(scale)}};
  }
  return {nullptr, {}};
}

int supportedMask(const VYRViewController& vc) {
  int mask = 0;
  // Orientations 1 and 3 give 2 + 8 = 10, the form launchImageName expects.
  for (int orientation : vc.supportedOrientations) mask |= 1 << orientation;
  return mask;
}

}  // namespace

VYRSplashScreen::~VYRSplashScreen() {
  // The observers capture a bare this, so they must be gone before the object is.
  NotificationCenter::defaultCenter().removeObserver(this);
  if (cover_) cover_->remove();
}

const VYRPlugin::ActionTable& VYRSplashScreen::actions() const {
  static const ActionTable table = makeActions<VYRSplashScreen>({{"show", &VYRSplashScreen::show}, {"hide", &VYRSplashScreen::hide}});
  return table;
}

void VYRSplashScreen::pluginInitialize() {
  auto& center = NotificationCenter::defaultCenter();
  const void* ownWebView = webView().get();
  center.addObserver(this, notifications::kPageDidLoad, ownWebView, [this](const Notification&) { pageDidLoad(); });
  // With no page and no error page there is nothing to call hide: the cover would stay for ever.
  center.addObserver(this, notifications::kStartPageDidFail, ownWebView, [this](const Notification&) { setVisible(false); });
  setVisible(true);
}

void VYRSplashScreen::show(const VYRInvokedUrlCommand&) { setVisible(true); }
void VYRSplashScreen::hide(const VYRInvokedUrlCommand&) { setVisible(false); }

void VYRSplashScreen::pageDidLoad() {
  if (settingIsTrue("autohidesplashscreen", true)) setVisible(false);
}

std::optional<Value> VYRSplashScreen::setting(const char* lowerCaseName) const {
  auto delegate = commandDelegate();
  if (!delegate) return std::nullopt;
  Object settings = delegate->settings();
  const Value* value = settings.find(lowerCaseName);
  // The value is copied out because settings is a local object.
  return value ? std::optional<Value>(*value) : std::nullopt;
}

bool VYRSplashScreen::settingIsTrue(const char* lowerCaseName, bool whenAbsent) const {
  auto value = setting(lowerCaseName);
  // Qualified because the member of the same name hides the free function here.
  return vyr::settingIsTrue(value ? &*value : nullptr, whenAbsent);
}

void VYRSplashScreen::setVisible(bool visible) {
  // With the cover already down, later page loads end here.
  if (visible == visible_) return;
  visible_ = visible;
  double duration = 0.25;
  // Text or a number is accepted, but the length counts only when fading is switched on.
  if (auto d = setting("fadesplashscreenduration")) duration = d->isString() ? textDoubleValue(d->asString()) : d->asDouble();
  double fadeTime = settingIsTrue("fadesplashscreen", false) ? duration : 0;
  if (visible) {
    // A fade under way is called off: its end must not take away the cover shown again.
    ++fade_;
    if (cover_) cover_->setAlpha(1, 0);
    else createViews();
  } else if (fadeTime == 0) {
    destroyViews();
  } else if (cover_) {
    // Start-up leaves the count at 1, so hide, show, hide makes it 2, 3, 4; the first fade's end
    // then finds 4 instead of 2 and does nothing.
    unsigned fade = ++fade_;
    cover_->setAlpha(0, fadeTime);
    // Weak, so a pending fade end neither keeps the plugin alive nor touches a destroyed one.
    std::weak_ptr<VYRSplashScreen> self = weak_from_this();
    os().runLoop().postAfter(fadeTime, [self, fade] {
      if (auto splash = self.lock(); splash && splash->fade_ == fade) splash->destroyViews();
    });
  }
}

SplashDeviceInfo VYRSplashScreen::currentDevice() const {
  auto& device = os().device();
  return splashDeviceInfo(device.interfaceIdiom(), device.screenBounds());
}

void VYRSplashScreen::createViews() {
  auto vc = viewController();
  if (!vc) return;
  SplashDeviceInfo device = currentDevice();
  // Devices outside these two classes may not rotate until destroyViews restores the container's
  // own value.
  vc->setEnabledAutorotation(device.tablet || device.tall736 ? vc->shouldAutorotateDefaultValue() : false);
  auto style = platform::ActivityIndicatorStyle::Gray;
  if (auto s = setting("topactivityindicator"); s && s->isString()) {
    // Compared exactly, so WHITE falls back to gray.
    if (s->asString() == "whiteLarge") style = platform::ActivityIndicatorStyle::WhiteLarge;
    else if (s->asString() == "white") style = platform::ActivityIndicatorStyle::White;
  }
  auto view = vc->view();
  std::weak_ptr<VYRSplashScreen> self = weak_from_this();
  cover_ = os().application().coverView(view, [self] {
    if (auto splash = self.lock()) splash->updateImage();
  });
  if (settingIsTrue("showsplashscreenspinner", true)) {
    platform::Rect bounds = view->bounds();
    cover_->showSpinner(style, {bounds.width / 2, bounds.height / 2});
  }
  // Needs cover_ assigned above, as updateImage returns without it.
  updateImage();
}

void VYRSplashScreen::destroyViews() {
  // Two fades' ends, or a fade's end after a hide at once, find nothing left to take away.
  if (!cover_) return;
  if (auto vc = viewController()) vc->setEnabledAutorotation(vc->shouldAutorotateDefaultValue());
  cover_->remove();
  cover_.reset();
  // Forgetting the name makes the next show look the image up again.
  curImageName_.reset();
  image_ = nullptr;
}

void VYRSplashScreen::updateImage() {
  auto vc = viewController();
  if (!vc || !cover_) return;
  const Value* file = os().bundle().objectForInfoDictionaryKey("UILaunchImageFile");
  const std::string* base = file && file->isString() ? &file->asString() : nullptr;
  std::string name = launchImageName(base, os().application().statusBarOrientation(), supportedMask(*vc), currentDevice());
  // Looked up only when the name changes; a name without an image is remembered too.
  if (name != curImageName_) {
    std::tie(image_, imageSize_) = launchImageNamed(name);
    curImageName_ = name;
  }
  if (image_) updateBounds();
  else logLine("WARNING: The splashscreen image named %@ was not found", {name});
}

void VYRSplashScreen::updateBounds() {
  auto vc = viewController();
  if (!vc || !cover_) return;
  platform::Rect screen = os().device().screenBounds();
  platform::Rect view = vc->view()->bounds();
  bool before7 = !platform::systemVersionAtLeast(os().device(), "7.0");
  SplashLayout layout = splashLayout(imageSize_, {screen.width, screen.height}, {view.width, view.height},
                                     os().application().statusBarOrientation(), currentDevice(),
                                     os().application().statusBar().frame().height, before7);
  cover_->setPicture(image_, layout.frame, layout.rotation);
}

}  // namespace vyr
