#pragma once
// The scenario events of the user's side of sharing: the share sheet, the mail and message
// composers, the social compose sheets and the document menus (see docs/scenarios.md). The
// share sheet's and composers' outcomes and accounts have one writer (used by a session
// recording) and one reader (used by the player) each.
#include <optional>
#include <string>
#include <utility>

#include "base/Expected.h"
#include "platform/Composers.h"

namespace vyr::sim {
class SimPlatform;
}

namespace vyr {

// sheet.choose ACTIVITY [incomplete] / sheet.cancel: the target the user picked (none: the
// sheet was closed) and whether it took the items.
std::string writeShareOutcome(const std::optional<std::string>& activityType, bool completed);
Expected<std::pair<std::string, bool>> readShareChoice(const std::string& rest);
// mail.finish cancelled|saved|sent|failed
std::string writeMailOutcome(platform::MailResult result);
Expected<platform::MailResult> readMailOutcome(const std::string& rest);
// message.finish cancelled|sent|failed
std::string writeMessageOutcome(platform::MessageResult result);
Expected<platform::MessageResult> readMessageOutcome(const std::string& rest);
// mail.account yes|no, message.account yes|no: whether the device can send mail, text messages.
std::string writeMailAccount(bool canSend);
std::string writeMessageAccount(bool canSend);
Expected<bool> readAccount(const std::string& verb, const std::string& rest);

// Events that set the device up and may come before the app is launched.
bool isSharingSetupEvent(const std::string& verb);
// None when `verb` is no sharing event; otherwise whether it could be played.
std::optional<Expected<void>> playSharingEvent(sim::SimPlatform& device, const std::string& verb, const std::string& rest);

}  // namespace vyr
