#pragma once
// What decoding a PNG file would inflate, measured before the decoder runs: the decoder inflates
// every compressed stream to its end (the pixel data past the last row it needs, each text and
// profile chunk), so a small file can cost it gigabytes of inflating.
#include <cstdint>
#include <span>

#include "base/Expected.h"

namespace vyr::media {

// Compressed text and profile chunks together may inflate to this much.
inline constexpr std::size_t kPngMaxMetadataBytes = 8 << 20;

// Fails, with the reason, for a file whose pixel data inflates to far more than its header's
// size takes, or whose compressed metadata inflates to more than kPngMaxMetadataBytes. A file
// cut short or corrupt passes: the decoder stops at what it cannot read.
Expected<void> checkPngStreams(std::span<const std::uint8_t> png);

}  // namespace vyr::media
