#pragma once
// The bridge's traffic in a scenario: the commands the page queues and the answers it received
// in a recorded session, with the comparison `veyra sim --check` makes (see docs/scenarios.md).
// One writer (used by a session recording) and one reader (used by the player) for each.
#include <optional>
#include <string>

#include "base/Expected.h"
#include "base/Value.h"

namespace vyr {

struct QueuedCommand {
  std::optional<std::string> callbackId;  // none: the page asks for no answer
  std::string service;
  std::string action;
  Array arguments;
};
// page.queue ID SERVICE ACTION [ARGS]; byte buffers are written as the page sends them.
std::string writeQueuedCommand(const QueuedCommand& command);
Expected<QueuedCommand> readQueuedCommand(const std::string& rest);

struct RecordedAnswer {
  std::string callbackId;
  int status = 0;
  bool keepCallback = false;
  std::string messageJson;  // "null" for none
};
// page.answer ID STATUS KEEP MESSAGE; the words after the verb are also how a difference shows
// the two answers.
std::string writeAnswer(const RecordedAnswer& answer);
std::string answerWords(const RecordedAnswer& answer);
Expected<RecordedAnswer> readAnswer(const std::string& rest);

// Whether a new answer's message agrees with the recorded one: equal, except that values that
// differ from run to run are compared by shape (their kind): those under a key "timestamp" or
// "uuid", texts shaped as UUIDs, and file URLs, compared by their file's name.
bool answerMessagesAgree(const std::string& recordedJson, const std::string& newJson);

}  // namespace vyr
