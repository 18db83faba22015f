#pragma once
// Mail, text messages and social posts on the desktop: a mail draft goes to the desktop
// portal's composer when a portal runs, else to the mailto: handler; a text message to the
// sms: handler; a post to the handler of the service's URL scheme. The app learns only that
// the draft was handed over, never whether it was sent: handed over counts as sent, the most a
// desktop can know.
#include "platform/ComposeSheets.h"
#include "platform/Composers.h"

namespace vyr::gtk {

class GtkRunLoop;

// mailto: (RFC 6068) with recipients, subject, body and the attachments' paths.
std::string mailtoUri(const platform::MailDraft& draft);
// sms: (RFC 5724) with the recipients and the body.
std::string smsUri(const platform::MessageDraft& draft);
// The URL scheme a service type's handler registers ("fb" for Facebook); "" for others.
std::string schemeOfServiceType(const std::string& serviceType);
// "<scheme>://post?message=...&url=..." for a service's handler.
std::string postUri(const std::string& scheme, const platform::ComposeDraft& draft);

class GtkComposers : public platform::Composers {
 public:
  explicit GtkComposers(GtkRunLoop& loop) : loop_(loop) {}
  bool canSendMail() override;
  bool canSendText() override;
  // An sms: URL carries no files.
  bool messagesTakeAttachments() override { return false; }
  void presentMail(platform::MailDraft draft, std::function<void(platform::MailResult)> outcome) override;
  void presentMessage(platform::MessageDraft draft, std::function<void(platform::MessageResult)> outcome) override;

 private:
  GtkRunLoop& loop_;
};

class GtkComposeSheets : public platform::ComposeSheets {
 public:
  explicit GtkComposeSheets(GtkRunLoop& loop) : loop_(loop) {}
  bool isAvailableForServiceType(const std::string& serviceType) override;
  void present(const std::string& serviceType, platform::ComposeDraft draft, std::function<void(int)> completion) override;

 private:
  GtkRunLoop& loop_;
};

}  // namespace vyr::gtk
