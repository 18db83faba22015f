/*
 * Runs a WebDriver server as a child process and talks to it over loopback, one connection for
 * each request. The constructor returns once the port accepts a connection, or after stop() has
 * set pid_ to -1, so callers check running() before they send commands. A request passes through
 * connectTo, bodyOf and parseJson; a failed connection or send, or headers that never complete,
 * leave the answer's status at 0. The process helpers read /proc, where descendants() follows
 * parent links down from pid_.
 */
#include "tests/e2e/WebDriverServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "base/Json.h"
#include "tests/e2e/LoopbackServer.h"

namespace vyr::e2e {
namespace {

// Returns a connected descriptor that the caller must close, or -1. The time limit is set after
// connecting and applies to each single read, not to the whole exchange.
int connectTo(int port, double seconds) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  // Splits the seconds into whole seconds and microseconds: 1.5 becomes 1 and 500000.
  timeval limit{static_cast<time_t>(seconds), static_cast<suseconds_t>((seconds - static_cast<time_t>(seconds)) * 1e6)};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return fd;
}

// The body of an HTTP answer, whole or in chunks.
std::string bodyOf(const std::string& headers, std::string rest) {
  // Header names ignore case; without its first letter the text matches both "Transfer-Encoding"
  // and "transfer-encoding".
  if (headers.find("ransfer-Encoding: chunked") == std::string::npos) return rest;
  std::string body;
  std::size_t at = 0;
  while (at < rest.size()) {
    std::size_t lineEnd = rest.find("\r\n", at);
    if (lineEnd == std::string::npos) break;
    // Chunk sizes are hexadecimal, so "1a" means 26 bytes.
    std::size_t size = std::stoul(rest.substr(at, lineEnd - at), nullptr, 16);
    if (size == 0) break;
    body += rest.substr(lineEnd + 2, size);
    // Steps over the size line, the data and the line end after it: for "5\r\nhello\r\n" at 0,
    // lineEnd is 1 and the next chunk starts at 1 + 2 + 5 + 2 = 10.
    at = lineEnd + 2 + size + 2;
  }
  return body;
}

std::map<pid_t, pid_t> parentsOfAll() {
  std::map<pid_t, pid_t> parents;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process may end between the listing and this read; it is then left out of the map.
    if (!std::getline(stat, line)) continue;
    // "pid (command) state ppid ...": the command may hold spaces and parentheses.
    std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    pid_t parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2)
      parents[static_cast<pid_t>(std::stol(name))] = parent;
  }
  return parents;
}

}  // namespace

std::pair<std::string, std::vector<std::string>> browserCommand(const std::vector<std::string>& words) {
#ifdef VYR_ASAN_RUNTIME
  // env sets the variable for the browser alone, since the server that launches it runs without
  // the preloaded runtime.
  std::vector<std::string> args{"LD_PRELOAD=" VYR_ASAN_RUNTIME, VYR_VEYRA_BINARY};
  args.insert(args.end(), words.begin(), words.end());
  return {"/usr/bin/env", args};
#else
  return {VYR_VEYRA_BINARY, words};
#endif
}

std::string WebDriverAnswer::error() const {
  const Value* error = value.isObject() ? value.asObject().find("error") : nullptr;
  return error && error->isString() ? error->asString() : "";
}

bool processGone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  std::size_t close = line.rfind(')');
  // The state letter stands two places after the parenthesis: in "12 (sh) Z 1" that is index 6,
  // and the Z of a zombie is at 8.
  return close != std::string::npos && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X');
}

WebDriverServer::WebDriverServer(const std::filesystem::path& output, Start start) : port_(unusedLoopbackPort()) {
  std::string portNumber = std::to_string(port_);
  std::string portArgument = "--port=" + portNumber;
  pid_ = ::fork();
  if (pid_ == 0) {
    // The server goes with the test program, whatever ends it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the file cannot be opened, the server keeps the test program's own output.
    int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
#ifdef VYR_ASAN_RUNTIME
    // The engine's allocator does not start under the sanitizer's preloaded runtime: the
    // server runs without it, and gives it back to the apps (see browserCommand).
    ::unsetenv("LD_PRELOAD");
#endif
    if (start == Start::ThroughVeyra)
      ::execl(VYR_VEYRA_BINARY, VYR_VEYRA_BINARY, "webdriver", "--port", portNumber.c_str(), static_cast<char*>(nullptr));
    else
      ::execlp("WebKitWebDriver", "WebKitWebDriver", portArgument.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Tries up to 100 times with 50 ms pauses, about five seconds, and gives up early if the child
  // has already ended.
  for (int i = 0; i < 100; ++i) {
    if (int fd = connectTo(port_, 1); fd >= 0) {
      ::close(fd);
      return;
    }
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  stop();
}

WebDriverServer::~WebDriverServer() { stop(); }

WebDriverAnswer WebDriverServer::request(const std::string& method, const std::string& path, const std::string& body,
                                         double seconds) {
  WebDriverAnswer answer;
  int fd = connectTo(port_, seconds);
  if (fd < 0) return answer;
  std::string message = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                        "\r\nConnection: close\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body;
  // MSG_NOSIGNAL turns a connection closed by the server into a failed send; otherwise SIGPIPE
  // would end the test program.
  if (::send(fd, message.data(), message.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(message.size())) {
    ::close(fd);
    return answer;
  }
  std::string received;
  char buffer[65536];
  // "Connection: close" was requested, so the end of the stream marks the end of the answer. A
  // read that times out ends the loop as well, and what has arrived by then is parsed.
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) received.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  std::size_t headersEnd = received.find("\r\n\r\n");
  if (headersEnd == std::string::npos || received.compare(0, 5, "HTTP/") != 0) return answer;
  std::string headers = received.substr(0, headersEnd);
  // In "HTTP/1.1 200 OK" the first space is at 8, so the number is read from 9.
  answer.status = std::atoi(headers.c_str() + headers.find(' ') + 1);
  auto parsed = parseJson(bodyOf(headers, received.substr(headersEnd + 4)));
  if (parsed && parsed->isObject())
    if (const Value* value = parsed->asObject().find("value")) answer.value = *value;
  return answer;
}

std::set<pid_t> WebDriverServer::descendants() const {
  std::set<pid_t> found;
  if (pid_ <= 0) return found;
  auto parents = parentsOfAll();
  std::set<pid_t> frontier{pid_};
  while (!frontier.empty()) {
    std::set<pid_t> next;
    // Goes one generation further each round, on a single snapshot of the process table. Only pids
    // not found before enter the next round, so the walk ends; the server itself is not in the
    // result.
    for (const auto& [pid, parent] : parents)
      if (frontier.count(parent) && found.insert(pid).second) next.insert(pid);
    frontier = std::move(next);
  }
  return found;
}

void WebDriverServer::stop() {
  // Makes a second call harmless, such as the destructor's after an explicit stop().
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace vyr::e2e
