#include "backends/gtk/web/GtkWebView.h"

#include <webkit2/webkit2.h>

#include <map>
#include <utility>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/web/EngineScripts.h"
#include "backends/gtk/web/GtkWebEngine.h"
#include "base/Format.h"
#include "base/Json.h"
#include "base/Text.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace {

// A wait for the engine's answer ends after this; the caller then sees no value.
constexpr double kEvaluationTimeout = 10.0;
constexpr const char* kMessageHandler = "veyra";
// Plain scripts this long or longer are evaluated one by one rather than together; calls
// with arguments this long have them passed as a text of their own rather than within the
// calls' common text.
constexpr std::size_t kCombinedScriptLimit = 8192;
// The scripts of a turn go in calls of about this many bytes each: one call for a whole burst
// of long results would hold all of them in the engine at once and delay the first answers.
constexpr std::size_t kGroupLimit = 1u << 20;

std::string textOf(JSCValue* value) {
  if (!value) return "";
  std::string text;
  if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
    char* s = jsc_value_to_string(value);
    if (s) text = s;
    g_free(s);
  }
  return text;
}

std::string withoutFragment(const std::string& uri) { return uri.substr(0, uri.find('#')); }

platform::NavigationType navigationTypeOf(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return platform::NavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return platform::NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return platform::NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return platform::NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return platform::NavigationType::FormResubmitted;
    default: return platform::NavigationType::Other;
  }
}

// A string value over the text's own buffer, which it keeps until the engine lets go of it:
// a long text is handed over, not copied.
GVariant* stringValue(std::string text) {
  using Held = Boxed<std::string>;
  gpointer held = Held::make(std::move(text));
  const std::string& kept = Held::of(held);
  GBytes* bytes = g_bytes_new_with_free_func(kept.c_str(), kept.size() + 1, &Held::free, held);
  GVariant* value = g_variant_new_from_bytes(G_VARIANT_TYPE_STRING, bytes, TRUE);
  g_bytes_unref(bytes);
  return value;
}

// The builder's value is floating and the engine only borrows it: own it for the call and
// let go after, or every payload stays alive.
void callFunction(WebKitWebView* view, const char* body, GVariant* arguments, GAsyncReadyCallback done, gpointer data) {
  auto owned = Ref<GVariant>::adopt(arguments);
  webkit_web_view_call_async_javascript_function(view, body, -1, owned.get(), nullptr, nullptr, nullptr, done, data);
}

// The values of scripts sent: a script's alone, or the JSON text of the list of a group's.
std::vector<std::string> valuesOf(WebKitWebView* view, GAsyncResult* result, bool alone) {
  auto value = Ref<JSCValue>::adopt(alone ? webkit_web_view_evaluate_javascript_finish(view, result, nullptr)
                                          : webkit_web_view_call_async_javascript_function_finish(view, result, nullptr));
  std::string text = textOf(value.get());
  std::vector<std::string> values;
  if (alone) values.push_back(std::move(text));
  else if (auto answers = parseJson(text); answers && answers->isArray())
    for (const Value& v : answers->asArray()) values.push_back(v.isString() ? v.asString() : std::string());
  return values;
}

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

std::string GtkWebView::evaluateScript(std::string_view script) {
  flushBatchScripts();
  if (processGone_) return "";
  struct Answer {
    bool done = false;
    std::string value;
  };
  // The wait may end first (a timeout, the web process gone): the answer is then awaited by no one.
  auto answer = std::make_shared<Answer>();
  auto reply = whileAlive(std::weak_ptr<Answer>(answer), [](Answer& awaited, GObject* source, GAsyncResult* result) {
    auto value = Ref<JSCValue>::adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
    awaited.value = textOf(value.get());
    awaited.done = true;
  });
  webkit_web_view_evaluate_javascript(webKitView(), script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      reply.callback, reply.data);
  bool answered = loop_.waitUntil([&] { return answer->done || processGone_; }, kEvaluationTimeout);
  if (!answer->done)
    logLine(answered ? "Script evaluation ended with the web process." : "Script evaluation timed out after %d seconds.",
            {static_cast<int>(kEvaluationTimeout)});
  return answer->value;
}

void GtkWebView::evaluateScriptForBatch(std::string script, std::function<void(std::string)> done) {
  queueBatchScript({std::move(script), std::nullopt, std::move(done)});
}

void GtkWebView::evaluateCallForBatch(std::string script, platform::PageCall call, std::function<void(std::string)> done) {
  // Long arguments always travel as a value: the script text, as long, need not wait with them.
  if (call.argumentsJson.size() >= kCombinedScriptLimit) std::string().swap(script);
  queueBatchScript({std::move(script), std::move(call), std::move(done)});
}

void GtkWebView::queueBatchScript(BatchScript script) {
  if (processGone_) {
    script.done("");
    return;
  }
  batch_.push_back(std::move(script));
  if (!flushSource_)
    flushSource_ = g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* self = static_cast<GtkWebView*>(data);
          self->flushSource_ = 0;
          self->flushBatchScripts();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void GtkWebView::failBatchScripts(std::vector<BatchScript>& scripts) {
  if (scripts.empty()) return;
  std::vector<std::function<void(std::string)>> done;
  for (auto& s : scripts) done.push_back(std::move(s.done));
  scripts.clear();
  loop_.post([done = std::move(done)] {
    for (const auto& d : done) d("");
  });
}

std::vector<GtkWebView::BatchScript> GtkWebView::takeBatchScripts() {
  if (flushSource_) {
    g_source_remove(flushSource_);
    flushSource_ = 0;
  }
  auto scripts = std::move(batch_);
  batch_.clear();
  return scripts;
}

void GtkWebView::flushBatchScripts() {
  auto scripts = takeBatchScripts();
  if (scripts.empty()) return;
  // Calls and small scripts travel together; a large plain script goes by itself, where the
  // engine reads it once instead of as an argument to copy, check and then evaluate.
  std::vector<BatchScript> group;
  std::size_t groupSize = 0;
  for (auto& script : scripts) {
    if (groupSize >= kGroupLimit) {
      sendScripts(std::move(group));
      group.clear();
      groupSize = 0;
    }
    groupSize += script.size();
    if (!script.call && script.size() >= kCombinedScriptLimit) {
      sendScripts(std::move(group));
      group.clear();
      std::vector<BatchScript> alone;
      alone.push_back(std::move(script));
      sendScripts(std::move(alone));
    } else {
      group.push_back(std::move(script));
    }
  }
  sendScripts(std::move(group));
}

void GtkWebView::sendScripts(std::vector<BatchScript> scripts) {
  if (scripts.empty()) return;
  std::vector<std::function<void(std::string)>> done;
  for (auto& s : scripts) done.push_back(std::move(s.done));
  // A small script alone is cheapest as it is.
  bool alone = scripts.size() == 1 && !scripts.front().script.empty();
  auto answered = whileAlive(weak_from_this(), [alone, done = std::move(done)](GtkWebView& self, GObject* source,
                                                                               GAsyncResult* result) mutable {
    self.deliverAnswers(std::move(done), valuesOf(WEBKIT_WEB_VIEW(source), result, alone));
  });
  if (alone) {
    const std::string& script = scripts.front().script;
    webkit_web_view_evaluate_javascript(webKitView(), script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                        answered.callback, answered.data);
    return;
  }
  callFunction(webKitView(), kBatchBody, batchArguments(scripts), answered.callback, answered.data);
}

GVariant* GtkWebView::batchArguments(std::vector<BatchScript>& scripts) {
  GVariantBuilder plain, functions, longArguments;
  g_variant_builder_init(&plain, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_init(&functions, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_init(&longArguments, G_VARIANT_TYPE("a{sv}"));
  std::map<std::string, std::size_t> functionIndex;
  std::string calls = "[";
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    auto& call = scripts[i].call;
    std::string position = std::to_string(i);
    if (!call) {
      g_variant_builder_add(&plain, "{sv}", position.c_str(), stringValue(std::move(scripts[i].script)));
      continue;
    }
    auto [it, added] = functionIndex.emplace(call->function, functionIndex.size());
    if (added) g_variant_builder_add(&functions, "{sv}", std::to_string(it->second).c_str(), g_variant_new_string(call->function.c_str()));
    if (calls.size() > 1) calls += ',';
    calls += '[' + position + ',' + std::to_string(it->second);
    if (call->argumentsJson.size() >= kCombinedScriptLimit) {
      g_variant_builder_add(&longArguments, "{sv}", position.c_str(), stringValue(std::move(call->argumentsJson)));
    } else {
      calls += ',';
      calls += call->argumentsJson;
    }
    calls += ']';
  }
  calls += ']';
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&arguments, "{sv}", "s", g_variant_builder_end(&plain));
  g_variant_builder_add(&arguments, "{sv}", "f", g_variant_builder_end(&functions));
  g_variant_builder_add(&arguments, "{sv}", "b", g_variant_builder_end(&longArguments));
  g_variant_builder_add(&arguments, "{sv}", "c", stringValue(std::move(calls)));
  g_variant_builder_add(&arguments, "{sv}", "n", g_variant_new_int32(static_cast<gint32>(scripts.size())));
  return g_variant_builder_end(&arguments);
}

void GtkWebView::deliverAnswers(std::vector<std::function<void(std::string)>> done, std::vector<std::string> values) {
  // The answers enter the host as one event, in the order the scripts were handed over.
  values.resize(done.size());
  std::weak_ptr<GtkWebView> alive = weak_from_this();
  loop_.enterHost([this, alive, done = std::move(done), values = std::move(values)]() mutable {
    for (std::size_t i = 0; i < done.size(); ++i) done[i](std::move(values[i]));
    if (!alive.expired()) flushBatchScripts();
  });
}

void GtkWebView::setScriptMessageHandler(std::function<void(std::string)> handler) {
  scriptMessageHandler_ = std::move(handler);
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

// A message's reply, kept until the host has run the message's commands; the engine answers
// a reply let go unanswered with undefined.
struct GtkWebView::MessageReply {
  WebKitScriptMessageReply* reply;
  Ref<JSCContext> context;  // the message's, where the answer is made
  MessageReply(WebKitScriptMessageReply* r, JSCContext* c) : reply(webkit_script_message_reply_ref(r)), context(Ref<JSCContext>::share(c)) {}
  ~MessageReply() { webkit_script_message_reply_unref(reply); }
  MessageReply(const MessageReply&) = delete;
  MessageReply& operator=(const MessageReply&) = delete;
};

int GtkWebView::onScriptMessage(void*, JSCValue* value, WebKitScriptMessageReply* reply, GtkWebView* self) {
  std::string text;
  if (jsc_value_is_string(value)) {
    text = textOf(value);
  } else if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
    // A batch posted as an array rather than as its text.
    char* json = jsc_value_to_json(value, 0);
    if (json) text = json;
    g_free(json);
  }
  auto held = std::make_shared<MessageReply>(reply, jsc_value_get_context(value));
  std::weak_ptr<GtkWebView> alive = self->weak_from_this();
  self->loop_.enterHost([self, alive, held, text = std::move(text)]() mutable {
    if (alive.expired() || !self->scriptMessageHandler_) return;
    auto handler = self->scriptMessageHandler_;
    handler(std::move(text));
    if (!alive.expired()) self->answerMessage(*held);
  });
  return TRUE;
}

void GtkWebView::answerMessage(const MessageReply& reply) {
  // Only short results: a reply is one text the engine copies and checks whole, where long
  // arguments of a call are handed over; and scripts of other kinds run where the engine
  // evaluates them.
  bool onlyShortResults = !batch_.empty();
  std::size_t size = 2;
  for (const auto& script : batch_) {
    onlyShortResults = onlyShortResults && script.call && script.call->deliversResult && script.size() < kCombinedScriptLimit;
    size += script.size() + 1;
  }
  if (!onlyShortResults || size > kGroupLimit) {
    flushBatchScripts();
    return;
  }
  auto scripts = takeBatchScripts();
  std::string results;
  results.reserve(size);
  results += '[';
  for (const auto& script : scripts) {
    if (results.size() > 1) results += ',';
    results += script.call->argumentsJson;
  }
  results += ']';
  auto answer = Ref<JSCValue>::adopt(jsc_value_new_string(reply.context.get(), results.c_str()));
  webkit_script_message_reply_return_value(reply.reply, answer.get());
  // The page queues what its callbacks send and posts it as a message of its own.
  for (auto& script : scripts) script.done("");
  flushBatchScripts();
}

int GtkWebView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, int type, GtkWebView* self) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  return self->decideNavigation(decision, action, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) ? TRUE : FALSE;
}

bool GtkWebView::decideNavigation(WebKitPolicyDecision* decision, WebKitNavigationAction* action, bool newWindow) {
  WebKitURIRequest* wk = webkit_navigation_action_get_request(action);
  std::string uri = webkit_uri_request_get_uri(wk);
  if (newWindow) {
    // A phone's web view has one page: a link to a new window opens in this one, as the page's
    // own navigation. The engine connects to a URL it is told to load before it asks about it,
    // so the delegate is asked first, and the load it allows is not asked about again.
    webkit_policy_decision_ignore(decision);
    auto url = Url::parse(uri);
    if (!url) return true;
    auto request = std::make_shared<platform::UrlRequest>();
    request->url = *url;
    request->mainDocumentUrl = *url;
    auto type = navigationTypeOf(webkit_navigation_action_get_navigation_type(action));
    auto load = [this, request, type, uri, held = Ref<WebKitURIRequest>::share(wk)] {
      if (!askDelegate(request, type, Navigation::Page)) return;
      approvedNewWindowLoad_ = uri;
      webkit_web_view_load_request(webKitView(), held.get());
    };
    // Inside a wait for a script's value the question waits too, as any navigation's does.
    if (loop_.depth() == 0) {
      load();
    } else {
      std::weak_ptr<GtkWebView> alive = weak_from_this();
      loop_.post([alive, load] {
        if (!alive.expired()) load();
      });
    }
    return true;
  }
  if (!approvedNewWindowLoad_.empty() && std::exchange(approvedNewWindowLoad_, std::string()) == uri) {
    webkit_policy_decision_use(decision);
    return true;
  }
  if (approvedFragmentNavigations_.erase(uri)) {
    webkit_policy_decision_use(decision);
    return true;
  }
  auto url = Url::parse(uri);
  if (!url) {
    logLine("Refused a navigation to a URL the host cannot read: %@", {uri});
    webkit_policy_decision_ignore(decision);
    return true;
  }
  // Within the document shown: one must have been committed. Before that the view's URI is the
  // one asked for, and a start page with a fragment would look like a move within itself.
  const char* shown = current_ ? webkit_web_view_get_uri(webKitView()) : nullptr;
  bool fragmentOnly = url->fragment() && shown && withoutFragment(shown) == withoutFragment(uri);
  // WebKit's questions do not say which frame navigates. What the backend loads itself is the
  // page's, and so is the first page and a link handed to another app (no frame loads those);
  // anything else is the page's only if a page load starts after it.
  Navigation kind = Navigation::Undetermined;
  if (fragmentOnly) kind = Navigation::SameDocument;
  else if (!hostNavigation_.empty() && hostNavigation_ == url->absoluteString()) {
    kind = Navigation::Page;
    hostNavigation_.clear();
  } else if (!current_ || !GtkWebEngine::loadsScheme(url->scheme())) {
    kind = Navigation::Page;
  }
  auto request = std::make_shared<platform::UrlRequest>();
  request->url = *url;
  // The engine knows whether a gesture started it; which one is the latest input the view saw.
  // The engine counts the scripts the host evaluates (the services' answers) as gestures too:
  // without an input of the user's there is none.
  if (webkit_navigation_action_is_user_gesture(action) && gestures_) request->userGesture = gestures_;
  // Without a main document the tracker takes the question for a frame's: it decides, and
  // changes no page-load state.
  if (kind != Navigation::Undetermined) request->mainDocumentUrl = *url;
  platform::UrlRequestPtr shared = request;
  auto type = navigationTypeOf(webkit_navigation_action_get_navigation_type(action));
  std::weak_ptr<GtkWebView> alive = weak_from_this();

  if (fragmentOnly) {
    // The web process waits for this decision and runs no script until it has it: decide
    // now, ask the delegate after this event, and perform the navigation again if it agrees,
    // as the page's own, so that the engine keeps it within the document.
    webkit_policy_decision_ignore(decision);
    loop_.post([this, alive, shared, type, uri, kind] {
      if (alive.expired() || !askDelegate(shared, type, kind)) return;
      approvedFragmentNavigations_.insert(uri);
      std::string script = "location.href=" + scriptStringLiteral(uri);
      webkit_web_view_evaluate_javascript(webKitView(), script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
    });
    return true;
  }
  if (loop_.depth() > 0) {
    // Inside a wait for a script's value: the question waits too, its decision with it.
    loop_.post([this, alive, shared, type, waiting = Ref<WebKitPolicyDecision>::share(decision), kind] {
      bool allowed = !alive.expired() && askDelegate(shared, type, kind);
      if (allowed) webkit_policy_decision_use(waiting.get());
      else webkit_policy_decision_ignore(waiting.get());
    });
    return true;
  }
  if (askDelegate(shared, type, kind)) webkit_policy_decision_use(decision);
  else webkit_policy_decision_ignore(decision);
  return true;
}

bool GtkWebView::askDelegate(const platform::UrlRequestPtr& request, platform::NavigationType type, Navigation kind) {
  auto delegate = delegate_.lock();
  if (delegate && !delegate->shouldStartLoad(request, type)) return false;
  // Not something a page can show (a telephone number, a mail address): handing it to another
  // program is the host's, with the user's leave; the page stays.
  if (!GtkWebEngine::loadsScheme(request->url.scheme())) return false;
  switch (kind) {
    case Navigation::Page:
      allowed_ = request;
      pageNavigationAllowed_ = true;
      break;
    case Navigation::Undetermined: {
      auto page = std::make_shared<platform::UrlRequest>(*request);
      page->mainDocumentUrl = page->url;
      undetermined_ = Question{std::move(page), type};
      break;
    }
    case Navigation::SameDocument:
      break;
  }
  return true;
}

void GtkWebView::reportStart() {
  auto delegate = delegate_.lock();
  bool asked = std::exchange(pageNavigationAllowed_, false);
  auto question = std::exchange(undetermined_, std::nullopt);
  if (!asked && question) {
    // Only the page's own navigations start a page load: the one allowed last was the page's.
    if (delegate && !delegate->shouldStartLoad(question->request, question->type)) {
      logLine("Stopped a page load the host no longer allows: %@", {question->request->url.absoluteString()});
      webkit_web_view_stop_loading(webKitView());
      return;
    }
    allowed_ = question->request;
  }
  if (delegate) delegate->didStartLoad();
}

void GtkWebView::onLoadChanged(WebKitWebView*, int event, GtkWebView* self) {
  std::weak_ptr<GtkWebView> alive = self->weak_from_this();
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      self->loadFailed_ = false;
      self->startReported_ = true;
      self->loop_.enterHost([self, alive] {
        if (!alive.expired()) self->reportStart();
      });
      return;
    case WEBKIT_LOAD_COMMITTED: {
      std::string uri = webkit_web_view_get_uri(self->webKitView()) ? webkit_web_view_get_uri(self->webKitView()) : "";
      if (self->allowed_ && self->allowed_->url.absoluteString() == uri) {
        self->current_ = self->allowed_;
      } else if (auto url = Url::parse(uri)) {
        auto request = std::make_shared<platform::UrlRequest>();
        request->url = *url;
        request->mainDocumentUrl = *url;
        self->current_ = request;
      }
      self->allowed_.reset();
      return;
    }
    case WEBKIT_LOAD_FINISHED:
      self->startReported_ = false;
      if (self->loadFailed_) return;
      self->loop_.enterHost([self, alive] {
        if (alive.expired()) return;
        if (auto d = self->delegate_.lock()) d->didFinishLoad();
        if (!alive.expired()) self->engine_.pageFinished(self->webKitView());
      });
      return;
    default:
      return;
  }
}

int GtkWebView::onLoadFailed(WebKitWebView*, int, const char*, void* errorPointer, GtkWebView* self) {
  auto* error = static_cast<GError*>(errorPointer);
  self->loadFailed_ = true;
  self->pageNavigationAllowed_ = false;
  self->undetermined_.reset();
  // The host's own refusal of a navigation before any start is no failure of a page; once a
  // start was reported, an interruption (a file the engine does not show, a redirect the host
  // refused) ends that load and is reported, or the delegate would wait for its end for ever.
  if (!std::exchange(self->startReported_, false) && error->domain == WEBKIT_POLICY_ERROR &&
      error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)
    return TRUE;
  platform::Error report;
  report.domain = g_quark_to_string(error->domain);
  report.code = error->code;
  report.localizedDescription = error->message ? error->message : "";
  if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED)
    report.code = platform::kUrlErrorCancelled;
  std::weak_ptr<GtkWebView> alive = self->weak_from_this();
  self->loop_.enterHost([self, alive, report] {
    if (alive.expired()) return;
    if (auto d = self->delegate_.lock()) d->didFailLoad(report);
  });
  // Handled: WebKit shows no page of its own.
  return TRUE;
}

void GtkWebView::onProcessTerminated(WebKitWebView*, int reason, GtkWebView* self) {
  self->processGone_ = true;
  self->current_.reset();  // no page is shown any more
  logLine("The web process ended (%@).", {reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "terminated"});
  self->failBatchScripts(self->batch_);
  // Ended unasked (the host never ends it): the view is blank until something loads. The
  // engine takes no load while it reports the end: the host hears of it after this event.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  std::weak_ptr<GtkWebView> alive = self->weak_from_this();
  self->loop_.post([self, alive] {
    if (alive.expired()) return;
    if (auto d = self->delegate_.lock()) d->webContentProcessDidEnd();
  });
}

}  // namespace vyr::gtk
