#pragma once
// What decoding a HEIF file's primary picture would cost, read from its boxes before any decoder
// runs: the decoders allocate for the sizes that the coded data declares (an HEVC picture's
// parameter sets, a grid's or an overlay's canvas), not for the size the file's header states,
// so a small file can make them allocate gigabytes before its picture is found to be wrong.
#include <cstdint>
#include <span>

#include "base/Expected.h"

namespace vyr::media {

// Fails, with the reason, for a file in which a picture that decoding the primary one reaches
// (its tiles, overlay layers, alpha and other auxiliary pictures), or any HEVC-coded picture at
// all (thumbnails too), would be made at another size than its size box declares; also when
// those pictures together are far more pixels than the primary picture, or are coded in a way
// this check does not read. Succeeds for every file whose pictures are what they declare.
Expected<void> checkHeifCodedSizes(std::span<const std::uint8_t> file);

}  // namespace vyr::media
