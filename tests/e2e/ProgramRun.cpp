/*
 * The child's environment is built first, then a forked child sends its output to two files and
 * execs the program while the parent polls for its end. Files, unlike pipes, cannot fill up and
 * block a child that nobody reads from until it is done.
 */
#include "tests/e2e/ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace vyr::e2e {
namespace {

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::vector<std::string> changedEnvironment(const EnvironmentChanges& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    // "PATH=/bin" is compared as "PATH". A changed name is dropped here and added again below only
    // if it has a value, so it never appears twice.
    if (!changes.contains(text.substr(0, text.find('=')))) entries.push_back(std::move(text));
  }
  for (const auto& [name, value] : changes)
    if (value) entries.push_back(name + "=" + *value);
  return entries;
}

ProgramRun runProgram(const std::vector<std::string>& words, const std::filesystem::path& scratch, double seconds,
                      const EnvironmentChanges& environment) {
  // Numbers the output files, so a later run in the same folder leaves run1.out alone.
  static int runs = 0;
  std::filesystem::create_directories(scratch);
  std::string stem = (scratch / ("run" + std::to_string(++runs))).string();
  std::string outPath = stem + ".out", errPath = stem + ".err";
  // Made before the fork: the child only execs.
  std::vector<std::string> entries = changedEnvironment(environment);
  std::vector<char*> envp;
  // These pointers lead into the strings of entries, which must stay unchanged until the exec.
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers and stream buffers copied from the parent.
    if (out < 0 || err < 0) ::_exit(126);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv;
    for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ProgramRun run;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // WNOHANG gives 0 while the child runs, which leaves room to check the deadline. After a kill,
  // the blocking wait reaps the child.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A child ended by a signal keeps the default -1.
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = readAll(outPath);
  run.err = readAll(errPath);
  return run;
}

}  // namespace vyr::e2e
