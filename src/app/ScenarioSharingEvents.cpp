/*
 * Turns the outcomes of sharing into scenario lines and back, and plays such lines on the
 * simulated device. The write functions return a whole line, verb included, while the read
 * functions take just the words after the verb; mail and message results have one table of names
 * each, so both directions agree. playSharingEvent picks a branch by the verb, reads the rest and
 * then drives the device's sheet, composer, social or document part. Account and menu.app events
 * change the device's state and need nothing to be up, whereas the others answer something that is
 * being shown.
 */
#include "app/ScenarioSharingEvents.h"

#include <map>
#include <sstream>

#include "backends/sim/SimPlatform.h"

namespace vyr {
namespace {

// What a user did, or the reason the event cannot be played.
Expected<void> done(bool acted, const char* nothing) {
  // `acted` is the simulated part's own answer: false means nothing was up for the user to act on,
  // and `nothing` becomes the reason of the failure.
  if (!acted) return fail(nothing);
  return {};
}

// The word has to match exactly, case and spaces included: `Sent` or `sent ` finds nothing.
template <class Result>
std::optional<Result> outcome(const std::map<std::string, Result>& names, const std::string& name) {
  auto it = names.find(name);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

// The reverse lookup walks the table by value. A result the table lacks is written as `failed`, a
// word both readers accept, so the line can still be played.
template <class Result>
std::string nameOf(const std::map<std::string, Result>& names, Result result) {
  for (const auto& [name, value] : names)
    if (value == result) return name;
  return "failed";
}

// Writer and reader share this table, so a name added here works both ways at once; the reader's
// failure text lists the names separately and has to be kept in step.
const std::map<std::string, platform::MailResult>& mailResults() {
  using platform::MailResult;
  static const std::map<std::string, MailResult> names{
      {"cancelled", MailResult::Cancelled}, {"saved", MailResult::Saved}, {"sent", MailResult::Sent}, {"failed", MailResult::Failed}};
  return names;
}

const std::map<std::string, platform::MessageResult>& messageResults() {
  using platform::MessageResult;
  static const std::map<std::string, MessageResult> names{
      {"cancelled", MessageResult::Cancelled}, {"sent", MessageResult::Sent}, {"failed", MessageResult::Failed}};
  return names;
}

}  // namespace

std::string writeShareOutcome(const std::optional<std::string>& activityType, bool completed) {
  // Without an activity the sheet was closed, and `completed` does not reach the line. With
  // activity `A` the line is `sheet.choose A` when completed and `sheet.choose A incomplete` when
  // not.
  if (!activityType) return "sheet.cancel";
  return "sheet.choose " + *activityType + (completed ? "" : " incomplete");
}

Expected<std::pair<std::string, bool>> readShareChoice(const std::string& rest) {
  std::istringstream words(rest);
  std::string activity, word, extra;
  // Reading past the end leaves a string empty, so the check below sees both a missing activity
  // and a surplus third word without asking the stream.
  words >> activity >> word >> extra;
  if (activity.empty() || (!word.empty() && word != "incomplete") || !extra.empty())
    return fail("sheet.choose needs the ACTIVITY the user picks, and optionally incomplete");
  // The bool is the writer's `completed`: `A` alone gives true, `A incomplete` gives false.
  return std::pair(activity, word.empty());
}

std::string writeMailOutcome(platform::MailResult result) { return "mail.finish " + nameOf(mailResults(), result); }

Expected<platform::MailResult> readMailOutcome(const std::string& rest) {
  auto result = outcome(mailResults(), rest);
  if (!result) return fail("mail.finish needs cancelled, saved, sent or failed");
  return *result;
}

std::string writeMessageOutcome(platform::MessageResult result) { return "message.finish " + nameOf(messageResults(), result); }

Expected<platform::MessageResult> readMessageOutcome(const std::string& rest) {
  auto result = outcome(messageResults(), rest);
  if (!result) return fail("message.finish needs cancelled, sent or failed");
  return *result;
}

std::string writeMailAccount(bool canSend) { return std::string("mail.account ") + (canSend ? "yes" : "no"); }
std::string writeMessageAccount(bool canSend) { return std::string("message.account ") + (canSend ? "yes" : "no"); }

// Two events share this reader, so the verb comes along for the failure to name the right one.
Expected<bool> readAccount(const std::string& verb, const std::string& rest) {
  if (rest != "yes" && rest != "no") return fail(verb + " needs yes or no");
  return rest == "yes";
}

bool isSharingSetupEvent(const std::string& verb) { return verb == "mail.account" || verb == "message.account"; }

std::optional<Expected<void>> playSharingEvent(sim::SimPlatform& device, const std::string& verb, const std::string& rest) {
  if (verb == "sheet.choose") {
    VYR_TRY_ASSIGN(auto choice, readShareChoice(rest));
    return done(device.sheet().chooseTarget(choice.first, choice.second), "no share sheet is up");
  }
  if (verb == "sheet.cancel") return done(device.sheet().cancel(), "no share sheet is up");
  if (verb == "mail.finish") {
    VYR_TRY_ASSIGN(auto result, readMailOutcome(rest));
    return done(device.composer().finishMail(result), "no mail composer is up");
  }
  if (verb == "message.finish") {
    VYR_TRY_ASSIGN(auto result, readMessageOutcome(rest));
    return done(device.composer().finishMessage(result), "no message composer is up");
  }
  // The two events differ only in the flag they set, so the verb picks the member that is
  // assigned.
  if (verb == "mail.account" || verb == "message.account") {
    VYR_TRY_ASSIGN(bool canSend, readAccount(verb, rest));
    (verb == "mail.account" ? device.composer().mailAccount : device.composer().textMessages) = canSend;
    return Expected<void>{};
  }
  if (verb == "social.account") {
    if (rest.empty()) return fail("social.account needs a SERVICE TYPE");
    // Accounts add up: each event adds one service type, and no event here takes one away.
    device.social().accounts.insert(rest);
    return Expected<void>{};
  }
  if (verb == "social.finish") {
    if (rest != "done" && rest != "cancelled") return fail("social.finish needs done or cancelled");
    return done(device.social().finish(rest == "done" ? platform::kComposeResultDone : platform::kComposeResultCancelled),
                "no compose sheet is up");
  }
  if (verb == "menu.app") {
    std::istringstream words(rest);
    std::string type, app;
    if (!(words >> type >> app)) return fail("menu.app needs a TYPE IDENTIFIER and an APP");
    // The first app of a type creates its list; later ones are appended, so the list keeps the
    // order of the events.
    device.documents().applicationsForType[type].push_back(app);
    return Expected<void>{};
  }
  if (verb == "menu.pick") {
    if (rest.empty()) return fail("menu.pick needs the APP the user picks");
    return done(device.documents().pickApplication(rest), "no open-in menu is up");
  }
  if (verb == "menu.close") return done(device.documents().closeMenu(), "no open-in menu is up");
  return std::nullopt;
}

}  // namespace vyr
