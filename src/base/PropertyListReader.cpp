/*
 * Turns the XML of a property list into one Value, driven by the parser's start, end and text
 * events. A stack holds a frame for each accepted open element: a start tag is checked against the
 * frame on top, text gathers in that frame, and the end tag pops it and hands the finished value
 * to the frame beneath. The first content error is kept with its position and stops the parser.
 * Both entry points share one function that links builder and parser and turns the outcome into a
 * value or a Failure.
 */
#include "base/PropertyList.h"

#include <unordered_map>
#include <vector>

#include "base/Base64.h"
#include "base/PropertyListScalars.h"
#include "base/XmlParser.h"

namespace vyr {
namespace {

enum class Element { Plist, Dict, Array, Key, String, Integer, Real, True, False, Data, Date };

std::optional<Element> elementNamed(std::string_view name) {
  static const std::pair<std::string_view, Element> kNames[] = {
      {"plist", Element::Plist},   {"dict", Element::Dict},       {"array", Element::Array},
      {"key", Element::Key},       {"string", Element::String},   {"integer", Element::Integer},
      {"real", Element::Real},     {"true", Element::True},       {"false", Element::False},
      {"data", Element::Data},     {"date", Element::Date},
  };
  for (const auto& [n, e] : kNames)
    if (n == name) return e;
  return std::nullopt;
}

// True and false are left out though they are scalars: their value is the tag itself, so text
// inside them is an error unless it is blank.
bool holdsText(Element e) {
  return e == Element::Key || e == Element::String || e == Element::Integer || e == Element::Real ||
         e == Element::Data || e == Element::Date;
}

bool isBlank(std::string_view text) {
  for (char c : text)
    if (!plist::isXmlSpace(c)) return false;
  return true;
}

struct Frame {
  Element element;
  std::string name;
  Value value;                            // the Object of a dict, the Array of an array
  std::string text;                       // the character data of a key or a scalar
  // An optional, because an empty key is legal and must differ from no key at all.
  std::optional<std::string> pendingKey;  // a dict's key that waits for its value
  // A dict's keys by position, so that a duplicate replaces in place without a linear search.
  std::unordered_map<std::string, std::size_t> keyIndex;
  bool holdsValue = false;  // the plist element got its one value
};

// Builds the value from the parser's events; the first content error stops the parse.
class Builder : public xml::Handler {
 public:
  xml::Parser* parser = nullptr;
  std::optional<Value> result;
  std::string failure;
  xml::Position failurePosition;

  void startElement(std::string_view name, const xml::Attributes&) override {
    auto element = elementNamed(name);
    if (!element) return fail("unknown element <" + std::string(name) + ">");
    if (stack_.empty()) {
      if (*element != Element::Plist) return fail("root element <" + std::string(name) + "> is not <plist>");
    } else if (!accepts(stack_.back(), *element, name)) {
      return;
    }
    if (*element == Element::Dict || *element == Element::Array) {
      // Checked before counting, so with 512 containers open the next one is refused; scalars and
      // the root do not count.
      if (containers_ == plist::kMaxDepth) return fail("arrays and dictionaries nested deeper than 512");
      ++containers_;
    }
    Frame frame{*element, std::string(name)};
    if (*element == Element::Dict) frame.value = Object();
    if (*element == Element::Array) frame.value = Array();
    stack_.push_back(std::move(frame));
  }

  void endElement(std::string_view) override {
    // Popped first, so that stack_.back() below is the parent that receives the value. The name
    // needs no check, as mismatched tags are malformed XML.
    Frame frame = std::move(stack_.back());
    stack_.pop_back();
    switch (frame.element) {
      case Element::Plist:
        if (!frame.holdsValue) fail("<plist> holds no value");
        return;
      case Element::Key:
        stack_.back().pendingKey = std::move(frame.text);
        return;
      case Element::Dict:
        --containers_;
        if (frame.pendingKey) return fail("key \"" + *frame.pendingKey + "\" has no value");
        return deliver(std::move(frame.value));
      case Element::Array:
        --containers_;
        return deliver(std::move(frame.value));
      case Element::String: return deliver(Value(std::move(frame.text)));
      case Element::True: return deliver(Value(true));
      case Element::False: return deliver(Value(false));
      case Element::Integer:
        if (auto v = plist::parseInteger(frame.text)) return deliver(Value(static_cast<long long>(*v)));
        return fail("<integer> holds no whole number in the 64-bit range");
      case Element::Real:
        if (auto v = plist::parseReal(frame.text)) return deliver(Value(*v));
        return fail("<real> holds no number");
      case Element::Data: return deliver(Value(base64Decode(frame.text)));
      case Element::Date:
        if (auto v = plist::parseDate(frame.text)) return deliver(Value(*v));
        return fail("<date> holds no ISO 8601 date");
    }
  }

  void characters(std::string_view text) override {
    Frame& top = stack_.back();
    // Appended, so that a text arriving in several calls stays whole. Blank text elsewhere is the
    // indentation between tags and is dropped.
    if (holdsText(top.element)) top.text += text;
    else if (!isBlank(text)) fail("text inside <" + top.name + ">");
  }

 private:
  std::vector<Frame> stack_;
  std::size_t containers_ = 0;

  // Whether `parent` may hold `child` here; reports why not.
  bool accepts(const Frame& parent, Element child, std::string_view name) {
    std::string tag = "<" + std::string(name) + ">";
    std::string problem;
    // A dict alternates: without a pending key only a key element may start, with one only a value
    // may.
    if (child == Element::Plist) problem = tag + " inside <" + parent.name + ">";
    else if (parent.element == Element::Dict && !parent.pendingKey && child != Element::Key)
      problem = tag + " in <dict> where a <key> belongs";
    else if (parent.element == Element::Dict && parent.pendingKey && child == Element::Key)
      problem = "key \"" + *parent.pendingKey + "\" has no value";
    else if (parent.element != Element::Dict && child == Element::Key) problem = "<key> outside a <dict>";
    else if (parent.element == Element::Plist && parent.holdsValue) problem = "<plist> holds more than one value";
    else if (parent.element != Element::Plist && parent.element != Element::Dict && parent.element != Element::Array)
      problem = "<" + parent.name + "> cannot hold " + tag;
    if (problem.empty()) return true;
    fail(std::move(problem));
    return false;
  }

  void deliver(Value value) {
    Frame& parent = stack_.back();
    switch (parent.element) {
      case Element::Plist:
        result = std::move(value);
        parent.holdsValue = true;
        break;
      case Element::Dict: {
        Object& object = parent.value.asObject();
        // The index is where a new key will land, so the size is taken before the append. For keys
        // a, b, a the third try_emplace finds position 0, and the value there is replaced. The map
        // gets a copy, which leaves pendingKey free to be moved from.
        auto [at, added] = parent.keyIndex.try_emplace(*parent.pendingKey, object.size());
        if (added) object.appendUnchecked(std::move(*parent.pendingKey), std::move(value));
        else (object.begin() + static_cast<std::ptrdiff_t>(at->second))->second = std::move(value);  // later wins
        // Moving from the key leaves the optional engaged; without the reset, accepts() would take
        // the dict to be still waiting for a value.
        parent.pendingKey.reset();
        break;
      }
      default: parent.value.asArray().push_back(std::move(value)); break;
    }
  }

  // Later errors are ignored, so the report names the first one. The position is read during the
  // event that failed; for a bad scalar that is its end tag, where the gathered text is converted.
  void fail(std::string message) {
    if (!failure.empty()) return;
    failure = std::move(message);
    failurePosition = parser->position();
    parser->stop();
  }
};

// The builder exists before the parser that calls it, and its back pointer is set before run()
// starts the events, because fail() needs it.
template <class Run>
Expected<Value> build(Run run) {
  Builder builder;
  xml::Parser parser(builder);
  builder.parser = &parser;
  xml::Outcome outcome = run(parser);
  if (outcome == xml::Outcome::Parsed && builder.result) return std::move(*builder.result);
  // A stop comes from Builder::fail, so message and position are the builder's; malformed XML
  // takes both from the parser instead.
  if (outcome == xml::Outcome::Stopped) return Failure{builder.failure, builder.failurePosition.line, builder.failurePosition.column};
  if (outcome == xml::Outcome::Malformed) return Failure{parser.errorMessage(), parser.position().line, parser.position().column};
  if (outcome == xml::Outcome::Unreadable) return fail("the file cannot be read");
  return fail(parser.errorMessage());
}

}  // namespace

Expected<Value> parsePropertyList(std::string_view xml) {
  return build([&](xml::Parser& parser) { return parser.parse(xml); });
}

Expected<Value> readPropertyListFile(const std::filesystem::path& file) {
  return build([&](xml::Parser& parser) { return parser.parseFile(file); });
}

}  // namespace vyr
