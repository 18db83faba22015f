// A camera photo's road to the page: decode a 4000x3000 JPEG tagged "right", turn it upright,
// scale it to fit 1024x1024 and encode it at quality 50, beside vipsthumbnail (libvips-tools)
// doing the same job on the same file as a subprocess. Both read the file from disk and write
// the result to disk. Prints both times and their ratio; the target is at most 1.5.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "BenchPhotos.h"
#include "media/CropScaleOrientation.h"
#include "media/JpegProperties.h"
#include "media/PictureCodec.h"

extern char** environ;

namespace {

using namespace vyr::media;
namespace fs = std::filesystem;

const Size kBox{1024, 1024};

vyr::Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return vyr::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const vyr::Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

struct Files {
  fs::path folder = fs::temp_directory_path() / ("vyr-bench-pictures-" + std::to_string(::getpid()));
  fs::path input = folder / "in.jpg";
  Files() {
    fs::create_directories(folder);
    writeFile(input, vyr::bench::cameraPhoto());
  }
  ~Files() { fs::remove_all(folder); }
};

Files& files() {
  static Files f;
  return f;
}

Size uprightSize(const fs::path& path) {
  auto info = probePicture(readFile(path));
  return info ? info->displayedSize() : Size{};
}

void BM_VeyraPipeline(benchmark::State& state) {
  fs::path output = files().folder / "out-veyra.jpg";
  for (auto _ : state) {
    vyr::Bytes bytes = readFile(files().input);
    auto info = probePicture(bytes);
    auto target = scalingNotCroppingSize(info->displayedSize(), kBox);
    // The scaling that follows makes full resolution unnecessary: decode at the largest
    // power-of-two reduction that still covers the result.
    auto picture = decodePicture(bytes, {largestShrinkCovering(*info, *target)});
    auto upright = uprightImageScaledNotCroppingForSize(*picture, kBox);
    writeFile(output, *encodeJpeg(*upright, 0.5));
  }
  Size size = uprightSize(output);
  state.SetLabel(std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
}

void BM_Vipsthumbnail(benchmark::State& state) {
  fs::path output = files().folder / "out-vips.jpg";
  std::string input = files().input.string(), out = output.string() + "[Q=50]";
  // vipsthumbnail turns the picture upright by its Exif orientation by default.
  char* argv[] = {const_cast<char*>("vipsthumbnail"), input.data(), const_cast<char*>("--size"),
                  const_cast<char*>("1024x1024"), const_cast<char*>("-o"), out.data(), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (posix_spawnp(&pid, "vipsthumbnail", nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) < 0 ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("vipsthumbnail failed or is not installed (Debian package libvips-tools)");
      return;
    }
  }
  Size size = uprightSize(output);
  state.SetLabel(std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
}

BENCHMARK(BM_VeyraPipeline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's time per iteration for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions the mean, reported after the single runs, has the last word.
      if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean")) continue;
      milliseconds[run.run_name.str()] = run.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> milliseconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  files();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ours = reporter.milliseconds.find("BM_VeyraPipeline/real_time");
  auto vips = reporter.milliseconds.find("BM_Vipsthumbnail/real_time");
  if (ours != reporter.milliseconds.end() && vips != reporter.milliseconds.end()) {
    std::printf("picture pipeline: %.1f ms, vipsthumbnail: %.1f ms, ratio %.2f (target at most 1.5)\n", ours->second,
                vips->second, ours->second / vips->second);
  }
  benchmark::Shutdown();
  return 0;
}
