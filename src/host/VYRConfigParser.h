#pragma once
// Reads config.xml once at start-up: the service classes, the services to create at start-up,
// the access origins, the preferences and the start page. Every element, at any depth and under
// any root, is looked at by its name alone; names compare exactly.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/XmlParser.h"

namespace vyr {

class VYRConfigParser {
 public:
  // More preferences or access origins than this make the file no configuration an app has:
  // a fatal assertion, as a syntax error is, rather than minutes of start-up.
  static constexpr std::size_t kMaxPreferences = 10000;
  static constexpr std::size_t kMaxAccessOrigins = 10000;

  VYRConfigParser();

  // Runs the whole document through the reader. False when the file cannot be opened or read
  // or no XML parser can be created. A syntax error is a fatal assertion.
  [[nodiscard]] bool parseFile(const std::filesystem::path& file);
  bool parseText(std::string_view text);

  // The parser's events; only the element name and the attributes are read.
  void parserDidStartElement(const xml::Parser& parser, std::string_view elementName, const xml::Attributes& attributes);
  void parserDidEndElement(const xml::Parser& parser, std::string_view elementName);
  [[noreturn]] void parserParseErrorOccurred(const xml::Parser& parser);

  // Lower-cased service name → service class, as written.
  std::map<std::string, std::string> pluginsDict;
  // Lower-cased preference name → value, as written.
  std::map<std::string, std::string> settings;
  std::vector<std::string> whitelistHosts;
  std::optional<std::string> startPage;
  // Lower-cased feature names in document order; a feature marked twice is listed twice.
  std::vector<std::string> startupPluginNames;

 private:
  bool finish(const xml::Parser& parser, xml::Outcome outcome);

  // The lower-cased name of the open feature element; features do not nest.
  std::optional<std::string> featureName_;
};

}  // namespace vyr
