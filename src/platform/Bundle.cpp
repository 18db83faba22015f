#include "platform/Bundle.h"

#include "base/PropertyList.h"
#include "base/Text.h"
#include "platform/Log.h"
#include "platform/Platform.h"

namespace vyr::platform {

Bundle::Bundle(std::filesystem::path root) : root_(std::filesystem::absolute(root).lexically_normal()) {
  std::error_code ec;
  auto plist = root_ / "Info.plist";
  if (!std::filesystem::exists(plist, ec)) return;
  auto info = readPropertyListFile(plist);
  if (info && info->isObject()) {
    info_ = std::move(info->asObject());
    return;
  }
  Failure why = info ? Failure{} : std::move(info).failure();
  logLine("Info.plist parse error line %ld col %ld: %@", {why.line, why.column, why.reason});
}

Expected<Bundle::HomeName> Bundle::homeName() const {
  const Value* id = objectForInfoDictionaryKey("CFBundleIdentifier");
  if (!id) return HomeName{"app-" + stableHash(root_.string()), true};
  std::string text = id->isString() ? id->asString() : std::string();
  bool unusable = !id->isString() || text.empty() || text == "." || text.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos ||
                  text.find("..") != std::string::npos;
  if (unusable)
    return fail("the CFBundleIdentifier of " + (root_ / "Info.plist").string() +
                           " cannot name the app's home folder: it must be a non-empty name without \"/\", \"\\\", \"..\" or NUL");
  if (text.size() > kMaxHomeName) {
    std::string hash = stableHash(text);
    return HomeName{text.substr(0, kMaxHomeName - hash.size() - 1) + "-" + hash, false, true};
  }
  return HomeName{text, false};
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                   const std::string& directory) const {
  if (name.empty()) return std::nullopt;
  std::string file = type.empty() ? name : name + "." + type;
  auto candidate = (directory.empty() ? root_ / file : root_ / directory / file).lexically_normal();
  auto rel = candidate.lexically_relative(root_);
  // Normalizing resolves the dots first: "www/../../x" lands beside the root, and its relative
  // path begins with "..".
  if (rel.empty() || *rel.begin() == "..") return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(candidate, ec)) return std::nullopt;
  return candidate.string();
}

std::string localizedString(const std::string& key) {
  auto& platform = current();
  std::string locale = platform.device().localeIdentifier();
  // "pt_BR" gives "pt"; a locale without a separator is used whole.
  std::string language = locale.substr(0, locale.find_first_of("_-"));
  for (const std::string& folder : {language + ".lproj", std::string("Base.lproj")}) {
    auto path = platform.bundle().pathForResource("Localizable.strings", "", folder);
    if (!path) continue;
    auto table = readPropertyListFile(*path);
    const Value* translation = table ? table->get(key) : nullptr;
    // A key missing from the language's table, or not text there, is still looked for in Base.
    if (translation && translation->isString()) return translation->asString();
  }
  return key;
}

HomeFolders::HomeFolders(std::filesystem::path home) : home_(std::move(home)) {
  std::error_code ec;
  // Missing parents are created too, so Library comes with Caches. Errors are dropped, so a folder
  // may be absent afterwards.
  for (const auto& dir : {documents(), caches(), preferences(), tmp()}) std::filesystem::create_directories(dir, ec);
}

}  // namespace vyr::platform
