/*
 * Passes a URL through three steps before another program opens it: the gesture check, the mailto
 * filter, then the user's consent for the scheme. A refusal at the first or last step is logged
 * and reported as false.
 */
#include "host/OtherAppHandOver.h"

#include <string>

#include "base/Format.h"
#include "base/Text.h"
#include "host/UserConsent.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/ThreadChecks.h"

namespace vyr {
namespace {

// The name is decoded and lowercased before it is compared, so "%42cc" counts as "bcc"; a name
// that does not decode is dropped.
bool isComposerField(std::string_view pair) {
  auto name = removePercentEscapes(pair.substr(0, pair.find('=')));
  if (!name) return false;
  std::string lower = toLower(*name);
  return lower == "to" || lower == "cc" || lower == "bcc" || lower == "subject" || lower == "body";
}

}  // namespace

Url OtherAppHandOver::composerFieldsOnly(const Url& url) {
  if (toLower(url.scheme()) != "mailto" || !url.query()) return url;
  std::string kept;
  std::string_view query = *url.query();
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    // Kept pairs retain their original escapes and order: "to=a&x=1&cc=b" becomes "to=a&cc=b".
    if (!pair.empty() && isComposerField(pair)) kept += (kept.empty() ? "" : "&") + std::string(pair);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
  }
  std::string text = url.absoluteString();
  // Cutting at the first '?' drops any fragment along with the old query.
  text = text.substr(0, text.find('?'));
  if (!kept.empty()) text += "?" + kept;
  return Url::parse(text).value_or(url);
}

void OtherAppHandOver::handOver(const Url& url, std::optional<std::uint64_t> gesture, std::function<void(bool handed)> done) {
  platform::assertMainThread();
  auto answer = [done = std::move(done)](bool handed) {
    if (done) done(handed);
  };
  // Gesture numbers must rise: once 7 is used, 6 and 7 are refused and 8 passes.
  if (!gesture || (usedGesture_ && *gesture <= *usedGesture_)) {
    logLine("Not handed to another program, no gesture of the user asked for it: %@", {boundedForLog(url.absoluteString())});
    answer(false);
    return;
  }
  // Spent before the user is asked, so a refusal uses up the gesture too.
  usedGesture_ = gesture;
  Url handed = composerFieldsOnly(url);
  std::string scheme = toLower(handed.scheme());
  // The callback captures copies, not `this`, because the answer may come after this call returns.
  UserConsent::ask({"VYROpenUrlSchemeAllowed." + scheme,
                    format(platform::localizedString("Let this app open %@: links with another program?"), {scheme}),
                    platform::localizedString("Open")},
                   [handed, answer](bool allowed) {
                     if (!allowed) {
                       logLine("Not handed to another program, the user did not allow it: %@", {boundedForLog(handed.absoluteString())});
                       answer(false);
                       return;
                     }
                     answer(platform::current().application().openUrl(handed));
                   });
}

}  // namespace vyr
