// The status bar service in the real engine: a desktop has no bar, so the page keeps its whole
// window whatever it asks, while the bar's visibility, style and colour follow the page's calls
// and the page hears each change.
#include <gtk/gtk.h>

#include "backends/gtk/window/GtkScreens.h"
#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

// The widgets shown in the container's view besides the page (the first, underneath).
int shownOverThePage() {
  // The window's child is the container, whose own bin child is the page.
  // gtk_container_get_children lists that page along with the widgets laid over it, so the loop
  // has to leave it out by comparing pointers.
  GtkWidget* container = gtk_bin_get_child(GTK_BIN(gtk::GtkScreens::appWindow()));
  GList* children = gtk_container_get_children(GTK_CONTAINER(container));
  int shown = 0;
  for (GList* c = children; c; c = c->next)
    if (c->data != gtk_bin_get_child(GTK_BIN(container)) && gtk_widget_get_visible(GTK_WIDGET(c->data))) ++shown;
  // Only the list cells were allocated for the caller; the widgets still belong to the container
  // and must not be freed here.
  g_list_free(children);
  return shown;
}

TEST_F(HostStory, StatusBarCallsChangeItsStateAndThePageHearsThemWithoutLosingItsWindow) {
  writeApp(R"(<feature name="StatusBar"><param name="ios-package" value="VYRStatusBar" /></feature>
              <preference name="StatusBarOverlaysWebView" value="false" />
              <preference name="StatusBarStyle" value="lightContent" />)",
           R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body style="margin:0">bar</body></html>)");
  start();
  auto& bar = platform->application().statusBar();
  // Taken before the page makes its first bar call, as the height that the last layout check
  // compares with.
  std::string fullHeight = eval("window.innerHeight");
  // The listener is registered before ready() is asked for, so the initial true lands in
  // window.seen too. That array is never reset: each later wait compares the whole history, which
  // also catches a repeated or missing event.
  eval("window.seen = []; veyra.statusBar.onVisibilityChange(function (v) { window.seen.push(v); });"
       "veyra.statusBar.ready().then(function (v) { window.readyWith = v; }); 0");
  ASSERT_TRUE(waitFor("window.readyWith === true")) << eval("JSON.stringify(window.seen)");
  EXPECT_EQ(bar.style(), platform::StatusBarStyle::LightContent) << "the preference";
  EXPECT_EQ(bar.frame(), platform::Rect{}) << "no bar on a desktop";
  EXPECT_EQ(shownOverThePage(), 0) << "the bar's background view has no area: shown, it would take a strip of clicks";

  eval("veyra.statusBar.hide(); 0");
  ASSERT_TRUE(waitFor("JSON.stringify(window.seen) === '[true,false]'")) << eval("JSON.stringify(window.seen)");
  EXPECT_TRUE(bar.isHidden());
  EXPECT_EQ(eval("veyra.statusBar.isVisible"), "false");
  // Of these three calls only show() adds to window.seen, so seeing its event does not prove that
  // the style has changed; the style gets a wait of its own below.
  eval("veyra.statusBar.show(); veyra.statusBar.styleBlackOpaque(); veyra.statusBar.overlaysWebView(true); 0");
  ASSERT_TRUE(waitFor("JSON.stringify(window.seen) === '[true,false,true]'")) << eval("JSON.stringify(window.seen)");
  EXPECT_TRUE(waitUntil([&] { return bar.style() == platform::StatusBarStyle::BlackOpaque; }));
  EXPECT_FALSE(bar.isHidden());
  EXPECT_EQ(eval("window.innerHeight"), fullHeight) << "hiding is no full screen, and the bar took no room";

  // One promise should resolve and the other reject, so the wait needs both marks before the
  // rejection's text is read.
  eval("veyra.statusBar.backgroundColorByHexString('#336699').then(function () { window.hex = 'set'; });"
       "veyra.statusBar.backgroundColorByName('chartreuse').catch(function (why) { window.why = why; }); 0");
  ASSERT_TRUE(waitFor("window.hex === 'set' && typeof window.why === 'string'"));
  EXPECT_EQ(eval("window.why"), R"(no colour is named "chartreuse" (known: black, darkGray, lightGray, white, gray, red, green, )"
                                R"(blue, cyan, yellow, magenta, orange, purple, brown, clear))");
}

}  // namespace
}  // namespace vyr::e2e
