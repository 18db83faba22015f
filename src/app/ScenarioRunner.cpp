/*
 * Plays a text scenario against a simulated device and writes a transcript of what the app did.
 * runScenario reads all lines, then hands them one by one to a Player, which launches the app when
 * needed, turns the verb into a call on the app, the page or the device, and runs the main loop
 * until idle. After that, settle() writes whatever was added to the simulator's growing lists
 * since the last event, using one counter for each list. The first event that fails ends the run.
 */
#include "app/ScenarioRunner.h"

#include <istream>
#include <map>
#include <ostream>
#include <sstream>

#include "app/AppDelegate.h"
#include "app/ScenarioAppEvents.h"
#include "app/ScenarioBridgeEvents.h"
#include "app/ScenarioDeviceEvents.h"
#include "app/ScenarioPickerEvents.h"
#include "app/ScenarioSharingEvents.h"
#include "app/ScenarioUserEvents.h"
#include "backends/sim/SimPlatform.h"
#include "base/Json.h"
#include "base/Text.h"
#include "host/ApplicationEvents.h"
#include "host/NotificationCenter.h"
#include "host/VYRViewController.h"

namespace vyr {
namespace {

// Holds the simulated device, the app running on it and the transcript counters for one scenario.
// Almost every handler ends in settled(), so the next event starts with an idle loop and its
// effects appear under its own line.
class Player {
 public:
  Player(const std::filesystem::path& appDir, std::ostream& out, const ScenarioOptions& options, bool launchLater)
      : out_(out), options_(options), launchLater_(launchLater) {
    sim::SimOptions simOptions;
    simOptions.appDir = appDir;
    sim_ = sim::SimPlatform::install(simOptions);
  }

  // Plays one event line; fails with the reason when it cannot.
  Expected<void> play(const std::string& line) {
    // The order of the tests matters: first what may happen without a launch, then the launch,
    // then the events that need a running app. Verbs not handled here go to the sharing, picker
    // and device groups in turn, and the last of these reports an unknown verb.
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    std::string rest;
    std::getline(words, rest);
    rest = trim(rest);
    // Handled before the implicit launch, so that the setting can already hold for the start page.
    if (verb == "loads.manual") return manualLoads();
    // An event that is no setup event launches the app by itself, so an explicit launch further
    // down then fails here too.
    if (verb == scenario::kLaunch && launched_) return fail("already launched");
    // Before an explicit launch, the device may be set up.
    if (!launched_ && launchLater_ && verb == "clock.advance") return advance(rest);
    // Setup without a launch is possible only when a launch line follows somewhere; otherwise even
    // a setup event starts the app first and is played on the running one.
    if (!launched_ && launchLater_ && isDeviceSetupEvent(verb)) return deviceEvent(verb, rest);
    if (!launched_ && launchLater_ && isSharingSetupEvent(verb)) return sharingEvent(verb, rest);
    if (!launched_ && launchLater_ && verb == scenario::kOtherAppInstall) return installOtherApp(rest);
    if (!launched_) VYR_TRY(launch());
    // The launch itself was done by the line above, because a second launch has already been
    // refused.
    if (verb == scenario::kLaunch) return {};
    if (verb == "page.answer") return answer(rest);
    if (verb == "page.queue") return queue(rest);
    if (verb == "page.signal") return signal(rest);
    if (verb == "page.readyState") return page([&](sim::SimPage& p) { p.readyState = rest; });
    // Leaving sends resign-active before the background call and returning sends foreground before
    // become-active, the order in which iOS calls an application delegate.
    if (verb == scenario::kBackground) return events([](ApplicationEvents& e) { e.willResignActive(); e.didEnterBackground(); });
    if (verb == scenario::kForeground) return events([](ApplicationEvents& e) { e.willEnterForeground(); e.didBecomeActive(); });
    if (verb == scenario::kTerminate) return events([](ApplicationEvents& e) { e.willTerminate(); });
    if (verb == scenario::kMemoryWarning) return events([](ApplicationEvents& e) { e.didReceiveMemoryWarning(); });
    if (verb == "app.open-url") return openUrl(rest);
    if (verb == "keyboard.show") {
      VYR_TRY_ASSIGN(double height, scenario::readKeyboardShow(rest));
      auto screen = sim_->device().screenBounds();
      // The keyboard sits at the bottom edge over the full width: on a 320 by 480 screen a height
      // of 216 gives the frame 0, 264, 320, 216.
      return events([&](ApplicationEvents& e) { e.keyboardWillShow({0, screen.height - height, screen.width, height}); });
    }
    if (verb == scenario::kKeyboardHide) return events([](ApplicationEvents& e) { e.keyboardWillHide(); });
    if (verb == scenario::kStatusBarTap || verb == "statusbar.hide" || verb == "statusbar.show") {
      if (verb == scenario::kStatusBarTap) sim_->app().tapStatusBar();
      else sim_->app().bar.setHidden(verb == "statusbar.hide");
      return settled();
    }
    if (verb == "navigate") return navigate(rest);
    if (verb == "request") return request(rest);
    if (verb == "load.start") return loadReport([](sim::SimWebView& w) { w.reportStart(); });
    if (verb == "load.finish")
      return loadReport([](sim::SimWebView& w) {
        w.page().readyState = "complete";  // a finished document is complete, as in loads played by the web view
        w.reportFinish();
      });
    if (verb == "load.fail") return loadFailure(rest);
    if (verb == scenario::kOtherAppInstall) return installOtherApp(rest);
    if (verb == "notify") {
      NotificationCenter::defaultCenter().post(rest);
      return settled();
    }
    if (verb == "clock.advance") return advance(rest);
    if (verb == scenario::kPageTap) {
      if (auto w = webView()) w->userGesture();
      return settled();
    }
    if (verb == "alert.press") {
      VYR_TRY_ASSIGN(long index, scenario::readAlertPress(rest));
      if (!sim_->dialogs().pressButton(index)) return fail("alert.press needs an alert with button INDEX");
      return settled();
    }
    if (verb == "run") return settled();
    // None means that the verb belongs to another group; a value means that the event was
    // recognised, and may still hold its failure.
    if (auto played = playSharingEvent(*sim_, verb, rest)) {
      VYR_TRY(std::move(*played));
      return settled();
    }
    if (auto played = playPickerEvent(*sim_, options_.folder, verb, rest)) {
      VYR_TRY(std::move(*played));
      return settled();
    }
    return deviceEvent(verb, rest);
  }

  // Settles once more at the end, since an event such as page.answer returns without running the
  // loop.
  void finish() { settle(); }

 private:
  Expected<void> advance(const std::string& seconds) {
    sim_->loop().advance(textDoubleValue(seconds));
    return settled();
  }

  Expected<void> installOtherApp(const std::string& scheme) {
    if (scheme.empty()) return fail("other-app.install needs a scheme");
    // Schemes are stored in lower case, so Maps and maps are entered alike.
    sim_->app().otherAppSchemes.insert(toLower(scheme));
    return settled();
  }

  // Only for verbs that playSharingEvent knows, because its optional result is dereferenced
  // without a test. The caller makes sure of that with isSharingSetupEvent.
  Expected<void> sharingEvent(const std::string& verb, const std::string& rest) {
    VYR_TRY(std::move(*playSharingEvent(*sim_, verb, rest)));
    return settled();
  }

  Expected<void> deviceEvent(const std::string& verb, const std::string& rest) {
    auto played = playDeviceEvent(*sim_, verb, rest);
    if (!played) return fail("unknown event '" + verb + "'");
    VYR_TRY(std::move(*played));
    return settled();
  }

  // page.answer ID STATUS KEEP MESSAGE: what the page received in the recorded session. With
  // --check, the next answer the page has now received for that callback must agree.
  Expected<void> answer(const std::string& text) {
    // The line is parsed even without the check option, so a malformed recording fails in both
    // modes.
    VYR_TRY_ASSIGN(auto recorded, readAnswer(text));
    if (!options_.check) return {};
    auto w = webView();
    if (!w) return fail("no web view");
    // Answers are matched by their position among those with the same callback id. For the second
    // page.answer of callback A1, wanted is 2, so the loop passes over the first A1 answer and
    // stops at the second; answers to other ids are not counted.
    std::size_t wanted = ++answersChecked_[recorded.callbackId], seen = 0;
    const sim::PageCallback* now = nullptr;
    for (const auto& cb : w->page().callbacks())
      if (cb.callbackId == recorded.callbackId && ++seen == wanted) {
        now = &cb;
        break;
      }
    // queue() filled this map, so a mismatch can name the service and action behind a callback id.
    // An id that never came through page.queue is called unknown.
    auto it = commandsByCallback_.find(recorded.callbackId);
    std::string command = (it == commandsByCallback_.end() ? std::string("an unknown command") : it->second) + " (callback " +
                          recorded.callbackId + ")";
    std::string differs = "the answer to " + command + " differs: recorded " + answerWords(recorded) + ", now ";
    if (!now) return fail(differs + "none");
    if (now->status != recorded.status || now->keepCallback != recorded.keepCallback ||
        !answerMessagesAgree(recorded.messageJson, now->messageJson))
      return fail(differs + answerWords({now->callbackId, now->status, now->keepCallback, now->messageJson}));
    return {};
  }

  static std::string trim(std::string s) {
    // A carriage return is cut only at the end, where files with Windows line ends leave it. For a
    // lone carriage return, b is 0 and e is npos, so the length e - b + 1 wraps round to 0 and the
    // result is empty.
    auto b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
  }
  Expected<void> launch() {
    delegate_ = std::make_shared<AppDelegate>();
    events_ = std::make_unique<ApplicationEvents>(delegate_);
    // Set before the app gets its launch call, so a launch that fails is not tried again by a
    // later event.
    launched_ = true;
    events_->didFinishLaunching();
    if (!delegate_->viewController || !delegate_->viewController->webView) return fail("the app did not start");
    // The start page's navigation is still waiting on the main queue, so it obeys the setting too.
    if (manualLoads_) webView()->autoCompleteLoads = false;
    return settled();
  }

  // From now on (or from the launch on, when given before it) loads stop after the navigation
  // question and the scenario reports their start, finish or failure.
  Expected<void> manualLoads() {
    manualLoads_ = true;
    // Before the launch there is no web view to change; the flag is kept and launch() applies it.
    if (!launched_) return {};
    auto w = webView();
    if (!w) return fail("no web view");
    w->autoCompleteLoads = false;
    return settled();
  }

  // Shared by load.start, load.finish and load.fail. It does not check that a load is under way or
  // that manual loads are on; the scenario has to report in a sensible order.
  Expected<void> loadReport(const std::function<void(sim::SimWebView&)>& report) {
    auto w = webView();
    if (!w) return fail("no web view");
    report(*w);
    return settled();
  }

  // load.fail CODE [DESCRIPTION]
  Expected<void> loadFailure(const std::string& text) {
    std::istringstream words(text);
    std::string code, description;
    words >> code;
    std::getline(words, description);
    // Admits only digits and minus signs, so an absent code or a word is refused while -1009
    // passes. The domain is fixed, so only the code and description vary.
    if (code.empty() || code.find_first_not_of("-0123456789") != std::string::npos)
      return fail("load.fail needs a numeric error code");
    platform::Error error{"NSURLErrorDomain", static_cast<long>(textLongLongValue(code)), trim(description)};
    return loadReport([&](sim::SimWebView& w) { w.reportFailure(error); });
  }

  // app.open-url [URL]: without a URL the platform hands the delegate none.
  Expected<void> openUrl(const std::string& text) {
    VYR_TRY_ASSIGN(auto url, scenario::readOpenUrl(text));
    bool accepted = events_->openUrl(url);
    // Written before settling, so the answer stands in the transcript ahead of the loads and
    // scripts that opening the URL leads to.
    out_ << "open-url: " << (accepted ? "accepted" : "refused") << '\n';
    return settled();
  }

  Expected<void> navigate(const std::string& text) {
    auto w = webView();
    if (!w) return fail("no web view");
    VYR_TRY_ASSIGN(auto navigation, scenario::readNavigation(text));
    auto request = std::make_shared<platform::UrlRequest>();
    request->url = navigation.url;
    request->mainDocumentUrl = navigation.url;
    // Latest ties the request to a gesture made earlier, such as a page tap, while New lets the
    // web view make one for this navigation. Any other choice goes out with no gesture set here.
    if (navigation.gesture == scenario::NavigationGesture::Latest) request->userGesture = w->latestUserGesture();
    if (navigation.gesture == scenario::NavigationGesture::New) w->userNavigates(request, navigation.type, !navigation.frame);
    else w->navigate(request, navigation.type, !navigation.frame);
    // The last answer is read before the loop runs, so a navigation started by queued work cannot
    // take its place.
    out_ << (navigation.frame ? "frame navigation: " : "navigation: ") << (w->navigationAnswers().back() ? "allowed" : "refused")
         << '\n';
    return settled();
  }

  // request URL [Header: value ...]: a word ending in ":" names a header, the words up to the
  // next such word are its value. "{identity}" and "{userAgent}" in a value stand for the
  // container's identity and user agent; without a User-Agent header the page's own is sent,
  // as the engine would.
  Expected<void> request(const std::string& text) {
    std::istringstream words(text);
    std::string target, word, name;
    words >> target;
    auto url = Url::parse(target);
    if (!url) return fail("not a URL: " + target);
    platform::UrlRequest request;
    request.url = *url;
    while (words >> word) {
      // With X-A: one two X-B: 3, the word X-A: opens an empty value, one and two are joined to
      // "one two", and X-B: starts the next header. A header named twice starts again from empty,
      // and a colon standing alone counts as a value word.
      if (word.size() > 1 && word.back() == ':') {
        name = word.substr(0, word.size() - 1);
        request.headers[name] = "";
        continue;
      }
      if (name.empty()) return fail("a header value without a name: '" + word + "'");
      std::string& value = request.headers[name];
      value += (value.empty() ? "" : " ") + expandPlaceholders(word);
    }
    auto w = webView();
    if (!w) return fail("no web view");
    if (!request.header("User-Agent")) request.headers["User-Agent"] = w->page().userAgent;
    showResponse(sim_->loading().load(request));
    return settled();
  }

  // The identity and user agent are asked for when the event is played, so a scenario need not
  // contain values that are known only while the app runs. It needs a launched app, which play()
  // has seen to.
  std::string expandPlaceholders(std::string text) const {
    auto vc = delegate_->viewController;
    return fillPlaceholders(std::move(text), {{"{identity}", std::to_string(vc->identity())}, {"{userAgent}", vc->userAgent()}});
  }

  void showResponse(const sim::SimResponse& response) {
    // Status 0 and type "-" are what the transcript shows when the load gave no response object; a
    // response without a Content-Type keeps the dash as well.
    int status = 0;
    std::string type = "-";
    if (response.response) {
      status = response.response->statusCode;
      if (auto it = response.response->headers.find("Content-Type"); it != response.response->headers.end()) type = it->second;
    }
    out_ << "response: " << (response.claimed ? "claimed" : "passed on") << ' ' << status << ' ' << type << '\n';
    if (!response.body.empty()) out_ << "response body: " << printable(response.body) << '\n';
  }

  // Bytes outside printable ASCII as \xNN, so a transcript stays one line per event.
  static std::string printable(const Bytes& bytes) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
      // The backslash is escaped too, so a literal \x in the data cannot be mistaken for an
      // escape. A line feed, 0x0A, has the halves 0 and 10 and becomes \x0a.
      if (b >= 0x20 && b < 0x7F && b != '\\') {
        out += static_cast<char>(b);
      } else {
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
      }
    }
    return out;
  }

  Expected<void> events(const std::function<void(ApplicationEvents&)>& f) {
    f(*events_);
    return settled();
  }

  Expected<void> page(const std::function<void(sim::SimPage&)>& f) {
    auto w = webView();
    if (!w) return fail("no web view");
    f(w->page());
    return settled();
  }

  // Looked up afresh for each use, because the controller may hold another view by then. Null
  // before the launch, without a view controller, or when the view is not a simulated one, so
  // callers have to test it.
  std::shared_ptr<sim::SimWebView> webView() const {
    auto vc = delegate_ ? delegate_->viewController : nullptr;
    return vc ? std::dynamic_pointer_cast<sim::SimWebView>(vc->webView) : nullptr;
  }

  // page.queue CALLBACK-ID SERVICE ACTION [ARGUMENTS-JSON]
  Expected<void> queue(const std::string& text) {
    VYR_TRY_ASSIGN(auto command, readQueuedCommand(text));
    // Remembered for the messages of answer(); a later command with the same id replaces the
    // earlier entry. A command without an id expects no callback and is queued with an empty
    // Value.
    if (command.callbackId) commandsByCallback_[*command.callbackId] = command.service + " " + command.action;
    return page([&](sim::SimPage& p) {
      p.queueCommand(command.callbackId ? Value(*command.callbackId) : Value(), command.service, command.action, command.arguments);
    });
  }

  // page.signal tandle | fragment | fragment-batch | exec | poke
  Expected<void> signal(const std::string& how) {
    auto w = webView();
    if (!w) return fail("no web view");
    auto current = w->currentRequest();
    std::string page = current ? current->url.absoluteString() : "about:blank";
    // Cuts an existing fragment so that the new one does not pile up behind it: app:page#a becomes
    // app:page. Without a '#', find gives npos and the whole text stays.
    page = page.substr(0, page.find('#'));
    auto navigate = [&](const std::string& target) -> Expected<void> {
      auto url = Url::parse(target);
      if (!url) return fail("cannot form the URL " + target);
      auto request = std::make_shared<platform::UrlRequest>();
      request->url = *url;
      request->mainDocumentUrl = *url;
      w->navigate(request, platform::NavigationType::Other);
      return settled();
    };
    if (how == "tandle") return navigate("tandle://ready");
    if (how == "fragment") return navigate(page + "#%02");
    if (how == "fragment-batch") return navigate(page + "#%01" + percentEscapeComponent(w->page().takeQueuedBatch()));
    if (how == "exec" || how == "poke") {
      // The page's request numbers start again with every new document.
      if (current != counterDocument_) {
        counterDocument_ = current;
        requestCounter_ = 0;
      }
      platform::UrlRequest request;
      request.url = *Url::parse("file:///!tandle_exec");
      request.headers["vc"] = std::to_string(delegate_->viewController->identity());
      request.headers["User-Agent"] = w->page().userAgent;
      request.headers["rc"] = std::to_string(++requestCounter_);
      // Only exec carries the queued commands in its header; poke sends the same request without
      // them.
      if (how == "exec") request.headers["cmds"] = w->page().takeQueuedBatch();
      showResponse(sim_->loading().load(request));
      return settled();
    }
    return fail("unknown signal '" + how + "'");
  }

  // The end of every event: the loop settles and the event counts as played.
  Expected<void> settled() {
    settle();
    return {};
  }

  // Runs the main loop until idle and writes what happened since the last event.
  void settle() {
    // The loop must be idle before anything is read, or work still queued would show up under the
    // next event. Each counter is the index of the first entry not yet written: with scriptsShown_
    // at 3 and five scripts, entries 3 and 4 are written and the counter ends at 5. Output is
    // grouped by kind, so line order within one event is not the order in time.
    sim_->loop().drain();
    auto lines = sim_->logLines();
    for (; logShown_ < lines.size(); ++logShown_) out_ << "log: " << lines[logShown_] << '\n';
    if (auto w = webView()) {
      // Another web view has lists of its own, so its counters start from zero; with the old ones
      // its first entries would be skipped. The counters for the log, the alerts and the other
      // apps belong to the device and go on.
      if (w.get() != shownView_) {
        shownView_ = w.get();
        scriptsShown_ = callbacksShown_ = eventsShown_ = loadsShown_ = urlsShown_ = 0;
      }
      for (; loadsShown_ < w->loads().size(); ++loadsShown_) {
        const auto& load = w->loads()[loadsShown_];
        // A load without a request was given its HTML directly, so the text itself is shown.
        if (load.request) out_ << "load: " << load.request->url.absoluteString() << '\n';
        else out_ << "load html: " << load.html.value_or("") << '\n';
      }
      for (; scriptsShown_ < w->scripts().size(); ++scriptsShown_) out_ << "eval: " << w->scripts()[scriptsShown_] << '\n';
      const auto& page = w->page();
      for (; callbacksShown_ < page.callbacks().size(); ++callbacksShown_) {
        const auto& cb = page.callbacks()[callbacksShown_];
        out_ << "page callback: " << cb.callbackId << " status=" << cb.status << " message=" << cb.messageJson
             << " keep=" << (cb.keepCallback ? 1 : 0) << '\n';
      }
      for (; eventsShown_ < page.documentEvents().size(); ++eventsShown_)
        out_ << "page event: " << page.documentEvents()[eventsShown_] << '\n';
      for (; urlsShown_ < page.handledOpenUrls().size(); ++urlsShown_)
        out_ << "page handleOpenURL: " << page.handledOpenUrls()[urlsShown_] << '\n';
    }
    const auto& alerts = sim_->dialogs().shown();
    for (; alertsShown_ < alerts.size(); ++alertsShown_) {
      const auto& alert = *alerts[alertsShown_];
      // The cancel title comes first and the other buttons follow, as in [Cancel | Retry]; without
      // a cancel title its place stays empty.
      out_ << "alert: " << alert.title << ": " << alert.message << " [" << alert.cancelButtonTitle.value_or("");
      for (const auto& button : alert.otherButtonTitles) out_ << " | " << button;
      out_ << "]\n";
    }
    const auto& opened = sim_->app().openedInOtherApps;
    for (; otherAppsShown_ < opened.size(); ++otherAppsShown_) out_ << "other app: " << opened[otherAppsShown_] << '\n';
  }

  std::ostream& out_;
  // Held by reference like the stream, so both must outlive the Player; runScenario keeps it as a
  // local, which ensures that.
  const ScenarioOptions& options_;
  bool launchLater_;  // an explicit launch comes later in the scenario
  std::map<std::string, std::string> commandsByCallback_;  // "SERVICE ACTION"
  // How many page.answer lines have been checked for each callback id; answer() raises it before
  // searching.
  std::map<std::string, std::size_t> answersChecked_;
  // Members are destroyed in reverse order, so the Player lets go of events_ first, then the
  // delegate and the simulator last.
  std::shared_ptr<sim::SimPlatform> sim_;
  std::shared_ptr<AppDelegate> delegate_;
  std::unique_ptr<ApplicationEvents> events_;
  bool launched_ = false;
  bool manualLoads_ = false;
  long requestCounter_ = 0;
  platform::UrlRequestPtr counterDocument_;
  std::size_t otherAppsShown_ = 0;
  std::size_t alertsShown_ = 0;
  // Only compared, never dereferenced, so it does not matter whether the old view still exists.
  const void* shownView_ = nullptr;
  std::size_t logShown_ = 0, scriptsShown_ = 0, callbacksShown_ = 0, eventsShown_ = 0, loadsShown_ = 0, urlsShown_ = 0;
};

}  // namespace

Expected<void> runScenario(const std::filesystem::path& appDir, std::istream& scenario, std::ostream& transcript,
                           const ScenarioOptions& options) {
  // All lines are read before the first is played, because the Player has to know from the start
  // whether a launch line comes later.
  std::vector<std::string> lines;
  bool explicitLaunch = false;
  for (std::string line; std::getline(scenario, line);) {
    auto first = line.find_first_not_of(" \t\r");
    lines.push_back(first == std::string::npos || line[first] == '#' ? std::string() : line.substr(first));
    if (lines.back() == scenario::kLaunch) explicitLaunch = true;
  }
  Player player(appDir, transcript, options, explicitLaunch);
  int number = 0;
  for (auto& line : lines) {
    ++number;
    if (line.empty()) continue;
    // Echoed before it is played, so its output follows it and a failing event is still named in
    // the transcript.
    transcript << "> " << line << '\n';
    if (auto played = player.play(line); !played) return fail("line " + std::to_string(number) + ": " + played.error());
  }
  player.finish();
  return {};
}

}  // namespace vyr
