#include <webp/decode.h>
#include <webp/demux.h>

#include <bit>
#include <memory>

#include "media/CodecFormats.h"

namespace vyr::media {
namespace {

// Bitmap words are native-endian premultiplied ARGB: bytes B G R A on little-endian machines.
constexpr WEBP_CSP_MODE kPixelMode = std::endian::native == std::endian::little ? MODE_bgrA : MODE_Argb;

Expected<WebPBitstreamFeatures> readFeatures(std::span<const std::uint8_t> bytes) {
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) return fail("unreadable WebP header");
  if (!Bitmap::fits(features.width, features.height)) return fail("WebP picture too large");
  // Only a still picture is a photo; the first frame of an animation is no answer to a pick.
  if (features.has_animation) return fail("animated WebP pictures are not taken");
  return features;
}

// The EXIF chunk holds the TIFF structure itself, without the "Exif" prefix JPEG files put first.
ImageOrientation webpOrientation(std::span<const std::uint8_t> bytes) {
  WebPData data{bytes.data(), bytes.size()};
  std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> demux(WebPDemux(&data), WebPDemuxDelete);
  if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG)) return ImageOrientation::Up;
  WebPChunkIterator chunk{};
  if (!WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk)) return ImageOrientation::Up;
  auto orientation = exifBlockOrientation({chunk.chunk.bytes, chunk.chunk.size});
  WebPDemuxReleaseChunkIterator(&chunk);
  return orientation;
}

}  // namespace

Expected<PictureInfo> probeWebp(std::span<const std::uint8_t> bytes) {
  VYR_TRY_ASSIGN(auto features, readFeatures(bytes));
  return PictureInfo{PictureFormat::Webp, features.width, features.height, webpOrientation(bytes)};
}

Expected<Picture> decodeWebp(std::span<const std::uint8_t> bytes) {
  VYR_TRY_ASSIGN(auto features, readFeatures(bytes));
  auto bitmap = Bitmap::create(features.width, features.height);
  if (!bitmap) return fail("WebP picture too large");
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return fail("WebP decoder unavailable");
  config.output.colorspace = kPixelMode;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(bitmap->data());
  config.output.u.RGBA.stride = bitmap->stride();
  config.output.u.RGBA.size = static_cast<std::size_t>(bitmap->stride()) * bitmap->height();
  VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return fail("corrupt WebP data");
  return Picture(std::move(*bitmap), webpOrientation(bytes));
}

}  // namespace vyr::media
