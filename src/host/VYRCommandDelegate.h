#pragma once
// The services' one way back to the host.
#include <memory>
#include <optional>
#include <string>

#include "base/Url.h"
#include "base/Value.h"
#include "platform/RunLoop.h"

namespace vyr {

class VYRPlugin;
class VYRPluginResult;

class VYRCommandDelegate {
 public:
  virtual ~VYRCommandDelegate() = default;
  virtual std::optional<std::string> pathForResource(const std::string& resourcePath) = 0;
  virtual std::shared_ptr<VYRPlugin> getCommandInstance(const std::string& pluginName) = 0;
  // May be called from any thread; the page hears of it on the main thread.
  virtual void sendPluginResult(const VYRPluginResult& result, const std::optional<std::string>& callbackId) = 0;
  virtual void evalJs(const std::string& js) = 0;
  virtual void evalJs(const std::string& js, bool scheduledOnRunLoop) = 0;
  virtual void runInBackground(platform::Task task) = 0;
  virtual std::string userAgent() = 0;
  virtual bool URLIsWhitelisted(const Url& url) = 0;
  // The preferences, keyed by lower-cased name.
  virtual Object settings() = 0;
};

}  // namespace vyr
