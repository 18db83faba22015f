/*
 * Builds the files of a new app as text in memory, then writes them in one pass. createApp derives
 * the name and the identifier from the folder, hands them to one function per file, and gives the
 * list of paths and texts to writeFiles. The texts depend on each other: Info.plist names the icon
 * file, the page loads the scripts by file name, and app.js uses the element with the id status,
 * so a rename in one must be made in the others.
 */
#include "app/AppTemplate.h"

#include <cctype>
#include <fstream>

#include "app/PackageFiles.h"
#include "base/Text.h"

namespace vyr {
namespace {

// The name is escaped because a folder may be called "A & B"; the id needs no escaping, as
// bundleIdentifierFor yields only letters, digits, dots and hyphens. The class name goes in as it
// stands, so it must be fit for an XML attribute. The package exclusions land inside an XML
// comment, where two hyphens in a row are not allowed.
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
  <!-- The package's licence (veyra package): put your app's licence here, for example MIT. -->
  <license>All rights reserved</license>
  <!-- veyra package leaves out development files: )" + defaultPackageExclusions() + R"(
       To choose others: <preference name="PackageExclude" value="/types *.map" /> (value="" ships every file). -->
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

// The icon's file name must stay the one createApp writes into the app folder, next to this file.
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

// Script order matters: veyra.js defines the global, the service's module script follows it, and
// app.js, which calls the service, is last. Without a service of the app's own the middle one is
// left out.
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
  // Each variant ends inside the open success function, and the shared text below closes it and
  // adds the error function, so both must stop at the same point. With the module "notes" the page
  // calls veyra.notes.echo and shows the answer; with no service it asks the built-in device
  // service instead.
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

// The types of veyra.mjs for TypeScript (tsc -p jsconfig.json): with it beside the module, a
// page module that imports veyra.mjs is checked against types/, and the classic script the module
// runs stays out of the check.
const char* kModuleTypes = R"(// The types of veyra.mjs: those of the page API in ../types.
export * from '../types/veyra.js';
export { default } from '../types/veyra.js';
)";

}  // namespace

// A hyphen is held back until another letter or digit follows, so signs at either end leave none
// and a run gives just one. For "  Notes -- 2 " the leading spaces are skipped while part is
// empty, " -- " sets the flag, the 2 adds "-2", and the last space adds nothing:
// org.example.notes-2.
std::string bundleIdentifierFor(const std::string& folderName) {
  std::string part;
  bool separated = false;
  for (char c : folderName) {
    // The character functions are undefined for negative values, which a plain char can hold for
    // bytes of non-ASCII letters.
    auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u)) {
      separated = !part.empty();
      continue;
    }
    if (separated) part += '-';
    separated = false;
    part += static_cast<char>(std::tolower(u));
  }
  // A name made of signs alone, such as "!!!", would leave the identifier ending in a dot.
  return "org.example." + (part.empty() ? std::string("app") : part);
}

Expected<void> writeFiles(const std::vector<std::pair<std::filesystem::path, std::string>>& files) {
  for (const auto& [path, text] : files) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << text;
    // The flush brings out errors that buffered writing has not met yet, such as a full disk, and
    // it fails too when the file did not open. Files written before the failing one stay on disk.
    if (ec || !out.flush()) return fail("cannot write " + path.string());
  }
  return {};
}

Expected<void> createApp(const std::filesystem::path& dir, const std::optional<OwnService>& own) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // An existing path passes only as an empty folder, so nothing the user has is overwritten; a
  // plain file is refused as well.
  if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec)))
    return fail(dir.string() + " exists and is not an empty folder");
  std::string name = fs::absolute(dir).lexically_normal().filename().string();
  // A path that ends in a separator has an empty last part. For "." in /home/app the normal form
  // is "/home/app/", so the name comes from its parent path: "app".
  if (name.empty()) name = fs::absolute(dir).lexically_normal().parent_path().filename().string();
  std::string id = bundleIdentifierFor(name);
  // This continues the include list in jsconfig.json, so it starts with its own comma and quotes.
  std::string ownTypes = own ? ", \"types/" + own->module + ".d.ts\"" : "";
  std::vector<std::pair<fs::path, std::string>> files = {
      {dir / "config.xml", configXml(id, name, own)},
      {dir / "Info.plist", infoPlist(id, name)},
      {dir / "www" / "index.html", indexHtml(name, own)},
      {dir / "www" / "app.js", appJs(own)},
      {dir / "www" / "veyra.js", bridgeScript()},
      {dir / "www" / "veyra.mjs", bridgeModule()},
      {dir / "www" / "veyra.d.mts", kModuleTypes},
      {dir / "Overlay.png", overlayPicture()},
      {dir / "icon.png", appIcon()},
      // The page's scripts, classic (*.js) and modules (*.mjs), checked against the types by
      // editors that read jsconfig.json; the page API's own files are not the app's to check.
      {dir / "jsconfig.json", R"({
  "compilerOptions": { "checkJs": true, "lib": ["ES2020", "DOM"], "target": "ES2020", "module": "ES2020" },
  "include": ["www/**/*.js", "www/**/*.mjs", "types/veyra.d.ts")" + ownTypes + R"(],
  "exclude": ["www/veyra.js", "www/veyra.mjs"]
}
)"},
  };
  for (const auto& [relative, text] : pageTypes()) files.emplace_back(dir / "types" / relative, text);
  return writeFiles(files);
}

}  // namespace vyr
