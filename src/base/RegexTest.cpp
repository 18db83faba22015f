/*
 * Checks the regular expression wrapper through its public calls alone, from patterns that do not
 * compile to the contents of single groups. Expected outcomes keep three cases apart: a match, a
 * definite no match, and a failure where no answer could be reached. The later tests put the same
 * calls under strain, with subjects of 2 MiB on a small stack and with one expression shared by
 * several threads.
 */
#include "base/Regex.h"
#include "base/testing/SmallStack.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace vyr {
namespace {

using Outcome = Regex::Outcome;

using testing::runOnSmallStack;

TEST(RegexTest, ABadPatternSaysWhy) {
  auto open = Regex::compile("(a");
  EXPECT_FALSE(open);
  // Offset 2 is the end of the two-character pattern, where the missing parenthesis is noticed.
  EXPECT_NE(open.error().find("offset 2"), std::string::npos) << open.error();
  auto notUtf8 = Regex::compile("\xff");  // the pattern itself must be UTF-8
  EXPECT_FALSE(notUtf8);
  EXPECT_FALSE(notUtf8.error().empty());
}

TEST(RegexTest, MatchesBeginAtTheStartOfTheText) {
  auto regex = Regex::compile("b+");
  ASSERT_TRUE(regex);
  EXPECT_EQ(regex->matchAtStart("bbc"), Outcome::Match);
  // The run of b starts at index 1, and a match may not begin there.
  EXPECT_EQ(regex->matchAtStart("abb"), Outcome::NoMatch);
  EXPECT_EQ(regex->matchAtStart(""), Outcome::NoMatch);
  // A default-constructed view holds a null pointer, so this covers the empty pattern and the null
  // data at once.
  EXPECT_TRUE(Regex::compile(std::string_view()));
}

TEST(RegexTest, CaselessIsAnOption) {
  auto exact = Regex::compile("good\\.com$");
  auto caseless = Regex::compile("good\\.com$", {.caseless = true});
  ASSERT_TRUE(exact && caseless);
  EXPECT_EQ(exact->matchAtStart("GOOD.com"), Outcome::NoMatch);
  EXPECT_EQ(caseless->matchAtStart("GOOD.com"), Outcome::Match);
  // The text begins with a full match of the name, so only the "$" can refuse the extra x.
  EXPECT_EQ(caseless->matchAtStart("good.comx"), Outcome::NoMatch);
}

TEST(RegexTest, DollarEndOnlyRefusesAFinalLineBreak) {
  auto icuLike = Regex::compile("a$");
  auto endOnly = Regex::compile("a$", {.dollarEndOnly = true});
  ASSERT_TRUE(icuLike && endOnly);
  EXPECT_EQ(icuLike->matchAtStart("a\n"), Outcome::Match);
  EXPECT_EQ(endOnly->matchAtStart("a\n"), Outcome::NoMatch);
  EXPECT_EQ(endOnly->matchAtStart("a"), Outcome::Match);
}

TEST(RegexTest, GroupsThatTookNoPartAreNone) {
  auto regex = Regex::compile("(x)?(b+)(c)?(d)?");
  ASSERT_TRUE(regex);
  // Both ways of being unset occur here. Group 1 is skipped below the highest group set, so its
  // offsets are unset; group 4 lies past group 3, the highest one set, and is told by the result
  // count of 4.
  auto match = regex->firstMatchAtStart("bbcz");
  ASSERT_EQ(match.outcome, Outcome::Match);
  ASSERT_EQ(match.groups.size(), 5u);
  EXPECT_EQ(match.groups[0], "bbc");
  EXPECT_EQ(match.groups[1], std::nullopt);
  EXPECT_EQ(match.groups[2], "bb");
  EXPECT_EQ(match.groups[3], "c");
  EXPECT_EQ(match.groups[4], std::nullopt);
  // An empty group that took part is "" and not none.
  auto empty = Regex::compile("(a*)b")->firstMatchAtStart("b");
  // The group matched zero characters at offset 0, so its start equals its end but is set.
  EXPECT_EQ(empty.groups[1], "");
  // Without a match even group 0 is missing, so callers must look at the outcome before they
  // index.
  EXPECT_TRUE(regex->firstMatchAtStart("zz").groups.empty());
}

TEST(RegexTest, TextThatIsNotUtf8FailsInsteadOfMatching) {
  auto regex = Regex::compile(".*");
  ASSERT_TRUE(regex);
  EXPECT_EQ(regex->matchAtStart("ok\xc3\xa9"), Outcome::Match);
  // The pattern could match the leading "bad", but the whole subject is checked as UTF-8 first.
  EXPECT_EQ(regex->matchAtStart("bad\xff"), Outcome::Failed);
  EXPECT_EQ(regex->firstMatchAtStart("bad\xc3").outcome, Outcome::Failed);
}

TEST(RegexTest, EscapedPatternMatchesExactlyItsText) {
  EXPECT_EQ(Regex::escapedPattern("a/b.c*"), "a\\/b\\.c\\*");
  const std::string text = "\\^$.|?*+()[]{}/-:#% \xc3\xa9 plain";
  // Matches are anchored only at the start, so the "$" is needed for the longer text below to be
  // refused.
  auto regex = Regex::compile(Regex::escapedPattern(text) + "$");
  ASSERT_TRUE(regex);
  EXPECT_EQ(regex->matchAtStart(text), Outcome::Match);
  EXPECT_EQ(regex->matchAtStart(text + "x"), Outcome::NoMatch);
  // Swaps the leading backslash for an a, which an escaped backslash must not accept.
  EXPECT_EQ(regex->matchAtStart("a" + text.substr(1)), Outcome::NoMatch);
}

TEST(RegexTest, HugeSubjectsOnASmallStackGetAnAnswer) {
  const std::string two = std::string(2 * 1024 * 1024, 'a');
  runOnSmallStack([&] {
    // Catastrophic backtracking stops at the match limit.
    EXPECT_EQ(Regex::compile("(a+)+$")->matchAtStart(two + "b"), Outcome::Failed);
    // There is no c to find, so a true no match would need every split of the run into a and aa to
    // be tried; the limit ends that first.
    EXPECT_EQ(Regex::compile("(a|aa)*c")->matchAtStart(two), Outcome::Failed);
    // Deep group repetition is bounded as well, never a stack overflow.
    auto repeated = Regex::compile("(?:(a)|b)*$")->matchAtStart(two);
    // The subject does match, so Match and Failed are both honest answers, depending on whether a
    // limit is hit first. NoMatch would be wrong.
    EXPECT_NE(repeated, Outcome::NoMatch);
    // The shapes the whitelist builds stay linear and answer correctly.
    EXPECT_EQ(Regex::compile("\\/app(\\/.*)?$")->matchAtStart("/app/" + two), Outcome::Match);
    EXPECT_EQ(Regex::compile("([a-z0-9.-]*\\.)?good\\.com$", {.caseless = true})->matchAtStart(two + ".good.com"),
              Outcome::Match);
    EXPECT_EQ(Regex::compile("([a-z0-9.-]*\\.)?good\\.com$", {.caseless = true})->matchAtStart(two + ".evil.com"),
              Outcome::NoMatch);
  });
}

TEST(RegexTest, OneExpressionServesSeveralThreadsAtOnce) {
  auto regex = Regex::compile("(\\w+)@(\\w+)");
  ASSERT_TRUE(regex);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    // `t` is copied because the loop changes it while the threads run; the rest is shared by
    // reference and must outlive them.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        // Each thread and round has its own text, such as "u3@h17", so match data mixed up between
        // threads would show as a wrong group.
        std::string user = "u" + std::to_string(t), host = "h" + std::to_string(i);
        std::string text = user + "@" + host;
        auto match = regex->firstMatchAtStart(text);
        if (match.outcome != Outcome::Match || match.groups[1] != user || match.groups[2] != host) ++wrong;
      }
    });
  }
  // Joining comes before the count is read and before the shared expression goes away.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace vyr
