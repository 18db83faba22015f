/*
 * Walks a fixed table and lets each row that the device's system version admits convert one
 * setting and write it into a fresh preferences object. A row's reader runs even when its setting
 * is absent, so the fallback for a null value is decided in the reader or the helper it calls.
 * Each row writes a field of its own, so the order of the rows does not matter.
 */
#include "host/WebViewPreferences.h"

#include <initializer_list>

#include "base/Text.h"

namespace vyr {
namespace {

using Preferences = platform::WebViewPreferences;

double settingNumber(const Value* v) {
  if (!v) return 0;
  if (v->isString()) return textDoubleValue(v->asString());
  return v->asDouble();
}

// Position of the lower-cased text value in the list; 0 when absent, not text or not listed.
int positionInList(const Value* v, std::initializer_list<const char*> list) {
  if (!v || !v->isString()) return 0;
  std::string lower = toLower(v->asString());
  int i = 0;
  for (const char* item : list) {
    // Only the setting is lower-cased, so the names in the list must already be in lower case.
    if (lower == item) return i;
    ++i;
  }
  return 0;
}

struct PreferenceRow {
  const char* name;  // lower-cased, as the settings keep it
  const char* since;  // the system version the view has it from; nullptr for every version
  void (*read)(const Value* setting, Preferences& into);
};

const PreferenceRow kPreferences[] = {
    {"allowinlinemediaplayback", nullptr,
     [](const Value* v, Preferences& p) {
       if (settingIsTrue(v, false)) p.allowsInlineMediaPlayback = true;
     }},
    {"mediaplaybackrequiresuseraction", nullptr,
     [](const Value* v, Preferences& p) {
       if (!settingIsTrue(v, true)) p.mediaPlaybackRequiresUserAction = false;
     }},
    {"keyboarddisplayrequiresuseraction", "6.0",
     [](const Value* v, Preferences& p) { p.keyboardDisplayRequiresUserAction = settingIsTrue(v, true); }},
    {"suppressesincrementalrendering", "6.0",
     [](const Value* v, Preferences& p) { p.suppressesIncrementalRendering = settingIsTrue(v, false); }},
    {"gapbetweenpages", "7.0", [](const Value* v, Preferences& p) { p.gapBetweenPages = settingNumber(v); }},
    {"pagelength", "7.0", [](const Value* v, Preferences& p) { p.pageLength = settingNumber(v); }},
    {"paginationbreakingmode", "7.0",
     [](const Value* v, Preferences& p) { p.paginationBreakingMode = positionInList(v, {"page", "column"}); }},
    {"paginationmode", "7.0",
     [](const Value* v, Preferences& p) {
       // The index itself is stored as the mode, so reordering the names changes their meaning:
       // "toptobottom" gives 2, and an unknown name gives 0 just as "unpaginated" does.
       p.paginationMode = positionInList(v, {"unpaginated", "lefttoright", "toptobottom", "bottomtotop", "righttoleft"});
     }},
};

}  // namespace

bool settingIsTrue(const Value* setting, bool whenAbsent) {
  if (!setting) return whenAbsent;
  // Empty text counts as present, so `whenAbsent` plays no part in it.
  if (setting->isString()) return textBoolValue(setting->asString());
  return setting->asBool();
}

platform::WebViewPreferences webViewPreferencesFrom(const Object& settings, const platform::Device& device) {
  Preferences preferences;
  for (const auto& row : kPreferences)
    if (!row.since || platform::systemVersionAtLeast(device, row.since)) row.read(settings.find(row.name), preferences);
  return preferences;
}

}  // namespace vyr
