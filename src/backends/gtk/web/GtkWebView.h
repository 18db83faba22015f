#pragma once
// The web view of the GTK platform: a WebKitWebView behind the seam. The view itself is
// GtkWebView.cpp; each of its other jobs has a file of its own beside it, GtkWebView<Job>.cpp.
//
// - Navigation questions go to the delegate from WebKit's policy decisions (Navigation). A
//   fragment-only navigation is the exception: the web process waits for that decision and
//   cannot run script meanwhile, so it is refused at once, put to the delegate after the
//   event, and performed again when the delegate allows it.
// - Reports of top-level loads map onto start, finish and failure; WebKit's cancellation is
//   reported with the platform's code for it (Loads).
// - "Evaluate now" waits for the engine's answer in a nested wait (see GtkRunLoop);
//   evaluations that only feed a batch are gathered and carried to the engine together, each
//   still in its own try/catch and in order (Scripts): at the end of the page's message or
//   answer that led to them, so an answer leaves without waiting for another turn of the loop
//   (Messages), and otherwise once per main-loop turn.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backends/gtk/GLibOwned.h"
#include "backends/gtk/GtkForward.h"
#include "backends/gtk/web/GtkPageScroll.h"
#include "backends/gtk/window/GtkViews.h"
#include "platform/UserDefaults.h"
#include "platform/WebView.h"

namespace vyr::gtk {

class GtkRunLoop;
class GtkWebEngine;

class GtkWebView : public platform::WebView, public WidgetHolder, public std::enable_shared_from_this<GtkWebView> {
 public:
  GtkWebView(GtkWebEngine& engine, GtkRunLoop& loop, platform::UserDefaults& defaults, platform::Rect frame);
  ~GtkWebView() override;
  GtkWebView(const GtkWebView&) = delete;
  GtkWebView& operator=(const GtkWebView&) = delete;

  // platform::View
  platform::Rect bounds() const override { return {0, 0, frame().width, frame().height}; }
  platform::Rect frame() const override { return WidgetHolder::frame(); }
  // The container's overlay places the page: a frame below the top leaves a margin there.
  void setFrame(platform::Rect frame) override { place(frame); }
  void setHidden(bool hidden) override { hide(hidden); }
  bool isHidden() const override { return hidden(); }
  void addSubview(std::shared_ptr<platform::View> view) override { subviews_.push_back(std::move(view)); }
  void removeFromSuperview() override { leaveSuperview(); }
  void setAutoresizesSubviews(bool) override {}
  void sendSubviewToBack(const platform::View*) override {}
  std::vector<std::shared_ptr<platform::View>> subviews() const override { return subviews_; }
  void setAutoresizingMask(int mask) override { follow(mask); }
  // A phone's opaque web view paints its page on white and shows its own colour only beyond
  // the page's edges, which a desktop web view does not have. Handing the colour to WebKit
  // would paint it under every page instead (black text on black): nothing to do here.
  void setBackgroundColor(platform::Color) override {}

  // platform::WebView
  void setDelegate(std::weak_ptr<platform::WebViewDelegate> delegate) override { delegate_ = std::move(delegate); }
  void loadRequest(platform::UrlRequestPtr request) override;
  void loadHtmlString(const std::string& html, const std::optional<Url>& baseUrl) override;
  std::string evaluateScript(std::string_view script) override;
  void evaluateScriptForBatch(std::string script, std::function<void(std::string)> done) override;
  void evaluateCallForBatch(std::string script, platform::PageCall call, std::function<void(std::string)> done) override;
  void setScriptMessageHandler(std::function<void(std::string)> handler) override;
  void setStartScript(std::string script) override;
  platform::UrlRequestPtr currentRequest() const override { return current_; }
  std::string userAgent() const override;
  bool showsScheme(const std::string& scheme) const override;
  // Counted from the pointer's presses and the keys pressed in the view.
  std::optional<std::uint64_t> latestUserGesture() const override { return gestures_ ? std::optional(gestures_) : std::nullopt; }
  void setScalesPageToFit(bool) override {}
  void applyPreferences(const platform::WebViewPreferences& preferences) override;
  platform::ScrollView* scrollView() override { return scroll_.get(); }
  std::vector<platform::ScrollView*> subviewScrollViews() override { return {}; }
  void endEditing() override;
  // A desktop keyboard has no accessory bar.
  void setHidesInputAccessoryView(bool) override {}
  bool hidesInputAccessoryView() const override { return false; }

  GtkWidget* widget() const override;
  WebKitWebView* webKitView() const { return view_.get(); }

 private:
  struct BatchScript {
    std::string script;
    std::optional<platform::PageCall> call;  // when given, evaluated instead of `script`
    std::function<void(std::string)> done;
    std::size_t size() const { return call ? call->argumentsJson.size() : script.size(); }
  };
  static int onDecidePolicy(WebKitWebView*, WebKitPolicyDecision*, int type, GtkWebView* self);
  static void onLoadChanged(WebKitWebView*, int event, GtkWebView* self);
  static int onLoadFailed(WebKitWebView*, int event, const char* uri, void* error, GtkWebView* self);
  static void onProcessTerminated(WebKitWebView*, int reason, GtkWebView* self);
  static int onScriptMessage(void* manager, JSCValue* value, WebKitScriptMessageReply* reply, GtkWebView* self);

  // What the backend knows of a navigation when it is asked about it.
  enum class Navigation {
    Page,          // the page's own: the host's load, a link to a new window, the first page
    Undetermined,  // the page's or a frame's: WebKit does not say; a page load start tells
    SameDocument,  // to a fragment of the page shown: the engine scrolls, nothing loads
  };
  struct Question {
    platform::UrlRequestPtr request;
    platform::NavigationType type;
  };
  bool decideNavigation(WebKitPolicyDecision* decision, WebKitNavigationAction* action, bool newWindow);
  // The delegate's answer, and what follows from it, for a decision made already or to make.
  bool askDelegate(const platform::UrlRequestPtr& request, platform::NavigationType type, Navigation kind);
  // A page load started: the navigation allowed last was the page's; the delegate hears of it
  // as such (if it had not), then of the start.
  void reportStart();
  void applyUserAgent();
  void queueBatchScript(BatchScript script);
  void flushBatchScripts();
  // The scripts waiting, no longer waiting for the turn's end.
  std::vector<BatchScript> takeBatchScripts();
  // Sends the scripts to the page, alone or in one function call; their values come back to
  // their callbacks together.
  void sendScripts(std::vector<BatchScript> scripts);
  static GVariant* batchArguments(std::vector<BatchScript>& scripts);
  void deliverAnswers(std::vector<std::function<void(std::string)>> done, std::vector<std::string> values);
  void failBatchScripts(std::vector<BatchScript>& scripts);
  struct MessageReply;
  // After the host ran a message's commands: the results waiting, when nothing else waits,
  // go back as the message's reply; otherwise everything goes the usual way.
  void answerMessage(const MessageReply& reply);

  GtkWebEngine& engine_;
  GtkRunLoop& loop_;
  platform::UserDefaults& defaults_;
  Ref<WebKitWebView> view_;
  WebKitUserScript* startScript_ = nullptr;  // in the view's content manager while set
  std::unique_ptr<GtkPageScroll> scroll_;
  std::weak_ptr<platform::WebViewDelegate> delegate_;
  std::function<void(std::string)> scriptMessageHandler_;
  std::vector<std::shared_ptr<platform::View>> subviews_;
  platform::UrlRequestPtr current_;
  platform::UrlRequestPtr allowed_;  // the top-level request allowed last, until it commits
  std::string hostNavigation_;        // the URL of a load the backend issued, until it is asked
  bool pageNavigationAllowed_ = false;  // asked as the page's own, its start still to come
  std::optional<Question> undetermined_;  // allowed last, asked without knowing whose it is
  bool startReported_ = false;        // of the load in progress
  std::set<std::string> approvedFragmentNavigations_;
  std::string approvedNewWindowLoad_;  // a link to a new window, allowed and loading here
  std::vector<BatchScript> batch_;
  unsigned flushSource_ = 0;
  bool loadFailed_ = false;
  bool processGone_ = false;
  std::uint64_t gestures_ = 0;
  SignalScope signals_;  // of the view and its content manager
};

}  // namespace vyr::gtk
