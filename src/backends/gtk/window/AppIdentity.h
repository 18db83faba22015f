#pragma once
// Who the app is to the desktop: the application id its window and .desktop file share, the
// name its window shows before the page names itself, and the icon file it ships.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Bundle.h"

namespace vyr::gtk {

// A valid application id (D-Bus name rules: two or more dot-separated elements of letters,
// digits, "_" and "-", none starting with a digit) of 64 characters at most for a bundle
// identifier; the identifier itself when it is one. A longer one keeps its start and a hash of
// the whole. The same identifier always gives the same id.
std::string applicationIdFor(std::string_view bundleIdentifier);

// CFBundleDisplayName, then CFBundleName, then config.xml's <name>, then the folder's name.
std::string displayNameOf(const platform::Bundle& bundle);

// The icon the app names (Info.plist's CFBundleIconFile, CFBundleIconFiles or primary icon's
// files, else config.xml's widest <icon>), resolved inside the app folder; none when it names
// none, or one outside the folder or missing (the caller says so and falls back).
struct IconChoice {
  std::optional<std::string> named;  // as written, for the log
  std::optional<std::filesystem::path> file;
};
IconChoice iconOf(const platform::Bundle& bundle);

struct AppIdentity {
  std::string bundleIdentifier;
  std::string applicationId;  // applicationIdFor(bundleIdentifier)
  std::string displayName;
  IconChoice icon;

  // From the bundle's Info.plist and the app folder's config.xml.
  static AppIdentity of(const platform::Bundle& bundle);
};

}  // namespace vyr::gtk
