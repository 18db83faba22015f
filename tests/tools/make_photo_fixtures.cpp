// Writes the small photo files of tests/fixtures/photos: a simple outdoor scene in several
// sizes, stored with each Exif orientation, so that every file shows the same upright scene
// (red mark top left, yellow mark bottom right) once its tag is applied. With --library, a
// folder of camera-sized photos for the benchmarks instead; with --formats, the sources of the
// other formats' fixtures: a dated portrait JPEG and that photo as a HEIF file whose own
// rotation box turns it (no command-line encoder writes one), with the same Exif block.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <libheif/heif.h>

#include "media/Canvas.h"
#include "media/JpegProperties.h"
#include "media/JpegSegments.h"
#include "media/PictureCodec.h"

using namespace vyr::media;

namespace {

// Draws a synthetic scene at its displayed size, turns the pixels the opposite way to the tag,
// encodes them, then adds the tag and writes the file. PNG entries skip the turning and tagging.
// Each file written also gets a row in a README table, and the first failed write ends the run,
// leaving earlier files in place.
struct Fixture {
  const char* name;
  int width, height;  // as displayed
  int exifOrientation;  // 0: a PNG file, which has no tag
};

constexpr Fixture kFixtures[] = {
    {"landscape-up.jpg", 160, 120, 1},          {"landscape-up-mirrored.jpg", 120, 80, 2},
    {"landscape-down.jpg", 160, 120, 3},        {"landscape-down-mirrored.jpg", 120, 80, 4},
    {"portrait-left-mirrored.jpg", 60, 80, 5},  {"portrait-right.jpg", 90, 120, 6},
    {"portrait-right-mirrored.jpg", 60, 80, 7}, {"portrait-left.jpg", 90, 120, 8},
    {"camera-4x3.jpg", 320, 240, 1},            {"wide.png", 200, 100, 0},
};

// The clamp must come before the cast, since converting a double outside 0 to 255 to a byte is
// undefined. The fraction is dropped.
std::uint8_t channel(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

Bitmap scene(int w, int h) {
  Bitmap bitmap = *Bitmap::create(w, h);
  // A sixth of the shorter side, but at least 4 pixels: 160x120 gives 20, 60x80 gives 10.
  int mark = std::max(4, std::min(w, h) / 6);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Fractions keep the layout alike at every size. The sun's radius of 0.08 therefore makes an
      // ellipse in a 160x120 scene, 12.8 pixels across and 9.6 down from its centre.
      double fy = double(y) / h, fx = double(x) / w;
      std::uint32_t px;
      // The first match wins, so the marks cover whatever lies beneath them, and the sun has to be
      // tested before the sky that surrounds it.
      if (x < mark && y < mark) {
        px = premultipliedPixel(220, 30, 30);
      } else if (x >= w - mark && y >= h - mark) {
        px = premultipliedPixel(240, 220, 40);
      } else if (std::hypot(fx - 0.7, fy - 0.25) < 0.08) {
        px = premultipliedPixel(255, 240, 200);  // sun
      } else if (fy < 0.6) {
        px = premultipliedPixel(channel(90 + 80 * fy), channel(150 + 60 * fy), 235);  // sky
      } else {
        px = premultipliedPixel(channel(60 + 40 * fx), channel(140 - 60 * (fy - 0.6)), 60);  // field
      }
      bitmap.setPixel(x, y, px);
    }
  }
  return bitmap;
}

// The tag that undoes `orientation`: the quarter turns swap, every other tag undoes itself.
ImageOrientation inverse(ImageOrientation orientation) {
  if (orientation == ImageOrientation::Left) return ImageOrientation::Right;
  if (orientation == ImageOrientation::Right) return ImageOrientation::Left;
  return orientation;
}

// The bitmap that, shown with `orientation`, is the upright scene.
Bitmap stored(const Bitmap& upright, ImageOrientation orientation) {
  Picture undone(upright, inverse(orientation));
  // Taken from the turned picture because a quarter turn swaps the sides: a 90x120 portrait is
  // stored as 120x90.
  Size size = undone.size();
  auto canvas = *Canvas::open(size);
  // Drawing bakes the turn into the pixels, so the result depends on its tag to look upright.
  canvas.drawInRect(undone, {0, 0, size.width, size.height});
  return canvas.finish()->bitmap();
}

bool write(const std::filesystem::path& path, const vyr::Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open also ends up false here, as the write then does nothing.
  return static_cast<bool>(out);
}

// `count` 12-megapixel (4000x3000) JPEG files IMG_0001.JPG... in `folder`, one a minute older
// than the one before. The scene in eight tints with sensor-like noise, so that each file has a
// camera's entropy (a few megabytes); encoding twelve megapixels a thousand times would take
// longer than what is measured on them.
int writeLibrary(const std::filesystem::path& folder, int count) {
  std::filesystem::create_directories(folder);
  constexpr int kTints = 8;
  std::vector<vyr::Bytes> photos;
  for (int tint = 0; tint < kTints; ++tint) {
    Bitmap bitmap = scene(4000, 3000);
    std::minstd_rand noise(tint + 1);
    for (int y = 0; y < bitmap.height(); ++y)
      for (int x = 0; x < bitmap.width(); ++x) {
        std::uint32_t px = bitmap.pixel(x, y);
        int n = static_cast<int>(noise() % 17) - 8;
        auto c = [&](int shift, int extra) { return channel(((px >> shift) & 0xFF) + n + extra); };
        bitmap.setPixel(x, y, premultipliedPixel(c(16, tint * 12), c(8, -tint * 6), c(0, 0)));
      }
    photos.push_back(*encodeJpeg(Picture(std::move(bitmap)), 0.9));
  }
  auto now = std::filesystem::file_time_type::clock::now();
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", i + 1);
    if (!write(folder / name, photos[static_cast<std::size_t>(i % kTints)])) {
      std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
      return 1;
    }
    std::filesystem::last_write_time(folder / name, now - std::chrono::minutes(i));
  }
  std::printf("%d photos of 4000x3000 in %s\n", count, folder.c_str());
  return 0;
}

// A phone's portrait: the sensor's landscape bitmap, turned a quarter clockwise to be seen.
constexpr int kPortraitExif = 6;
constexpr const char* kPortraitDate = "2021:07:14 09:30:00";

bool writeHeif(const std::filesystem::path& path, const Bitmap& raw, std::span<const std::uint8_t> exif) {
  heif_context* context = heif_context_alloc();
  heif_image* image = nullptr;
  heif_image_create(raw.width(), raw.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
  heif_image_add_plane(image, heif_channel_interleaved, raw.width(), raw.height(), 8);
  int stride = 0;
  std::uint8_t* rgb = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < raw.height(); ++y)
    for (int x = 0; x < raw.width(); ++x) {
      std::uint32_t px = raw.pixel(x, y);
      std::uint8_t* p = rgb + y * stride + x * 3;
      p[0] = (px >> 16) & 0xFF, p[1] = (px >> 8) & 0xFF, p[2] = px & 0xFF;
    }
  heif_encoder* encoder = nullptr;
  heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
  bool written = encoder != nullptr;
  if (written) {
    heif_encoder_set_lossy_quality(encoder, 80);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = static_cast<heif_orientation>(kPortraitExif);
    heif_image_handle* handle = nullptr;
    written = heif_context_encode_image(context, image, encoder, options, &handle).code == heif_error_Ok &&
              heif_context_add_exif_metadata(context, handle, exif.data(), static_cast<int>(exif.size())).code == heif_error_Ok &&
              heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
  }
  heif_image_release(image);
  heif_context_free(context);
  return written;
}

int writeFormatSources(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  Bitmap raw = stored(scene(90, 120), orientationFromExif(kPortraitExif));
  auto jpeg = *jpegWithProperties(*encodeJpeg(Picture(raw), 0.85),
                                  {{"Orientation", kPortraitExif}, {"{Exif}", vyr::Object{{"DateTimeOriginal", kPortraitDate}}}});
  auto exif = *exifPayload(jpeg);
  if (!write(folder / "dated-portrait.jpg", jpeg) || !writeHeif(folder / "turned-portrait.heic", raw, exif)) {
    std::fprintf(stderr, "cannot write the sources into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--library") return writeLibrary(argv[2], std::atoi(argv[3]));
  if (argc == 3 && std::string(argv[1]) == "--formats") return writeFormatSources(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER | --library FOLDER COUNT | --formats FOLDER\n", argv[0]);
    return 2;
  }
  std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  std::ofstream readme(folder / "README.md");
  readme << "# Photo fixtures\n\nWritten by scripts/make-photo-fixtures.sh. Every file shows the same upright scene\n"
            "(red mark top left, yellow mark bottom right) once its Exif orientation is applied.\n\n"
            "| file | displayed size | stored size | Exif orientation |\n|---|---|---|---|\n";
  for (const Fixture& f : kFixtures) {
    Bitmap upright = scene(f.width, f.height);
    vyr::Bytes bytes;
    std::string storedSize;
    if (f.exifOrientation == 0) {
      bytes = *encodePng(Picture(upright));
      storedSize = std::to_string(f.width) + "x" + std::to_string(f.height);
    } else {
      ImageOrientation tag = orientationFromExif(f.exifOrientation);
      Bitmap raw = stored(upright, tag);
      storedSize = std::to_string(raw.width()) + "x" + std::to_string(raw.height());
      bytes = *jpegWithProperties(*encodeJpeg(Picture(raw), 0.85), {{"Orientation", f.exifOrientation}});
    }
    if (!write(folder / f.name, bytes)) {
      std::fprintf(stderr, "cannot write %s\n", (folder / f.name).c_str());
      return 1;
    }
    readme << "| " << f.name << " | " << f.width << "x" << f.height << " | " << storedSize << " | "
           << (f.exifOrientation ? std::to_string(f.exifOrientation) : std::string("none (PNG)")) << " |\n";
    std::printf("%s: %zu bytes\n", f.name, bytes.size());
  }
  return 0;
}
