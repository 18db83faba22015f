/*
 * Writes a session to a scenario file, flushing after each entry. A note comes first, then a block
 * of set-up lines that can still grow, then events in order of arrival with clock advances between
 * them. Entry points such as event() take the lock; writeLine, tapIfNew and advanceToNow rely on
 * the caller holding it.
 */
#include "app/recording/SessionRecorder.h"

#include <algorithm>
#include <cmath>

#include "app/ScenarioBridgeEvents.h"
#include "app/ScenarioUserEvents.h"
#include "app/ScenarioWords.h"
#include "host/VYRInvokedUrlCommand.h"
#include "platform/UrlRequest.h"

namespace vyr {

const char* SessionRecorder::leftOutNote() {
  return "# Recorded by veyra run --record. Left out: what the user typed or did in the page (a text\n"
         "# field's contents are here only where the page passed them to a service; a page.tap says only\n"
         "# that the user clicked or typed before a command or a link handed to another program), the\n"
         "# page's own loads and requests, the web storage, files and kept answers of the app, and the\n"
         "# device's files other than those a picker handed over (kept beside this file).\n";
}

// Truncates an existing file and fails if it can't be opened. The note goes in before
// construction, since the constructor takes the current write position as the place for set-up
// lines.
Expected<std::shared_ptr<SessionRecorder>> SessionRecorder::create(const std::filesystem::path& file, const platform::Clock& clock) {
  std::ofstream out(file, std::ios::trunc);
  if (!out) return fail("cannot write the recording " + file.string());
  out << leftOutNote();
  out.flush();
  return std::shared_ptr<SessionRecorder>(new SessionRecorder(file, std::move(out), clock));
}

SessionRecorder::SessionRecorder(const std::filesystem::path& file, std::ofstream out, const platform::Clock& clock)
    : file_(file), out_(std::move(out)), clock_(clock), start_(clock.now()), setUpEnd_(out_.tellp()) {}

void SessionRecorder::event(const std::string& line) {
  std::lock_guard guard(lock_);
  writeLine(line);
}

// Inserts a line at the end of the set-up block; a repeated line is dropped. With the block ending
// at byte 600 and the file at 900, 300 later bytes are read back, a 20-character line goes in at
// 600, and block and file then end at 621 and 921.
void SessionRecorder::setUp(const std::string& line) {
  std::lock_guard guard(lock_);
  if (!setUpLines_.insert(line).second) return;
  // Later lines move down to make room; a set-up fact is learnt a few times a session at most.
  std::string later;
  if (out_.tellp() > setUpEnd_) {
    // A second stream can read the tail because earlier writes were flushed before the lock was
    // released.
    std::ifstream in(file_, std::ios::binary);
    in.seekg(setUpEnd_);
    later.assign(std::istreambuf_iterator<char>(in), {});
  }
  out_.seekp(setUpEnd_);
  out_ << line << '\n';
  setUpEnd_ = out_.tellp();
  out_ << later;
  out_.flush();
}

// Adds no clock advance; the next timed line accounts for the time passed.
void SessionRecorder::stateSince(const std::string& line) {
  std::lock_guard guard(lock_);
  out_ << line << '\n';
  out_.flush();
}

void SessionRecorder::advanceToNow() {
  // Whole microseconds, so that the advances add up to the session's time without drift.
  auto now = std::llround((clock_.now() - start_) * 1e6);
  // With 1200000 written and 1500000 now, the advance is 0.3 seconds. A clock that stood still or
  // went back adds nothing.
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
  // A recording named "my trip.txt" gets the folder "my_trip.txt.files".
  std::replace_if(folderName.begin(), folderName.end(), [](char c) { return c == ' ' || c == '\t'; }, '_');
  auto folder = file_.parent_path() / folderName;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::string name = std::to_string(++filesKept_) + extension;
  std::ofstream kept(folder / name, std::ios::binary | std::ios::trunc);
  kept.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return folderName + "/" + name;
}

// Writes one tap per gesture: after gesture 4, another 4 or a lower number adds nothing, while 5
// adds a tap.
void SessionRecorder::tapIfNew(std::optional<std::uint64_t> gesture) {
  if (!gesture || (gestureWritten_ && *gesture <= *gestureWritten_)) return;
  writeLine(scenario::kPageTap);
  gestureWritten_ = gesture;
}

// The lines are written under one lock, so no other thread's event can come between them.
void SessionRecorder::commandWillRun(const VYRInvokedUrlCommand& command, std::optional<std::uint64_t> latestUserGesture) {
  std::lock_guard guard(lock_);
  tapIfNew(latestUserGesture);
  writeLine(writeQueuedCommand({command.callbackId(), command.className(), command.methodName(), command.arguments()}));
  writeLine("page.signal tandle");
}

void SessionRecorder::navigationHandedOver(const platform::UrlRequest& request, platform::NavigationType type) {
  std::lock_guard guard(lock_);
  tapIfNew(request.userGesture);
  // The third value is also true when the request has no main document URL, since an empty
  // optional differs from a filled one.
  writeLine(scenario::writeNavigation({request.url, type, request.mainDocumentUrl != std::optional<Url>(request.url),
                                       request.userGesture ? scenario::NavigationGesture::Latest : scenario::NavigationGesture::None}));
}

void SessionRecorder::answerSent(const std::string& callbackId, int status, const std::string& messageJson, bool keepCallback) {
  std::lock_guard guard(lock_);
  writeLine(writeAnswer({callbackId, status, keepCallback, messageJson}));
}

}  // namespace vyr
