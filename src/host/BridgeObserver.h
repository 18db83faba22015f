#pragma once
// One listener on the bridge, for a session recording: every command the queue runs and every
// answer sent to the page pass here. None is installed unless a run asks for one.
#include <memory>
#include <optional>
#include <string>

namespace vyr {

class VYRInvokedUrlCommand;

class BridgeObserver {
 public:
  virtual ~BridgeObserver() = default;
  // On the main thread, before the service's action runs.
  virtual void commandWillRun(const VYRInvokedUrlCommand& command) = 0;
  // From any thread: the answer as the page receives it (`messageJson` "null" for none).
  virtual void answerSent(const std::string& callbackId, int status, const std::string& messageJson, bool keepCallback) = 0;
};

// Replaces the listener (nullptr: none).
void setBridgeObserver(std::shared_ptr<BridgeObserver> observer);
// The listener, or nullptr; callers hold it while they tell it.
std::shared_ptr<BridgeObserver> bridgeObserver();

}  // namespace vyr
