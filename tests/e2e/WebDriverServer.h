#pragma once
// WebKit's WebDriver server (WebKitWebDriver) for the stories: started on a free loopback port,
// spoken to in plain HTTP and JSON as any WebDriver client does, and ended with what it started.
#include <sys/types.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/Value.h"

namespace vyr::e2e {

struct WebDriverAnswer {
  int status = 0;  // the HTTP status; 0 when no answer came in time
  Value value;     // the answer's "value"
  // The error's name for a failed command ("session not created", "timeout"), else "".
  std::string error() const;
};

class WebDriverServer {
 public:
  // How the server starts: WebKitWebDriver itself, or `veyra webdriver` (which starts it).
  enum class Start { Directly, ThroughVeyra };
  // Its output goes to `output`.
  explicit WebDriverServer(const std::filesystem::path& output, Start start = Start::Directly);
  ~WebDriverServer();
  WebDriverServer(const WebDriverServer&) = delete;
  WebDriverServer& operator=(const WebDriverServer&) = delete;

  bool running() const { return pid_ > 0; }
  // A command: `body` is JSON text, empty for a GET or a DELETE without one.
  WebDriverAnswer request(const std::string& method, const std::string& path, const std::string& body = "",
                          double seconds = 60);
  // The processes the server started and theirs, as they are now.
  std::set<pid_t> descendants() const;
  int port() const { return port_; }
  // Ends the server and waits for it.
  void stop();

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// The binary and the arguments that a session's capabilities give for the built veyra with
// `words` after it (in a sanitizer build, with its runtime preloaded).
std::pair<std::string, std::vector<std::string>> browserCommand(const std::vector<std::string>& words);

// Whether the process is gone (or ended, not yet reaped).
bool processGone(pid_t pid);

}  // namespace vyr::e2e
