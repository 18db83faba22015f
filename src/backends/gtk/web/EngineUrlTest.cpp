/*
 * Runs a table of URL texts through readEngineUrl and compares the absolute URL that comes back,
 * or expects none.
 */
#include "backends/gtk/web/EngineUrl.h"

#include <gtest/gtest.h>

namespace vyr::gtk {
namespace {

TEST(EngineUrl, CharactersTheEngineLeavesAsTheyAreAreEscapedOutsideTheAuthority) {
  // In "pct%4" only one digit follows the percent sign, so it starts no escape and becomes %25.
  // The first "#" opens the fragment and stays, the second becomes %23. The brackets of [::1] stay
  // because the authority is copied unchanged, which is also why the bar in "local|host" is still
  // there to be refused.
  const struct {
    const char* sent;
    const char* read;  // nullptr: still no URL
  } rows[] = {
      {"http://localhost:8080/pipe|x", "http://localhost:8080/pipe%7Cx"},
      {"http://localhost/q?a={b}", "http://localhost/q?a=%7Bb%7D"},
      {"http://localhost/pct%zz", "http://localhost/pct%25zz"},
      {"http://localhost/pct%4", "http://localhost/pct%254"},
      {"http://localhost/br[x]^`", "http://localhost/br%5Bx%5D%5E%60"},
      {"http://localhost/a b\\c\"<>", "http://localhost/a%20b%5Cc%22%3C%3E"},
      {"http://localhost/f#a#b", "http://localhost/f#a%23b"},
      {"http://localhost/%C3%A9?x=%41", "http://localhost/%C3%A9?x=%41"},
      {"http://[::1]:8080/x|y", "http://[::1]:8080/x%7Cy"},
      {"data:text/plain,a|b", "data:text/plain,a%7Cb"},
      {"http://localhost", "http://localhost"},
      // What escaping cannot mend is refused by the caller.
      {"not a url", nullptr},
      {"http://a@b@localhost/", nullptr},
      {"http://localhost:70000/", nullptr},
      {"http://local|host/", nullptr},
      {"", nullptr},
  };
  for (const auto& row : rows) {
    auto url = readEngineUrl(row.sent);
    if (!row.read) {
      // The message is built only on failure, when url does hold a value to print.
      EXPECT_FALSE(url) << row.sent << " read as " << url->absoluteString();
      continue;
    }
    // ASSERT, since the next line dereferences url; a failure here ends the test without the
    // remaining rows.
    ASSERT_TRUE(url) << row.sent;
    EXPECT_EQ(url->absoluteString(), row.read);
  }
  // The decision sees the path the engine meant.
  EXPECT_EQ(readEngineUrl("http://localhost/pipe|x")->path(), "/pipe|x");
}

}  // namespace
}  // namespace vyr::gtk
