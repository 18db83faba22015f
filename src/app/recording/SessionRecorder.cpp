#include "app/recording/SessionRecorder.h"

#include <algorithm>
#include <cmath>

#include "app/ScenarioBridgeEvents.h"
#include "app/ScenarioWords.h"
#include "host/VYRInvokedUrlCommand.h"

namespace vyr {

const char* SessionRecorder::leftOutNote() {
  return "# Recorded by veyra run --record. Left out: what the user typed or did in the page (a text\n"
         "# field's contents are here only where the page passed them to a service), the page's own\n"
         "# loads and requests, the web storage and files of the app, and the device's files other than\n"
         "# those a picker handed over (kept beside this file).\n";
}

Expected<std::shared_ptr<SessionRecorder>> SessionRecorder::create(const std::filesystem::path& file, const platform::Clock& clock) {
  std::ofstream out(file, std::ios::trunc);
  if (!out) return fail("cannot write the recording " + file.string());
  out << leftOutNote();
  out.flush();
  return std::shared_ptr<SessionRecorder>(new SessionRecorder(file, std::move(out), clock));
}

SessionRecorder::SessionRecorder(const std::filesystem::path& file, std::ofstream out, const platform::Clock& clock)
    : file_(file), out_(std::move(out)), clock_(clock), start_(clock.now()) {}

void SessionRecorder::event(const std::string& line) {
  std::lock_guard guard(lock_);
  writeLine(line);
}

void SessionRecorder::stateSince(const std::string& line) {
  std::lock_guard guard(lock_);
  out_ << line << '\n';
  out_.flush();
}

void SessionRecorder::advanceToNow() {
  // Whole microseconds, so that the advances add up to the session's time without drift.
  auto now = std::llround((clock_.now() - start_) * 1e6);
  if (now <= written_) return;
  out_ << "clock.advance " << scenarioNumber(static_cast<double>(now - written_) / 1e6) << '\n';
  written_ = now;
}

void SessionRecorder::writeLine(const std::string& line) {
  advanceToNow();
  out_ << line << '\n';
  out_.flush();  // a session that ends abruptly keeps what it had
}

std::string SessionRecorder::keepFile(const Bytes& bytes, const std::string& extension) {
  std::lock_guard guard(lock_);
  // One word in the scenario's lines, whatever the scenario's own name.
  auto folderName = file_.filename().string() + ".files";
  std::replace_if(folderName.begin(), folderName.end(), [](char c) { return c == ' ' || c == '\t'; }, '_');
  auto folder = file_.parent_path() / folderName;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::string name = std::to_string(++filesKept_) + extension;
  std::ofstream kept(folder / name, std::ios::binary | std::ios::trunc);
  kept.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return folderName + "/" + name;
}

void SessionRecorder::commandWillRun(const VYRInvokedUrlCommand& command) {
  std::lock_guard guard(lock_);
  writeLine(writeQueuedCommand({command.callbackId(), command.className(), command.methodName(), command.arguments()}));
  writeLine("page.signal tandle");
}

void SessionRecorder::answerSent(const std::string& callbackId, int status, const std::string& messageJson, bool keepCallback) {
  std::lock_guard guard(lock_);
  writeLine(writeAnswer({callbackId, status, keepCallback, messageJson}));
}

}  // namespace vyr
