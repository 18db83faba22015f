#pragma once
// Fetching a remote resource (http and https only) into memory, on the calling thread, which
// must not be the main thread. The same on every platform: the desktop's network stack.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "base/Value.h"

namespace vyr::platform {

struct FetchLimits {
  long maxRedirects = 5;
  long connectTimeoutSeconds = 10;
  long totalTimeoutSeconds = 60;
  // Slower than this many bytes a second for that many seconds ends the transfer.
  long lowSpeedBytesPerSecond = 1;
  long lowSpeedSeconds = 15;
  std::size_t maxBytes = 20 * 1024 * 1024;
};

struct FetchResult {
  std::optional<Bytes> bytes;  // none when the fetch failed
  std::string failure;         // why, when it failed
};

// Whether a URL may be fetched: asked of the URL and of every redirect's target before it is
// requested; it logs its own refusals.
using FetchJudge = std::function<bool(const std::string& url)>;

// Fails for other schemes (also on redirects), a URL the judge refuses (also on redirects),
// more redirects than allowed, a body above the cap (announced or delivered), a transfer too
// slow or too long, and any non-2xx answer.
FetchResult fetchRemote(const std::string& url, const FetchJudge& mayFetch, const FetchLimits& limits = {});

}  // namespace vyr::platform
