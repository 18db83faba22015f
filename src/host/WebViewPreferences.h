#pragma once
// How the container's preferences (config.xml, names compared lower-cased) reach the web view:
// one table from preference name to typed web-view preference.
#include "base/Value.h"
#include "platform/Device.h"
#include "platform/WebView.h"

namespace vyr {

// A preference as a boolean: text is read as the platform reads a boolean text, absent is
// `whenAbsent`.
bool settingIsTrue(const Value* setting, bool whenAbsent);

// The web-view preferences that the settings give on this device. Some exist only from a
// system version on; the media ones are set only where they differ from the view's default.
platform::WebViewPreferences webViewPreferencesFrom(const Object& settings, const platform::Device& device);

}  // namespace vyr
