/*
 * Turns bytes into padded base64 text and back, with a lenient and a strict reader. Both
 * directions share one alphabet string: the encoder indexes it with 6-bit values, and the decoding
 * table is built from it at compile time. The strict reader checks the form, then hands the text
 * without its padding to the lenient one.
 */
#include "base/Base64.h"

#include <array>

namespace vyr {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kNotInAlphabet = -1;

constexpr std::array<std::int8_t, 256> makeDecodingTable() {
  std::array<std::int8_t, 256> table{};
  table.fill(kNotInAlphabet);
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr std::array<std::int8_t, 256> kDecodingTable = makeDecodingTable();

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[group >> 18];
    out += kAlphabet[(group >> 12) & 63];
    out += kAlphabet[(group >> 6) & 63];
    out += kAlphabet[group & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One or two bytes are left. They sit at the top of the 24 bits as in a full group, so the
    // missing ones count as zero: "fo" gives 0x666F00 and so "Zm8=".
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[group >> 18];
    out += kAlphabet[(group >> 12) & 63];
    out += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

Bytes base64Decode(std::string_view text) {
  Bytes out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t group = 0;
  int count = 0;
  for (char c : text) {
    // char may be signed, so without the cast a byte of 128 or more would give a negative index.
    std::int8_t sextet = kDecodingTable[static_cast<unsigned char>(c)];
    if (sextet == kNotInAlphabet) continue;
    group = (group << 6) | static_cast<std::uint32_t>(sextet);
    if (++count == 4) {
      out.push_back(static_cast<std::uint8_t>(group >> 16));
      out.push_back(static_cast<std::uint8_t>(group >> 8));
      out.push_back(static_cast<std::uint8_t>(group));
      group = 0;
      count = 0;
    }
  }
  if (count == 3) {
    // Three characters hold 18 bits, of which the lowest two are dropped: "QUI" gives 66824, then
    // 0x41 from the shift by 10 and 0x42 from the shift by 2.
    out.push_back(static_cast<std::uint8_t>(group >> 10));
    out.push_back(static_cast<std::uint8_t>(group >> 2));
  } else if (count == 2) {
    out.push_back(static_cast<std::uint8_t>(group >> 4));
  }
  return out;
}

}  // namespace vyr

namespace vyr {

std::optional<Bytes> base64DecodeStrict(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  // At most two pads come off, so "Q===" keeps one in the body and fails the check below.
  std::string_view body = text.substr(0, text.size() - padding);
  for (char c : body)
    if (kDecodingTable[static_cast<unsigned char>(c)] == kNotInAlphabet) return std::nullopt;
  return base64Decode(body);
}

}  // namespace vyr
