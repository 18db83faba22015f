// What a hostile picture file costs before it is refused, beside a good picture of the size its
// header declares: each crafted file (tests/fixtures/photo-formats and the HEIF fuzz seed) and
// its good counterpart decoded through media::decodePicture, with the time of a decode and the
// memory it adds at its peak. Prints the worst of each set; the target: every hostile file is
// refused in milliseconds (the checks inflate at most a few megabytes), without allocating for
// the picture it would have made, while the good pictures set the scale.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "BenchMemory.h"
#include "media/PictureCodec.h"
#include "media/PngStreams.h"

namespace {

using namespace vyr::media;
namespace fs = std::filesystem;

vyr::Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return vyr::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

vyr::Bytes gradientFile(int width, int height, bool png) {
  Bitmap bitmap = *Bitmap::create(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.setPixel(x, y, premultipliedPixel(static_cast<std::uint8_t>(x * 255 / width), static_cast<std::uint8_t>(y * 255 / height), 128));
  Picture picture(std::move(bitmap));
  return png ? *encodePng(picture) : *encodeJpeg(picture, 0.8);
}

struct Case {
  std::string name;
  bool hostile;
  vyr::Bytes bytes;
};

std::vector<Case> cases() {
  fs::path root = VYR_SOURCE_DIR;
  fs::path formats = root / "tests/fixtures/photo-formats";
  auto fixture = [&](const std::string& name, bool hostile, const fs::path& file) { return Case{name, hostile, readFile(file)}; };
  return {
      fixture("heif-coded-far-larger (90x120)", true, root / "fuzz/corpus/fuzz_picture_decode/heif-coded-far-larger"),
      fixture("turned-portrait.heic (90x120)", false, formats / "turned-portrait.heic"),
      fixture("inflating.png (16x16)", true, formats / "inflating.png"),
      fixture("text-bombs.png (16x16)", true, formats / "text-bombs.png"),
      {"good PNG (16x16)", false, gradientFile(16, 16, true)},
      {"good PNG (4000x3000)", false, gradientFile(4000, 3000, true)},
      fixture("many-scans.jpg (8192x8192)", true, formats / "many-scans.jpg"),
      {"good JPEG (8192x8192)", false, gradientFile(8192, 8192, false)},
      fixture("frame-larger.webp (120x90)", true, formats / "frame-larger.webp"),
      fixture("lossless-frame-larger.webp (120x90)", true, formats / "lossless-frame-larger.webp"),
      fixture("dated-portrait.webp (120x90)", false, formats / "dated-portrait.webp"),
  };
}

void BM_Decode(benchmark::State& state, const Case* c) {
  double peakMiB = 0;
  for (auto _ : state) {
    state.PauseTiming();
    vyr::bench::resetPeak();
    long before = vyr::bench::statusKilobytes("VmRSS");
    state.ResumeTiming();
    auto picture = decodePicture(c->bytes);
    benchmark::DoNotOptimize(picture);
    state.PauseTiming();
    peakMiB = std::max(peakMiB, (vyr::bench::statusKilobytes("VmHWM") - before) / 1024.0);
    if (static_cast<bool>(picture) == c->hostile) state.SkipWithError(c->hostile ? "decoded" : picture.error().c_str());
    state.ResumeTiming();
  }
  state.counters["peak_MiB"] = peakMiB;
}

// What the check on a PNG file's streams adds to the decode of a good one: it inflates the
// pixel stream once more.
void BM_CheckPngStreams(benchmark::State& state) {
  static const vyr::Bytes png = gradientFile(4000, 3000, true);
  for (auto _ : state) benchmark::DoNotOptimize(checkPngStreams(png));
}
BENCHMARK(BM_CheckPngStreams)->Unit(benchmark::kMillisecond);

struct Worst {
  double ms = 0, mib = 0;
  std::string slowest, largest;
};

class WorstReporter : public benchmark::ConsoleReporter {
 public:
  explicit WorstReporter(const std::vector<Case>& all) {
    for (const Case& c : all) hostile_[c.name] = c.hostile;
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      std::string name = run.benchmark_name().substr(run.benchmark_name().find('/') + 1);
      name = name.substr(0, name.rfind("/iterations"));
      auto kind = hostile_.find(name);
      if (kind == hostile_.end()) continue;  // not a decode
      Worst& worst = kind->second ? hostileWorst : goodWorst;
      double ms = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (ms > worst.ms) worst.ms = ms, worst.slowest = name;
      if (auto peak = run.counters.find("peak_MiB"); peak != run.counters.end() && peak->second > worst.mib)
        worst.mib = peak->second, worst.largest = name;
    }
  }
  Worst hostileWorst, goodWorst;

 private:
  std::map<std::string, bool> hostile_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  static const std::vector<Case> all = cases();
  for (const Case& c : all) benchmark::RegisterBenchmark(("BM_Decode/" + c.name).c_str(), BM_Decode, &c)->Iterations(3)->UseRealTime();
  WorstReporter reporter(all);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& [set, worst] : {std::pair{"hostile files", reporter.hostileWorst}, std::pair{"good pictures", reporter.goodWorst}})
    std::printf("%s: worst decode %.2f ms (%s), worst peak %.1f MiB (%s)\n", set, worst.ms, worst.slowest.c_str(), worst.mib,
                worst.largest.c_str());
  benchmark::Shutdown();
  return 0;
}
