#include <turbojpeg.h>

#include <bit>
#include <memory>

#include "media/CodecFormats.h"
#include "media/JpegSegments.h"

namespace vyr::media {
namespace {

// Bitmap words are native-endian ARGB, so their bytes run B G R A on little-endian machines.
constexpr int kPixelFormat = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;

struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct Header {
  int width = 0, height = 0;
};

Expected<Header> readHeader(tjhandle handle, std::span<const std::uint8_t> bytes) {
  Header header;
  int subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle, bytes.data(), bytes.size(), &header.width, &header.height, &subsampling,
                          &colorspace) != 0) {
    return fail(std::string("unreadable JPEG header: ") + tjGetErrorStr2(handle));
  }
  // The whole picture must fit, even when it is decoded shrunk: the decoder's own buffers for
  // progressive files grow with the full size.
  if (!Bitmap::fits(header.width, header.height)) {
    return fail("JPEG picture too large");
  }
  return header;
}

// Encoders write ten or so scans for a progressive picture, a few dozen at most.
constexpr std::size_t kMaxScans = 100;

}  // namespace

Expected<void> checkJpegScans(std::span<const std::uint8_t> bytes) {
  std::size_t scans = jpegScanCount(bytes);
  if (scans > kMaxScans)
    return fail("JPEG picture of " + std::to_string(scans) + " scans (at most " + std::to_string(kMaxScans) + " are taken)");
  return {};
}

Expected<PictureInfo> probeJpeg(std::span<const std::uint8_t> bytes) {
  Handle handle(tjInitDecompress());
  if (!handle) return fail("JPEG decoder unavailable");
  VYR_TRY_ASSIGN(Header header, readHeader(handle.get(), bytes));
  return PictureInfo{PictureFormat::Jpeg, header.width, header.height, exifOrientation(bytes)};
}

Expected<Picture> decodeJpeg(std::span<const std::uint8_t> bytes, int shrink) {
  Handle handle(tjInitDecompress());
  if (!handle) return fail("JPEG decoder unavailable");
  VYR_TRY_ASSIGN(Header header, readHeader(handle.get(), bytes));
  tjscalingfactor factor{1, shrink};
  auto bitmap = Bitmap::create(TJSCALED(header.width, factor), TJSCALED(header.height, factor));
  if (!bitmap) return fail("JPEG picture too large");
  // The decoder's own bound on scans (500) stays behind the count checkJpegScans made, for a
  // scan that its reading of a damaged file finds and the count did not.
  int status = tjDecompress2(handle.get(), bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(bitmap->data()),
                             bitmap->width(), bitmap->stride(), bitmap->height(), kPixelFormat, TJFLAG_LIMITSCANS);
  // Warnings (a truncated scan, stray bytes between markers) still give the picture, as every
  // viewer shows it; only errors fail.
  if (status != 0 && tjGetErrorCode(handle.get()) != TJERR_WARNING) {
    return fail(std::string("corrupt JPEG data: ") + tjGetErrorStr2(handle.get()));
  }
  return Picture(std::move(*bitmap), exifOrientation(bytes));
}

std::optional<Bytes> encodeJpegBitmap(const Bitmap& bitmap, int qualityPercent) {
  Handle handle(tjInitCompress());
  if (!handle) return std::nullopt;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  int subsampling = qualityPercent >= 90 ? TJSAMP_444 : TJSAMP_420;
  int status = tjCompress2(handle.get(), reinterpret_cast<const unsigned char*>(bitmap.data()), bitmap.width(),
                           bitmap.stride(), bitmap.height(), kPixelFormat, &out, &size, subsampling, qualityPercent, 0);
  std::optional<Bytes> result;
  if (status == 0) result = Bytes(out, out + size);
  tjFree(out);
  return result;
}

}  // namespace vyr::media
