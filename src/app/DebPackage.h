#pragma once
// `veyra package APP_DIR --format deb`: a Debian package of one app, with the host that runs it.
#include <filesystem>
#include <string>

#include "base/Expected.h"
#include "app/WidgetAbout.h"
#include "base/Value.h"

namespace vyr {

// What the package is called and says, from the app's Info.plist and config.xml.
struct PackageIdentity {
  std::string package;  // the Debian package name: the bundle identifier in lower case
  std::string version;
  std::string name;     // the .desktop entry's Name
  std::filesystem::path icon;  // a PNG file in the app folder
  std::string maintainer;      // "Name <email>", config.xml's author
  std::string synopsis;        // the Description's first line
  std::string description;     // config.xml's description, empty when it has none
  std::string license;         // config.xml's licence, empty when it has none
};

// Fails naming the field that cannot serve: CFBundleIdentifier, CFBundleShortVersionString,
// CFBundleDisplayName, CFBundleIconFile, config.xml's author.
Expected<PackageIdentity> packageIdentity(const Value& info, const WidgetAbout& about, const std::filesystem::path& appDir);

// Writes <out>/<package>_<version>_<architecture>.deb and gives its path; on failure nothing is
// left behind. `host` is the veyra program to ship (its web-process extension in ../lib/veyra).
Expected<std::filesystem::path> buildDebPackage(const std::filesystem::path& appDir, const std::filesystem::path& out,
                                                const std::filesystem::path& host);

}  // namespace vyr
