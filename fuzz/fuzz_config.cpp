// Random bytes as config.xml: the reader ends with its results or a fatal assertion, never a
// crash, a hang or an unbounded expansion.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/VYRConfigParser.h"
#include "platform/Fatal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vyr::VYRConfigParser reader;
  try {
    // A text always reaches the parser; only a file can be unreadable.
    if (!reader.parseText(std::string_view(reinterpret_cast<const char*>(data), size))) std::abort();
  } catch (const vyr::platform::FatalAssertion&) {
    return 0;
  }
  const auto& hosts = reader.whitelistHosts;
  if (hosts.size() < 3 || hosts[0] != "file:///*" || hosts[1] != "content:///*" || hosts[2] != "data:///*") std::abort();
  return 0;
}
