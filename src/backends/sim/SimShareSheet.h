#pragma once
// The simulated share sheet: a presented sheet stays up until a test plays the user, who picks
// a target (which takes the items or fails to) or cancels. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ShareSheet.h"

namespace vyr::sim {

class SimShareSheet : public platform::ShareSheet {
 public:
  bool available() const override { return hasShareSheet; }
  void present(platform::ShareRequest request,
               std::function<void(std::optional<std::string>, bool)> completion) override;

  // Every sheet presented, in order; the one still up, if any.
  const std::vector<platform::ShareRequest>& presented() const { return presented_; }
  bool isShowing() const { return static_cast<bool>(completion_); }
  // The user's side; false, doing nothing, when no sheet is up.
  bool chooseTarget(const std::string& activityType, bool completed = true);
  bool cancel();

  bool hasShareSheet = true;

 private:
  bool finish(std::optional<std::string> activityType, bool completed);
  std::vector<platform::ShareRequest> presented_;
  std::function<void(std::optional<std::string>, bool)> completion_;
};

}  // namespace vyr::sim
