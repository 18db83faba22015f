// Bridge round trips per second in the real engine (WebKitGTK), through an echo service:
// sequential (each call waits for the previous answer) and concurrent (all calls at once), with
// 16-byte and 64 KiB payloads both ways; beside the bare engine's costs in the same run (the
// host evaluating and waiting, a script message answered at once with the same payload or
// replied to, an XHR to a scheme handler), the UI process's peak memory over the 64 KiB rows,
// its growth over many results, the web process's peak over the same rows, and the time from
// process start to the first page loaded, step by step, beside a bare engine program's (and
// the host's with its web processes' sandbox off, which the bare program runs without).
// Prints the figures, their ratios to the bare engine, and each target with whether it holds;
// needs Xvfb when there is no display.
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchMemory.h"
#include "app/AppDelegate.h"
#include "app/AppTemplate.h"
#include "app/BuiltInServices.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/GtkPlatform.h"
#include "backends/gtk/web/GtkWebEngine.h"
#include "backends/gtk/web/GtkWebView.h"
#include "backends/gtk/window/VirtualDisplay.h"
#include "base/Format.h"
#include "base/Json.h"
#include "host/ApplicationEvents.h"
#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPlugin.h"
#include "host/VYRPluginResult.h"
#include "host/VYRViewController.h"

namespace {

namespace fs = std::filesystem;
using namespace vyr;

constexpr int kCalls = 2000;
// Launches of each kind, each of the host's beside one of the bare engine's.
constexpr int kFirstLaunches = 5;
constexpr int kLaterLaunches = 7;
// A row lasts at least this long, so that it does not move in steps of the clock or the turn.
constexpr int kMinRunMs = 200;
// Concurrent 64 KiB against the bare engine's concurrent 64 KiB messages, before the bridge
// carried results of a turn together (median of three release runs on the reference machine).
constexpr double kConcurrent64BeforeRatio = 0.51;

class EchoService : public VYRPlugin {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "EchoService"; }
  const ActionTable& actions() const override {
    static const ActionTable table = makeActions<EchoService>({{"echo", &EchoService::echo}});
    return table;
  }
  void echo(const VYRInvokedUrlCommand& c) {
    commandDelegate()->sendPluginResult(*VYRPluginResult::initWithStatus(VYRCommandStatus::Ok, c.argumentAtIndex(0)), c.callbackId());
  }
};

// Every run reports to the host by the script message "benchdone" ("<calls> <failures>"), so the
// host neither polls the page (an evaluation's wait holds bridge work back) nor relies on the
// page's clock, which counts whole milliseconds: the host's monotonic clock times the run.
// A run repeats rounds of `count` calls until `minMs` have passed.
constexpr const char* kPage = R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
function rounds(count, concurrent, minMs, call) {
  var t0 = performance.now(), total = 0, failed = 0;
  function round() {
    var got = 0;
    function answered(ok) {
      if (!ok) failed++;
      if (++got < count) { if (!concurrent) call(answered); return; }
      total += count;
      if (performance.now() - t0 < minMs) round();
      else window.webkit.messageHandlers.benchdone.postMessage(total + ' ' + failed);
    }
    if (concurrent) for (var i = 0; i < count; i++) call(answered); else call(answered);
  }
  round();
}
window.bench = function (bytes, count, concurrent, minMs) {
  var payload = 'x'.repeat(bytes);
  rounds(count, concurrent, minMs, function (answered) {
    veyra.exec(function (r) { answered(r.length === bytes); }, function () { answered(false); }, 'Echo', 'echo', [payload]);
  });
};
window.pingBench = function (bytes, count, concurrent, minMs) {
  var payload = 'x'.repeat(bytes), waiting = [];
  window.benchPong = function (answer) { waiting.shift()(answer.length === bytes); };
  rounds(count, concurrent, minMs, function (answered) {
    waiting.push(answered);
    window.webkit.messageHandlers.benchping.postMessage(payload);
  });
};
window.replyBench = function (bytes, count, concurrent, minMs) {
  var payload = 'x'.repeat(bytes);
  rounds(count, concurrent, minMs, function (answered) {
    window.webkit.messageHandlers.benchreply.postMessage(payload).then(function (answer) { answered(answer.length === bytes); });
  });
};
window.xhrBench = function (count, minMs) {
  rounds(count, false, minMs, function (answered) {
    var xhr = new XMLHttpRequest();
    xhr.open('GET', 'benchxhr://ping');
    xhr.onloadend = function () { answered(xhr.status === 200); };
    xhr.send();
  });
};
</script></body></html>)";

void writeApp(const fs::path& dir) {
  fs::create_directories(dir / "www");
  std::ofstream(dir / "config.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<widget xmlns="http://www.w3.org/ns/widgets" id="org.veyra.bench" version="1.0.0">
  <feature name="Echo"><param name="ios-package" value="EchoService" /></feature>
</widget>
)";
  std::ofstream(dir / "Info.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>org.veyra.bench</string></dict></plist>
)";
  std::ofstream(dir / "www" / "index.html") << kPage;
  std::ofstream(dir / "www" / "veyra.js") << bridgeScript();
}

class Bench {
 public:
  Bench(gtk::GtkPlatform& platform, AppDelegate& delegate) : platform_(platform), delegate_(delegate) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view());
    g_signal_connect(content, "script-message-received::benchdone", G_CALLBACK(&Bench::onDone), this);
    webkit_user_content_manager_register_script_message_handler(content, "benchdone");
    g_signal_connect(content, "script-message-received::benchping", G_CALLBACK(&Bench::onPing), view());
    webkit_user_content_manager_register_script_message_handler(content, "benchping");
    g_signal_connect(content, "script-message-with-reply-received::benchreply", G_CALLBACK(&Bench::onReplyAsked), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "benchreply", nullptr);
  }

  WebKitWebView* view() const { return static_cast<gtk::GtkWebView&>(*delegate_.viewController->webView).webKitView(); }
  std::string eval(const std::string& script) { return delegate_.viewController->webView->evaluateScript(script); }

  bool waitFor(const std::string& script, double seconds) {
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
      if (eval(script) == "true") return true;
      platform_.mainLoop().runUntil([] { return false; }, 0.002);
    }
    return false;
  }

  // Calls per second of the run the script starts, by the host's clock; 0 when it did not end
  // or some answers were wrong.
  double run(const std::string& start) {
    report_.reset();
    auto t0 = std::chrono::steady_clock::now();
    webkit_web_view_evaluate_javascript(view(), start.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!platform_.mainLoop().runUntil([this] { return report_.has_value(); }, 300)) {
      std::fprintf(stderr, "  (%s did not end)\n", start.c_str());
      return 0;
    }
    double seconds = std::chrono::duration<double>(reportedAt_ - t0).count();
    long calls = 0, failed = 0;
    std::sscanf(report_->c_str(), "%ld %ld", &calls, &failed);
    if (failed) {
      std::fprintf(stderr, "  (%s: %ld of %ld answers wrong)\n", start.c_str(), failed, calls);
      return 0;
    }
    return static_cast<double>(calls) / seconds;
  }

  double bridge(int bytes, bool concurrent, int count = kCalls, int minMs = kMinRunMs) {
    return run(format("bench(%d,%d,%@,%d)", {bytes, count, concurrent ? "true" : "false", minMs}));
  }
  double ping(int bytes, bool concurrent) {
    return run(format("pingBench(%d,%d,%@,%d)", {bytes, kCalls, concurrent ? "true" : "false", kMinRunMs}));
  }
  double reply(int bytes, bool concurrent) {
    return run(format("replyBench(%d,%d,%@,%d)", {bytes, kCalls, concurrent ? "true" : "false", kMinRunMs}));
  }
  double schemeXhr() { return run(format("xhrBench(%d,%d)", {kCalls, kMinRunMs})); }

  // The host evaluates a script and waits for its value, again and again.
  double evaluations() {
    auto& web = *delegate_.viewController->webView;
    auto start = std::chrono::steady_clock::now();
    int done = 0;
    double seconds = 0;
    while (done < kCalls || seconds * 1000 < kMinRunMs) {
      web.evaluateScript("1");
      ++done;
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return done / seconds;
  }

 private:
  static void onDone(WebKitUserContentManager*, WebKitJavascriptResult* result, Bench* self) {
    self->reportedAt_ = std::chrono::steady_clock::now();
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    self->report_ = text;
    g_free(text);
  }

  // The engine by itself: the message's text back to the page at once, a small one in a script,
  // a large one as the argument of a function call, as the bridge sends them.
  static void onPing(WebKitUserContentManager*, WebKitJavascriptResult* result, WebKitWebView* view) {
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    if (std::strlen(text) < 8192) {
      std::string script = "benchPong(" + encodeJson(Value(text)).value_or("''") + ")";
      webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
      g_free(text);
      return;
    }
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&arguments, "{sv}", "answer", g_variant_new_take_string(text));
    GVariant* value = g_variant_ref_sink(g_variant_builder_end(&arguments));
    webkit_web_view_call_async_javascript_function(view, "benchPong(answer)", -1, value, nullptr, nullptr, nullptr, nullptr, nullptr);
    g_variant_unref(value);
  }

  // The engine by itself: the message's text back as the message's reply.
  static gboolean onReplyAsked(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
    char* text = jsc_value_to_string(value);
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), text);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    g_free(text);
    return TRUE;
  }

  gtk::GtkPlatform& platform_;
  AppDelegate& delegate_;
  std::optional<std::string> report_;
  std::chrono::steady_clock::time_point reportedAt_;
};

// Answered as not to be stored: the engine would serve a stored answer from its memory cache,
// and the row would time no round trip at all.
void answerXhr(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new();
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, 0);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_response_set_content_type(response, "text/plain");
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// The folders of a home of its own under `root`, for this process or a child.
void useHome(const fs::path& root) {
  for (const char* sub : {"home", "data", "config", "cache"}) fs::create_directories(root / sub);
  ::setenv("HOME", (root / "home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
}

// The processes below `pid` (its children's children too), by its threads' children lists.
std::vector<pid_t> descendants(pid_t pid) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec)) {
    std::ifstream children(task.path() / "children");
    pid_t child = 0;
    while (children >> child) {
      found.push_back(child);
      auto below = descendants(child);
      found.insert(found.end(), below.begin(), below.end());
    }
  }
  return found;
}

// The web processes the engine started for `pid` (under its sandbox's launcher or directly).
std::vector<pid_t> webProcesses(pid_t pid) {
  std::vector<pid_t> web;
  for (pid_t child : descendants(pid)) {
    std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
    std::string name;
    // The kernel keeps 15 characters of "WebKitWebProcess".
    if (std::getline(comm, name) && name.rfind("WebKitWebProces", 0) == 0) web.push_back(child);
  }
  return web;
}

// One launch's milestones, in milliseconds from process start; -1 where it was not seen.
struct Launch {
  double platformUp = -1;   // the host's first log line
  double navigating = -1;   // the first page load begins: the web view exists
  double webProcess = -1;   // a web process of the launch exists
  double loaded = -1;       // "Finished load of:"
};

// Runs `argv` (the program first) in the home under `home` until its "Finished load of:" line,
// watching its log lines and its web processes on the way; `unsandboxed` turns the engine's
// sandbox off with the engine's own switch.
Launch launch(const std::vector<std::string>& argv, const fs::path& home, bool unsandboxed = false) {
  Launch seen;
  int fds[2];
  if (::pipe(fds) != 0) return seen;
  auto start = std::chrono::steady_clock::now();
  auto now = [&] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(); };
  pid_t pid = ::fork();
  if (pid == 0) {
    useHome(home);
    if (unsandboxed) ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string log;
  char buffer[4096];
  pollfd p{fds[0], POLLIN, 0};
  while (seen.loaded < 0 && now() < 20000) {
    // Short waits, so that the web process is seen within a few milliseconds of its start.
    if (::poll(&p, 1, 3) > 0) {
      ssize_t got = ::read(fds[0], buffer, sizeof buffer);
      if (got <= 0) break;
      log.append(buffer, static_cast<std::size_t>(got));
      if (seen.platformUp < 0 && log.find("Veyra native platform version") != std::string::npos) seen.platformUp = now();
      if (seen.navigating < 0 && log.find("Resetting plugins due to page load.") != std::string::npos) seen.navigating = now();
      if (log.find("Finished load of:") != std::string::npos) seen.loaded = now();
    }
    if (seen.webProcess < 0 && !webProcesses(pid).empty()) seen.webProcess = now();
  }
  while (::read(fds[0], buffer, sizeof buffer) > 0) {
  }
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  return seen;
}

Launch veyraLaunch(const fs::path& app, const fs::path& home, bool unsandboxed = false) {
  return launch({VYR_VEYRA_BINARY, "run", app.string(), "--exit-after-load"}, home, unsandboxed);
}

Launch bareLaunch(const fs::path& app, const fs::path& home) {
  return launch({VYR_BARE_ENGINE_BINARY, "file://" + (app / "www" / "index.html").string()}, home);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double mebibytes(long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; }

void row(const char* what, double value, const char* unit) { std::printf("  %-50s %10.0f %s\n", what, value, unit); }

void ratio(const char* what, double value) { std::printf("  %-50s %10.2f\n", what, value); }

// A target line: what is compared, the figure, the bound, and whether it holds.
void target(const char* what, double value, const char* relation, double bound, const char* unit) {
  bool holds = std::string(relation) == "<=" ? value <= bound : value >= bound;
  std::printf("  %-50s %10.2f %s %s %.2f %s: %s\n", what, value, unit, relation, bound, unit, holds ? "holds" : "DOES NOT HOLD");
}

}  // namespace

int main() {
  char pattern[] = "/tmp/veyra-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  fs::path scratch = pattern;
  // The scratch folder goes on every way out.
  struct RemoveOnExit {
    fs::path path;
    ~RemoveOnExit() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } removeScratch{scratch};
  useHome(scratch);
  std::unique_ptr<gtk::VirtualDisplay> display;
  if (!gtk::displayNamed()) {
    auto started = gtk::VirtualDisplay::start(390, 844);
    if (!started) {
      std::fprintf(stderr, "bench: %s\n", started.error().c_str());
      return 1;
    }
    display = std::move(started).value();
  }
  fs::path app = scratch / "app";
  writeApp(app);

  // Start-up first, in fresh processes, each launch of the host in turn with the bare engine's,
  // so that a busy moment of the machine meets both: a first launch in a fresh home each, then
  // later launches in the last of those homes.
  std::vector<Launch> firsts, laters, unsandboxedLaters, bareFirsts, bareLaters;
  for (int i = 0; i < kFirstLaunches; ++i) {
    firsts.push_back(veyraLaunch(app, scratch / ("launch-" + std::to_string(i))));
    bareFirsts.push_back(bareLaunch(app, scratch / ("bare-launch-" + std::to_string(i))));
  }
  for (int i = 0; i < kLaterLaunches; ++i) {
    laters.push_back(veyraLaunch(app, scratch / ("launch-" + std::to_string(kFirstLaunches - 1))));
    // The host's launch again with its web processes' sandbox off: the share of the sandbox
    // (which the bare engine runs without), shown beside the targets, not in them.
    unsandboxedLaters.push_back(veyraLaunch(app, scratch / ("launch-" + std::to_string(kFirstLaunches - 1)), true));
    bareLaters.push_back(bareLaunch(app, scratch / ("bare-launch-" + std::to_string(kFirstLaunches - 1))));
  }

  gtk::GtkOptions options;
  options.appDir = app;
  options.homeDir = scratch / "bench-home";
  auto installed = gtk::GtkPlatform::install(options);
  if (!installed) {
    std::fprintf(stderr, "bench: %s\n", installed.error().c_str());
    return 1;
  }
  std::shared_ptr<gtk::GtkPlatform> platform = std::move(installed).value();
  webkit_web_context_register_uri_scheme(platform->engine().context(), "benchxhr", answerXhr, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(platform->engine().context()), "benchxhr");
  registerBuiltInServices();
  VYRServiceRegistry::shared().add<EchoService>("EchoService");
  auto delegate = std::make_shared<AppDelegate>();
  ApplicationEvents events(delegate);
  platform->launch(events);
  Bench bench(*platform, *delegate);
  if (!bench.waitFor("window.bench !== undefined && document.readyState === 'complete'", 20)) {
    std::fprintf(stderr, "bench: the page did not load\n");
    return 1;
  }
  bench.bridge(16, false);  // warm-up

  // Each bridge row runs in turn with its bare-engine rows, several times, and the medians
  // count: a machine shared with other work slows whichever row it meets, not one side.
  std::vector<double> seq16s, con16s, seq64s, con64s, evals, ping16s, pingCon16s, ping64s, pingCon64s, reply16s, latency, burst64;
  for (int i = 0; i < 5; ++i) {
    seq16s.push_back(bench.bridge(16, false));
    evals.push_back(bench.evaluations());
    ping16s.push_back(bench.ping(16, false));
    reply16s.push_back(bench.reply(16, false));
    con16s.push_back(bench.bridge(16, true));
    pingCon16s.push_back(bench.ping(16, true));
    latency.push_back(seq16s.back() / evals.back());
  }
  // The process's peak over each 64 KiB row, the high-water mark started afresh before each
  // from what is held (the allocator gives its free pages back first): the bridge's rows are
  // the host's workload; the bare rows run the benchmark's own handlers, which hold each
  // message's text and answer at once, and peak higher than the bridge.
  // The web process's peak is taken the same way, over the same rows: the bridge's page work
  // against the bare engine's.
  long before64 = bench::statusKilobytes("VmRSS");
  long peakSeq64 = 0, peakPing64 = 0, peakCon64 = 0, peakPingCon64 = 0, webPeak64 = 0, webPeakBare64 = 0;
  std::vector<std::string> webs;
  for (pid_t web : webProcesses(::getpid())) webs.push_back(std::to_string(web));
  auto peakOf = [&](long& peak, long& webPeak, auto&& row) {
    ::malloc_trim(0);
    bench::resetPeak();
    for (const auto& web : webs) bench::resetPeak(web);
    double value = row();
    peak = std::max(peak, bench::statusKilobytes("VmHWM"));
    for (const auto& web : webs) webPeak = std::max(webPeak, bench::statusKilobytes("VmHWM", web));
    return value;
  };
  for (int i = 0; i < 3; ++i) {
    seq64s.push_back(peakOf(peakSeq64, webPeak64, [&] { return bench.bridge(65536, false, kCalls, 0); }));
    ping64s.push_back(peakOf(peakPing64, webPeakBare64, [&] { return bench.ping(65536, false); }));
    con64s.push_back(peakOf(peakCon64, webPeak64, [&] { return bench.bridge(65536, true, kCalls, 0); }));
    pingCon64s.push_back(peakOf(peakPingCon64, webPeakBare64, [&] { return bench.ping(65536, true); }));
    burst64.push_back(con64s.back() / pingCon64s.back());
  }
  long peak64 = std::max(peakSeq64, peakCon64);
  long peakBare64 = std::max(peakPing64, peakPingCon64);
  double xhr = bench.schemeXhr();

  // Growth over many results, after a warm-up: the trend of the resident set over rounds of
  // them (least squares), times the rounds, so that what comes and goes within the engine is
  // not taken for growth. The allocator gives its free pages back before each reading, so that
  // what is counted is what is held, not what it happened to keep cached.
  auto held = [] {
    ::malloc_trim(0);
    return mebibytes(bench::statusKilobytes("VmRSS"));
  };
  auto growth = [&](int bytes, int perRound, int rounds) {
    // The first results fill the engine's and the allocator's pools (about 50 MiB over the
    // first 200,000 small ones), which is no growth of the steady state.
    for (int i = 0; i < rounds / 5; ++i) bench.bridge(bytes, true, perRound, 0);
    double sumX = 0, sumY = 0, sumXY = 0, sumXX = 0;
    for (int i = 0; i < rounds; ++i) {
      bench.bridge(bytes, true, perRound, 0);
      double y = held();
      sumX += i;
      sumY += y;
      sumXY += i * y;
      sumXX += static_cast<double>(i) * i;
    }
    double slope = (rounds * sumXY - sumX * sumY) / (rounds * sumXX - sumX * sumX);
    return slope * rounds;
  };
  double growth64 = growth(65536, 500, 40);
  double growth16 = growth(16, 10000, 100);
  platform->finish();

  std::printf("WebKitGTK bridge, echo service, signal: script message; rows of %d calls or more, at least %d ms, host clock;\n"
              "medians of 5 (16 B) and 3 (64 KiB) runs, each bridge row in turn with its bare rows\n",
              kCalls, kMinRunMs);
  row("sequential, 16 B", median(seq16s), "calls/s");
  row("sequential, 64 KiB", median(seq64s), "calls/s");
  row("concurrent, 16 B", median(con16s), "calls/s");
  row("concurrent, 64 KiB", median(con64s), "calls/s");
  std::printf("bare engine, same run\n");
  row("evaluation round trip (evaluate and wait)", median(evals), "/s");
  row("script message answered, 16 B, sequential", median(ping16s), "/s");
  row("script message answered, 64 KiB, sequential", median(ping64s), "/s");
  row("script message replied to, 16 B, sequential", median(reply16s), "/s");
  row("script message answered, 16 B, concurrent", median(pingCon16s), "/s");
  row("script message answered, 64 KiB, concurrent", median(pingCon64s), "/s");
  row("XHR to a scheme handler, sequential", xhr, "/s");
  std::printf("bridge / bare engine (medians of the runs' ratios)\n");
  auto ratios = [](const std::vector<double>& over, const std::vector<double>& under) {
    std::vector<double> out;
    for (std::size_t i = 0; i < over.size(); ++i) out.push_back(over[i] / under[i]);
    return median(out);
  };
  ratio("sequential 16 B / evaluation round trip", median(latency));
  ratio("sequential 16 B / message answered", ratios(seq16s, ping16s));
  ratio("sequential 16 B / message replied to", ratios(seq16s, reply16s));
  ratio("sequential 64 KiB / message answered", ratios(seq64s, ping64s));
  ratio("concurrent 16 B / message answered", ratios(con16s, pingCon16s));
  ratio("concurrent 64 KiB / message answered", median(burst64));
  std::printf("memory of this (the UI) process\n");
  row("before the 64 KiB rows", mebibytes(before64), "MiB");
  row("peak over the bridge's 64 KiB rows", mebibytes(peak64), "MiB");
  row("  sequential", mebibytes(peakSeq64), "MiB");
  row("  concurrent", mebibytes(peakCon64), "MiB");
  row("peak over the bare engine's 64 KiB rows", mebibytes(peakBare64), "MiB");
  row("  sequential", mebibytes(peakPing64), "MiB");
  row("  concurrent", mebibytes(peakPingCon64), "MiB");
  std::printf("  %-50s %10.1f MiB\n", "growth over 20,000 results of 64 KiB (trend)", growth64);
  std::printf("  %-50s %10.1f MiB\n", "growth over 1,000,000 results of 16 B (trend)", growth16);
  std::printf("memory of the web process, same rows\n");
  row("peak over the bridge's 64 KiB rows", mebibytes(webPeak64), "MiB");
  row("peak over the bare engine's 64 KiB rows", mebibytes(webPeakBare64), "MiB");
  std::printf("start-up, ms from process start (medians; %d first launches in fresh homes, %d later ones)\n",
              kFirstLaunches, kLaterLaunches);
  auto at = [](const std::vector<Launch>& runs, double Launch::*step) {
    std::vector<double> values;
    for (const auto& run : runs) values.push_back(run.*step);
    return median(values);
  };
  auto loadRatio = [](const std::vector<Launch>& host, const std::vector<Launch>& bare) {
    std::vector<double> out;
    for (std::size_t i = 0; i < host.size(); ++i) out.push_back(host[i].loaded / bare[i].loaded);
    return median(out);
  };
  row("first launch: page loaded", at(firsts, &Launch::loaded), "ms");
  row("  bare engine: page loaded", at(bareFirsts, &Launch::loaded), "ms");
  row("later launch: platform up (first log line)", at(laters, &Launch::platformUp), "ms");
  row("  first page load begins (web view made)", at(laters, &Launch::navigating), "ms");
  row("  web process up", at(laters, &Launch::webProcess), "ms");
  row("  page loaded", at(laters, &Launch::loaded), "ms");
  row("  bare engine: web process up", at(bareLaters, &Launch::webProcess), "ms");
  row("  bare engine: page loaded", at(bareLaters, &Launch::loaded), "ms");
  row("  host with its sandbox off: web process up", at(unsandboxedLaters, &Launch::webProcess), "ms");
  row("  host with its sandbox off: page loaded", at(unsandboxedLaters, &Launch::loaded), "ms");
  ratio("  host with its sandbox off / bare engine's", loadRatio(unsandboxedLaters, bareLaters));
  std::printf("targets\n");
  target("leak: growth over 20,000 x 64 KiB", growth64, "<=", 5, "MiB");
  target("leak: growth over 1,000,000 x 16 B", growth16, "<=", 5, "MiB");
  target("memory: peak over the bridge's 64 KiB rows", mebibytes(peak64), "<=", 360, "MiB");
  target("latency: sequential 16 B / evaluation round trip", median(latency), ">=", 1.0, "x");
  target("throughput: concurrent 64 KiB / message answered", median(burst64), ">=", 1.3 * kConcurrent64BeforeRatio, "x");
  target("latency: sequential 16 B / message replied to", ratios(seq16s, reply16s), ">=", 0.95, "x");
  target("memory: web process peak, bridge / bare engine", static_cast<double>(webPeak64) / webPeakBare64, "<=", 1.1, "x");
  target("start-up: first launch / bare engine's", loadRatio(firsts, bareFirsts), "<=", 1.05, "x");
  target("start-up: later launch / bare engine's", loadRatio(laters, bareLaters), "<=", 1.05, "x");
  target("start-up: first launch / later launch", at(firsts, &Launch::loaded) / at(laters, &Launch::loaded), "<=", 1.1, "x");
  return 0;
}
