// The page's messages to the host, and their replies: a message's commands run as a host
// event, and the results they left waiting go back as the message's own reply when they can.
#include "backends/gtk/web/GtkWebView.h"

#include <webkit2/webkit2.h>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/web/PageScripts.h"
#include "backends/gtk/window/GtkMainLoop.h"

namespace vyr::gtk {

void GtkWebView::setScriptMessageHandler(std::function<void(std::string)> handler) {
  scriptMessageHandler_ = std::move(handler);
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
    text = scriptValueText(value);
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

}  // namespace vyr::gtk
