#pragma once
// The page double: it speaks the page side of the bridge as a real page's bridge script
// does, without running script. It keeps the page's command queue, answers the fetch entry,
// the callback and eval-and-fetch entries, document state, orientation and load-token probes,
// and records what reached it so that tests can read it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Value.h"

namespace vyr::sim {

struct PageCallback {
  std::string callbackId;
  int status = 0;
  std::string messageJson;  // as the host wrote it
  std::optional<Value> message;  // parsed, none when it did not parse
  bool keepCallback = false;
};

class SimPage {
 public:
  // Queues a command as the page's script would; the host learns of it by a signal or fetch.
  void queueCommand(const Value& callbackId, const std::string& service, const std::string& action,
                    Array arguments = {});
  std::size_t queuedCount() const { return queued_.size(); }
  // The batch text that the fetch entry returns (and forgets), "" when nothing is queued.
  std::string takeQueuedBatch();

  // Evaluates one script as the page would, giving its value as text.
  std::string evaluate(std::string_view script);

  // What reached the page.
  const std::vector<PageCallback>& callbacks() const { return callbacks_; }
  const std::vector<std::string>& documentEvents() const { return documentEvents_; }
  const std::vector<std::string>& console() const { return console_; }
  const std::vector<std::string>& handledOpenUrls() const { return handledOpenUrls_; }
  // Scripts the double has no meaning for (evaluated inside the eval-and-fetch entry or bare).
  const std::vector<std::string>& otherScripts() const { return otherScripts_; }

  // Page state and behaviour that tests set.
  std::string readyState = "complete";
  std::string locationHref;
  std::string userAgent;
  bool definesHandleOpenUrl = true;
  // Answer of window.shouldRotateToOrientation(angle); none when the page defines no such function.
  std::function<std::optional<bool>(long angle)> shouldRotateToOrientation;
  // Called for each callback that reaches the page, before the page returns its queue.
  std::function<void(const PageCallback&)> onCallback;
  // A script that throws inside the eval-and-fetch entry (the page logs it to its console).
  std::function<bool(std::string_view script)> throws;
  // Answers scripts the double does not know; none means "no value".
  std::function<std::optional<std::string>(std::string_view script)> onScript;

  // Forgets the old page's state, as loading a new document does.
  void resetForNewDocument();
  // Forgets the records of what reached the page (callbacks, events, console, scripts).
  void forgetHistory();

 private:
  std::string runInner(std::string_view script);
  bool handleCallbackScript(std::string_view script);
  Array queued_;
  std::vector<PageCallback> callbacks_;
  std::vector<std::string> documentEvents_, console_, handledOpenUrls_, otherScripts_;
  std::optional<std::string> loadToken_;
};

}  // namespace vyr::sim
