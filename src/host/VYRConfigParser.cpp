/*
 * Collects the contents of config.xml from parser events into the reader's public maps and lists.
 * Each parse call builds an Events adapter that owns the XML parser and forwards start and end
 * tags; finish then turns the outcome into true, false or a fatal assertion. A feature's name is
 * held in featureName_ from its start tag to an end tag, which is how a param knows its service.
 * Nothing is cleared between calls, so a second parse on the same reader adds to the results of
 * the first.
 */
#include "host/VYRConfigParser.h"

#include <array>

#include "base/Format.h"
#include "base/Text.h"
#include "platform/Fatal.h"
#include "platform/Log.h"

namespace vyr {
namespace {

// Hands the parser's events to the reader, together with the parser for positions.
class Events : public xml::Handler {
 public:
  // The parser receives this handler before reader_ is set, because members are built in
  // declaration order; events may come only once the constructor is done.
  explicit Events(VYRConfigParser& reader) : parser(*this), reader_(reader) {}
  void startElement(std::string_view name, const xml::Attributes& attributes) override {
    reader_.parserDidStartElement(parser, name, attributes);
  }
  void endElement(std::string_view name) override { reader_.parserDidEndElement(parser, name); }
  void characters(std::string_view) override {}

  xml::Parser parser;

 private:
  VYRConfigParser& reader_;
};

constexpr std::array<const char*, 3> kBuiltInOrigins{"file:///*", "content:///*", "data:///*"};

[[noreturn]] void tooMany(const xml::Parser& parser, const char* what, std::size_t limit) {
  platform::fatalAssertion(format("config.xml holds more than %lu %@ (line %ld): it is no app's configuration",
                                  {static_cast<unsigned long>(limit), what, parser.position().line}));
}

// An element without the attribute it is about would put "no value" into a map or a list.
void logSkipped(const xml::Parser& parser, std::string_view element, std::string_view attribute) {
  logLine("config.xml: <%@> without %@ attribute at line %ld skipped", {element, attribute, parser.position().line});
}

}  // namespace

VYRConfigParser::VYRConfigParser() : whitelistHosts(kBuiltInOrigins.begin(), kBuiltInOrigins.end()) {}

bool VYRConfigParser::parseFile(const std::filesystem::path& file) {
  Events events(*this);
  return finish(events.parser, events.parser.parseFile(file));
}

bool VYRConfigParser::parseText(std::string_view text) {
  Events events(*this);
  return finish(events.parser, events.parser.parse(text));
}

bool VYRConfigParser::finish(const xml::Parser& parser, xml::Outcome outcome) {
  switch (outcome) {
    case xml::Outcome::Parsed:
    case xml::Outcome::Stopped: return true;
    // There is no fall-through to the cases below, because parserParseErrorOccurred does not
    // return.
    case xml::Outcome::Malformed: parserParseErrorOccurred(parser);
    case xml::Outcome::Unreadable:
    case xml::Outcome::NoParser: return false;
  }
  return false;
}

void VYRConfigParser::parserDidStartElement(const xml::Parser& parser, std::string_view elementName,
                                            const xml::Attributes& attributes) {
  if (elementName == "preference") {
    auto name = attributes.find("name");
    if (!name) return logSkipped(parser, elementName, "a name");
    std::string key = toLower(*name);
    // A later entry replaces an earlier one, and one without a value removes it. The bound below
    // therefore counts distinct names, not elements.
    if (auto value = attributes.find("value")) settings[key] = std::string(*value);
    else settings.erase(key);
    if (settings.size() > kMaxPreferences) tooMany(parser, "preferences", kMaxPreferences);
  } else if (elementName == "feature") {
    // A feature without a name clears the previous one, so that its params are ignored rather than
    // credited to another service.
    if (auto name = attributes.find("name")) featureName_ = toLower(*name);
    else featureName_.reset();
  } else if (elementName == "param" && featureName_) {
    auto name = attributes.find("name");
    if (!name) return logSkipped(parser, elementName, "a name");
    std::string paramName = toLower(*name);
    auto value = attributes.find("value");
    if (paramName == "ios-package") {
      if (value) pluginsDict[*featureName_] = std::string(*value);
      else pluginsDict.erase(*featureName_);
    }
    // Two spellings mark a start-up service: a param named onload whose value is exactly "true",
    // or an onload attribute on a param of any name, compared without regard to case. One param
    // adds at most one entry.
    auto onload = attributes.find("onload");
    if ((paramName == "onload" && value == "true") || (onload && toLower(*onload) == "true"))
      startupPluginNames.push_back(*featureName_);
  } else if (elementName == "access") {
    auto origin = attributes.find("origin");
    if (!origin) return logSkipped(parser, elementName, "an origin");
    whitelistHosts.emplace_back(*origin);
    // The reader's own origins come first and do not count.
    if (whitelistHosts.size() > kMaxAccessOrigins + kBuiltInOrigins.size()) tooMany(parser, "access origins", kMaxAccessOrigins);
  } else if (elementName == "content") {
    // The last content element decides, even when it has no src and so leaves no start page.
    if (auto src = attributes.find("src")) startPage = std::string(*src);
    else startPage.reset();
  }
}

void VYRConfigParser::parserDidEndElement(const xml::Parser&, std::string_view elementName) {
  if (elementName == "feature") featureName_.reset();
}

void VYRConfigParser::parserParseErrorOccurred(const xml::Parser& parser) {
  xml::Position at = parser.position();
  platform::fatalAssertion(format("config.xml parse error line %ld col %ld", {at.line, at.column}));
}

}  // namespace vyr
