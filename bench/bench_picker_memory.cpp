// Peak memory of the multi-image picker writing 10 chosen 4000x3000 camera photos against
// writing 1, at full resolution and fit into 1024x1024. Each photo's bitmaps and bytes are let
// go before the next is read, so the peak must not grow with the number of photos: the target
// is a ratio of at most 1.3. The peak is the resident set's high-water mark above what the
// process held before the write (Linux: reset through /proc/self/clear_refs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "BenchMemory.h"
#include "BenchPhotos.h"
#include "backends/sim/SimPlatform.h"
#include "plugins/image-picker/LumoImagePickerController.h"
#include "plugins/image-picker/ZephylPicker.h"

namespace {

using namespace vyr;
namespace fs = std::filesystem;

struct Library {
  std::shared_ptr<sim::SimPlatform> sim = sim::SimPlatform::install();
  fs::path folder = fs::temp_directory_path() / ("vyr-bench-picker-" + std::to_string(::getpid()));
  std::vector<LumoAssetInfo> photos;
  Library() {
    fs::create_directories(folder);
    Bytes photo = bench::cameraPhoto();
    auto group = sim->photos().addGroup("Camera Roll", platform::kAssetsGroupSavedPhotos);
    for (int i = 0; i < 10; ++i) {
      fs::path file = folder / ("IMG_" + std::to_string(i) + ".JPG");
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(photo.data()),
                                                  static_cast<std::streamsize>(photo.size()));
      auto asset = sim->photos().addPhoto(*group, file);
      photos.push_back({asset, asset->url()});
    }
  }
  ~Library() { fs::remove_all(folder); }
};

Library& library() {
  static Library l;
  return l;
}

void removeWrittenPhotos() {
  for (const auto& entry : fs::directory_iterator(library().sim->homeFolders().tmp())) fs::remove_all(entry.path());
}

// Arguments: number of photos, side of the box (0: full resolution).
void BM_PickerWrite(benchmark::State& state) {
  auto& lib = library();
  std::vector<LumoAssetInfo> chosen(lib.photos.begin(), lib.photos.begin() + state.range(0));
  auto service = std::make_shared<ZephylPicker>(nullptr);
  service->width = service->height = state.range(1);
  service->quality = 50;
  auto controller = LumoImagePickerController::initImagePicker();
  controller->returnsOriginalImage = true;
  double peakMiB = 0;
  for (auto _ : state) {
    state.PauseTiming();
    removeWrittenPhotos();
    long before = bench::statusKilobytes("VmRSS");
    if (before < 0 || !bench::resetPeak()) {
      state.SkipWithError("needs /proc/self/status and a writable /proc/self/clear_refs (Linux 4.0 or later)");
      return;
    }
    state.ResumeTiming();
    service->lumoImagePickerController(*controller, chosen);
    state.PauseTiming();
    peakMiB = std::max(peakMiB, (bench::statusKilobytes("VmHWM") - before) / 1024.0);
    state.ResumeTiming();
  }
  state.counters["peak_MiB"] = peakMiB;
  state.counters["photos"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_PickerWrite)->Args({1, 0})->Args({10, 0})->Args({1, 1024})->Args({10, 1024})
    ->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each run's peak for the closing ratios.
class PeakReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto peak = run.counters.find("peak_MiB");
      if (!run.error_occurred && peak != run.counters.end()) peaks[run.benchmark_name()] = peak->second;
    }
  }
  std::map<std::string, double> peaks;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  library();
  PeakReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* box : {"0", "1024"}) {
    auto one = reporter.peaks.find(std::string("BM_PickerWrite/1/") + box + "/iterations:2/real_time");
    auto ten = reporter.peaks.find(std::string("BM_PickerWrite/10/") + box + "/iterations:2/real_time");
    if (one == reporter.peaks.end() || ten == reporter.peaks.end() || one->second <= 0) continue;
    std::printf("picker peak memory (%s): 1 photo %.1f MiB, 10 photos %.1f MiB, ratio %.2f (target at most 1.3)\n",
                std::string(box) == "0" ? "full resolution" : "fit into 1024x1024", one->second, ten->second,
                ten->second / one->second);
  }
  benchmark::Shutdown();
  return 0;
}
