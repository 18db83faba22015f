#include "platform/RemoteFetch.h"

#include <curl/curl.h>

#include <memory>
#include <optional>

#include "base/Format.h"
#include "base/Text.h"
#include "platform/SharedLibrary.h"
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

// libcurl's functions, from the library opened at the first fetch: most runs fetch nothing,
// and the library with its TLS, LDAP and SSH libraries costs every start-up some milliseconds.
struct Curl {
  decltype(&curl_global_init) globalInit;
  decltype(&curl_easy_init) easyInit;
  decltype(&curl_easy_cleanup) easyCleanup;
  decltype(&curl_easy_setopt) easySetopt;
  decltype(&curl_easy_perform) easyPerform;
  decltype(&curl_easy_getinfo) easyGetinfo;
  decltype(&curl_easy_strerror) easyStrerror;
};

// Null when the library is missing or does not start. Its global set-up runs once, before any
// transfer: every fetch waits here for the first one's, and nothing else in the process uses
// the library.
const Curl* curl() {
  static const std::optional<Curl> loaded = []() -> std::optional<Curl> {
    auto library = SharedLibrary::open(kCurlLibrary);
    Curl c{};
    if (!library || !library->bind(c.globalInit, "curl_global_init") || !library->bind(c.easyInit, "curl_easy_init") ||
        !library->bind(c.easyCleanup, "curl_easy_cleanup") || !library->bind(c.easySetopt, "curl_easy_setopt") ||
        !library->bind(c.easyPerform, "curl_easy_perform") || !library->bind(c.easyGetinfo, "curl_easy_getinfo") ||
        !library->bind(c.easyStrerror, "curl_easy_strerror") || c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      return std::nullopt;
    return c;
  }();
  return loaded ? &*loaded : nullptr;
}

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
  const Curl* library = curl();
  if (!library) return {std::nullopt, "the network library did not start"};
  std::unique_ptr<CURL, void (*)(CURL*)> transfer(library->easyInit(), library->easyCleanup);
  if (!transfer) return {std::nullopt, "no transfer handle"};
  Sink sink;
  sink.cap = limits.maxBytes;
  CURL* h = transfer.get();
  auto setopt = library->easySetopt;
  auto describe = library->easyStrerror;
  setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed here, not by the library, so that the judge sees every target
  // before anything is sent to it.
  setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  setopt(h, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
  setopt(h, CURLOPT_TIMEOUT, limits.totalTimeoutSeconds);
  setopt(h, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytesPerSecond);
  setopt(h, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
  setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  setopt(h, CURLOPT_NOSIGNAL, 1L);  // worker threads: no alarm signals
  setopt(h, CURLOPT_WRITEFUNCTION, collect);
  setopt(h, CURLOPT_WRITEDATA, &sink);
  std::string current = url;
  for (long redirects = 0;; ++redirects) {
    if (!isHttpUrl(current)) return {std::nullopt, describe(CURLE_UNSUPPORTED_PROTOCOL)};
    if (!mayFetch(current)) return {std::nullopt, "refused by the whitelist"};
    sink.bytes.clear();
    setopt(h, CURLOPT_URL, current.c_str());
    CURLcode code = library->easyPerform(h);
    if (sink.overCap) return {std::nullopt, format("more than %lu bytes", {static_cast<unsigned long>(limits.maxBytes)})};
    if (code != CURLE_OK) return {std::nullopt, describe(code)};
    long status = 0;
    library->easyGetinfo(h, CURLINFO_RESPONSE_CODE, &status);
    char* next = nullptr;
    if (status >= 300 && status <= 399 && library->easyGetinfo(h, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next) {
      if (redirects == limits.maxRedirects) return {std::nullopt, describe(CURLE_TOO_MANY_REDIRECTS)};
      current = next;
      continue;
    }
    if (status < 200 || status > 299) return {std::nullopt, format("HTTP status %ld", {status})};
    return {std::move(sink.bytes), ""};
  }
}

}  // namespace vyr::platform
