// Random JPEG-like bytes and segment texts through the APP1 splice walk, and metadata values
// from the input through the segment builder: defined results only, never a read out of bounds.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "media/VYRJpegHeaderWriter.h"

namespace {

bool hasApp1AtEvenOffset(std::span<const std::uint8_t> jpeg) {
  for (std::size_t i = 0; i + 1 < jpeg.size(); i += 2) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xE1) return true;
  }
  return false;
}

// Metadata built from the input: each key of the tables gets a text or a number.
vyr::Object metadataFrom(std::span<const std::uint8_t> bytes) {
  static const char* const tiffKeys[] = {"DateTime", "Make", "Model", "Software", "XResolution", "YResolution"};
  static const char* const exifKeys[] = {"ColorSpace", "DateTimeOriginal", "Flash", "PixelXDimension", "SceneType"};
  vyr::Object tiff, exif;
  std::size_t pos = 0;
  auto take = [&](std::size_t n) {
    std::string s(bytes.begin() + pos, bytes.begin() + pos + std::min(n, bytes.size() - pos));
    pos += s.size();
    return s;
  };
  for (const char* key : tiffKeys) {
    if (pos >= bytes.size()) break;
    std::uint8_t choice = bytes[pos++];
    std::string text = take(choice % 24);
    tiff.set(key, choice & 0x80 ? vyr::Value(text) : vyr::Value(static_cast<double>(choice) / 7.0 - 9));
  }
  for (const char* key : exifKeys) {
    if (pos >= bytes.size()) break;
    std::uint8_t choice = bytes[pos++];
    exif.set(key, choice & 0x80 ? vyr::Value(take(choice % 24)) : vyr::Value(static_cast<int>(choice) * 1000));
  }
  return vyr::Object{{"{TIFF}", tiff}, {"{Exif}", exif}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  vyr::VYRJpegHeaderWriter writer;
  std::size_t split = data[0] % (size - 1) + 1;
  std::span<const std::uint8_t> jpeg(data + split, size - split);
  std::span<const std::uint8_t> rest(data + 1, split - 1);

  std::string segment;
  if (data[1] & 1) {
    auto built = writer.createExifAPP1(metadataFrom(rest));
    if (built) {
      // A built segment is whole bytes, starts with the marker and its length counts all but it.
      vyr::Bytes bytes = writer.bytesFromHexText(*built);
      if (built->size() % 2 != 0 || bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xE1 ||
          static_cast<std::size_t>((bytes[2] << 8) | bytes[3]) != bytes.size() - 2) {
        std::abort();
      }
      segment = *built;
    }
  } else {
    segment.assign(rest.begin(), rest.end());
  }

  vyr::Bytes spliced = writer.spliceExifBlockIntoJpeg(jpeg, segment);
  if (!hasApp1AtEvenOffset(jpeg) && !std::equal(spliced.begin(), spliced.end(), jpeg.begin(), jpeg.end())) std::abort();
  if (segment.empty() && spliced.size() > jpeg.size()) std::abort();
  return 0;
}
