// Whitelist decisions per second with 3 and with 50 origins, beside the same compiled patterns
// matched by bare PCRE2 on parts extracted beforehand. The ratio of the two rates is what the
// host adds: the scheme test, preparing the URL's parts (decoding, dot segments), the marker
// step and the wrapper's per-thread match state.
#include <benchmark/benchmark.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Url.h"
#include "host/VYRWhitelist.h"
#include "host/VYRWhitelistPattern.h"

namespace vyr {
namespace {

struct OriginParts {
  std::string scheme, host, path;  // "" for no part
};

// Each origin names its scheme, host and path, so that bare PCRE2 needs no origin parser.
std::vector<OriginParts> originParts(int count) {
  std::vector<OriginParts> parts = {{"https", "*.good.org", ""}, {"http", "good.com", ""}, {"https", "good.net", "/app/*"}};
  for (int i = 3; i < count; ++i)
    parts.push_back({"https", "*.site" + std::to_string(i) + ".com", "/area" + std::to_string(i) + "/*"});
  parts.resize(static_cast<std::size_t>(count));
  return parts;
}

std::vector<std::string> originTexts(const std::vector<OriginParts>& parts) {
  std::vector<std::string> texts;
  for (const auto& p : parts) texts.push_back(p.scheme + "://" + p.host + p.path);
  return texts;
}

const std::vector<Url>& urls() {
  static const std::vector<Url> list = [] {
    std::vector<Url> out;
    for (const char* text : {"https://www.good.org/index.html", "http://good.com/", "https://good.net/app/a/b.js?v=3",
                             "https://good.net/app/../secret", "https://cdn.evil.com/x.js", "https://a.site40.com/area40/p",
                             "https://a.site40.com/area41/p", "http://tracker.example/p?x=%20"})
      out.push_back(*Url::parse(text));
    return out;
  }();
  return list;
}

void hostDecisions(benchmark::State& state) {
  const VYRWhitelist whitelist(originTexts(originParts(static_cast<int>(state.range(0)))));
  std::size_t allowed = 0;
  for (auto _ : state) {
    for (const auto& url : urls()) allowed += whitelist.URLIsAllowed(url, false);
  }
  benchmark::DoNotOptimize(allowed);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * urls().size()));
}

using Code = std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)>;

Code compilePart(const std::string& expression, bool caseless) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  uint32_t flags = PCRE2_UTF | PCRE2_ANCHORED | PCRE2_DOLLAR_ENDONLY | (caseless ? PCRE2_CASELESS : 0);
  Code code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(), flags, &error, &offset, nullptr),
            pcre2_code_free);
  pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
  return code;
}

struct BarePattern {
  Code scheme, host;
  std::optional<Code> path;
};

bool matches(const pcre2_code* code, const std::string& text, pcre2_match_data* data) {
  return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data, nullptr) >= 0;
}

void barePcre2(benchmark::State& state) {
  std::vector<BarePattern> patterns;
  for (const auto& p : originParts(static_cast<int>(state.range(0)))) {
    std::string host = p.host.starts_with("*.")
                           ? "([a-z0-9.-]*\\.)?" + VYRWhitelistPattern::regexFromPattern(p.host.substr(2), false)
                           : VYRWhitelistPattern::regexFromPattern(p.host, false);
    BarePattern bare{compilePart(VYRWhitelistPattern::regexFromPattern(p.scheme, false), true), compilePart(host, true),
                     std::nullopt};
    if (!p.path.empty()) bare.path = compilePart(VYRWhitelistPattern::regexFromPattern(p.path, true), false);
    patterns.push_back(std::move(bare));
  }
  struct Parts {
    std::string scheme, host, path;
  };
  std::vector<Parts> subjects;
  // The parts as the host prepares them (path decoded, dot segments removed), outside the timing.
  for (const auto& url : urls()) {
    auto prepared = VYRWhitelistPattern::Subject::of(url);
    subjects.push_back({url.scheme(), url.host().value_or(""), prepared.path.value_or("")});
  }
  pcre2_match_data* data = pcre2_match_data_create(8, nullptr);
  std::size_t allowed = 0;
  for (auto _ : state) {
    for (const auto& s : subjects) {
      for (const auto& p : patterns) {
        if (matches(p.scheme.get(), s.scheme, data) && matches(p.host.get(), s.host, data) &&
            (!p.path || matches(p.path->get(), s.path, data))) {
          ++allowed;
          break;
        }
      }
    }
  }
  pcre2_match_data_free(data);
  benchmark::DoNotOptimize(allowed);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * subjects.size()));
}

}  // namespace
}  // namespace vyr

BENCHMARK(vyr::hostDecisions)->Arg(3)->Arg(50);
BENCHMARK(vyr::barePcre2)->Arg(3)->Arg(50);
BENCHMARK_MAIN();
