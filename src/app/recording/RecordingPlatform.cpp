/*
 * Builds the wrappers around the backend's services, all sharing one recorder.
 */
#include "app/recording/RecordingPlatform.h"

namespace vyr {

// The `inner` argument is empty once moved from, so the wrappers are built from the member inner_,
// which the header declares ahead of them.
RecordingPlatform::RecordingPlatform(std::shared_ptr<platform::Platform> inner, std::shared_ptr<SessionRecorder> recorder,
                                     std::string startRoute)
    : inner_(std::move(inner)),
      application_(inner_->application(), recorder),
      location_(inner_->locationServices(), recorder),
      heading_(inner_->headingServices(), recorder),
      motion_(inner_->motionServices(), recorder),
      reachability_(inner_->reachabilityServices(), recorder, std::move(startRoute)),
      screens_(inner_->screens(), inner_->popovers(), recorder),
      shareSheet_(inner_->shareSheet(), recorder),
      composers_(inner_->composers(), recorder),
      alerts_(inner_->alerts(), recorder) {}

}  // namespace vyr
