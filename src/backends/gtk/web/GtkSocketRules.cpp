#include "backends/gtk/web/GtkSocketRules.h"

#include <webkit2/webkit2.h>

#include <memory>

#include "backends/gtk/web/GtkUrlLoading.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "base/Json.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace {

constexpr double kCompileSeconds = 10;
constexpr const char* kGivenKey = "veyra-socket-rules";

// Whether the engine has the feature; sets it when it has.
bool setFeature(WebKitSettings* settings, const char* identifier, bool on) {
  WebKitFeatureList* all = webkit_settings_get_all_features();
  bool found = false;
  for (gsize i = 0; i < webkit_feature_list_get_length(all); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(all, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), identifier) != 0) continue;
    webkit_settings_set_feature_enabled(settings, feature, on);
    found = true;
  }
  webkit_feature_list_unref(all);
  return found;
}

// Every handshake is blocked, unless its URL matches one of the expressions.
std::string ruleList(const std::vector<std::string>& expressions) {
  Array rules;
  rules.emplace_back(Object{{"trigger", Object{{"url-filter", ".*"}, {"resource-type", Array{"websocket"}}}},
                            {"action", Object{{"type", "block"}}}});
  for (const auto& expression : expressions)
    rules.emplace_back(Object{{"trigger", Object{{"url-filter", expression},
                                                 {"url-filter-is-case-sensitive", true},
                                                 {"resource-type", Array{"websocket"}}}},
                              {"action", Object{{"type", "ignore-previous-rules"}}}});
  return encodeJson(Value(std::move(rules))).value_or("");
}

struct Compilation {
  bool done = false;
  WebKitUserContentFilter* filter = nullptr;
  std::string error;
};

}  // namespace

GtkSocketRules::GtkSocketRules(const GtkUrlLoading& loading, const std::filesystem::path& store)
    : loading_(loading), store_(webkit_user_content_filter_store_new(store.c_str())) {}

GtkSocketRules::~GtkSocketRules() {
  releaseFilters();
  g_object_unref(store_);
}

void GtkSocketRules::releaseFilters() {
  for (auto* filter : filters_) webkit_user_content_filter_unref(filter);
  filters_.clear();
}

void GtkSocketRules::refuseUncheckedWorkers(WebKitSettings* settings) {
  for (const char* feature : {"SharedWorker", "ServiceWorkers"})
    if (!setFeature(settings, feature, false))
      logLine("ERROR the web engine has no feature \"%@\" to turn off: the WebSockets of its workers are not checked", {feature});
}

WebKitUserContentFilter* GtkSocketRules::compileOne(const std::string& id, const std::string& json, GtkRunLoop& loop,
                                                   std::string& error) {
  GBytes* bytes = g_bytes_new(json.data(), json.size());
  auto compilation = std::make_shared<Compilation>();
  webkit_user_content_filter_store_save(
      store_, id.c_str(), bytes, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* held = static_cast<std::shared_ptr<Compilation>*>(data);
        GError* failure = nullptr;
        (*held)->filter = webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), result, &failure);
        if (failure) (*held)->error = failure->message;
        g_clear_error(&failure);
        (*held)->done = true;
        // One that comes after the wait gave up is not used.
        if (held->use_count() == 1 && (*held)->filter) webkit_user_content_filter_unref((*held)->filter);
        delete held;
      },
      new std::shared_ptr<Compilation>(compilation));
  g_bytes_unref(bytes);
  loop.waitUntil([&] { return compilation->done; }, kCompileSeconds);
  if (!compilation->filter) error = compilation->done ? compilation->error : "no answer in time";
  return compilation->filter;
}

void GtkSocketRules::compile(const std::vector<std::vector<std::string>>& lists, GtkRunLoop& loop) {
  releaseFilters();
  failed_ = false;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    std::string id = "veyra-sockets-" + std::to_string(i), error;
    WebKitUserContentFilter* filter = compileOne(id, ruleList(lists[i]), loop, error);
    if (!filter) {
      logLine("ERROR WebSockets turned off: the web engine did not take the rules that check them (%@)", {error});
      // In its place, the list that opens none.
      filter = compileOne(id, ruleList({}), loop, error);
    }
    if (filter) filters_.push_back(filter);
    else failed_ = true;
  }
  lists_ = lists;
  ++generation_;
}

void GtkSocketRules::applyTo(WebKitWebView* view, GtkRunLoop& loop) {
  auto lists = loading_.webSocketUrlsAllowed();
  if (generation_ == 0 || lists != lists_) compile(lists, loop);
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  if (GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(manager), kGivenKey)) == generation_) return;
  // The view's only content rules are these.
  webkit_user_content_manager_remove_all_filters(manager);
  for (auto* filter : filters_) webkit_user_content_manager_add_filter(manager, filter);
  setFeature(webkit_web_view_get_settings(view), "WebSocket", !failed_);
  g_object_set_data(G_OBJECT(manager), kGivenKey, GUINT_TO_POINTER(generation_));
}

}  // namespace vyr::gtk
