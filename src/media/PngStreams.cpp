#include "media/PngStreams.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vyr::media {
namespace {

std::uint32_t bigEndian(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// One zlib stream fed piece by piece, counting what it inflates to, up to a bound.
class Inflation {
 public:
  explicit Inflation(std::uint64_t bound) : bound_(bound) { usable_ = inflateInit(&stream_) == Z_OK; }
  ~Inflation() {
    if (usable_) inflateEnd(&stream_);
  }
  Inflation(const Inflation&) = delete;
  Inflation& operator=(const Inflation&) = delete;

  // False once the stream has inflated past the bound.
  bool feed(std::span<const std::uint8_t> piece) {
    if (!usable_ || ended_) return true;
    stream_.next_in = const_cast<Bytef*>(piece.data());
    stream_.avail_in = static_cast<uInt>(piece.size());
    while (stream_.avail_in > 0 && !ended_) {
      std::array<Bytef, 64 * 1024> scratch;
      stream_.next_out = scratch.data();
      stream_.avail_out = static_cast<uInt>(scratch.size());
      int status = inflate(&stream_, Z_NO_FLUSH);
      inflated_ += scratch.size() - stream_.avail_out;
      if (inflated_ > bound_) return false;
      // A corrupt stream is the decoder's to refuse; what follows it is never inflated.
      if (status != Z_OK) ended_ = true;
    }
    return true;
  }
  std::uint64_t inflated() const { return inflated_; }

 private:
  z_stream stream_{};
  std::uint64_t bound_;
  std::uint64_t inflated_ = 0;
  bool usable_ = false;
  bool ended_ = false;
};

// The filtered rows' bytes for the header's size, the seven passes of an interlaced picture
// summed: what a valid pixel stream inflates to.
std::uint64_t pixelStreamSize(std::uint32_t width, std::uint32_t height, int depth, int colourType, bool interlaced) {
  int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  auto rows = [&](std::uint64_t w, std::uint64_t h) -> std::uint64_t {
    if (w == 0 || h == 0) return 0;
    return h * (1 + (w * channels * depth + 7) / 8);
  };
  if (!interlaced) return rows(width, height);
  struct Pass { std::uint32_t x, y, dx, dy; };
  constexpr Pass kPasses[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::uint64_t total = 0;
  for (const Pass& p : kPasses)
    total += rows(width > p.x ? (width - p.x + p.dx - 1) / p.dx : 0, height > p.y ? (height - p.y + p.dy - 1) / p.dy : 0);
  return total;
}

// Where a compressed text or profile chunk's stream begins; none when it holds none.
std::optional<std::size_t> compressedStart(std::string_view type, std::span<const std::uint8_t> data) {
  auto afterNul = [&](std::size_t from) -> std::optional<std::size_t> {
    auto nul = std::find(data.begin() + std::min(from, data.size()), data.end(), 0);
    if (nul == data.end()) return std::nullopt;
    return static_cast<std::size_t>(nul - data.begin()) + 1;
  };
  auto keywordEnd = afterNul(0);
  if (!keywordEnd) return std::nullopt;
  if (type == "zTXt" || type == "iCCP") return *keywordEnd + 1;  // past the method byte
  if (type != "iTXt" || *keywordEnd >= data.size() || data[*keywordEnd] != 1) return std::nullopt;
  auto languageEnd = afterNul(*keywordEnd + 2);  // past the flag and method bytes
  if (!languageEnd) return std::nullopt;
  return afterNul(*languageEnd);  // past the translated keyword
}

}  // namespace

Expected<void> checkPngStreams(std::span<const std::uint8_t> png) {
  constexpr std::size_t kSignature = 8, kHeaderData = 13;
  if (png.size() < kSignature + 8 + kHeaderData || std::string_view(reinterpret_cast<const char*>(&png[12]), 4) != "IHDR")
    return {};
  std::uint32_t width = bigEndian(png, 16), height = bigEndian(png, 20);
  std::uint64_t needed = pixelStreamSize(width, height, png[24], png[25], png[28] != 0);
  // Some writers leave a little more than the rows; nothing near what a crafted stream holds.
  Inflation pixels(needed + needed / 4 + (1 << 20));
  std::uint64_t metadata = 0;
  for (std::size_t at = kSignature; at + 12 <= png.size();) {
    std::uint32_t length = bigEndian(png, at);
    // The decoder sets aside what a chunk declares before it finds the file too short for it.
    if (length > png.size() - at - 12)
      return fail("a PNG chunk that declares " + std::to_string(length) + " bytes where the file has " +
                  std::to_string(png.size() - at - 12));
    std::string_view type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    std::span<const std::uint8_t> data = png.subspan(at + 8, length);
    if (type == "IEND") break;
    if (type == "IDAT" && !pixels.feed(data))
      return fail("PNG pixel data that inflates to far more than its " + std::to_string(width) + "x" +
                  std::to_string(height) + " picture");
    if (auto start = compressedStart(type, data); start && *start <= data.size()) {
      Inflation chunk(kPngMaxMetadataBytes - metadata);
      if (!chunk.feed(data.subspan(*start)))
        return fail("PNG text and profile chunks that inflate to more than " + std::to_string(kPngMaxMetadataBytes >> 20) + " MB");
      metadata += chunk.inflated();
    }
    at += 12 + length;
  }
  return {};
}

}  // namespace vyr::media
