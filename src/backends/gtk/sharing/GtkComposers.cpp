/*
 * Turns mail, message and post drafts into URIs and hands them to the desktop's scheme handlers,
 * with the mail portal taking precedence for mail. The URI builders share one query helper that
 * does the escaping and separators. After a launch, the result is posted to the run loop, so the
 * caller's callback does not run inside the present call.
 */
#include "backends/gtk/sharing/GtkComposers.h"

#include "backends/gtk/sharing/GtkDesktopHandlers.h"
#include "backends/gtk/sharing/GtkMailPortal.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "base/Url.h"

namespace vyr::gtk {
namespace {

// Each item is escaped before joining, so the separating commas stay literal: "+123" and "+456"
// give "%2B123,%2B456".
std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : ",") + percentEscapeComponent(item);
  return text;
}

// Collects key=value pairs, the first led by "?" and later ones by "&". With no pairs the text
// stays empty, so the URI gets no stray "?".
struct Query {
  std::string text;
  void add(const char* key, const std::string& value) { addEscaped(key, percentEscapeComponent(value)); }
  void addList(const char* key, const std::optional<std::vector<std::string>>& items) {
    // An absent or empty list adds no key at all. The joined text is already escaped; passing it
    // to add() would escape it twice and turn "%40" into "%2540".
    if (items && !items->empty()) addEscaped(key, joined(*items));
  }
  void addEscaped(const char* key, const std::string& escaped) {
    text += (text.empty() ? "?" : "&") + std::string(key) + "=" + escaped;
  }
};

}  // namespace

std::string mailtoUri(const platform::MailDraft& draft) {
  // A draft without recipients still gives a valid "mailto:" that opens an empty address field.
  std::string uri = "mailto:" + (draft.to ? joined(*draft.to) : "");
  Query query;
  query.addList("cc", draft.cc);
  query.addList("bcc", draft.bcc);
  if (draft.subject) query.add("subject", *draft.subject);
  if (draft.body) query.add("body", *draft.body);
  // The key is repeated once for each file.
  for (const auto& attachment : draft.attachments) query.add("attachment", attachment.path);
  return uri + query.text;
}

std::string smsUri(const platform::MessageDraft& draft) {
  Query query;
  if (draft.body) query.add("body", *draft.body);
  return "sms:" + joined(draft.recipients) + query.text;
}

// Accepts either of the two routes that presentMail() can take.
bool GtkComposers::canSendMail() { return hasSchemeHandler("mailto") || mailPortalAvailable(); }

bool GtkComposers::canSendText() { return hasSchemeHandler("sms"); }

void GtkComposers::presentMail(platform::MailDraft draft, std::function<void(platform::MailResult)> outcome) {
  if (mailPortalAvailable()) {
    // The portal reports through its own callback, so the handler route below must not run as
    // well.
    composeEmailThroughPortal(loop_, draft, [outcome = std::move(outcome)](bool handed) {
      outcome(handed ? platform::MailResult::Sent : platform::MailResult::Failed);
    });
    return;
  }
  bool handed = launchUri(mailtoUri(draft));
  // `handed` is captured by value because the post outlives this call.
  loop_.post([outcome = std::move(outcome), handed] { outcome(handed ? platform::MailResult::Sent : platform::MailResult::Failed); });
}

void GtkComposers::presentMessage(platform::MessageDraft draft, std::function<void(platform::MessageResult)> outcome) {
  bool handed = launchUri(smsUri(draft));
  loop_.post([outcome = std::move(outcome), handed] {
    outcome(handed ? platform::MessageResult::Sent : platform::MessageResult::Failed);
  });
}

std::string schemeOfServiceType(const std::string& serviceType) {
  if (serviceType == platform::kServiceTypeFacebook) return "fb";
  if (serviceType == platform::kServiceTypeTwitter) return "twitter";
  if (serviceType == platform::kServiceTypeSinaWeibo) return "sinaweibo";
  if (serviceType == platform::kServiceTypeTencentWeibo) return "tencentweibo";
  // The empty result marks an unsupported service; isAvailableForServiceType() tests for it before
  // looking up a handler.
  return "";
}

std::string postUri(const std::string& scheme, const platform::ComposeDraft& draft) {
  Query query;
  if (draft.initialText) query.add("message", *draft.initialText);
  // Several links become repeated "url" keys, in the draft's order.
  for (const auto& url : draft.urls) query.add("url", url);
  return scheme + "://post" + query.text;
}

bool GtkComposeSheets::isAvailableForServiceType(const std::string& serviceType) {
  std::string scheme = schemeOfServiceType(serviceType);
  return !scheme.empty() && hasSchemeHandler(scheme);
}

void GtkComposeSheets::present(const std::string& serviceType, platform::ComposeDraft draft, std::function<void(int)> completion) {
  // Pictures cannot travel in a URL: the post carries its text and links.
  bool handed = launchUri(postUri(schemeOfServiceType(serviceType), draft));
  // A failed launch is passed on as cancelled, so the caller cannot tell the two apart.
  loop_.post([completion = std::move(completion), handed] {
    completion(handed ? platform::kComposeResultDone : platform::kComposeResultCancelled);
  });
}

}  // namespace vyr::gtk
