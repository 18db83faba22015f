#pragma once
// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks) with a lenient reader.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/Value.h"

namespace vyr {

std::string base64Encode(std::span<const std::uint8_t> bytes);
// Skips every byte outside the 64-character alphabet ("=", white space, "-", "_", bytes of 128
// and more), then reads the rest in groups of four; a final group of three characters gives two
// bytes, of two one byte, of one nothing. Never fails.
Bytes base64Decode(std::string_view text);
// Strict: groups of four alphabet characters, "=" only as the padding of the last group;
// anything else (white space, line breaks, a missing pad) gives none.
std::optional<Bytes> base64DecodeStrict(std::string_view text);

}  // namespace vyr
