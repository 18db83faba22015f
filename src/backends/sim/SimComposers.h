#pragma once
// The simulated mail and message composers and social compose sheets: each draft shown stays
// up until a test plays the user and ends it with an outcome. Which of them this device has is
// set by the tests. Main thread only.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/ComposeSheets.h"
#include "platform/Composers.h"

namespace vyr::sim {

class SimComposers : public platform::Composers {
 public:
  bool canSendMail() override { return mailAccount; }
  bool canSendText() override { return textMessages; }
  bool messagesTakeAttachments() override { return messageAttachments; }
  void presentMail(platform::MailDraft draft, std::function<void(platform::MailResult)> outcome) override;
  void presentMessage(platform::MessageDraft draft, std::function<void(platform::MessageResult)> outcome) override;

  const std::vector<platform::MailDraft>& mails() const { return mails_; }
  const std::vector<platform::MessageDraft>& messages() const { return messages_; }
  // The user ends the composer that is up; false, doing nothing, when none is.
  bool finishMail(platform::MailResult result);
  bool finishMessage(platform::MessageResult result);

  bool mailAccount = true;
  bool textMessages = true;
  bool messageAttachments = true;

 private:
  std::vector<platform::MailDraft> mails_;
  std::vector<platform::MessageDraft> messages_;
  std::function<void(platform::MailResult)> mailOutcome_;
  std::function<void(platform::MessageResult)> messageOutcome_;
};

class SimComposeSheets : public platform::ComposeSheets {
 public:
  bool isAvailableForServiceType(const std::string& serviceType) override { return accounts.count(serviceType) > 0; }
  void present(const std::string& serviceType, platform::ComposeDraft draft, std::function<void(int)> completion) override;

  struct Shown {
    std::string serviceType;
    platform::ComposeDraft draft;
  };
  const std::vector<Shown>& shown() const { return shown_; }
  // The user posts (kComposeResultDone) or cancels the sheet that is up.
  bool finish(int result);

  // The service types with an account on this device.
  std::set<std::string> accounts;

 private:
  std::vector<Shown> shown_;
  std::function<void(int)> completion_;
};

}  // namespace vyr::sim
