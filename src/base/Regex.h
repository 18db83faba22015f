#pragma once
// A compiled regular expression: PCRE2 in UTF-8 mode, JIT-compiled when the library offers it.
// The syntax is the ICU-like one the whitelist's patterns use; "\d" and "\w" are ASCII only.
// Every match is anchored at the start of the text. Matching is bounded (backtracking count,
// depth and heap, and a JIT stack on the heap), so a huge or hostile subject gets an answer on
// any thread: a match, no match, or `Failed`. One compiled expression may be used from several
// threads at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Expected.h"

struct pcre2_real_code_8;

namespace vyr {

class Regex {
 public:
  struct Options {
    bool caseless = false;
    // "$" matches only at the very end, not also before a final line break.
    bool dollarEndOnly = false;
  };
  enum class Outcome { Match, NoMatch, Failed };  // Failed: a limit was hit or the text is not UTF-8
  struct Match {
    Outcome outcome = Outcome::NoMatch;
    // Group 0 is the whole match; a group that took no part is none.
    std::vector<std::optional<std::string_view>> groups;
  };

  // A pattern that does not compile fails with why and where.
  static Expected<Regex> compile(std::string_view pattern, Options options);
  static Expected<Regex> compile(std::string_view pattern) { return compile(pattern, Options{}); }

  Outcome matchAtStart(std::string_view text) const;
  // The groups' views point into `text`.
  Match firstMatchAtStart(std::string_view text) const;

  // Puts a backslash before every character that has a meaning in a pattern, the slash among
  // them, so that the result matches exactly the text.
  static std::string escapedPattern(std::string_view text);

 private:
  Regex(std::shared_ptr<const pcre2_real_code_8> code, uint32_t groups) : code_(std::move(code)), groups_(groups) {}
  std::shared_ptr<const pcre2_real_code_8> code_;
  uint32_t groups_;
};

}  // namespace vyr
