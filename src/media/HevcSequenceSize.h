#pragma once
// The picture size an HEVC sequence parameter set declares: what the decoder allocates its
// pictures for, read before any decoder sees the unit.
#include <cstdint>
#include <span>

#include "base/Expected.h"

namespace vyr::media {

struct HevcPictureSize {
  std::int64_t width = 0, height = 0;  // luma samples, cropped by the conformance window
  bool operator==(const HevcPictureSize&) const = default;
};

// True for a NAL unit (its two-byte header first) that is a sequence parameter set of the base
// layer: a picture decoder drops the units of the layers above it, whose parameter sets are
// written another way.
bool isHevcSequenceParameterSet(std::span<const std::uint8_t> nal);

// The size of the pictures that a sequence parameter set NAL unit (header first, emulation-
// prevention bytes still in) declares; fails when the unit is none or is cut short.
Expected<HevcPictureSize> hevcSequencePictureSize(std::span<const std::uint8_t> nal);

}  // namespace vyr::media
