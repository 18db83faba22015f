/*
 * Turns one scenario line, already split into a verb and the rest, into the matching call on the
 * simulated device. Events that answer something on screen report through `done` whether it was
 * up; events that prepare the device, such as accounts and open-in apps, write its state directly
 * and succeed once their argument is well formed. Argument checks come before the device is
 * touched, so a badly written line changes nothing.
 */
#include "app/ScenarioSharingEvents.h"

#include <map>
#include <sstream>

#include "backends/sim/SimPlatform.h"

namespace vyr {
namespace {

// What a user did, or the reason the event cannot be played.
Expected<void> done(bool acted, const char* nothing) {
  // `nothing` is used only on failure, so each caller words it as what was missing from the
  // screen.
  if (!acted) return fail(nothing);
  return {};
}

// The match is exact and case-sensitive: "sent" is found, while "Sent" or an empty text gives
// none, which the callers turn into the list of accepted words.
template <class Result>
std::optional<Result> outcome(const std::map<std::string, Result>& names, const std::string& name) {
  auto it = names.find(name);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

}  // namespace

std::optional<Expected<void>> playSharingEvent(sim::SimPlatform& device, const std::string& verb, const std::string& rest) {
  if (verb == "sheet.choose") {
    if (rest.empty()) return fail("sheet.choose needs the ACTIVITY the user picks");
    return done(device.sheet().chooseTarget(rest), "no share sheet is up");
  }
  if (verb == "sheet.cancel") return done(device.sheet().cancel(), "no share sheet is up");
  if (verb == "mail.finish") {
    using platform::MailResult;
    auto result = outcome<MailResult>({{"cancelled", MailResult::Cancelled}, {"saved", MailResult::Saved},
                                       {"sent", MailResult::Sent}, {"failed", MailResult::Failed}}, rest);
    if (!result) return fail("mail.finish needs cancelled, saved, sent or failed");
    return done(device.composer().finishMail(*result), "no mail composer is up");
  }
  if (verb == "message.finish") {
    using platform::MessageResult;
    auto result = outcome<MessageResult>({{"cancelled", MessageResult::Cancelled}, {"sent", MessageResult::Sent},
                                          {"failed", MessageResult::Failed}}, rest);
    if (!result) return fail("message.finish needs cancelled, sent or failed");
    return done(device.composer().finishMessage(*result), "no message composer is up");
  }
  if (verb == "mail.account") {
    if (rest != "yes" && rest != "no") return fail("mail.account needs yes or no");
    // The check above leaves just two words, so anything but "yes" here is "no".
    device.composer().mailAccount = rest == "yes";
    return Expected<void>{};
  }
  if (verb == "social.account") {
    if (rest.empty()) return fail("social.account needs a SERVICE TYPE");
    device.social().accounts.insert(rest);
    return Expected<void>{};
  }
  if (verb == "social.finish") {
    if (rest != "done" && rest != "cancelled") return fail("social.finish needs done or cancelled");
    return done(device.social().finish(rest == "done" ? platform::kComposeResultDone : platform::kComposeResultCancelled),
                "no compose sheet is up");
  }
  if (verb == "menu.app") {
    // Splitting on white space takes the first two words; an app name with a space would lose all
    // after its first word.
    std::istringstream words(rest);
    std::string type, app;
    if (!(words >> type >> app)) return fail("menu.app needs a TYPE IDENTIFIER and an APP");
    device.documents().applicationsForType[type].push_back(app);
    return Expected<void>{};
  }
  if (verb == "menu.pick") {
    if (rest.empty()) return fail("menu.pick needs the APP the user picks");
    return done(device.documents().pickApplication(rest), "no open-in menu is up");
  }
  if (verb == "menu.close") return done(device.documents().closeMenu(), "no open-in menu is up");
  // An empty optional means the verb belongs to someone else, which callers must keep apart from a
  // failed Expected, an event known here that could not be played.
  return std::nullopt;
}

}  // namespace vyr
