/*
 * Stands between an operation and the real file system: each changing call first goes through
 * take, which names and counts it, and then either fails as on a full disk or goes on to the base
 * FileSystem. The step list and the full-disk mark are shared under one mutex, so steps may come
 * from several threads. The failing copies and writes leave a half-written target behind, which
 * lets a test see how the caller recovers from it.
 */
#include "backends/sim/SimFiles.h"

#include <fstream>

namespace vyr::sim {
namespace fs = std::filesystem;
namespace {

constexpr const char* kDiskFull = "No space left on device";

Failure diskFull(const std::string& what, const fs::path& path) {
  return fail("cannot " + what + " " + path.string() + ": " + kDiskFull);
}

// A full disk stops a copy part way: the first half of the bytes reach the new file.
void writeHalfOf(const fs::path& from, const fs::path& to) {
  // Works on raw bytes, rounding down: a 5-byte source leaves 2 bytes, a 1-byte source an empty
  // file. A source that cannot be opened also gives an empty target.
  std::ifstream in(from, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(to, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
}

}  // namespace

// The hook runs with the mutex released, so it can call steps() or fillDiskAtStep() without a
// deadlock. The full-disk mark is read only after it, so a hook that fills the disk at the current
// number makes this very step fail.
bool SimFiles::take(const std::string& name) {
  int number;
  {
    std::lock_guard lock(mutex_);
    steps_.push_back(name);
    number = static_cast<int>(steps_.size());
  }
  if (beforeStep) beforeStep(number, name);
  std::lock_guard lock(mutex_);
  // At or past the mark counts as full: with the mark at 3, steps 1 and 2 pass and 3, 4 and later
  // fail.
  return !(fullAt_ && number >= *fullAt_);
}

std::vector<std::string> SimFiles::steps() const {
  std::lock_guard lock(mutex_);
  return steps_;
}

// Numbering starts again at 1 but the full-disk mark stays, so a mark of 3 lets two more steps
// through after a clear.
void SimFiles::clearSteps() {
  std::lock_guard lock(mutex_);
  steps_.clear();
}

// No value means the disk has room again.
void SimFiles::fillDiskAtStep(std::optional<int> step) {
  std::lock_guard lock(mutex_);
  fullAt_ = step;
}

Expected<void> SimFiles::createDirectories(const fs::path& path) {
  if (!take("createDirectories " + path.filename().string())) return diskFull("create the folder", path);
  return FileSystem::createDirectories(path);
}

Expected<void> SimFiles::copyDatabase(const fs::path& from, const fs::path& to) {
  if (!take("copyDatabase " + to.filename().string())) {
    // A target that already exists keeps its bytes; the half copy appears only where there was no
    // file.
    if (!exists(to)) writeHalfOf(from, to);
    return diskFull("copy the database to", to);
  }
  return FileSystem::copyDatabase(from, to);
}

Expected<void> SimFiles::copyFile(const fs::path& from, const fs::path& to) {
  if (!take("copyFile " + to.filename().string())) {
    if (!exists(to)) writeHalfOf(from, to);
    return diskFull("copy " + from.string() + " to", to);
  }
  return FileSystem::copyFile(from, to);
}

Expected<void> SimFiles::writeFile(const fs::path& path, std::string_view bytes) {
  // An empty file takes no room on the disk: a full disk does not stop it.
  if (!take("writeFile " + path.filename().string()) && !bytes.empty()) {
    // Reached only after take has counted the step, so empty writes keep their number too. An
    // existing file is left as it was.
    if (!exists(path)) std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    return diskFull("write", path);
  }
  return FileSystem::writeFile(path, bytes);
}

Expected<void> SimFiles::setModificationTime(const fs::path& path, platform::FileTime time) {
  if (!take("setModificationTime " + path.filename().string())) return diskFull("set the date of", path);
  return FileSystem::setModificationTime(path, time);
}

Expected<void> SimFiles::rename(const fs::path& from, const fs::path& to) {
  // Both names go into the step, old one first, and a refused move touches neither file.
  if (!take("rename " + from.filename().string() + " " + to.filename().string())) return diskFull("move " + from.string() + " to", to);
  return FileSystem::rename(from, to);
}

Expected<void> SimFiles::remove(const fs::path& path) {
  // Removing frees space: a full disk does not stop it.
  take("remove " + path.filename().string());
  return FileSystem::remove(path);
}

Expected<void> SimFiles::appendLine(const fs::path& path, std::string_view line) {
  if (!take("appendLine " + path.filename().string())) return diskFull("add to", path);
  return FileSystem::appendLine(path, line);
}

Expected<void> SimFiles::deleteDatabaseRows(const fs::path& path, const std::string& table, const std::string& keyColumn,
                                            const std::string& key) {
  // Refused before the database is opened, so no rows are lost on a full disk.
  if (!take("deleteDatabaseRows " + path.filename().string())) return diskFull("delete rows of", path);
  return FileSystem::deleteDatabaseRows(path, table, keyColumn, key);
}

Expected<void> SimFiles::checkpointDatabase(const fs::path& path) {
  if (!take("checkpointDatabase " + path.filename().string())) return diskFull("fold the -wal into", path);
  return FileSystem::checkpointDatabase(path);
}

}  // namespace vyr::sim
