#pragma once
// Which files of an app folder a package leaves out: development files (the editors' type
// checking, version control, editor backups) unless config.xml chooses others with
// <preference name="PackageExclude" value="PATTERN ..." /> (value="" ships every file).
#include <filesystem>
#include <string>
#include <vector>

namespace vyr {

// The patterns left out when config.xml chooses none, apart by spaces.
std::string defaultPackageExclusions();

// Patterns apart by spaces. A pattern (wildcards * and ?) that begins with "/" is a path from
// the app folder ("/types" is the folder types/ beside config.xml); any other one is a name at
// any depth ("*.swp"). A folder left out takes its content with it.
std::vector<std::string> packageExclusions(const std::string& patterns);

// Whether the file or folder, its path relative to the app folder, is left out.
bool leftOutOfPackage(const std::filesystem::path& relative, const std::vector<std::string>& exclusions);

}  // namespace vyr
