/*
 * Works out the install prefix from the running executable's path, confirms it by a CMake file
 * found there, and builds guide paths on it.
 */
#include "app/InstalledKit.h"

namespace vyr {
namespace {

std::optional<std::filesystem::path> programPrefix() {
  std::error_code ec;
  auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  // Drops the file name, then its folder: /opt/veyra/bin/veyra gives /opt/veyra.
  return program.parent_path().parent_path();
}

}  // namespace

std::optional<std::filesystem::path> installedPrefix() {
  auto prefix = programPrefix();
  std::error_code ec;
  // With the error code passed, a path that can't be examined counts as not installed instead of
  // throwing.
  if (!prefix || !std::filesystem::is_regular_file(*prefix / "lib/cmake/Veyra/VeyraConfig.cmake", ec)) return std::nullopt;
  return prefix;
}

std::string guidePath(const std::string& name) {
  if (auto prefix = installedPrefix()) {
    auto guide = *prefix / "share/doc/veyra/docs" / name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(guide, ec)) return guide.string();
  }
  return "docs/" + name + " in veyra's source tree";
}

}  // namespace vyr
