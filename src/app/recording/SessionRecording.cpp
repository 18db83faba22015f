/*
 * Writes the device's present state into a new scenario as set-up lines, then puts recording
 * layers around the running session: a delegate over the application's events, a platform over the
 * backend, and the recorder as the bridge's observer. The destructor takes the observer and the
 * platform layer back, so a recording lasts as long as its object.
 */
#include "app/recording/SessionRecording.h"

#include "app/ScenarioDeviceEvents.h"
#include "app/ScenarioSharingEvents.h"
#include "app/recording/RecordingAppDelegate.h"
#include "app/recording/RecordingPlatform.h"
#include "app/recording/SessionRecorder.h"
#include "host/BridgeObserver.h"

namespace vyr {

Expected<std::unique_ptr<SessionRecording>> SessionRecording::start(const std::filesystem::path& file,
                                                                    std::shared_ptr<platform::Platform> backend,
                                                                    platform::ApplicationDelegate& events) {
  // A scenario that cannot be created returns here, before the platform or the bridge has been
  // touched.
  VYR_TRY_ASSIGN(auto recorder, SessionRecorder::create(file, backend->clock()));
  recorder->setUp(writeDeviceDescription(backend->device()));
  auto watcher = backend->reachabilityServices().reachabilityForInternetConnection();
  std::string route = writeNetworkRoute(watcher ? watcher->flags() : std::nullopt);
  recorder->setUp(route);
  recorder->setUp(writeLocationAuthorization(backend->locationServices().authorizationStatus()));
  recorder->setUp(writeMailAccount(backend->composers().canSendMail()));
  recorder->setUp(writeMessageAccount(backend->composers().canSendText()));
  // The constructor is private, out of reach of `std::make_unique`.
  std::unique_ptr<SessionRecording> recording(new SessionRecording());
  recording->backend_ = backend;
  recording->recorder_ = recorder;
  recording->delegate_ = std::make_shared<RecordingAppDelegate>(events, recorder);
  backend->application().statusBar().addObserver(recording->delegate_);
  platform::install(std::make_shared<RecordingPlatform>(backend, recorder, route));
  setBridgeObserver(recorder);
  return recording;
}

SessionRecording::~SessionRecording() {
  // The body runs before the members are released, so the recorder and the backend are still held
  // here.
  setBridgeObserver(nullptr);
  platform::install(backend_);
}

platform::ApplicationDelegate& SessionRecording::applicationEvents() { return *delegate_; }

}  // namespace vyr
