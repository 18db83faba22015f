#pragma once
// HEVC parameter sets and HEIF boxes written field by field, so that a test states the sizes a
// crafted file declares.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace vyr::media::test {

using ByteList = std::vector<std::uint8_t>;

class BitWriter {
 public:
  BitWriter& bits(std::uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bit(i < 64 ? (value >> i) & 1 : 0);
    return *this;
  }
  BitWriter& golomb(std::uint64_t value) {  // ue(v)
    int length = 0;
    while ((value + 1) >> (length + 1)) ++length;
    bits(0, length);
    return bits(value + 1, length + 1);
  }
  // The bytes, closed with the stop bit and padded.
  ByteList finish() {
    bit(1);
    while (count_ % 8) bit(0);
    return bytes_;
  }

 private:
  void bit(int value) {
    if (count_ % 8 == 0) bytes_.push_back(0);
    if (value) bytes_.back() |= 0x80 >> (count_ % 8);
    ++count_;
  }
  ByteList bytes_;
  int count_ = 0;
};

struct SpsFields {
  std::uint64_t width = 64, height = 64;
  int chromaFormat = 1;
  bool separateColourPlanes = false;
  std::uint64_t crop[4] = {0, 0, 0, 0};  // left, right, top, bottom, in chroma samples
  int subLayersMinus1 = 0;
  bool subLayerProfiles = false, subLayerLevels = false;
  int type = 33;  // the NAL unit type: a sequence parameter set
};

// The unit with its header, emulation-prevention bytes put in.
inline ByteList sequenceParameterSet(const SpsFields& f) {
  BitWriter w;
  w.bits(0, 4).bits(f.subLayersMinus1, 3).bits(1, 1);
  // The general profile, tier and level: all zero but for the profile (Main) and level 3.
  w.bits(0, 3).bits(1, 5).bits(0, 32).bits(0, 4).bits(0, 44).bits(90, 8);
  for (int i = 0; i < f.subLayersMinus1; ++i) w.bits(f.subLayerProfiles, 1).bits(f.subLayerLevels, 1);
  if (f.subLayersMinus1 > 0) w.bits(0, 2 * (8 - f.subLayersMinus1));
  for (int i = 0; i < f.subLayersMinus1; ++i) {
    if (f.subLayerProfiles) w.bits(0, 88);
    if (f.subLayerLevels) w.bits(90, 8);
  }
  w.golomb(0).golomb(f.chromaFormat);
  if (f.chromaFormat == 3) w.bits(f.separateColourPlanes, 1);
  w.golomb(f.width).golomb(f.height);
  bool cropped = f.crop[0] || f.crop[1] || f.crop[2] || f.crop[3];
  w.bits(cropped, 1);
  if (cropped)
    for (auto offset : f.crop) w.golomb(offset);
  w.golomb(0).golomb(0);  // bit depths, which the size does not need
  ByteList raw = w.finish();
  ByteList nal = {static_cast<std::uint8_t>(f.type << 1), 0x01};
  int zeros = 0;
  for (std::uint8_t byte : raw) {
    if (zeros >= 2 && byte <= 3) {
      nal.push_back(0x03);
      zeros = 0;
    }
    nal.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  return nal;
}

inline ByteList concat(std::initializer_list<ByteList> parts) {
  ByteList all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
inline ByteList be(std::uint64_t value, int size) {
  ByteList bytes;
  for (int i = size - 1; i >= 0; --i) bytes.push_back(i < 8 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0);
  return bytes;
}
inline ByteList box(const std::string& type, const ByteList& payload) {
  return concat({be(payload.size() + 8, 4), ByteList(type.begin(), type.end()), payload});
}
// A full box: version and flags first.
inline ByteList fullBox(const std::string& type, int version, std::uint32_t flags, const ByteList& payload) {
  return box(type, concat({be(version, 1), be(flags, 3), payload}));
}

}  // namespace vyr::media::test
