#include "host/VYRWhitelistPattern.h"

#include <gtest/gtest.h>

namespace vyr {

namespace {

using std::nullopt;

TEST(VYRWhitelistPatternTest, RegexFromPattern) {
  const struct {
    const char* text;
    bool wildcards;
    const char* regex;
  } rows[] = {
      {"example.com", false, "example\\.com$"},
      {"*.com", false, "\\*\\.com$"},  // without wildcards a star is a star
      {"/app/*", true, "\\/app(\\/.*)?$"},
      {"/app*", true, "\\/app.*$"},
      {"/a*/b/*", true, "\\/a.*\\/b(\\/.*)?$"},
      {"/*", true, "(\\/.*)?$"},
      {"/a\\*", true, "\\/a\\\\.*$"},  // an escaped backslash before a star stays a backslash
      {"/a+b(c)", true, "\\/a\\+b\\(c\\)$"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(VYRWhitelistPattern::regexFromPattern(row.text, row.wildcards), row.regex) << row.text;
}

struct MatchRow {
  std::optional<std::string> scheme, host, port, path;
  const char* url;
  bool matches;
};

TEST(VYRWhitelistPatternTest, EveryPresentPartMustMatch) {
  const MatchRow rows[] = {
      {"http", "example.com", nullopt, nullopt, "HTTP://EXAMPLE.com/x", true},
      {"http", "example.com", nullopt, nullopt, "https://example.com/", false},
      {"http", "*.example.com", nullopt, nullopt, "http://example.com/", true},
      {"http", "*.example.com", nullopt, nullopt, "http://a.b.example.com/", true},
      {"http", "*.example.com", nullopt, nullopt, "http://badexample.com/", false},
      {"http", "*", "*", "/*", "http://any.where:1/x?y", true},
      {nullopt, nullopt, nullopt, nullopt, "gopher:x", true},
      {"*", nullopt, nullopt, nullopt, "mailto:a@b.c", true},
      // An absent host is read as "*": the pattern matches URLs with and without one.
      {"data", nullopt, nullopt, "/*", "data:x", true},
      {"http", "example.com", "81", nullopt, "http://example.com:81/", true},
      {"http", "example.com", "81", nullopt, "http://example.com:0081/", true},
      {"http", "example.com", "81", nullopt, "http://example.com/", false},
      {"http", "example.com", "99999999999999999999", nullopt, "http://example.com:65535/", false},
      {"http", "example.com", nullopt, "/app", "http://example.com/app", true},
      {"http", "example.com", nullopt, "/app", "http://example.com/APP", false},  // paths are case-sensitive
      {"http", "example.com", nullopt, "/app", "http://example.com/app%0A", false},
      {"http", "example.com", nullopt, "/app/*", "http://example.com/app/a%20b", true},
      {"http", "example.com", nullopt, "/app/*", "http://example.com/app/./x", true},
      {"http", "example.com", nullopt, "/app/*", "http://example.com/x/../app/y", true},
      {"http", "example.com", nullopt, "/app/*", "http://example.com/app/../x", false},
      {"http", "example.com", nullopt, "/app/*", "http://example.com/app/a%2Fb", false},
      {"http", "example.com", nullopt, "/app/*", "http://example.com/app/%ff", false},
      {"http", "example.com", nullopt, nullopt, "http://example.com/app/%ff%00", true},  // no path part
      {"http", "example.com", nullopt, "/app/*", "http:/app/x", false},                 // no host
  };
  for (const auto& row : rows) {
    auto pattern = VYRWhitelistPattern::initWithScheme(row.scheme, row.host, row.port, row.path);
    ASSERT_TRUE(pattern) << row.url;
    auto url = Url::parse(row.url);
    ASSERT_TRUE(url) << row.url;
    EXPECT_EQ(pattern->matches(*url), row.matches) << row.url;
  }
}

TEST(VYRWhitelistPatternTest, APartThatDoesNotCompileGivesNoPattern) {
  auto badHost = VYRWhitelistPattern::initWithScheme("http", "bad\xff", nullopt, nullopt);
  EXPECT_FALSE(badHost);
  EXPECT_FALSE(badHost.error().empty());
  const std::string huge(100000, 'a');  // longer than any compiled expression may be
  auto hugePath = VYRWhitelistPattern::initWithScheme("http", nullopt, nullopt, "/" + huge);
  EXPECT_FALSE(hugePath);
  EXPECT_NE(hugePath.error().find("too large"), std::string::npos) << hugePath.error();
}

}  // namespace

}  // namespace vyr
