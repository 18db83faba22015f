/*
 * Starts a program in a child process whose standard output feeds a pipe, collects that output,
 * and then takes the exit status. The words go to execvp directly, the first being the program,
 * looked up in PATH.
 */
#include "app/CapturedRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace vyr {

Captured capture(const std::vector<std::string>& words) {
  Captured result;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return result;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    if (std::FILE* null = std::fopen("/dev/null", "w")) ::dup2(::fileno(null), 2);
    std::vector<char*> argv;
    for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  char buffer[4096];
  // Reading to the end comes before waiting: a child that fills the pipe blocks until someone
  // reads, so waiting first could hang both.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

}  // namespace vyr
