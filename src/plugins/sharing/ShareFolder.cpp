/*
 * Keeps the files of one share in a private directory that is created on the first store and
 * deleted by the destructor. store checks the name, makes sure that the directory exists, then
 * tries numbered names until one can be created.
 */
#include "plugins/sharing/ShareFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/FileWrites.h"

namespace vyr {
namespace {

constexpr std::size_t kMaxNameBytes = 255;

// With 2, "a.png" gives "a-2.png", "notes" gives "notes-2" and "a.tar.gz" gives "a.tar-2.gz".
std::string numbered(const std::string& name, int n) {
  if (n == 1) return name;
  auto dot = name.rfind('.');
  // A leading dot belongs to the stem (".profile" becomes ".profile-2").
  if (dot == std::string::npos || dot == 0) return name + "-" + std::to_string(n);
  return name.substr(0, dot) + "-" + std::to_string(n) + name.substr(dot);
}

}  // namespace

ShareFolder::~ShareFolder() {
  if (folder_.empty()) return;
  std::error_code ec;
  // Removes links themselves, never what they point at.
  std::filesystem::remove_all(folder_, ec);
}

bool ShareFolder::acceptsName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > kMaxNameBytes) return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

Expected<void> ShareFolder::makeFolder() {
  if (!folder_.empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(parent_, ec);
  std::string pattern = (parent_ / "share-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return fail(std::strerror(errno));
  folder_ = buffer.data();
  return {};
}

Expected<std::string> ShareFolder::store(const std::string& name, const Bytes& bytes) {
  if (!acceptsName(name)) return fail("refused file name");
  VYR_TRY(makeFolder());
  for (int n = 1;; ++n) {
    std::string candidate = numbered(name, n);
    // Numbering lengthens the name: 254 bytes plus "-2" is 256, over the limit.
    if (!acceptsName(candidate)) return fail("refused file name");
    auto path = (folder_ / candidate).string();
    // O_EXCL checks and creates in one step; EEXIST moves on to the next number.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return fail(std::strerror(errno));
    bool written = writeAll(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (!written) {
      ::unlink(path.c_str());
      return fail("write failed");
    }
    return path;
  }
}

}  // namespace vyr
