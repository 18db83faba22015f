/*
 * Finds the user's picture folder and files image bytes in it under the next free album number.
 * The bytes go to a hidden temporary file first, which then takes its final name in a single
 * rename; when the write or the rename fails, the temporary file is removed and the reason
 * returned.
 */
#include "backends/gtk/pictures/GtkPicturesFolder.h"

#include <fcntl.h>
#include <glib.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/Format.h"

namespace vyr::gtk {
namespace {

bool isPng(const Bytes& bytes) { return bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G'; }

}  // namespace

std::filesystem::path picturesFolder() {
  if (const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES)) return pictures;
  return std::filesystem::path(g_get_home_dir()) / "Pictures";
}

Expected<std::filesystem::path> addPicture(const std::filesystem::path& folder, const Bytes& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The temporary file sits in the target folder itself because a rename cannot cross file
  // systems.
  std::string pattern = (folder / ".veyra-XXXXXX").string();
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail(std::strerror(errno));
  // The fsync comes before the rename so that the final name does not appear ahead of its data.
  bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  ::close(fd);
  const char* extension = isPng(bytes) ? "PNG" : "JPG";
  for (int n = 1; written && n < 100000; ++n) {
    // One sequence of numbers for both kinds, as an album counts its pictures.
    std::error_code missing;
    // With IMG_0001.JPG in the folder, a PNG skips 1 here and becomes IMG_0002.PNG.
    if (std::filesystem::exists(folder / format("IMG_%04d.%@", {n, isPng(bytes) ? "JPG" : "PNG"}), missing)) continue;
    auto target = folder / format("IMG_%04d.%@", {n, extension});
    // Never replaces a picture that is there.
    if (::renameat2(AT_FDCWD, temp.data(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    if (errno != EEXIST) break;
  }
  // Copied before unlink, which may change errno.
  std::string why = std::strerror(errno);
  ::unlink(temp.data());
  return fail(why);
}

}  // namespace vyr::gtk
