#pragma once
// One listener on the bridge, for a session recording: every command the queue runs, every
// answer sent to the page and every navigation the container hands to another program pass
// here. None is installed unless a run asks for one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vyr::platform {
struct UrlRequest;
enum class NavigationType;
}  // namespace vyr::platform

namespace vyr {

class VYRInvokedUrlCommand;

class BridgeObserver {
 public:
  virtual ~BridgeObserver() = default;
  // On the main thread, before the service's action runs; `latestUserGesture`: the page's
  // latest gesture of the user then (WebView::latestUserGesture), which the action may use.
  virtual void commandWillRun(const VYRInvokedUrlCommand& command, std::optional<std::uint64_t> latestUserGesture) = 0;
  // On the main thread, before the container hands the navigation's URL to the program that
  // opens it (which takes the gesture the request carries, and may ask the user first).
  virtual void navigationHandedOver(const platform::UrlRequest& request, platform::NavigationType type) = 0;
  // From any thread: the answer as the page receives it (`messageJson` "null" for none).
  virtual void answerSent(const std::string& callbackId, int status, const std::string& messageJson, bool keepCallback) = 0;
};

// Replaces the listener (nullptr: none).
void setBridgeObserver(std::shared_ptr<BridgeObserver> observer);
// The listener, or nullptr; callers hold it while they tell it.
std::shared_ptr<BridgeObserver> bridgeObserver();

}  // namespace vyr
