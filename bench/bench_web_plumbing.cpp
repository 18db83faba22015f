// Interceptor decisions per second on a loader thread, and navigation decisions per second on
// the main thread, for a container whose configuration lists 50 origins. Each kind of request
// or navigation is measured on its own; what a decision hands to the main thread (pokes,
// batches, log lines, handleOpenURL scripts) is run and cleared between timed rounds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/BuiltInServices.h"
#include "backends/sim/SimAppFolder.h"
#include "backends/sim/SimPlatform.h"
#include "host/VYRURLProtocol.h"
#include "host/VYRViewController.h"

namespace vyr {
namespace {

constexpr int kOrigins = 50;
constexpr int kRound = 2000;  // decisions per timed round

struct Environment {
  Environment() {
    std::string config = R"(<feature name="Console"><param name="ios-package" value="VYRLogger"/></feature>)";
    for (int i = 0; i < kOrigins; ++i) {
      std::string n = std::to_string(i);
      config += i % 2 ? "<access origin=\"https://*.site" + n + ".example/area" + n + "/*\"/>"
                      : "<access origin=\"https://host" + n + ".example/app/*\"/>";
    }
    app.config(config).file("www/index.html", "<html></html>");
    sim = sim::SimPlatform::install({.appDir = app.path()});
    registerBuiltInServices();
    vc = VYRViewController::create();
    vc->viewDidLoad();
    sim->loop().drain();
    sim->app().otherAppSchemes = {"maps"};
  }
  // Runs what the decisions handed to the main thread and forgets the records they left.
  void settle() {
    sim->loop().drain();
    sim->clearLog();
    sim->app().openedInOtherApps.clear();
    if (auto web = sim->lastWebView()) web->forgetHistory();
  }
  sim::SimAppFolder app;
  std::shared_ptr<sim::SimPlatform> sim;
  std::shared_ptr<VYRViewController> vc;
};

Environment& env() {
  static Environment e;
  return e;
}

platform::UrlRequest pageRequest(const std::string& url, platform::Headers headers = {}) {
  platform::UrlRequest r;
  r.url = *Url::parse(url);
  r.headers = std::move(headers);
  r.headers.emplace("User-Agent", env().vc->userAgent());
  return r;
}

// One long-lived loader thread, as the URL-loading system keeps its own: rounds run there one
// at a time while the benchmark's thread, the main thread, waits.
class LoaderThread {
 public:
  LoaderThread() : thread_([this] { serve(); }) {}
  ~LoaderThread() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void run(std::function<void()> work) {
    std::unique_lock lock(mutex_);
    work_ = std::move(work);
    wake_.notify_all();
    done_.wait(lock, [this] { return !work_; });
  }

 private:
  void serve() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stopping_ || work_; });
      if (stopping_) return;
      work_();
      work_ = nullptr;
      done_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::function<void()> work_;
  bool stopping_ = false;
  std::thread thread_;
};

enum RequestKind { Poke, ExecWithCommands, AllowedPage, RefusedPage, OtherSender };

platform::UrlRequest requestOf(RequestKind kind) {
  switch (kind) {
    case Poke: return pageRequest("file:///!tandle_exec", {{"rc", "1"}});
    case ExecWithCommands:
      return pageRequest("file:///!tandle_exec",
                         {{"rc", "2"}, {"cmds", R"([[null,"Console","logLevel",["LOG","from the bench"]]])"}});
    case AllowedPage: return pageRequest("https://www.site49.example/area49/page.html?x=1");  // the last origin
    case RefusedPage: return pageRequest("https://cdn.elsewhere.example/script.js");
    case OtherSender: return pageRequest("https://cdn.elsewhere.example/script.js", {{"User-Agent", "Another web view"}});
  }
  return {};
}

void execRequestDecisions(benchmark::State& state) {
  auto& e = env();
  auto kind = static_cast<RequestKind>(state.range(0));
  platform::UrlRequest request = requestOf(kind);
  VYRURLProtocol handler;
  std::uint64_t identifier = 1;
  std::size_t claimed = 0;
  LoaderThread loader;
  for (auto _ : state) {
    double seconds = 0;
    // Each exec request with commands is a new request, so each hands its batch over.
    loader.run([&] {
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kRound; ++i) {
        request.identifier = identifier++;
        claimed += handler.canInitWithRequest(request);
      }
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    state.SetIterationTime(seconds);
    e.settle();
  }
  benchmark::DoNotOptimize(claimed);
  state.SetItemsProcessed(state.iterations() * kRound);
}
BENCHMARK(execRequestDecisions)
    ->ArgName("kind")
    ->Arg(Poke)
    ->Arg(ExecWithCommands)
    ->Arg(AllowedPage)
    ->Arg(RefusedPage)
    ->Arg(OtherSender)
    ->UseManualTime();

void navigationDecisions(benchmark::State& state) {
  auto& e = env();
  static const char* const kUrls[] = {
      "https://www.site49.example/area49/next.html",      // allowed by the last origin
      "https://cdn.elsewhere.example/",                   // refused and logged
      "file:///somewhere/page.html",                      // a file
      "maps://place?q=harbour",                           // opened in another app
      "nothing-opens-this:hello",                         // handed to the page
  };
  auto request = std::make_shared<platform::UrlRequest>();
  request->url = *Url::parse(kUrls[state.range(0)]);
  request->mainDocumentUrl = request->url;
  std::size_t allowed = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRound; ++i) allowed += e.vc->shouldStartLoad(request, platform::NavigationType::LinkClicked);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    e.settle();
  }
  benchmark::DoNotOptimize(allowed);
  state.SetItemsProcessed(state.iterations() * kRound);
}
BENCHMARK(navigationDecisions)->ArgName("url")->DenseRange(0, 4)->UseManualTime();

}  // namespace
}  // namespace vyr

BENCHMARK_MAIN();
