#pragma once
// What config.xml says about the app for people rather than for the host: its author, its
// description and its licence. The host itself never reads these; packages do.
#include <filesystem>
#include <optional>
#include <string>

#include "base/Expected.h"

namespace vyr {

struct WidgetAbout {
  std::string authorName;   // the <author> element's text, spaces collapsed
  std::string authorEmail;  // its email attribute
  std::string description;  // the <description> element's text, spaces collapsed
  std::string license;      // the <license> element's text, spaces collapsed
  // The files a package leaves out (PackageFiles.h), when a PackageExclude preference chooses them.
  std::optional<std::string> packageExclude;
};

// Fails when the file cannot be read or is not well-formed XML; absent elements leave their
// fields empty. The first of each element counts.
Expected<WidgetAbout> readWidgetAbout(const std::filesystem::path& configXml);

}  // namespace vyr
