#include "backends/gtk/window/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vyr::gtk {

bool displayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

namespace {

// An Xvfb that starts while another starts or stops may lose that one's socket file: a server
// trying a display number in use unlinks the file before it moves on, and a server ending frees
// its number before it unlinks its file, which may by then be the next server's. Clients that
// reach a server by the file only (a sandboxed web process, whose network namespace hides the
// abstract socket) then cannot connect. This host's virtual displays start and stop in turn.
class DisplayTurn {
 public:
  DisplayTurn() : fd_(::open("/tmp/.veyra-virtual-display.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~DisplayTurn() {
    if (fd_ >= 0) ::close(fd_);
  }
  DisplayTurn(const DisplayTurn&) = delete;
  DisplayTurn& operator=(const DisplayTurn&) = delete;

 private:
  int fd_;
};

}  // namespace

Expected<std::unique_ptr<VirtualDisplay>> VirtualDisplay::start(int width, int height) {
  DisplayTurn turn;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail("cannot make a pipe");
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) return fail("cannot start a process");
  if (pid == 0) {
    // The display ends with the program however the program ends (a signal it cannot handle
    // included); a program gone before this line was reached ends it too.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    // Xvfb picks a free display number itself and writes it to the descriptor given. Without
    // -noreset it resets whenever its last client leaves, and a client arriving then fails.
    ::dup2(fds[1], 3);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
              static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (::poll(&p, 1, 10000) > 0) {
    char c;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty()) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return fail("Xvfb did not start (is it installed?)");
  }
  std::string name = ":" + number;
  if (::access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) != 0) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return fail("Xvfb started on " + name + " but its socket file is gone");
  }
  ::setenv("DISPLAY", name.c_str(), 1);
  // A virtual display has no GPU: WebKit's DMA-BUF renderer would only bring up software GL
  // first (about a third of the start-up); its shared-memory renderer draws the same pages.
  ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  return std::make_unique<VirtualDisplay>(pid, name);
}

VirtualDisplay::~VirtualDisplay() {
  DisplayTurn turn;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace vyr::gtk
