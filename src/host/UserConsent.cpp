/*
 * Turns a consent question into at most one alert per defaults key and hands the answer to
 * everyone who asked. ask tries the stored boolean first, then an alert already up, and only then
 * shows a new one. The OpenQuestion in the shared map is both the alert's delegate and the list of
 * waiting callers; alertView takes it out of the map, stores a button's answer and calls them in
 * the order they asked.
 */
#include "host/UserConsent.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/Alerts.h"
#include "platform/Bundle.h"
#include "platform/Platform.h"
#include "platform/ThreadChecks.h"

namespace vyr {
namespace {

constexpr long kRefuseButton = 0;  // the cancel button comes first
constexpr long kAllowButton = 1;

// One question up: the alert, and everyone waiting for its answer.
class OpenQuestion : public platform::AlertDelegate {
 public:
  explicit OpenQuestion(std::string key) : key_(std::move(key)) {}
  void alertView(const platform::Alert&, long clickedButtonAtIndex) override;
  std::vector<std::function<void(bool)>> waiting;

 private:
  std::string key_;
};

std::map<std::string, std::shared_ptr<OpenQuestion>>& openQuestions() {
  static std::map<std::string, std::shared_ptr<OpenQuestion>> questions;
  return questions;
}

void OpenQuestion::alertView(const platform::Alert&, long clickedButtonAtIndex) {
  // Kept alive while its answer goes out, though the list lets it go now.
  auto self = openQuestions()[key_];
  // Erased and stored before anyone is called, so a callback that asks the same key again reads
  // the stored answer or opens a new alert instead of growing the list being walked.
  openQuestions().erase(key_);
  bool allowed = clickedButtonAtIndex == kAllowButton;
  // An index that is neither button, such as -1, refuses this time but stores nothing, so the next
  // ask shows the alert again.
  if (clickedButtonAtIndex == kAllowButton || clickedButtonAtIndex == kRefuseButton) {
    auto& defaults = platform::current().userDefaults();
    defaults.setObject(key_, allowed);
    defaults.synchronize();
  }
  for (auto& answer : waiting) answer(allowed);
}

std::string appName() {
  auto& bundle = platform::current().bundle();
  for (const char* key : {"CFBundleDisplayName", "CFBundleName"})
    if (const Value* name = bundle.objectForInfoDictionaryKey(key); name && name->isString() && !name->asString().empty())
      return name->asString();
  return platform::localizedString("This app");
}

}  // namespace

void UserConsent::ask(const ConsentQuestion& question, std::function<void(bool allowed)> answer) {
  platform::assertMainThread();
  auto& p = platform::current();
  // A stored value that is not a boolean counts as no answer.
  if (auto kept = p.userDefaults().objectForKey(question.key); kept && kept->isBool()) {
    answer(kept->asBool());
    return;
  }
  auto& open = openQuestions()[question.key];
  if (open) {
    open->waiting.push_back(std::move(answer));
    return;
  }
  open = std::make_shared<OpenQuestion>(question.key);
  open->waiting.push_back(std::move(answer));
  auto alert = std::make_shared<platform::Alert>();
  alert->title = appName();
  alert->message = question.message;
  alert->cancelButtonTitle = platform::localizedString("Don't Allow");
  alert->otherButtonTitles.push_back(question.allowTitle);
  alert->delegate = open;
  p.alerts().showAlert(std::move(alert));
}

}  // namespace vyr
