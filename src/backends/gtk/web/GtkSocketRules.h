#pragma once
// The engine's own check of WebSocket handshakes. The web-process extension guards each
// frame's WebSocket constructor, but the engine asks no one before a handshake, and workers
// (and frames whose scripts may not run) reach the engine's constructor unguarded. The
// engine's content rules apply there too: each handler's list of the WebSocket URLs it lets
// open becomes one rule list that blocks every handshake matching none of them. Shared and
// service workers run outside the page's rules, so they are turned off.
#include <filesystem>
#include <string>
#include <vector>

#include "backends/gtk/GLibOwned.h"
#include "backends/gtk/GtkForward.h"
#include "base/Expected.h"

namespace vyr::gtk {

class GtkRunLoop;
class GtkUrlLoading;

class GtkSocketRules {
 public:
  // `store`: the folder where the engine keeps the compiled lists.
  GtkSocketRules(const GtkUrlLoading& loading, const std::filesystem::path& store);
  ~GtkSocketRules();
  GtkSocketRules(const GtkSocketRules&) = delete;
  GtkSocketRules& operator=(const GtkSocketRules&) = delete;

  // Turns off, in a view's new settings, the workers that the rules do not reach, and
  // WebSockets until the view has its rules.
  static void refuseUncheckedSockets(WebKitSettings* settings);
  // Gives the view the handlers' current lists before it loads, compiled again (waiting on
  // the loop) when they changed, and then its WebSockets. A list the engine cannot take is
  // replaced by one that opens no WebSocket; should even that fail, WebSockets stay off (the
  // engine takes the switch before a view's first page, not later).
  void applyTo(WebKitWebView* view, GtkRunLoop& loop);

 private:
  void compile(const std::vector<std::vector<std::string>>& lists, GtkRunLoop& loop);
  // The compiled list, or why there is none.
  Expected<WebKitUserContentFilter*> compileOne(const std::string& id, const std::string& json, GtkRunLoop& loop);
  void releaseFilters();

  const GtkUrlLoading& loading_;
  Ref<WebKitUserContentFilterStore> store_;
  std::vector<std::vector<std::string>> lists_;
  std::vector<WebKitUserContentFilter*> filters_;
  bool failed_ = false;
  // Counts the compilations; a view remembers the one it was given.
  unsigned generation_ = 0;
};

}  // namespace vyr::gtk
