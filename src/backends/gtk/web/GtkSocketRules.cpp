/*
 * Compiles lists of URL expressions into WebKit content filters that block WebSocket handshakes,
 * and puts them on a view's content manager. Work starts in `applyTo`: it asks `loading_` for the
 * current lists, compiles again when they differ from the last ones, and swaps the filters of a
 * manager marked with another generation. The engine compiles asynchronously, so `compileOne` runs
 * the loop until the answer comes or the time is up.
 */
#include "backends/gtk/web/GtkSocketRules.h"

#include <webkit2/webkit2.h>

#include <memory>

#include "backends/gtk/GLibKit.h"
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
  // Order matters: ignore-previous-rules lifts only rules that stand before it, so the block rule
  // comes first. Two expressions give three rules; none gives the block rule alone, which stops
  // every handshake.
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

// Shared by `compileOne` and its callback, since the callback can run after the wait timed out and
// that call has returned.
struct Compilation {
  bool done = false;
  WebKitUserContentFilter* filter = nullptr;
  std::string error;
};

}  // namespace

GtkSocketRules::GtkSocketRules(const GtkUrlLoading& loading, const std::filesystem::path& store)
    : loading_(loading), store_(Ref<WebKitUserContentFilterStore>::adopt(webkit_user_content_filter_store_new(store.c_str()))) {}

GtkSocketRules::~GtkSocketRules() { releaseFilters(); }

void GtkSocketRules::releaseFilters() {
  for (auto* filter : filters_) webkit_user_content_filter_unref(filter);
  filters_.clear();
}

// Sockets start switched off; `applyTo` turns only WebSocket back on, after the filters are in
// place.
void GtkSocketRules::refuseUncheckedSockets(WebKitSettings* settings) {
  for (const char* feature : {"SharedWorker", "ServiceWorkers", "WebSocket"})
    if (!setFeature(settings, feature, false))
      logLine("ERROR the web engine has no feature \"%@\" to turn off: WebSockets are not all checked", {feature});
}

// The filter returned carries a reference, which `filters_` keeps until `releaseFilters`.
Expected<WebKitUserContentFilter*> GtkSocketRules::compileOne(const std::string& id, const std::string& json, GtkRunLoop& loop) {
  GBytes* bytes = g_bytes_new(json.data(), json.size());
  auto compilation = std::make_shared<Compilation>();
  using Held = Boxed<std::shared_ptr<Compilation>>;
  webkit_user_content_filter_store_save(
      store_.get(), id.c_str(), bytes, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // With the box emptied, `answered` is the callback's only hold: the count is 2 while
        // `compileOne` still waits and 1 once it has returned, when nobody else can drop the
        // filter's reference.
        std::shared_ptr<Compilation> answered = std::move(Held::of(data));
        Held::free(data);
        GError* failure = nullptr;
        answered->filter = webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), result, &failure);
        if (failure) answered->error = failure->message;
        g_clear_error(&failure);
        answered->done = true;
        // One that comes after the wait gave up is not used.
        if (answered.use_count() == 1 && answered->filter) webkit_user_content_filter_unref(answered->filter);
      },
      Held::make(compilation));
  g_bytes_unref(bytes);
  loop.waitUntil([&] { return compilation->done; }, kCompileSeconds);
  if (!compilation->filter) return fail(compilation->done ? compilation->error : "no answer in time");
  return compilation->filter;
}

void GtkSocketRules::compile(const std::vector<std::vector<std::string>>& lists, GtkRunLoop& loop) {
  releaseFilters();
  failed_ = false;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    std::string id = "veyra-sockets-" + std::to_string(i);
    auto filter = compileOne(id, ruleList(lists[i]), loop);
    if (!filter) {
      logLine("ERROR WebSockets turned off: the web engine did not take the rules that check them (%@)", {filter.error()});
      // In its place, the list that opens none.
      filter = compileOne(id, ruleList({}), loop);
    }
    if (filter) filters_.push_back(*filter);
    else failed_ = true;
  }
  // Kept even after a failure, so the same lists are not compiled again for each view; only
  // different lists bring a new try.
  lists_ = lists;
  ++generation_;
}

void GtkSocketRules::applyTo(WebKitWebView* view, GtkRunLoop& loop) {
  auto lists = loading_.webSocketUrlsAllowed();
  // The first call compiles even when `lists` is as empty as the initial `lists_`. No lists at all
  // make no filter and leave sockets open, while one empty list blocks them all.
  if (generation_ == 0 || lists != lists_) compile(lists, loop);
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  // A manager without a mark reads as 0, which does not match: `compile` has raised `generation_`
  // by now.
  if (GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(manager), kGivenKey)) == generation_) return;
  // The view's only content rules are these.
  webkit_user_content_manager_remove_all_filters(manager);
  for (auto* filter : filters_) webkit_user_content_manager_add_filter(manager, filter);
  // One list left without a filter keeps WebSocket off, even when the others compiled.
  setFeature(webkit_web_view_get_settings(view), "WebSocket", !failed_);
  g_object_set_data(G_OBJECT(manager), kGivenKey, GUINT_TO_POINTER(generation_));
}

}  // namespace vyr::gtk
