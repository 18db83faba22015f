// Bridge round trips per second in the real engine (WebKitGTK), through an echo service:
// sequential (each call waits for the previous answer) and concurrent (all calls at once),
// 2,000 calls each, with 16-byte and 64 KB payloads both ways; beside the bare engine costs of
// the same run (a script evaluation round trip, an XHR to a scheme handler, a script message
// answered by an evaluation) and the time from process start to the first page loaded.
// Prints figures and ratios; needs Xvfb when there is no display.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/AppTemplate.h"
#include "app/BuiltInServices.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/GtkPlatform.h"
#include "backends/gtk/web/GtkWebEngine.h"
#include "backends/gtk/web/GtkWebView.h"
#include "backends/gtk/window/VirtualDisplay.h"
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

constexpr const char* kPage = R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
window.bench = function (bytes, count, concurrent) {
  var payload = 'x'.repeat(bytes);
  var got = 0, failed = 0, t0 = performance.now();
  window.benchDone = false;
  function finish() { window.benchMs = performance.now() - t0; window.benchFailed = failed; window.benchDone = true; }
  function answered(ok) { if (!ok) failed++; if (++got === count) finish(); else if (!concurrent) one(); }
  function one() {
    veyra.exec(function (r) { answered(r.length === bytes); }, function () { answered(false); }, 'Echo', 'echo', [payload]);
  }
  if (concurrent) for (var i = 0; i < count; i++) one(); else one();
};
window.xhrBench = function (count) {
  var n = 0, t0 = performance.now();
  window.benchDone = false;
  window.benchFailed = 0;
  function next() {
    if (n++ === count) { window.benchMs = performance.now() - t0; window.benchDone = true; return; }
    var xhr = new XMLHttpRequest();
    xhr.open('GET', 'benchxhr://ping');
    xhr.onloadend = function () { if (xhr.status !== 200) window.benchFailed++; next(); };
    xhr.send();
  }
  next();
};
window.pingBench = function (count) {
  var n = 0, t0 = performance.now();
  window.benchDone = false;
  window.benchPong = function () {
    if (++n === count) { window.benchMs = performance.now() - t0; window.benchDone = true; return; }
    window.webkit.messageHandlers.benchping.postMessage('ping');
  };
  window.webkit.messageHandlers.benchping.postMessage('ping');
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
  Bench(gtk::GtkPlatform& platform, AppDelegate& delegate) : platform_(platform), delegate_(delegate) {}

  std::string eval(const std::string& script) { return delegate_.viewController->webView->evaluateScript(script); }

  bool waitFor(const std::string& script, double seconds) {
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
      if (eval(script) == "true") return true;
      platform_.mainLoop().runUntil([] { return false; }, 0.002);
    }
    return false;
  }

  // Milliseconds the page measured for the run the script starts; -1 when it did not end.
  double pageRun(const std::string& start) {
    eval(start + "; 'started'");
    if (!waitFor("window.benchDone === true", 120)) return -1;
    return std::stod(eval("String(window.benchMs)"));
  }

  double bridge(int bytes, bool concurrent) {
    double ms = pageRun("bench(" + std::to_string(bytes) + "," + std::to_string(kCalls) + "," + (concurrent ? "true" : "false") + ")");
    if (ms > 0 && eval("String(window.benchFailed)") != "0") std::fprintf(stderr, "  (some answers were wrong)\n");
    return ms > 0 ? kCalls / (ms / 1000) : 0;
  }

  double evaluations() {
    auto& web = *delegate_.viewController->webView;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) web.evaluateScript("1");
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return kCalls / s;
  }

  double schemeXhr() {
    double ms = pageRun("xhrBench(" + std::to_string(kCalls) + ")");
    if (ms > 0 && eval("String(window.benchFailed)") != "0")
      std::fprintf(stderr, "  (%s XHRs to the scheme failed)\n", eval("String(window.benchFailed)").c_str());
    return ms > 0 ? kCalls / (ms / 1000) : 0;
  }

  double scriptMessages() {
    auto* view = static_cast<gtk::GtkWebView&>(*delegate_.viewController->webView).webKitView();
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    g_signal_connect(content, "script-message-received::benchping", G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, WebKitWebView* v) {
                       webkit_web_view_evaluate_javascript(v, "benchPong()", -1, nullptr, nullptr, nullptr, nullptr, nullptr);
                     }),
                     view);
    webkit_user_content_manager_register_script_message_handler(content, "benchping");
    double ms = pageRun("pingBench(" + std::to_string(kCalls) + ")");
    return ms > 0 ? kCalls / (ms / 1000) : 0;
  }

 private:
  gtk::GtkPlatform& platform_;
  AppDelegate& delegate_;
};

void answerXhr(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new();
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, 0);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_response_set_content_type(response, "text/plain");
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// Milliseconds from starting `veyra run APP --exit-after-load` to its "Finished load of:" line.
double startUpMs(const fs::path& app) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    ::execl(VYR_VEYRA_BINARY, "veyra", "run", app.c_str(), "--exit-after-load", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string seen;
  double ms = -1;
  char buffer[4096];
  pollfd p{fds[0], POLLIN, 0};
  while (ms < 0 && ::poll(&p, 1, 20000) > 0) {
    ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(got));
    if (seen.find("Finished load of:") != std::string::npos)
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  while (::read(fds[0], buffer, sizeof buffer) > 0) {
  }
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  return ms;
}

void row(const char* what, double value, const char* unit, const char* target = "") {
  std::printf("  %-44s %10.0f %-8s %s\n", what, value, unit, target);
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
  for (const char* sub : {"home", "data", "config", "cache"}) fs::create_directories(scratch / sub);
  ::setenv("HOME", (scratch / "home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (scratch / "cache").c_str(), 1);
  std::unique_ptr<gtk::VirtualDisplay> display;
  if (!gtk::displayNamed()) {
    std::string why;
    display = gtk::VirtualDisplay::start(390, 844, why);
    if (!display) {
      std::fprintf(stderr, "bench: %s\n", why.c_str());
      return 1;
    }
  }
  fs::path app = scratch / "app";
  writeApp(app);

  // Start-up first, in fresh processes: the first launch also asks the engine for its user
  // agent, the later ones find it stored.
  std::vector<double> starts;
  for (int i = 0; i < 6; ++i) starts.push_back(startUpMs(app));
  double firstStart = starts.front();
  std::vector<double> warm(starts.begin() + 1, starts.end());
  std::sort(warm.begin(), warm.end());

  std::string why;
  gtk::GtkOptions options;
  options.appDir = app;
  options.homeDir = scratch / "bench-home";
  auto platform = gtk::GtkPlatform::install(options, why);
  if (!platform) {
    std::fprintf(stderr, "bench: %s\n", why.c_str());
    return 1;
  }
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

  double seq16 = bench.bridge(16, false);
  double seq64 = bench.bridge(65536, false);
  double con16 = bench.bridge(16, true);
  double con64 = bench.bridge(65536, true);
  double evals = bench.evaluations();
  double xhr = bench.schemeXhr();
  double messages = bench.scriptMessages();
  platform->finish();

  std::printf("WebKitGTK bridge, %d calls per run, echo service, signal: script message\n", kCalls);
  row("sequential, 16 B", seq16, "calls/s", "target >= 3,400-4,100");
  row("sequential, 64 KB", seq64, "calls/s", "target >= 500-570");
  row("concurrent, 16 B", con16, "calls/s", "target >= 32,000-40,000");
  row("concurrent, 64 KB", con64, "calls/s", "target >= 1,800-2,100");
  std::printf("bare engine costs, same run\n");
  row("evaluation round trip (evaluate and wait)", evals, "/s");
  row("XHR to a scheme handler (sequential)", xhr, "/s");
  row("script message answered by an evaluation", messages, "/s");
  std::printf("ratios\n");
  std::printf("  %-44s %10.2f\n", "sequential 16 B / script message round trip", seq16 / messages);
  std::printf("  %-44s %10.2f\n", "sequential 16 B / evaluation round trip", seq16 / evals);
  std::printf("  %-44s %10.2f\n", "concurrent 16 B / sequential 16 B", con16 / seq16);
  std::printf("  %-44s %10.2f\n", "concurrent 64 KB / sequential 64 KB", con64 / seq64);
  std::printf("start-up, process start to first page loaded\n");
  row("first launch (the engine's user agent asked)", firstStart, "ms");
  row("later launches, median of 5", warm[warm.size() / 2], "ms", "target <= 320-340");
  row("later launches, best", warm.front(), "ms");

  return 0;
}
