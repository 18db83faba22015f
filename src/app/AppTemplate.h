#pragma once
// `veyra create DIR`: a new app folder that runs at once (config.xml, Info.plist, www/ with a
// start page and the bridge script in both forms, the photo grid's selection overlay, the app's icon, and the
// page script's types in types/ with a jsconfig.json, so that editors know the page API).
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Expected.h"

namespace vyr {

// A service of the app's own that the new app's page uses (see PluginTemplate.h): config.xml
// declares it, the page loads its module www/<module>.js (types in types/<module>.d.ts, both
// written by the caller) and calls its echo action with what it gives.
struct OwnService {
  std::string className;  // also the feature's name
  std::string module;     // veyra.<module>
};

// Fails with one line saying why the app was not written. DIR must not exist yet or be an
// empty folder.
Expected<void> createApp(const std::filesystem::path& dir, const std::optional<OwnService>& own = std::nullopt);

// Writes each file (path, text), creating its folders; fails naming the first it cannot write.
Expected<void> writeFiles(const std::vector<std::pair<std::filesystem::path, std::string>>& files);

// The bundle identifier of a new app in the folder of that name: org.example. and the name's
// letters and digits in lower case, each run of other signs between them one "-" ("My App" gives
// org.example.my-app, so that it and "myapp" are two apps).
std::string bundleIdentifierFor(const std::string& folderName);

// The page's bridge script as this build ships it, and its ES-module form (which runs it).
const std::string& bridgeScript();
const std::string& bridgeModule();
// Its types: (path relative to the app's types/ folder, text), veyra.d.ts first.
const std::vector<std::pair<std::string, std::string>>& pageTypes();

// The PNG the photo grid draws over a selected thumbnail ("Overlay.png" in the app folder).
const std::string& overlayPicture();
// The app's icon (PNG), named by the new app's Info.plist as CFBundleIconFile.
const std::string& appIcon();

}  // namespace vyr
