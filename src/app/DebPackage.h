#pragma once
// `veyra package APP_DIR --format deb`: a Debian package of one app, with the host that runs it.
#include <filesystem>
#include <string>

#include "base/Expected.h"
#include "base/Value.h"

namespace vyr {

// What the package is called and says, from the app's Info.plist.
struct PackageIdentity {
  std::string package;  // the Debian package name: the bundle identifier in lower case
  std::string version;
  std::string name;     // the .desktop entry's Name
  std::filesystem::path icon;  // a PNG file in the app folder
};

// Fails naming the field that cannot serve: CFBundleIdentifier, CFBundleShortVersionString,
// CFBundleDisplayName, CFBundleIconFile.
Expected<PackageIdentity> packageIdentity(const Value& info, const std::filesystem::path& appDir);

// Writes <out>/<package>_<version>_<architecture>.deb and gives its path; on failure nothing is
// left behind. `host` is the veyra program to ship (its web-process extension in ../lib/veyra).
Expected<std::filesystem::path> buildDebPackage(const std::filesystem::path& appDir, const std::filesystem::path& out,
                                                const std::filesystem::path& host);

}  // namespace vyr
