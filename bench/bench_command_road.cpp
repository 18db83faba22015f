// Commands per second through the whole simulated road: page batch → queue → service →
// result → callback script → page, beside parsing the same batch and encoding the same results
// with the JSON library alone. The page double's own cost is kept near zero.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>

#include "BenchMemory.h"

#include "app/LargeBlocks.h"
#include "backends/sim/SimAppFolder.h"
#include "backends/sim/SimPlatform.h"
#include "base/Json.h"
#include "host/VYRCommandDelegate.h"
#include "host/VYRCommandQueue.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPlugin.h"
#include "host/VYRPluginResult.h"
#include "host/VYRViewController.h"

namespace {

using namespace vyr;

// Answers within the call itself with a constant text, so the service's own work adds little to
// the measured road.
class Answer : public VYRPlugin {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "Answer"; }
  const ActionTable& actions() const override {
    // Static because the function returns a reference: the table is built on the first call and
    // outlives it.
    static const ActionTable t = makeActions<Answer>({{"now", &Answer::now}});
    return t;
  }
  void now(const VYRInvokedUrlCommand& c) {
    commandDelegate()->sendPluginResult(*VYRPluginResult::messageAsString(VYRCommandStatus::Ok, "ok"), c.callbackId());
  }
};

// For 2 commands the text is [["cb0","Answer","now",[0]],["cb1","Answer","now",[1]]].
std::string batchText(int commands) {
  Array batch;
  for (int i = 0; i < commands; ++i)
    batch.push_back(Value(Array{Value("cb" + std::to_string(i)), Value("Answer"), Value("now"), Value(Array{Value(i)})}));
  return *encodeJson(Value(batch));
}

// Sets up the app in order: service and files first, then the platform that is given the folder,
// then the view controller. Members are destroyed in reverse, so the controller's reference is
// released before the platform's.
struct Road {
  sim::SimAppFolder app;
  std::shared_ptr<sim::SimPlatform> sim;
  std::shared_ptr<VYRViewController> vc;
  Road() {
    VYRServiceRegistry::shared().add<Answer>("Answer");
    app.config(R"(<feature name="Answer"><param name="ios-package" value="Answer"/></feature>)");
    app.file("www/index.html", "<html></html>");
    sim = sim::SimPlatform::install({.appDir = app.path()});
    vc = VYRViewController::create();
    vc->viewDidLoad();
    // Runs what loading left on the loop, so that it does not fall into the first timed round.
    sim->loop().drain();
  }
};

void BM_CommandRoad(benchmark::State& state) {
  Road road;
  std::string batch = batchText(1000);
  auto queue = road.vc->commandQueue();
  for (auto _ : state) {
    queue->enqueueCommandBatch(batch);
    queue->executePending();
    // Part of the timed work: whatever the batch left on the loop is finished before the next
    // round begins.
    road.sim->loop().drain();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CommandRoad)->Unit(benchmark::kMillisecond);

// One parse of the batch, then one small encoding for each of its 1000 entries, to match the
// road's 1000 results.
void BM_BareJsonParseAndEncode(benchmark::State& state) {
  std::string batch = batchText(1000);
  for (auto _ : state) {
    auto parsed = parseJson(batch);
    for (const auto& entry : parsed->asArray()) {
      auto text = encodeJson(Value(Array{Value("ok")}));
      benchmark::DoNotOptimize(text);
      benchmark::DoNotOptimize(entry);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BareJsonParseAndEncode)->Unit(benchmark::kMillisecond);

// Both figures are in pages: 25,600 resident pages of 4096 bytes make 100 MB. When the file cannot
// be read, the result is 0.
double residentMegabytes() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Memory over a million commands: the page double forgets what it received, so what grows
// would be the host's own.
void BM_MillionCommandsMemory(benchmark::State& state) {
  Road road;
  std::string batch = batchText(1000);
  auto queue = road.vc->commandQueue();
  // The unchecked cast holds because Road installed the simulated platform before creating the
  // controller.
  auto& web = static_cast<sim::SimWebView&>(*road.vc->webView);
  double before = 0, after = 0;
  for (auto _ : state) {
    before = residentMegabytes();
    for (int round = 0; round < 1000; ++round) {
      queue->enqueueCommandBatch(batch);
      queue->executePending();
      road.sim->loop().drain();
      web.forgetHistory();
      // Replaces the first reading after ten rounds, or 10,000 commands, so the growth covers the
      // remaining 990,000.
      if (round == 9) before = residentMegabytes();  // after warm-up
    }
    after = residentMegabytes();
  }
  state.counters["rss_after_10k_MB"] = before;
  state.counters["rss_growth_MB"] = after - before;
  state.SetItemsProcessed(state.iterations() * 1000000);
}
// One iteration already sends the million commands; further ones would overwrite both readings and
// leave only the last.
BENCHMARK(BM_MillionCommandsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Large commands as the program runs them: ten of 12 MiB, then three texts of 16 MiB in one
// (refused past the bound). The peak and what stays resident once they are answered; the
// argument 0 runs without the program's allocator setting, 1 with it.
void BM_LargeCommandsMemory(benchmark::State& state) {
  if (state.range(0) == 1) returnLargeBlocksToTheSystem();
  Road road;
  auto queue = road.vc->commandQueue();
  auto& web = static_cast<sim::SimWebView&>(*road.vc->webView);
  auto command = [](Array arguments) {
    return *encodeJson(Value(Array{Value(Array{Value("big"), Value("Answer"), Value("now"), Value(std::move(arguments))})}));
  };
  const std::string large = command({std::string(12 << 20, 'x')});
  const std::string tooLarge = command({std::string(16 << 20, 'a'), std::string(16 << 20, 'b'), std::string(16 << 20, 'c')});
  double before = residentMegabytes(), after = 0;
  bench::resetPeak();
  for (auto _ : state) {
    for (int round = 0; round < 10; ++round) {
      queue->enqueueCommandBatch(large);
      queue->executePending();
      road.sim->loop().drain();
      web.forgetHistory();
    }
    queue->enqueueCommandBatch(tooLarge);
    queue->executePending();
    road.sim->loop().drain();
    web.forgetHistory();
    after = residentMegabytes();
  }
  state.counters["peak_MB"] = static_cast<double>(bench::statusKilobytes("VmHWM")) / 1024.0;
  state.counters["rss_growth_MB"] = after - before;
}
BENCHMARK(BM_LargeCommandsMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
