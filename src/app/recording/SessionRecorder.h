#pragma once
// Writes a session as a scenario (docs/scenarios.md), line by line as it goes: the commands the
// queue runs, the answers the page receives and the platform events the sources report, each
// after a clock.advance to its time on the session's clock. Files the platform handed over are
// kept in a folder beside the scenario. Lines may come from any thread.
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "base/Expected.h"
#include "base/Value.h"
#include "host/BridgeObserver.h"
#include "platform/RunLoop.h"

namespace vyr {

class SessionRecorder : public BridgeObserver {
 public:
  // Starts the file with what a recording leaves out; the session's clock starts now.
  static Expected<std::shared_ptr<SessionRecorder>> create(const std::filesystem::path& file, const platform::Clock& clock);

  // Seconds since the session began.
  double sessionTime() const { return clock_.now() - start_; }
  // One event line at the present time.
  void event(const std::string& line);
  // A fact of the device the session began with, however late it is learnt (a program that
  // opens a scheme): written among the set-up lines at the top, once.
  void setUp(const std::string& line);
  // A state the device has had since some moment after the last line (the acceleration a
  // sample reports): written before the clock moves on to the present, so that a replay's
  // samples on the way read it.
  void stateSince(const std::string& line);
  // Keeps the bytes in NAME.files/ beside the scenario; the name relative to the scenario's folder.
  std::string keepFile(const Bytes& bytes, const std::string& extension);

  // A gesture of the user since the last one written is written as a page.tap before what may
  // use it: the command, or the navigation that carries it.
  void commandWillRun(const VYRInvokedUrlCommand& command, std::optional<std::uint64_t> latestUserGesture) override;
  void navigationHandedOver(const platform::UrlRequest& request, platform::NavigationType type) override;
  void answerSent(const std::string& callbackId, int status, const std::string& messageJson, bool keepCallback) override;

  // What a recording leaves out, named at its top.
  static const char* leftOutNote();

 private:
  SessionRecorder(const std::filesystem::path& file, std::ofstream out, const platform::Clock& clock);
  void writeLine(const std::string& line);  // the lock held
  void advanceToNow();                       // the lock held
  void tapIfNew(std::optional<std::uint64_t> gesture);  // the lock held

  std::mutex lock_;
  std::filesystem::path file_;
  std::ofstream out_;
  const platform::Clock& clock_;
  double start_;
  long long written_ = 0;  // the session time the lines so far have advanced to, in microseconds
  int filesKept_ = 0;
  std::streamoff setUpEnd_ = 0;  // where the set-up lines end in the file
  std::set<std::string> setUpLines_;
  std::optional<std::uint64_t> gestureWritten_;  // the latest gesture a page.tap stands for
};

}  // namespace vyr
