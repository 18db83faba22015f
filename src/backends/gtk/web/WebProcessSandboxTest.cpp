/*
 * Exercises the sandbox checks on real processes: plain ones, ones started under bwrap, and one
 * already ended. Sleeper owns each child for the length of a scope, and childOf steps from the
 * bwrap process to the program inside, whose namespaces are the ones to judge. Errors are compared
 * word for word, so a change of wording in the checks shows here. Cases that need namespaces skip
 * themselves with canRun's reason.
 */
#include "backends/gtk/web/WebProcessSandbox.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace vyr::gtk {
namespace {

// A process that waits to be ended, started as `words` say.
class Sleeper {
 public:
  // The list is taken by value because execvp needs a null pointer at its end. It is complete
  // before the fork, so the child has only to exec, or leave by _exit without running the test
  // program's exit handlers.
  explicit Sleeper(std::vector<const char*> words) {
    words.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execvp(words[0], const_cast<char**>(words.data()));
      ::_exit(127);
    }
  }
  // Waiting after the kill reaps the child; without it a zombie would keep the pid in /proc, and
  // the test of a process that is gone relies on the pid having left.
  ~Sleeper() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

// The process that `parent` started last (bwrap's child runs the program), or 0.
pid_t childOf(pid_t parent) {
  // bwrap needs a moment to start its child, so this looks up to 200 times, 10 ms apart: about two
  // seconds before giving up with 0.
  for (int i = 0; i < 200; ++i) {
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(parent) + "/task", ec)) {
      // The kernel lists children per thread, hence the walk over the tasks. An empty list fails
      // the extraction and the search goes on.
      std::ifstream children(task.path() / "children");
      pid_t child = 0;
      if (children >> child && child > 0) return child;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

TEST(WebProcessSandbox, AProcessInTheHostsNamespacesIsNotConfinedAndTheReasonSaysWhichItShares) {
  Sleeper plain({"sleep", "30"});
  auto confined = WebProcessSandbox::confines(plain.pid());
  ASSERT_FALSE(confined);
  EXPECT_EQ(confined.error(),
            "web process " + std::to_string(plain.pid()) + " shares the host's mount, pid and network namespaces");

  // Its own mount namespace only: the others are still named.
  if (auto runs = WebProcessSandbox::canRun(); !runs) GTEST_SKIP() << runs.error();
  // --unshare-all makes new mount, pid and network namespaces and --share-net takes the last one
  // back, so the network alone must be named.
  Sleeper mounts({"bwrap", "--unshare-all", "--share-net", "--die-with-parent", "--ro-bind", "/", "/", "--dev", "/dev",
                  "--proc", "/proc", "sleep", "30"});
  pid_t inside = childOf(mounts.pid());
  ASSERT_GT(inside, 0);
  confined = WebProcessSandbox::confines(inside);
  ASSERT_FALSE(confined);
  EXPECT_EQ(confined.error(), "web process " + std::to_string(inside) + " shares the host's network namespace");
}

TEST(WebProcessSandbox, AProcessInNamespacesOfItsOwnIsConfined) {
  if (auto runs = WebProcessSandbox::canRun(); !runs) GTEST_SKIP() << runs.error();
  Sleeper sandboxed({"bwrap", "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/", "--dev", "/dev", "--proc",
                     "/proc", "sleep", "30"});
  pid_t inside = childOf(sandboxed.pid());
  ASSERT_GT(inside, 0);
  auto confined = WebProcessSandbox::confines(inside);
  EXPECT_TRUE(confined) << confined.error();
}

// The early question reads the engine's switch when it is asked, not when it is answered, and
// its answer is taken once: the next engine asks again.
TEST(WebProcessSandbox, TheEarlyAnswerIsTheDirectOneAsOfTheAskingAndIsTakenOnce) {
  ::unsetenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
  auto direct = WebProcessSandbox::canRun();
  WebProcessSandbox::askEarly();
  ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
  // The variable was set after the asking, so an answer that read it late would fail here even
  // where the direct one succeeded.
  auto early = WebProcessSandbox::earlyAnswer();
  EXPECT_EQ(static_cast<bool>(early), static_cast<bool>(direct));
  if (!direct) {
    EXPECT_EQ(early.error(), direct.error());
  }
  // The kept answer is used up, so this call asks anew and meets the variable that is now set.
  auto next = WebProcessSandbox::earlyAnswer();
  ASSERT_FALSE(next);
  EXPECT_EQ(next.error(), "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set");
  ::unsetenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS");
}

TEST(WebProcessSandbox, AProcessThatIsGoneCannotBeInspected) {
  pid_t gone = 0;
  {
    Sleeper ended({"true"});
    gone = ended.pid();
  }
  auto confined = WebProcessSandbox::confines(gone);
  ASSERT_FALSE(confined);
  EXPECT_EQ(confined.error(), "web process " + std::to_string(gone) + " cannot be inspected");
}

}  // namespace
}  // namespace vyr::gtk
