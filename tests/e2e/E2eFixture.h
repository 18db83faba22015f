#pragma once
// A story in the real engine: an app folder written by the test (its pages load the bridge
// script this build ships), the host started on the WebKitGTK platform, and ways to wait for
// the page and to read it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/recording/SessionRecording.h"
#include "backends/gtk/GtkPlatform.h"
#include "host/ApplicationEvents.h"
#include "host/VYRPlugin.h"

namespace vyr::e2e {

inline constexpr int kWidth = 390;
inline constexpr int kHeight = 844;

void setScratch(const std::filesystem::path& scratch);
// The scratch folder of this test program (HOME and the XDG folders live inside).
const std::filesystem::path& scratch();
// Desktop entries for the schemes "veyratest" and "tel" in the scratch XDG folders, whose
// program writes each URL it gets on a line of a file; the file's path.
std::filesystem::path installTestSchemeHandlers();

// Answers "echo" with its first argument at once.
class EchoService : public VYRPlugin {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "EchoService"; }
  const ActionTable& actions() const override;
  void echo(const VYRInvokedUrlCommand& command);
};

class HostStory : public ::testing::Test {
 protected:
  void TearDown() override;
  // Ends the host's session (and its recording); the test may go on without it.
  void finish();
  // Writes the app: config.xml holds the features Device, Console, AppVersion and Echo plus
  // `configBody`; www/index.html is `page` (which should load "veyra.js").
  void writeApp(const std::string& configBody, const std::string& page);
  void writeFile(const std::string& relativePath, const std::string& content);
  // Starts the host on the app and waits until the page's bridge is ready.
  void start();
  // Starts the host on the app, and waits for nothing.
  void launch();
  // Runs the main loop until the script's value is "true", at most `seconds`.
  bool waitFor(const std::string& script, double seconds = 5);
  bool waitUntil(const std::function<bool()>& done, double seconds = 5);
  // Evaluates in the container's page and gives the value as text.
  std::string eval(const std::string& script);
  // The user clicks the middle of the page's element with that id: the pointer's press and
  // release reach the web view as the display's would, so the engine counts it a user gesture.
  void userClicks(const std::string& elementId);
  // Presses button `index` (from 0, the cancel button first) of the alert that is up, once one
  // is, within 5 s; its message, "" when no alert came.
  std::string answerAlert(int index);
  std::vector<std::string> logLines() const;

  std::filesystem::path appDir;
  // Given to the platform at start: folders opened to the pages for development.
  std::vector<std::filesystem::path> unsafeAllowedFolders;
  // Given before the start: the session is recorded there as a scenario, as with --record.
  std::optional<std::filesystem::path> recordTo;
  std::shared_ptr<gtk::GtkPlatform> platform;
  std::unique_ptr<SessionRecording> recording;
  std::shared_ptr<AppDelegate> delegate;
  std::unique_ptr<ApplicationEvents> events;
};

}  // namespace vyr::e2e
