#pragma once
// Covers the container's view with the app's launch image (and a spinner) while the web
// content starts; takes the cover away when the first page has loaded or the page asks,
// at once or with a fade. While it covers, no input reaches the page and rotation is restricted.
#include <memory>
#include <optional>
#include <string>

#include "host/VYRPlugin.h"
#include "media/Picture.h"
#include "platform/LaunchCover.h"
#include "plugins/splash-screen/SplashRules.h"

namespace vyr {

class VYRSplashScreen : public VYRPlugin, public std::enable_shared_from_this<VYRSplashScreen> {
 public:
  using VYRPlugin::VYRPlugin;
  ~VYRSplashScreen() override;
  std::string className() const override { return "VYRSplashScreen"; }
  const ActionTable& actions() const override;
  void pluginInitialize() override;

  void show(const VYRInvokedUrlCommand& command);
  void hide(const VYRInvokedUrlCommand& command);
  void pageDidLoad();
  void setVisible(bool visible);

 private:
  void createViews();
  void destroyViews();
  void updateImage();
  void updateBounds();
  SplashDeviceInfo currentDevice() const;
  std::optional<Value> setting(const char* lowerCaseName) const;
  bool settingIsTrue(const char* lowerCaseName, bool whenAbsent) const;

  // The cover on screen (picture and spinner); none when hidden.
  std::shared_ptr<platform::LaunchCover> cover_;
  std::optional<std::string> curImageName_;
  platform::Image image_;
  media::Size imageSize_;
  bool visible_ = false;
  // Counts fades begun or called off: a fade's end removes the cover only if it is still the latest.
  unsigned fade_ = 0;
};

}  // namespace vyr
