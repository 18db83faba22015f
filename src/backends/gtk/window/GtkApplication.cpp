/*
 * Answers the platform's application calls by passing them to GTK, the web engine or the desktop's
 * URI handlers. The windows, views and web views it creates go to the caller as shared pointers,
 * and it keeps none of them. Most calls are a single hand-over; reading the clipboard is the
 * exception, as it runs the main loop until the answer is in or a second has passed.
 */
#include "backends/gtk/window/GtkApplication.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/sharing/GtkDesktopHandlers.h"
#include "backends/gtk/window/GtkLaunchCover.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/window/GtkViews.h"
#include "backends/gtk/web/GtkWebEngine.h"
#include "backends/gtk/web/GtkWebView.h"
#include "platform/Fatal.h"

namespace vyr::gtk {

// The engine, the loop and the defaults are held by reference and passed on to each web view, so
// they must outlive this object.
GtkApplication::GtkApplication(GtkWebEngine& engine, GtkRunLoop& loop, platform::UserDefaults& defaults,
                               std::function<void(GtkWidget*)> onFirstWindowShown,
                               std::function<void(std::function<void()>)> onStartPageFailed)
    : engine_(engine),
      loop_(loop),
      defaults_(defaults),
      onFirstWindowShown_(std::move(onFirstWindowShown)),
      onStartPageFailed_(std::move(onStartPageFailed)) {}

void GtkApplication::setCookieAcceptPolicy(int policy) {
  // Any other policy leaves the engine as it is.
  if (policy == platform::kCookieAcceptPolicyAlways) engine_.setCookieAcceptPolicyAlways();
}

void GtkApplication::setSharedUrlCache(const platform::UrlCacheSettings& cache) {
  cache_ = cache;
  // The engine learns only yes or no: a memory capacity of 0 with some disk capacity still turns
  // caching on. The sizes themselves are just kept for sharedUrlCache.
  engine_.setCachesResponses(cache.memoryCapacity > 0 || cache.diskCapacity > 0);
}

void GtkApplication::removeAllCachedResponses() { engine_.removeCachedResponses(); }

std::shared_ptr<platform::Window> GtkApplication::createWindow(platform::Rect frame) {
  auto shown = std::move(onFirstWindowShown_);
  // A moved-from std::function may still hold its target, so it is cleared: only the first window
  // gets the callback, later ones an empty function.
  onFirstWindowShown_ = nullptr;
  return std::make_shared<GtkAppWindow>(frame, std::move(shown));
}

std::shared_ptr<platform::View> GtkApplication::createView(platform::Rect frame) { return std::make_shared<GtkPlainView>(frame); }

std::shared_ptr<platform::WebView> GtkApplication::createWebView(platform::Rect frame) {
  return std::make_shared<GtkWebView>(engine_, loop_, defaults_, frame);
}

std::shared_ptr<platform::LaunchCover> GtkApplication::coverView(const std::shared_ptr<platform::View>& view,
                                                                 std::function<void()>) {
  auto* holder = dynamic_cast<const WidgetHolder*>(view.get());
  // The cover is added as an overlay child, so the view's widget must be a GtkOverlay; a null view
  // ends here too.
  if (!holder || !GTK_IS_OVERLAY(holder->widget())) platform::fatalAssertion("a launch cover needs a plain view");
  return std::make_shared<GtkLaunchCover>(holder->widget(), view->bounds());
}

bool GtkApplication::canOpenUrl(const Url& url) { return hasSchemeHandler(url.scheme()); }

bool GtkApplication::openUrl(const Url& url) { return launchUri(url.absoluteString()); }

bool GtkApplication::canHandleRequest(const platform::UrlRequest& request) {
  return GtkWebEngine::loadsScheme(request.url.scheme());
}

std::optional<std::string> GtkApplication::pasteboardString() const {
  // Reading the clipboard waits for its owner; the wait counts as one, so host work that
  // arrives meanwhile runs after it.
  struct Answer {
    bool done = false;
    std::optional<std::string> text;
  };
  using Held = Boxed<std::shared_ptr<Answer>>;
  // Shared by this call and the callback: an answer that comes after the wait gave up still writes
  // to live memory.
  auto answer = std::make_shared<Answer>();
  gtk_clipboard_request_text(
      gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
      [](GtkClipboard*, const gchar* got, gpointer data) {
        Answer& held = *Held::of(data);
        // Null means the clipboard holds no text; the result then stays empty, as it does after a
        // timeout.
        if (got) held.text = got;
        held.done = true;
        // The request takes no destroy function, so the callback frees its own box.
        Held::free(data);
      },
      Held::make(answer));
  loop_.waitUntil([&] { return answer->done; }, 1.0);
  return answer->text;
}

void GtkApplication::setPasteboardValue(const std::string& text, const std::string&) {
  // The length is in bytes, as GTK expects. The type is ignored: whatever it says, plain text is
  // set.
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), static_cast<gint>(text.size()));
}

}  // namespace vyr::gtk
