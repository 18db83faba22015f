#pragma once
#include <memory>

#include "host/VYRCommandDelegate.h"
#include "platform/WebView.h"

namespace vyr {

class VYRCommandQueue;
class VYRViewController;

class VYRCommandDelegateImpl : public VYRCommandDelegate, public std::enable_shared_from_this<VYRCommandDelegateImpl> {
 public:
  // initWithViewController: takes the container's command queue, which the container made first.
  explicit VYRCommandDelegateImpl(const std::shared_ptr<VYRViewController>& viewController);

  std::optional<std::string> pathForResource(const std::string& resourcePath) override;
  std::shared_ptr<VYRPlugin> getCommandInstance(const std::string& pluginName) override;
  void sendPluginResult(const VYRPluginResult& result, const std::optional<std::string>& callbackId) override;
  void evalJs(const std::string& js) override;
  void evalJs(const std::string& js, bool scheduledOnRunLoop) override;
  void runInBackground(platform::Task task) override;
  std::string userAgent() override;
  bool URLIsWhitelisted(const Url& url) override;
  Object settings() override;

  void flushCommandQueueWithDelayedJs();
  // At most 100 characters from A-Z, a-z, 0-9, ".", "_", "-": safe between single quotes.
  static bool isValidCallbackId(const std::optional<std::string>& callbackId);
  // `call`, when given, is the same script in pieces (see platform::PageCall).
  void evalJsHelper(std::string js, std::optional<platform::PageCall> call = std::nullopt);
  void evalJsHelper2(std::string js, std::optional<platform::PageCall> call = std::nullopt);

 private:
  std::weak_ptr<VYRViewController> _viewController;
  std::weak_ptr<VYRCommandQueue> _commandQueue;
  bool _delayResponses = false;
};

}  // namespace vyr
