// The view itself: its making and settings, the user agent, what the host tells it to load and
// the script each page starts with. Navigation decisions, load reports, scripts sent to the page
// and the page's messages are the neighbouring GtkWebView*.cpp files.
#include "backends/gtk/web/GtkWebView.h"

#include <webkit2/webkit2.h>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/web/GtkWebEngine.h"
#include "backends/gtk/window/GtkMainLoop.h"

namespace vyr::gtk {
namespace {

constexpr const char* kMessageHandler = "veyra";

// Hints make the engine look up and connect to the origins they name, asking no one: the
// whitelist would never hear of them.
void refuseLinkHints(WebKitSettings* settings) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    std::string_view name = webkit_feature_get_identifier(feature);
    if (name == "LinkPreconnect" || name == "LinkPreconnectEarlyHints" || name == "LinkDNSPrefetch")
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
  }
  webkit_feature_list_unref(features);
}

}  // namespace

GtkWebView::GtkWebView(GtkWebEngine& engine, GtkRunLoop& loop, platform::UserDefaults& defaults, platform::Rect frame)
    : WidgetHolder(frame), engine_(engine), loop_(loop), defaults_(defaults) {
  auto contentManager = Ref<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  auto ownSettings = Ref<WebKitSettings>::adopt(webkit_settings_new());
  WebKitUserContentManager* content = contentManager.get();
  WebKitSettings* settings = ownSettings.get();
  // As on a phone, the app's own pages may reach files beside them and the network; the
  // host's whitelist decides what they reach.
  webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, engine.inspector());
  GtkSocketRules::refuseUncheckedSockets(settings);
  refuseLinkHints(settings);
  // Under automation the engine drives only views made for it.
  GtkAutomation* automation = engine.automation();
  // A new widget's reference floats: adopting sinks it, the container it goes into takes its own.
  view_ = Ref<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine.context(),
                                                                 "user-content-manager", content, "settings", settings,
                                                                 "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr)));
  if (automation) automation->viewMade(webKitView());
  gtk_widget_set_size_request(GTK_WIDGET(webKitView()), static_cast<int>(frame.width), static_cast<int>(frame.height));

  scroll_ = std::make_unique<GtkPageScroll>(webKitView());

  signals_.connect<gboolean(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType)>(
      webKitView(), "decide-policy",
      [this](WebKitWebView* v, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) { return onDecidePolicy(v, decision, type, this); });
  signals_.connect<void(WebKitWebView*, WebKitLoadEvent)>(webKitView(), "load-changed",
                                                          [this](WebKitWebView* v, WebKitLoadEvent event) { onLoadChanged(v, event, this); });
  signals_.connect<gboolean(WebKitWebView*, WebKitLoadEvent, gchar*, GError*)>(
      webKitView(), "load-failed",
      [this](WebKitWebView* v, WebKitLoadEvent event, gchar* uri, GError* error) { return onLoadFailed(v, event, uri, error, this); });
  signals_.connect<void(WebKitWebView*, WebKitWebProcessTerminationReason)>(
      webKitView(), "web-process-terminated", [this](WebKitWebView* v, WebKitWebProcessTerminationReason reason) { onProcessTerminated(v, reason, this); });
  signals_.connect<gboolean(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*)>(
      content, "script-message-with-reply-received::veyra",
      [this](WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply) {
        return onScriptMessage(manager, value, reply, this);
      });
  // The user's gestures, before the engine takes the events (which it then reports as the
  // navigations' user gesture).
  for (const char* input : {"button-press-event", "key-press-event"})
    signals_.connect<gboolean(GtkWidget*, GdkEvent*)>(GTK_WIDGET(webKitView()), input, [this](GtkWidget*, GdkEvent*) -> gboolean {
      ++gestures_;
      return FALSE;
    });
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, nullptr);
  applyUserAgent();
}

GtkWebView::~GtkWebView() {
  if (flushSource_) g_source_remove(flushSource_);
  if (startScript_) webkit_user_script_unref(startScript_);
  failBatchScripts(batch_);
  signals_.disconnectAll();
  if (GtkWidget* parent = gtk_widget_get_parent(widget())) gtk_container_remove(GTK_CONTAINER(parent), widget());
}

GtkWidget* GtkWebView::widget() const { return GTK_WIDGET(webKitView()); }

void GtkWebView::applyPreferences(const platform::WebViewPreferences& preferences) {
  // The two media preferences have engine equivalents; keyboard, rendering and pagination
  // preferences have none.
  WebKitSettings* settings = webkit_web_view_get_settings(webKitView());
  if (preferences.allowsInlineMediaPlayback)
    webkit_settings_set_media_playback_allows_inline(settings, *preferences.allowsInlineMediaPlayback);
  if (preferences.mediaPlaybackRequiresUserAction)
    webkit_settings_set_media_playback_requires_user_gesture(settings, *preferences.mediaPlaybackRequiresUserAction);
}

void GtkWebView::applyUserAgent() {
  // The process-wide registered default is what every web view sends from its next load on.
  auto userAgent = defaults_.stringForKey("UserAgent");
  if (!userAgent) return;
  webkit_settings_set_user_agent(webkit_web_view_get_settings(webKitView()), userAgent->c_str());
  engine_.broker().setUserAgentOfPage(webkit_web_view_get_page_id(webKitView()), *userAgent);
}

bool GtkWebView::showsScheme(const std::string& scheme) const { return GtkWebEngine::loadsScheme(scheme); }

std::string GtkWebView::userAgent() const {
  // The settings hold what the pages send and show; asking a page instead would start a web
  // process and wait for it.
  const char* agent = webkit_settings_get_user_agent(webkit_web_view_get_settings(webKitView()));
  return agent ? agent : "";
}

void GtkWebView::endEditing() {
  static constexpr char kBlur[] = "if (document.activeElement && document.activeElement.blur) document.activeElement.blur();";
  webkit_web_view_evaluate_javascript(webKitView(), kBlur, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkWebView::loadRequest(platform::UrlRequestPtr request) {
  flushBatchScripts();
  engine_.socketRules().applyTo(webKitView(), loop_);
  applyUserAgent();
  processGone_ = false;
  if (engine_.inspector()) webkit_web_inspector_show(webkit_web_view_get_inspector(webKitView()));
  hostNavigation_ = request->url.absoluteString();
  auto wk = Ref<WebKitURIRequest>::adopt(webkit_uri_request_new(hostNavigation_.c_str()));
  if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(wk.get()))
    for (const auto& [name, value] : request->headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  webkit_web_view_load_request(webKitView(), wk.get());
}

void GtkWebView::loadHtmlString(const std::string& html, const std::optional<Url>& baseUrl) {
  flushBatchScripts();
  engine_.socketRules().applyTo(webKitView(), loop_);
  applyUserAgent();
  processGone_ = false;
  hostNavigation_ = baseUrl ? baseUrl->absoluteString() : "about:blank";
  webkit_web_view_load_html(webKitView(), html.c_str(), baseUrl ? baseUrl->absoluteString().c_str() : nullptr);
}

void GtkWebView::setStartScript(std::string script) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(webKitView());
  if (startScript_) {
    webkit_user_content_manager_remove_script(content, startScript_);
    webkit_user_script_unref(startScript_);
  }
  startScript_ = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, startScript_);
}

}  // namespace vyr::gtk
