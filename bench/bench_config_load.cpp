// Start-up's reading of config.xml as its preferences grow to the reader's bound: the
// container's creation (reader, whitelist, settings) should grow linearly with them (the
// complexity the library fits, reported as "BigO"; quadratic was the fault it guards against).
#include <benchmark/benchmark.h>

#include "backends/sim/SimAppFolder.h"
#include "backends/sim/SimPlatform.h"
#include "host/VYRConfigParser.h"
#include "host/VYRViewController.h"

namespace {

using namespace vyr;

void BM_ContainerWithPreferences(benchmark::State& state) {
  sim::SimAppFolder app;
  std::string body;
  for (long i = 0; i < state.range(0); ++i) body += "<preference name=\"p" + std::to_string(i) + "\" value=\"v\"/>\n";
  app.config(body);
  app.file("www/index.html", "<html></html>");
  auto sim = sim::SimPlatform::install({.appDir = app.path()});
  for (auto _ : state) {
    auto vc = VYRViewController::create();
    benchmark::DoNotOptimize(vc->settings.size());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ContainerWithPreferences)
    ->RangeMultiplier(4)
    ->Range(625, VYRConfigParser::kMaxPreferences)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
