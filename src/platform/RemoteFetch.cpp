#include "platform/RemoteFetch.h"

#include <curl/curl.h>

#include <memory>

#include "base/Format.h"
#include "base/Text.h"
#include "platform/ThreadChecks.h"

namespace vyr::platform {
namespace {

struct Sink {
  Bytes bytes;
  std::size_t cap = 0;
  bool overCap = false;
};

// A chunked or lying server announces nothing trustworthy: the cap holds here, byte by byte.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<Sink*>(user);
  std::size_t n = size * count;
  if (sink.bytes.size() + n > sink.cap) {
    sink.overCap = true;
    return 0;  // ends the transfer with a write error
  }
  sink.bytes.insert(sink.bytes.end(), reinterpret_cast<const unsigned char*>(data),
                    reinterpret_cast<const unsigned char*>(data) + n);
  return n;
}

// libcurl wants its global set-up once, before any thread uses it: at program start, on the
// main thread (the TLS library keeps per-thread state from it, which a worker would strand).
const bool kCurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

bool isHttpUrl(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) return false;
  std::string scheme = toLower(url.substr(0, colon));
  return scheme == "http" || scheme == "https";
}

}  // namespace

FetchResult fetchRemote(const std::string& url, const FetchJudge& mayFetch, const FetchLimits& limits) {
  // A fetch can take a minute: the main thread would freeze the app that long.
  if (onMainThread()) return {std::nullopt, "fetch refused on the main thread"};
  if (!kCurlReady) return {std::nullopt, "the network library did not start"};
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return {std::nullopt, "no transfer handle"};
  Sink sink;
  sink.cap = limits.maxBytes;
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed here, not by the library, so that the judge sees every target
  // before anything is sent to it.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, limits.totalTimeoutSeconds);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // worker threads: no alarm signals
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  std::string current = url;
  for (long redirects = 0;; ++redirects) {
    if (!isHttpUrl(current)) return {std::nullopt, curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL)};
    if (!mayFetch(current)) return {std::nullopt, "refused by the whitelist"};
    sink.bytes.clear();
    curl_easy_setopt(h, CURLOPT_URL, current.c_str());
    CURLcode code = curl_easy_perform(h);
    if (sink.overCap) return {std::nullopt, format("more than %lu bytes", {static_cast<unsigned long>(limits.maxBytes)})};
    if (code != CURLE_OK) return {std::nullopt, curl_easy_strerror(code)};
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    char* next = nullptr;
    if (status >= 300 && status <= 399 && curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next) {
      if (redirects == limits.maxRedirects) return {std::nullopt, curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS)};
      current = next;
      continue;
    }
    if (status < 200 || status > 299) return {std::nullopt, format("HTTP status %ld", {status})};
    return {std::move(sink.bytes), ""};
  }
}

}  // namespace vyr::platform
