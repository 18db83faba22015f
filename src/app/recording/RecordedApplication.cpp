/*
 * Asks the backend first and records the scheme only on a yes, in lower case because schemes
 * ignore case.
 */
#include "app/recording/RecordedApplication.h"

#include "app/ScenarioAppEvents.h"
#include "app/recording/SessionRecorder.h"
#include "base/Text.h"

namespace vyr {

bool RecordedApplication::canOpenUrl(const Url& url) {
  bool opens = inner_.canOpenUrl(url);
  if (opens) recorder_->setUp(std::string(scenario::kOtherAppInstall) + " " + toLower(url.scheme()));
  return opens;
}

}  // namespace vyr
