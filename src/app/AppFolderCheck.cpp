/*
 * Tests an app folder in two steps, each ending in success or in one line of text about what is
 * wrong. findAppFolder looks only at what is on disk, while checkAppFiles parses the contents and
 * takes the presence of config.xml as given, so it belongs after the other. No parsed value leaves
 * this code, only the verdict.
 */
#include "app/AppFolderCheck.h"

#include "app/CommandLine.h"
#include "base/PropertyList.h"
#include "base/XmlParser.h"

namespace vyr {
namespace {

// The parser reports to a handler; only its outcome matters here, so the events are dropped.
class IgnoreEvents : public xml::Handler {
 public:
  void startElement(std::string_view, const xml::Attributes&) override {}
  void endElement(std::string_view) override {}
  void characters(std::string_view) override {}
};

Failure parseError(const std::string& file, long line, long column, const std::string& message) {
  if (line <= 0) return fail(file + ": " + message);
  return fail(file + " line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message);
}

Expected<void> checkConfigXml(const std::filesystem::path& file) {
  IgnoreEvents events;
  xml::Parser parser(events);
  switch (parser.parseFile(file)) {
    case xml::Outcome::Parsed:
    case xml::Outcome::Stopped: return {};
    case xml::Outcome::Malformed:
      return parseError("config.xml", parser.position().line, parser.position().column, parser.errorMessage());
    case xml::Outcome::Unreadable: return fail("cannot read " + file.string());
    case xml::Outcome::NoParser: return fail(parser.errorMessage());
  }
  return {};
}

Expected<void> checkInfoPlist(const std::filesystem::path& file) {
  auto info = readPropertyListFile(file);
  if (!info) {
    const Failure& why = info.failure();
    return parseError("Info.plist", why.line, why.column, why.reason);
  }
  // A list with an array at the top parses without error, so the kind needs a test of its own.
  if (!info->isObject()) return fail("Info.plist: its top-level value must be a <dict>");
  return {};
}

}  // namespace

Expected<void> findAppFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec))
    return fail(dir.string() + " does not exist (" + programName() + " create " + shellWord(dir.string()) + " makes a new app there)");
  if (!std::filesystem::is_directory(dir, ec)) return fail(dir.string() + " is no folder");
  if (!std::filesystem::is_regular_file(dir / "config.xml", ec)) return fail("no config.xml in " + dir.string());
  return {};
}

Expected<void> checkAppFiles(const std::filesystem::path& dir) {
  // config.xml comes first, so when both files are broken only its error is reported.
  VYR_TRY(checkConfigXml(dir / "config.xml"));
  std::error_code ec;
  if (std::filesystem::exists(dir / "Info.plist", ec)) VYR_TRY(checkInfoPlist(dir / "Info.plist"));
  return {};
}

}  // namespace vyr
