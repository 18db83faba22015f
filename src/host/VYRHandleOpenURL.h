#pragma once
// Hands URLs opened from outside to the page's handleOpenURL, once the page can receive them.
#include <optional>

#include "base/Url.h"
#include "host/VYRPlugin.h"

namespace vyr {

class VYRHandleOpenURL : public VYRPlugin {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "VYRHandleOpenURL"; }
  void pluginInitialize() override;
  void applicationLaunchedWithUrl(const Notification& notification);
  void applicationPageDidLoad(const Notification& notification);
  void processOpenUrl(const Url& url, bool pageLoaded);

  bool pageLoaded() const { return _pageLoaded; }
  const std::optional<Url>& url() const { return _url; }

 private:
  bool _pageLoaded = false;
  std::optional<Url> _url;
};

}  // namespace vyr
