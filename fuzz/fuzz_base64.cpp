// Base64: the lenient reader takes any bytes; what it gives survives a strict write and a re-read,
// and the writer's text is exactly the standard form.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/Base64.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool isAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  std::size_t alphabetCount = 0;
  for (char c : text) alphabetCount += isAlphabet(c);
  static constexpr std::size_t kTailBytes[] = {0, 0, 1, 2};
  vyr::Bytes decoded = vyr::base64Decode(text);
  require(decoded.size() == alphabetCount / 4 * 3 + kTailBytes[alphabetCount % 4]);

  std::string encoded = vyr::base64Encode(decoded);
  require(encoded.size() == (decoded.size() + 2) / 3 * 4);
  std::size_t padding = encoded.size() - encoded.find_last_not_of('=') - 1;
  require(encoded.empty() || padding == (3 - decoded.size() % 3) % 3);
  for (std::size_t i = 0; i < encoded.size() - padding; ++i) require(isAlphabet(encoded[i]));
  require(vyr::base64Decode(encoded) == decoded);

  vyr::Bytes raw(data, data + size);
  require(vyr::base64Decode(vyr::base64Encode(raw)) == raw);
  return 0;
}
