#pragma once
// Mail and text messages on the desktop: the draft goes to the mailto: (or sms:) handler the
// desktop has registered. The app learns only that the draft was handed over, never whether
// it was sent; handed over counts as sent, the most a desktop can know.
#include "platform/ComposeSheets.h"
#include "platform/Composers.h"

namespace vyr::gtk {

class GtkRunLoop;

// mailto: (RFC 6068) with recipients, subject, body and the attachments' paths.
std::string mailtoUri(const platform::MailDraft& draft);
// sms: (RFC 5724) with the recipients and the body.
std::string smsUri(const platform::MessageDraft& draft);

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

}  // namespace vyr::gtk
