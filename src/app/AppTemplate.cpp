#include "app/AppTemplate.h"

#include <cctype>
#include <fstream>

#include "base/Text.h"

namespace vyr {
namespace {

// Letters and digits of the folder's name, for the bundle identifier.
std::string identifierPart(const std::string& name) {
  std::string out;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out.empty() ? "app" : out;
}

std::string configXml(const std::string& id, const std::string& name, const std::optional<OwnService>& own) {
  std::string ownFeature;
  if (own)
    ownFeature = "  <feature name=\"" + own->className + "\">\n    <param name=\"ios-package\" value=\"" + own->className +
                 "\" />\n  </feature>\n";
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<widget xmlns="http://www.w3.org/ns/widgets" id=")" + id + R"(" version="1.0.0">
  <name>)" + escapeMarkup(name) + R"(</name>
  <description>Starter app made with veyra create.</description>
  <!-- The package's maintainer (veyra package): put your own name and mail address here. -->
  <author email="developer@example.org">App Developer</author>
  <content src="index.html" />
  <!-- Origins the pages may reach, for example: <access origin="https://example.org/*" /> -->
  <feature name="Device">
    <param name="ios-package" value="VYRDevice" />
  </feature>
  <feature name="Console">
    <param name="ios-package" value="VYRLogger" onload="true" />
  </feature>
  <feature name="AppVersion">
    <param name="ios-package" value="AppVersion" />
  </feature>
)" + ownFeature + "</widget>\n";
}

std::string infoPlist(const std::string& id, const std::string& name) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>CFBundleDisplayName</key><string>)" + escapeMarkup(name) + R"(</string>
  <key>CFBundleIdentifier</key><string>)" + id + R"(</string>
  <key>CFBundleShortVersionString</key><string>1.0.0</string>
  <key>CFBundleVersion</key><string>1</string>
  <key>CFBundleIconFile</key><string>icon.png</string>
  <key>UISupportedInterfaceOrientations</key>
  <array>
    <string>UIInterfaceOrientationPortrait</string>
  </array>
</dict>
</plist>
)";
}

std::string indexHtml(const std::string& name, const std::optional<OwnService>& own) {
  std::string ownScript = own ? "  <script src=\"" + own->module + ".js\"></script>\n" : "";
  return R"(<!DOCTYPE html>
<html>
<head>
  <meta charset="utf-8">
  <meta name="viewport" content="width=device-width">
  <title>)" + escapeMarkup(name) + R"(</title>
  <style>body { font-family: sans-serif; margin: 1em; }</style>
  <script src="veyra.js"></script>
</head>
<body>
  <h1>)" + escapeMarkup(name) + R"(</h1>
  <p id="status">Waiting for the bridge…</p>
)" + ownScript + R"(  <script src="app.js"></script>
</body>
</html>
)";
}

// The page's own script, in a file of its own so that editors check it against the types.
std::string appJs(const std::optional<OwnService>& own) {
  std::string call = own ? "veyra." + own->module + ".echo('Hello from the page').then(function (text) {\n"
                           "    console.log('" + own->className + " answered: ' + text);\n"
                           "    if (status) status.textContent = '" + own->className + " answered: ' + text;\n"
                         : std::string("veyra.device.getInfo().then(function (info) {\n"
                                       "    if (status) status.textContent = 'Running on ' + info.platform + ' ' + info.version + ' (' + info.model + ')';\n");
  std::string who = own ? own->className : "The device";
  return "// The page API is the global veyra (www/veyra.js); its types are in ../types.\n"
         "document.addEventListener('deviceready', function () {\n"
         "  var status = document.getElementById('status');\n"
         "  " + call +
         "  }, function (error) {\n"
         "    if (status) status.textContent = '" + who + " did not answer: ' + error;\n"
         "  });\n"
         "});\n";
}

}  // namespace

Expected<void> writeFiles(const std::vector<std::pair<std::filesystem::path, std::string>>& files) {
  for (const auto& [path, text] : files) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (ec || !out.flush()) return fail("cannot write " + path.string());
  }
  return {};
}

Expected<void> createApp(const std::filesystem::path& dir, const std::optional<OwnService>& own) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec)))
    return fail(dir.string() + " exists and is not an empty folder");
  std::string name = fs::absolute(dir).lexically_normal().filename().string();
  if (name.empty()) name = fs::absolute(dir).lexically_normal().parent_path().filename().string();
  std::string id = "org.example." + identifierPart(name);
  std::string ownTypes = own ? ", \"types/" + own->module + ".d.ts\"" : "";
  std::vector<std::pair<fs::path, std::string>> files = {
      {dir / "config.xml", configXml(id, name, own)},
      {dir / "Info.plist", infoPlist(id, name)},
      {dir / "www" / "index.html", indexHtml(name, own)},
      {dir / "www" / "app.js", appJs(own)},
      {dir / "www" / "veyra.js", bridgeScript()},
      {dir / "Overlay.png", overlayPicture()},
      {dir / "icon.png", appIcon()},
      // The page's plain scripts checked against the types by editors that read jsconfig.json.
      {dir / "jsconfig.json", R"({
  "compilerOptions": { "checkJs": true, "lib": ["ES2020", "DOM"], "target": "ES2020" },
  "include": ["www/**/*.js", "types/veyra.d.ts")" + ownTypes + R"(],
  "exclude": ["www/veyra.js"]
}
)"},
  };
  for (const auto& [relative, text] : pageTypes()) files.emplace_back(dir / "types" / relative, text);
  return writeFiles(files);
}

}  // namespace vyr
