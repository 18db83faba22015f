#pragma once
// `--record FILE`: a run whose session is written as a scenario that `veyra sim` replays. While
// it lasts, the bridge's listener is the recorder and the installed platform is the backend
// seen through the recording's sources.
#include <filesystem>
#include <memory>

#include "base/Expected.h"
#include "platform/Platform.h"

namespace vyr {

class SessionRecorder;
class RecordingAppDelegate;

class SessionRecording {
 public:
  // Starts the scenario with the device's state (its facts, its network route, the location
  // decision, whether it sends mail and text messages), then records what `events` and the
  // backend's sources deliver. Give the platform the application events through
  // `applicationEvents()`.
  static Expected<std::unique_ptr<SessionRecording>> start(const std::filesystem::path& file,
                                                           std::shared_ptr<platform::Platform> backend,
                                                           platform::ApplicationDelegate& events);
  // Puts the backend and the bridge back as they were.
  ~SessionRecording();

  platform::ApplicationDelegate& applicationEvents();

 private:
  SessionRecording() = default;
  std::shared_ptr<platform::Platform> backend_;
  std::shared_ptr<SessionRecorder> recorder_;
  std::shared_ptr<RecordingAppDelegate> delegate_;
};

}  // namespace vyr
