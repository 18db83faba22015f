/*
 * Finds the picture size in an HEVC sequence parameter set without decoding a picture. The unit's
 * header is checked first, then the payload is copied without its emulation-prevention bytes and
 * read bit by bit from the front. Nothing in the unit gives a field's position, so each earlier
 * field must be read or skipped at its exact length, in order. Running out of bits ends the
 * reading with an error.
 */
#include "media/HevcSequenceSize.h"

#include <optional>
#include <vector>

namespace vyr::media {
namespace {

constexpr int kSequenceParameterSet = 33;

// The unit's payload with the emulation-prevention bytes (the 03 of 00 00 03) taken out.
std::vector<std::uint8_t> rawPayload(std::span<const std::uint8_t> nal) {
  std::vector<std::uint8_t> raw;
  raw.reserve(nal.size());
  int zeros = 0;
  // The two header bytes are left out, so bit 0 of the result is the payload's first bit.
  for (std::size_t i = 2; i < nal.size(); ++i) {
    if (zeros >= 2 && nal[i] == 0x03) {
      // The count starts afresh after a removed byte: 00 00 03 00 00 03 gives 00 00 00 00, with
      // both 03s gone.
      zeros = 0;
      continue;
    }
    zeros = nal[i] == 0 ? zeros + 1 : 0;
    raw.push_back(nal[i]);
  }
  return raw;
}

// Reads the most significant bit of each byte first. It holds a reference, so the vector must
// outlive the reader.
class BitReader {
 public:
  explicit BitReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::optional<std::uint32_t> bits(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      if (position_ >= bytes_.size() * 8) return std::nullopt;
      value = value << 1 | ((bytes_[position_ / 8] >> (7 - position_ % 8)) & 1);
      ++position_;
    }
    return value;
  }
  // The position moves even when this fails, and bits() then finds no data, so a caller may leave
  // the result untested if it reads a bit afterwards.
  bool skip(int count) {
    position_ += count;
    return position_ <= bytes_.size() * 8;
  }
  // ue(v): Exp-Golomb, at most 32 bits of value.
  std::optional<std::uint64_t> unsignedGolomb() {
    // For example, 00101 has two leading zeros, then the 1, then the rest 01, which gives 4 - 1 +
    // 1 = 4. A lone 1 reads zero further bits and gives 0.
    int zeros = 0;
    for (;;) {
      auto bit = bits(1);
      if (!bit) return std::nullopt;
      if (*bit) break;
      if (++zeros > 32) return std::nullopt;
    }
    auto rest = bits(zeros);
    if (!rest) return std::nullopt;
    return (std::uint64_t{1} << zeros) - 1 + *rest;
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t position_ = 0;
};

// profile_tier_level(1, maxSubLayersMinus1): the general part, then each sub-layer's optional
// profile and level.
bool skipProfileTierLevel(BitReader& reader, int maxSubLayersMinus1) {
  constexpr int kGeneralBits = 2 + 1 + 5 + 32 + 4 + 43 + 1 + 8;
  constexpr int kSubLayerProfileBits = 2 + 1 + 5 + 32 + 4 + 43 + 1;
  if (!reader.skip(kGeneralBits)) return false;
  bool profilePresent[8] = {}, levelPresent[8] = {};
  for (int i = 0; i < maxSubLayersMinus1; ++i) {
    auto profile = reader.bits(1), level = reader.bits(1);
    if (!profile || !level) return false;
    profilePresent[i] = *profile;
    levelPresent[i] = *level;
  }
  // The flag pairs are padded to eight whenever there is a sub-layer: three pairs take 6 bits and
  // 10 more are skipped. With none, there is no padding.
  if (maxSubLayersMinus1 > 0 && !reader.skip(2 * (8 - maxSubLayersMinus1))) return false;
  for (int i = 0; i < maxSubLayersMinus1; ++i) {
    if (profilePresent[i] && !reader.skip(kSubLayerProfileBits)) return false;
    if (levelPresent[i] && !reader.skip(8)) return false;
  }
  return true;
}

}  // namespace

bool isHevcSequenceParameterSet(std::span<const std::uint8_t> nal) {
  if (nal.size() < 2) return false;
  // The layer number straddles the two bytes. 42 01 gives type 33 and layer 0; 42 09 gives the
  // same type in layer 1.
  int type = (nal[0] >> 1) & 0x3F, layer = (nal[0] & 1) << 5 | nal[1] >> 3;
  return type == kSequenceParameterSet && layer == 0;
}

Expected<HevcPictureSize> hevcSequencePictureSize(std::span<const std::uint8_t> nal) {
  if (!isHevcSequenceParameterSet(nal)) return fail("not a sequence parameter set");
  std::vector<std::uint8_t> raw = rawPayload(nal);
  BitReader reader(raw);
  auto cutShort = [] { return fail("sequence parameter set cut short"); };
  reader.skip(4);  // sps_video_parameter_set_id
  auto maxSubLayersMinus1 = reader.bits(3);
  if (!maxSubLayersMinus1 || !reader.skip(1)) return cutShort();  // then sps_temporal_id_nesting_flag
  // This must precede the profile reading, which uses the number to index arrays of eight.
  if (*maxSubLayersMinus1 > 6) return fail("sequence parameter set with more than 7 sub-layers");
  if (!skipProfileTierLevel(reader, static_cast<int>(*maxSubLayersMinus1))) return cutShort();
  auto id = reader.unsignedGolomb();
  auto chromaFormat = reader.unsignedGolomb();
  if (!id || !chromaFormat) return cutShort();
  if (*id > 15 || *chromaFormat > 3) return fail("sequence parameter set with values out of range");
  bool separateColourPlanes = false;
  if (*chromaFormat == 3) {
    auto flag = reader.bits(1);
    if (!flag) return cutShort();
    separateColourPlanes = *flag;
  }
  auto width = reader.unsignedGolomb(), height = reader.unsignedGolomb();
  auto cropped = reader.bits(1);
  if (!width || !height || !cropped) return cutShort();
  HevcPictureSize size{static_cast<std::int64_t>(*width), static_cast<std::int64_t>(*height)};
  if (*cropped) {
    // The offsets count chroma samples: 4:2:0 halves both ways, 4:2:2 across only.
    int across = (*chromaFormat == 1 || *chromaFormat == 2) && !separateColourPlanes ? 2 : 1;
    // With 4:2:0 and offsets 0, 3, 1, 3, a coded 96x128 becomes 96 - 2 * 3 = 90 by 128 - 2 * 4 =
    // 120.
    int down = *chromaFormat == 1 && !separateColourPlanes ? 2 : 1;
    std::optional<std::uint64_t> offsets[4];
    for (auto& offset : offsets)
      if (!(offset = reader.unsignedGolomb())) return cutShort();
    size.width -= across * static_cast<std::int64_t>(*offsets[0] + *offsets[1]);
    size.height -= down * static_cast<std::int64_t>(*offsets[2] + *offsets[3]);
  }
  return size;
}

}  // namespace vyr::media
