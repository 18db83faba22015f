/*
 * Starts WebKitWebDriver as a child process, waits until its port answers, prints how to connect
 * and then stays until a signal comes or the server ends by itself. The ending signals are blocked
 * before the fork, so one that arrives early stays pending until the last loop collects it. Once
 * the fork has succeeded, each way out of the command in the parent reaps the child first.
 */
#include "app/WebDriverCommand.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "app/CommandLine.h"
#include "base/Json.h"

namespace vyr {
namespace {

// WebDriver's usual port, which WebKitWebDriver takes too when given none.
constexpr int kDefaultPort = 4444;
constexpr int kStartSeconds = 10;

// Tells by connecting on the loopback address. It serves twice: before the fork to see whether the
// port is taken, and after it to see whether the server is up.
bool listening(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

int failed(const std::string& message, int status = kExitFailed) {
  std::cerr << programName() << ": " << message << '\n';
  return status;
}

// JSON quoting keeps a quote or backslash in the program's path from breaking the printed
// capabilities.
std::string quoted(const std::string& text) { return encodeJson(Value(text)).value_or("\"\""); }

}  // namespace

int webDriverCommand(const std::vector<std::string>& words) {
  int port = kDefaultPort;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // At most five digits get through, so std::stoi below cannot overflow; the range check then
    // turns away 0 and 65536 to 99999.
    bool number = i + 1 < words.size() && !words[i + 1].empty() && words[i + 1].size() <= 5 &&
                  words[i + 1].find_first_not_of("0123456789") == std::string::npos;
    if (word != "--port") return failed(word.starts_with("--") ? "unknown option " + word : "unexpected " + word, kExitUsage);
    if (!number || std::stoi(words[i + 1]) < 1 || std::stoi(words[i + 1]) > 65535)
      return failed("--port needs a port number from 1 to 65535", kExitUsage);
    // The increment skips the number just taken. When --port is given twice, the last one counts.
    port = std::stoi(words[++i]);
  }
  std::error_code ec;
  // The link names the running binary however it was started; the capabilities printed below need
  // that path.
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return failed("cannot find this program's own file");
  // Has to come before the fork: the wait below takes whatever listens on the port for the server,
  // so another program there would pass for it.
  if (listening(port)) return failed("something listens on port " + std::to_string(port) + " already; choose another with --port");

  // The signals that end this command end the server: they are waited for, not handled.
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal);
  // A signal mask survives exec, so without the old mask the server would start with the ending
  // signals blocked, the SIGTERM sent to it below among them.
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &ending, &before);
  std::string portArgument = "--port=" + std::to_string(port);
  pid_t server = ::fork();
  if (server == 0) {
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    // Killed outright, this command still takes the server with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    ::execlp("WebKitWebDriver", "WebKitWebDriver", portArgument.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (server < 0) return failed("cannot start WebKitWebDriver");

  // The child exits with 127 when execlp fails, which is taken to mean that the program is
  // missing. For a server ended by a signal the status shown is 128 plus its number, so SIGKILL
  // (9) gives 137.
  auto ended = [&](int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
      return failed("cannot run WebKitWebDriver: is it installed (Debian package webkit2gtk-driver)?");
    return failed("WebKitWebDriver ended (status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + ")");
  };
  int status = 0;
  bool up = false;
  // 10 × 20 = 200 tries with 50 ms between them make up the 10 s. The server's end is looked for
  // first, so a program that cannot run is reported at once and not after the whole wait.
  for (int tries = 0; tries < kStartSeconds * 20 && !up; ++tries) {
    if (::waitpid(server, &status, WNOHANG) == server) return ended(status);
    up = listening(port);
    if (!up) ::usleep(50000);
  }
  if (!up) {
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    return failed("WebKitWebDriver did not listen on port " + std::to_string(port) + " within " + std::to_string(kStartSeconds) + " s");
  }
  std::cout << "WebDriver server: http://127.0.0.1:" << port << "\n"
            << "A session runs an app (APP_DIR: its folder) with these capabilities; a browserName, if given, is the\n"
               "app's name (CFBundleDisplayName):\n"
            << "  {\"webkitgtk:browserOptions\": {\"binary\": " << quoted(self.string())
            << ", \"args\": [\"run\", \"APP_DIR\", \"--automation\"]}}\n"
            << "Ctrl+C ends the server and the apps it runs.\n"
            << std::flush;

  for (;;) {
    // Wakes up after 200 ms without a signal to see whether the server has ended, since SIGCHLD is
    // not among the signals waited for.
    timespec tick{0, 200000000};
    int signal = ::sigtimedwait(&ending, nullptr, &tick);
    if (signal > 0) {
      ::kill(server, SIGTERM);
      ::waitpid(server, nullptr, 0);
      return kExitOk;
    }
    if (::waitpid(server, &status, WNOHANG) == server) return ended(status);
  }
}

}  // namespace vyr
