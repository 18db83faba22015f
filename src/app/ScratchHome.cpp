/*
 * Makes a uniquely named folder with mkdtemp and deletes it in the destructor; whoever holds a
 * non-empty path owns the folder.
 */
#include "app/ScratchHome.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vyr {

Expected<ScratchHome> ScratchHome::make() {
  std::error_code ec;
  auto temporary = std::filesystem::temp_directory_path(ec);
  if (ec) return fail("no temporary folder for the run's home: " + ec.message());
  std::string pattern = (temporary / "veyra-home-XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards `pattern` is the real path.
  if (!::mkdtemp(pattern.data())) return fail("cannot make a home for the run in " + temporary.string() + ": " + std::strerror(errno));
  return ScratchHome(pattern);
}

// Clearing the source keeps its destructor from deleting the folder that has just changed hands.
ScratchHome::ScratchHome(ScratchHome&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

ScratchHome::~ScratchHome() {
  if (path_.empty()) return;
  // Taking the error code keeps a failed removal from being thrown out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace vyr
