/*
 * Records each presented draft and keeps the caller's callback until a finish call hands it a
 * result. There is one callback slot for each kind of composer: presenting again replaces a
 * callback not yet used, and finishing with an empty slot returns false.
 */
#include "backends/sim/SimComposers.h"

namespace vyr::sim {
namespace {

template <class Outcome, class Result>
bool end(Outcome& outcome, Result result) {
  if (!outcome) return false;
  // The slot is emptied before the call, so a callback that presents again does not lose its new
  // callback. A moved-from std::function is in an unspecified state, hence the explicit null.
  auto taken = std::move(outcome);
  outcome = nullptr;
  taken(result);
  return true;
}

}  // namespace

void SimComposers::presentMail(platform::MailDraft draft, std::function<void(platform::MailResult)> outcome) {
  mails_.push_back(std::move(draft));
  mailOutcome_ = std::move(outcome);
}

void SimComposers::presentMessage(platform::MessageDraft draft, std::function<void(platform::MessageResult)> outcome) {
  messages_.push_back(std::move(draft));
  messageOutcome_ = std::move(outcome);
}

bool SimComposers::finishMail(platform::MailResult result) { return end(mailOutcome_, result); }

bool SimComposers::finishMessage(platform::MessageResult result) { return end(messageOutcome_, result); }

void SimComposeSheets::present(const std::string& serviceType, platform::ComposeDraft draft, std::function<void(int)> completion) {
  shown_.push_back({serviceType, std::move(draft)});
  completion_ = std::move(completion);
}

bool SimComposeSheets::finish(int result) { return end(completion_, result); }

}  // namespace vyr::sim
