/*
 * Works out the app's desktop identity from its Info.plist, with config.xml as the second source
 * for the name and the icon. AppIdentity::of reads the identifier, turns it into an application
 * id, then looks up name and icon independently of each other. config.xml is parsed only when the
 * property list gives no usable entry, and afresh for each of the two lookups. Icon names count as
 * files only once they resolve to a regular file under the app folder.
 */
#include "backends/gtk/window/AppIdentity.h"

#include <cctype>
#include <vector>

#include "base/Text.h"
#include "base/XmlParser.h"

namespace vyr::gtk {
namespace {

// The engine names files after the program's name, which is this id: a long one (a valid
// bus name, 200 characters) stopped it. Longer ids keep their start and a hash of the whole.
constexpr std::size_t kMaxApplicationId = 64;

// A missing, non-string or empty entry gives null alike, so callers fall through to their next
// source. The pointer refers to the string inside the found value and lasts no longer than it
// does.
const std::string* infoText(const platform::Bundle& bundle, std::string_view key) {
  const Value* v = bundle.objectForInfoDictionaryKey(key);
  return v && v->isString() && !v->asString().empty() ? &v->asString() : nullptr;
}

// What config.xml says of the app's name and icons; the rest is the configuration reader's.
struct WidgetFacts : xml::Handler {
  std::optional<std::string> name;
  std::optional<std::string> widestIcon;
  // Below zero, so that an icon without a width, which counts as 0, still beats having none.
  long widestIconWidth = -1;
  bool inName = false;
  std::string nameText;

  void startElement(std::string_view element, const xml::Attributes& attributes) override {
    // The first name with visible text wins; a blank one leaves `name` unset, so a later element
    // can still supply it.
    if (element == "name" && !name) {
      inName = true;
      nameText.clear();
    } else if (element == "icon") {
      auto src = attributes.find("src");
      if (!src || src->empty()) return;
      auto width = attributes.find("width");
      long w = width ? std::atol(std::string(*width).c_str()) : 0;
      // Strictly greater: of icons with equal widths the first stays.
      if (w > widestIconWidth) {
        widestIconWidth = w;
        widestIcon = std::string(*src);
      }
    }
  }
  void endElement(std::string_view element) override {
    if (element != "name" || !inName) return;
    inName = false;
    auto first = nameText.find_first_not_of(" \t\r\n");
    // For "\n  Configured App\n" the first kept index is 3 and the last 16, so 16 - 3 + 1 = 14
    // characters remain.
    if (first != std::string::npos) name = nameText.substr(first, nameText.find_last_not_of(" \t\r\n") - first + 1);
  }
  void characters(std::string_view text) override {
    if (inName) nameText += text;
  }
};

// A failed parse is not reported: the caller gets whatever the handler had gathered by then, and
// unset fields send it to its next fallback.
WidgetFacts widgetFacts(const platform::Bundle& bundle) {
  WidgetFacts facts;
  xml::Parser parser(facts);
  (void)parser.parseFile(bundle.bundlePath() / "config.xml");
  return facts;
}

bool isElementCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

// The order matters: iconOf takes the first name that resolves, and reports the first of all when
// none does.
std::vector<std::string> iconNamesOf(const platform::Bundle& bundle) {
  std::vector<std::string> names;
  if (const std::string* file = infoText(bundle, "CFBundleIconFile")) names.push_back(*file);
  auto addFiles = [&](const Value* files) {
    if (!files || !files->isArray()) return;
    for (const Value& f : files->asArray())
      if (f.isString() && !f.asString().empty()) names.push_back(f.asString());
  };
  addFiles(bundle.objectForInfoDictionaryKey("CFBundleIconFiles"));
  if (const Value* icons = bundle.objectForInfoDictionaryKey("CFBundleIcons"); icons && icons->isObject())
    if (const Value* primary = icons->asObject().find("CFBundlePrimaryIcon"); primary && primary->isObject())
      addFiles(primary->asObject().find("CFBundleIconFiles"));
  return names;
}

// The file inside the app folder that `name` denotes, links resolved; none outside or missing.
std::optional<std::filesystem::path> insideBundle(const platform::Bundle& bundle, const std::string& name) {
  std::error_code ec;
  auto root = std::filesystem::weakly_canonical(bundle.bundlePath(), ec);
  if (ec) return std::nullopt;
  // Both paths are canonical before they are compared, so a link or ".." in the name shows its
  // real target, and an app folder that is itself reached through a link still matches.
  auto path = std::filesystem::weakly_canonical(bundle.bundlePath() / name, ec);
  if (ec || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  auto relative = path.lexically_relative(root);
  // With root /apps/a, a file /apps/b/i.png becomes ../b/i.png and is turned down by its first
  // component.
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return path;
}

}  // namespace

std::string applicationIdFor(std::string_view bundleIdentifier) {
  std::vector<std::string> elements;
  std::string current;
  // Ends one element. Empty ones are dropped, so "..a..b.." gives "a.b", and a leading digit gets
  // "_" before it: "2048" becomes "_2048".
  auto close = [&] {
    if (current.empty()) return;
    if (std::isdigit(static_cast<unsigned char>(current[0]))) current.insert(current.begin(), '_');
    elements.push_back(std::move(current));
    current.clear();
  };
  // Works byte by byte: a letter of two UTF-8 bytes, such as "ä", becomes two underscores.
  for (char c : bundleIdentifier) {
    if (c == '.') close();
    else current += isElementCharacter(c) ? c : '_';
  }
  close();
  if (elements.size() < 2) elements.insert(elements.begin(), {"org", "veyra"});
  std::string id;
  for (const auto& e : elements) id += (id.empty() ? "" : ".") + e;
  if (id.size() > kMaxApplicationId) {
    // As an element of an id: "_" and the digits.
    std::string hash = "_" + stableHash(id);
    // Leaves room for the dot and the hash, taken from the full id before this cut. Dots left at
    // the cut are then removed, since two in a row would make an empty element; the result may
    // therefore fall short of the limit.
    id.resize(kMaxApplicationId - hash.size() - 1);
    while (!id.empty() && id.back() == '.') id.pop_back();
    id += "." + hash;
  }
  return id;
}

std::string displayNameOf(const platform::Bundle& bundle) {
  for (const char* key : {"CFBundleDisplayName", "CFBundleName"})
    if (const std::string* name = infoText(bundle, key)) return *name;
  if (auto name = widgetFacts(bundle).name) return *name;
  return bundle.bundlePath().filename().string();
}

IconChoice iconOf(const platform::Bundle& bundle) {
  auto names = iconNamesOf(bundle);
  // Configured icons are consulted only when the property list names none, not when its names fail
  // to resolve.
  if (names.empty())
    if (auto widest = widgetFacts(bundle).widestIcon) names.push_back(*widest);
  if (names.empty()) return {};
  for (const auto& name : names)
    if (auto file = insideBundle(bundle, name)) return {name, file};
  return {names.front(), std::nullopt};
}

AppIdentity AppIdentity::of(const platform::Bundle& bundle) {
  AppIdentity identity;
  if (const std::string* id = infoText(bundle, "CFBundleIdentifier")) identity.bundleIdentifier = *id;
  // A missing identifier stays empty here and yields "org.veyra".
  identity.applicationId = applicationIdFor(identity.bundleIdentifier);
  identity.displayName = displayNameOf(bundle);
  identity.icon = iconOf(bundle);
  return identity;
}

}  // namespace vyr::gtk
