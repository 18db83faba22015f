/*
 * Records each share request and holds its completion until the user's choice or cancel is played
 * through finish, which answers it once.
 */
#include "backends/sim/SimShareSheet.h"

namespace vyr::sim {

void SimShareSheet::present(platform::ShareRequest request,
                            std::function<void(std::optional<std::string>, bool)> completion) {
  presented_.push_back(std::move(request));
  completion_ = std::move(completion);
}

bool SimShareSheet::chooseTarget(const std::string& activityType, bool completed) { return finish(activityType, completed); }

bool SimShareSheet::cancel() { return finish(std::nullopt, false); }

bool SimShareSheet::finish(std::optional<std::string> activityType, bool completed) {
  if (!completion_) return false;
  // The completion is taken out and the member cleared before the call, so the callback can
  // present another sheet without losing its completion.
  auto completion = std::move(completion_);
  completion_ = nullptr;
  completion(std::move(activityType), completed);
  return true;
}

}  // namespace vyr::sim
