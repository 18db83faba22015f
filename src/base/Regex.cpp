#include "base/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace vyr {
namespace {

// Bounds that keep the worst pattern on the worst subject finite in time and memory.
constexpr uint32_t kMatchLimit = 5'000'000;  // backtracking steps
constexpr uint32_t kDepthLimit = 100'000;    // nested backtracking points (interpreter)
constexpr uint32_t kHeapLimitKiB = 64 * 1024;
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMax = 1024 * 1024;

// PCRE2 may refuse a null pointer even with a length of 0, which an empty view can hold.
PCRE2_SPTR bytes(std::string_view text) { return reinterpret_cast<PCRE2_SPTR>(text.empty() ? "" : text.data()); }

// Per-thread match state: the compiled code is shared, everything a match writes is not.
class MatchScratch {
 public:
  MatchScratch() {
    context_ = pcre2_match_context_create(nullptr);
    if (!context_) return;
    pcre2_set_match_limit(context_, kMatchLimit);
    pcre2_set_depth_limit(context_, kDepthLimit);
    pcre2_set_heap_limit(context_, kHeapLimitKiB);
    // The JIT otherwise backtracks on the machine stack, which a small thread may not have.
    jitStack_ = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    if (jitStack_) pcre2_jit_stack_assign(context_, nullptr, jitStack_);
  }
  ~MatchScratch() {
    pcre2_match_data_free(data_);
    pcre2_jit_stack_free(jitStack_);
    pcre2_match_context_free(context_);
  }
  MatchScratch(const MatchScratch&) = delete;
  MatchScratch& operator=(const MatchScratch&) = delete;

  // Runs one anchored match with room for `groups` groups; the result is PCRE2's (>= 0 a
  // match, NOMATCH, or an error). A result of 0 (a match with more groups than room) still
  // means a match.
  int run(const pcre2_code* code, std::string_view text, uint32_t groups) {
    if (!data_ || pcre2_get_ovector_count(data_) < groups + 1) {
      pcre2_match_data_free(data_);
      data_ = pcre2_match_data_create(groups + 1, nullptr);
    }
    if (!context_ || !data_) return PCRE2_ERROR_NOMEMORY;
    return pcre2_match(code, bytes(text), text.size(), 0, 0, data_, context_);
  }
  const PCRE2_SIZE* ovector() const { return pcre2_get_ovector_pointer(data_); }

 private:
  pcre2_match_context* context_ = nullptr;
  pcre2_jit_stack* jitStack_ = nullptr;
  pcre2_match_data* data_ = nullptr;
};

MatchScratch& scratch() {
  thread_local MatchScratch perThread;
  return perThread;
}

Regex::Outcome outcomeOf(int rc) {
  if (rc >= 0) return Regex::Outcome::Match;
  return rc == PCRE2_ERROR_NOMATCH ? Regex::Outcome::NoMatch : Regex::Outcome::Failed;
}

}  // namespace

Expected<Regex> Regex::compile(std::string_view pattern, Options options) {
  // Anchoring at compile time rather than per match keeps the JIT usable.
  uint32_t flags = PCRE2_UTF | PCRE2_ANCHORED | PCRE2_NEVER_BACKSLASH_C;
  if (options.caseless) flags |= PCRE2_CASELESS;
  if (options.dollarEndOnly) flags |= PCRE2_DOLLAR_ENDONLY;
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* compiled = pcre2_compile(bytes(pattern), pattern.size(), flags, &code, &offset, nullptr);
  if (!compiled) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(code, message, sizeof message);
    return fail(std::string(reinterpret_cast<const char*>(message)) + " at offset " + std::to_string(offset));
  }
  // Without the JIT (not built, or out of executable memory) the interpreter gives the same answers.
  pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE);
  uint32_t groups = 0;
  pcre2_pattern_info(compiled, PCRE2_INFO_CAPTURECOUNT, &groups);
  auto shared = std::shared_ptr<const pcre2_real_code_8>(compiled, [](const pcre2_code* c) {
    pcre2_code_free(const_cast<pcre2_code*>(c));
  });
  return Regex(std::move(shared), groups);
}

Regex::Outcome Regex::matchAtStart(std::string_view text) const {
  return outcomeOf(scratch().run(code_.get(), text, 0));  // no group is read, so none needs room
}

Regex::Match Regex::firstMatchAtStart(std::string_view text) const {
  auto& s = scratch();
  int rc = s.run(code_.get(), text, groups_);
  Match match;
  match.outcome = outcomeOf(rc);
  if (match.outcome != Outcome::Match) return match;
  const PCRE2_SIZE* ovector = s.ovector();
  match.groups.reserve(groups_ + 1);
  for (uint32_t i = 0; i <= groups_; ++i) {
    PCRE2_SIZE start = ovector[2 * i], end = ovector[2 * i + 1];
    // Groups past the highest one set are unset too (rc counts up to it).
    if (static_cast<int>(i) >= rc || start == PCRE2_UNSET) match.groups.emplace_back(std::nullopt);
    else match.groups.emplace_back(text.substr(start, end - start));
  }
  return match;
}

std::string Regex::escapedPattern(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    if (std::string_view("\\^$.|?*+()[]{}/").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace vyr
