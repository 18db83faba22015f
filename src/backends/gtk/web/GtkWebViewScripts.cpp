// The web view's scripts for the page: one evaluated now in a nested wait, and those that feed
// a batch, gathered and sent together once per main-loop turn (or sooner, at the end of the
// page's message that led to them), their answers delivered in order.
#include "backends/gtk/web/GtkWebView.h"

#include <webkit2/webkit2.h>

#include <map>
#include <utility>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/web/EngineScripts.h"
#include "backends/gtk/web/PageScripts.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "base/Json.h"
#include "platform/Log.h"

namespace vyr::gtk {

std::string scriptValueText(JSCValue* value) {
  if (!value) return "";
  std::string text;
  if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
    char* s = jsc_value_to_string(value);
    if (s) text = s;
    g_free(s);
  }
  return text;
}

namespace {

// A wait for the engine's answer ends after this; the caller then sees no value.
constexpr double kEvaluationTimeout = 10.0;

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
  std::string text = scriptValueText(value.get());
  std::vector<std::string> values;
  if (alone) values.push_back(std::move(text));
  else if (auto answers = parseJson(text); answers && answers->isArray())
    for (const Value& v : answers->asArray()) values.push_back(v.isString() ? v.asString() : std::string());
  return values;
}

}  // namespace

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
    awaited.value = scriptValueText(value.get());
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

}  // namespace vyr::gtk
