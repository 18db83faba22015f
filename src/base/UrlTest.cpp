/*
 * Checks URL parsing, resolving and percent escaping, mostly with tables of an input and its
 * expected result. One table holds texts that must be refused, another lists the parts of accepted
 * ones, and a third resolves references against a single base. The remaining cases cover file
 * URLs, the escaping functions and the removal of dot segments. Loops print the input on failure,
 * because the line number alone would not tell which row broke.
 */
#include "base/Url.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vyr {
namespace {

TEST(UrlTest, TextsThatAreNoUrl) {
  for (const char* text : {
           "http://a b/",                  // blank
           "http://good.com\\@evil.com/",  // backslash
           "http://evil.com\\good.com",    // backslash read as a slash by some parsers
           "http://a/\tb",                 // control byte
           "http://a/\x7f",                // DEL
           "http://a@b@c/",                // a second "@" in the authority
           "http://a/\xc3\xa9",            // raw non-ASCII
           "http://a/%zz",                 // malformed escape
           "http://a/%4",                  // cut escape
           "http://a/b#c#d",               // a second "#"
           "http://[::1/",                 // unclosed IPv6 literal
           "http://a:65536/",              // port beyond any transport
           "http://a:99999999999/",
           "data:text/html,<b>hi</b>",     // "<" and ">" are not URL characters
       }) {
    // Each row breaks a single rule, so that a failure points at that rule. The two ports cover
    // the first value above the limit and one with enough digits to overflow a 32-bit integer.
    EXPECT_FALSE(Url::parse(text)) << text;
  }
}

// One accepted URL and its expected parts. An optional left at `nullopt` means that the part is
// absent, which differs from an empty string.
struct PartsRow {
  const char* text;
  const char* scheme;
  std::optional<std::string> host;
  std::optional<int> port;
  const char* path;
  const char* encodedPath;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

TEST(UrlTest, PartsAreTakenAsWrittenWithThePathDecoded) {
  const PartsRow rows[] = {
      {"HTTP://Good.COM:0081/A%20b?x=1?y#f%01", "HTTP", "Good.COM", 81, "/A b", "/A%20b", "x=1?y", "f%01"},
      {"http://user:pw@good.com/p", "http", "good.com", std::nullopt, "/p", "/p", std::nullopt, std::nullopt},
      {"http://good.com@evil.com/", "http", "evil.com", std::nullopt, "/", "/", std::nullopt, std::nullopt},
      {"http://[::1]:8080/x", "http", "::1", 8080, "/x", "/x", std::nullopt, std::nullopt},
      {"http://[v1.x]/", "http", "v1.x", std::nullopt, "/", "/", std::nullopt, std::nullopt},
      {"http://a:/", "http", "a", std::nullopt, "/", "/", std::nullopt, std::nullopt},
      {"http://a", "http", "a", std::nullopt, "", "", std::nullopt, std::nullopt},
      {"http://a?q", "http", "a", std::nullopt, "", "", "q", std::nullopt},
      {"http://a/b@c@d", "http", "a", std::nullopt, "/b@c@d", "/b@c@d", std::nullopt, std::nullopt},
      {"file:///var/x%3Fy", "file", std::nullopt, std::nullopt, "/var/x?y", "/var/x%3Fy", std::nullopt, std::nullopt},
      {"file:/x", "file", std::nullopt, std::nullopt, "/x", "/x", std::nullopt, std::nullopt},
      {"mailto:a@b.c", "mailto", std::nullopt, std::nullopt, "a@b.c", "a@b.c", std::nullopt, std::nullopt},
      {"tel:+123", "tel", std::nullopt, std::nullopt, "+123", "+123", std::nullopt, std::nullopt},
      {"//h/p", "", "h", std::nullopt, "/p", "/p", std::nullopt, std::nullopt},
      {"a/b?c", "", std::nullopt, std::nullopt, "a/b", "a/b", "c", std::nullopt},
      {"#%01%5B%5D", "", std::nullopt, std::nullopt, "", "", std::nullopt, "%01%5B%5D"},
  };
  for (const auto& row : rows) {
    auto url = Url::parse(row.text);
    // An assertion, because the lines below dereference `url`; a refused row ends the test here.
    ASSERT_TRUE(url) << row.text;
    EXPECT_EQ(url->absoluteString(), row.text);
    EXPECT_EQ(url->scheme(), row.scheme) << row.text;
    EXPECT_EQ(url->host(), row.host) << row.text;
    EXPECT_EQ(url->port(), row.port) << row.text;
    EXPECT_EQ(url->path(), row.path) << row.text;
    EXPECT_TRUE(url->isPathDecodable()) << row.text;
    EXPECT_EQ(url->encodedPath(), row.encodedPath) << row.text;
    EXPECT_EQ(url->query(), row.query) << row.text;
    EXPECT_EQ(url->fragment(), row.fragment) << row.text;
  }
}

TEST(UrlTest, APathWithoutASoundDecodingReadsAsEmpty) {
  // The escapes decode to an impossible byte, a cut character, a NUL and an overlong slash.
  for (const char* text : {"http://a/x%ff", "http://a/x%c3", "file:///www/index.html%00.jpg", "http://a/%C0%AF"}) {
    auto url = Url::parse(text);
    ASSERT_TRUE(url) << text;  // still a URL: only its decoded path is missing
    EXPECT_FALSE(url->isPathDecodable()) << text;
    EXPECT_EQ(url->path(), "") << text;
    // The written path must survive, so a caller can still see what the URL asked for.
    EXPECT_NE(url->encodedPath(), "") << text;
  }
  auto url = Url::parse("http://a/%C3%A9");
  ASSERT_TRUE(url);
  EXPECT_TRUE(url->isPathDecodable());
  EXPECT_EQ(url->path(), "/\xc3\xa9");
}

TEST(UrlTest, ResolvesReferencesAgainstABase) {
  // The normal and abnormal examples of RFC 3986 section 5.4.
  auto base = Url::parse("http://a/b/c/d;p?q");
  ASSERT_TRUE(base);
  // The base's folder is "/b/c/", so "g" lands there and "../g" one level up. "../../../g" has
  // more steps than folders and stops at the root. "g?y/./x" keeps its dots, because they belong
  // to the query.
  const std::pair<const char*, const char*> rows[] = {
      {"g:h", "g:h"},           {"g", "http://a/b/c/g"},       {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"}, {"/g", "http://a/g"},           {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"}, {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"}, {";x", "http://a/b/c/;x"},   {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},     {"..", "http://a/b/"},         {"../g", "http://a/b/g"},
      {"../../", "http://a/"},    {"../../../g", "http://a/g"},  {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},    {"g.", "http://a/b/c/g."},     {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"}, {"g/./h", "http://a/b/c/g/h"}, {"g/../h", "http://a/b/c/h"},
      {"g;x=1/../y", "http://a/b/c/y"}, {"g?y/./x", "http://a/b/c/g?y/./x"}, {"http:g", "http:g"},
  };
  for (const auto& [reference, expected] : rows) {
    auto url = Url::parse(reference, *base);
    ASSERT_TRUE(url) << reference;
    EXPECT_EQ(url->absoluteString(), expected) << reference;
  }
  EXPECT_FALSE(Url::parse("a b", *base));
  // "relative/base" parses as a reference but has no scheme, so it cannot serve as a base.
  EXPECT_FALSE(Url::parse("g", *Url::parse("relative/base")));
  auto ipv6 = Url::parse("http://[::1]:8080/a/b");
  // The host has to keep its short form and its brackets, whether it comes from the base, as here,
  // or from the reference, as in the next line.
  EXPECT_EQ(Url::parse("c", *ipv6)->absoluteString(), "http://[::1]:8080/a/c");
  EXPECT_EQ(Url::parse("//[fe80::2]/z", *ipv6)->absoluteString(), "http://[fe80::2]/z");
  // The reference's own host replaces the IPv6 one, and the base's port goes with it.
  EXPECT_EQ(Url::parse("//1.2.3.4/z", *ipv6)->absoluteString(), "http://1.2.3.4/z");
  auto resolved = Url::parse("../x%20y", *Url::parse("file:///www/a/index.html"));
  ASSERT_TRUE(resolved);
  // The ".." removes the folder "a", and the escape that was kept while resolving is decoded only
  // in `path`.
  EXPECT_EQ(resolved->path(), "/www/x y");
}

TEST(UrlTest, FileUrlWithPathEscapesWhatAPathSegmentCannotHold) {
  // The "?", "#" and "%" in this path are plain file name characters. Unescaped, the first two
  // would start a query and a fragment, and the "%" would be a malformed escape.
  auto url = Url::fileUrlWithPath("/tmp/a b/x?y#z%/\xc3\xa9/(1);=@:");
  EXPECT_EQ(url.absoluteString(), "file:///tmp/a%20b/x%3Fy%23z%25/%C3%A9/(1);=@:");
  // Decoding must give back the original path byte for byte.
  EXPECT_EQ(url.path(), "/tmp/a b/x?y#z%/\xc3\xa9/(1);=@:");
  EXPECT_TRUE(url.isFileUrl());
  EXPECT_FALSE(url.query());
  auto relative = Url::fileUrlWithPath("x.txt");
  // Only the decoded path is compared, since the current folder may itself hold characters that
  // need escaping.
  EXPECT_EQ(relative.path(), (std::filesystem::current_path() / "x.txt").string());
}

TEST(UrlTest, FileSchemeIsRecognisedInAnyCase) {
  EXPECT_TRUE(Url::parse("FILE:///x")->isFileUrl());
  EXPECT_FALSE(Url::parse("files:///x")->isFileUrl());
  EXPECT_FALSE(Url::parse("/x")->isFileUrl());
}

TEST(UrlTest, PercentEscapesBothWays) {
  // Delimiters such as "/", "?" and "#" are kept, so this suits a whole URL. A "%" is escaped to
  // "%25", so text that is already escaped would be escaped twice.
  EXPECT_EQ(addPercentEscapes("/a b/%/\xc3\xa9?q=1&r#f[]!*'();:@+$,~-._\"<>\\^`{|}"),
            "/a%20b/%25/%C3%A9?q=1&r#f[]!*'();:@+$,~-._%22%3C%3E%5C%5E%60%7B%7C%7D");
  // Here the delimiters are escaped as well, so the value cannot end the part of the URL it is put
  // into.
  EXPECT_EQ(percentEscapeComponent(R"([["a b",1]]#%/?~-._)"), "%5B%5B%22a%20b%22%2C1%5D%5D%23%25%2F%3F~-._");
  EXPECT_EQ(removePercentEscapes("a%20b%2Fc%2fd"), "a b/c/d");
  // A NUL is a valid result of this function; it is `Url::parse` that turns down a path containing
  // one.
  EXPECT_EQ(removePercentEscapes("%00"), std::string(1, '\0'));
  EXPECT_EQ(removePercentEscapes("%e2%82%ac"), "\xe2\x82\xac");
  // The first four are malformed escapes, cut short or with a digit that is not hexadecimal. The
  // other three are well formed but decode to invalid UTF-8, the last one to a surrogate.
  for (const char* bad : {"%", "%4", "%g0", "a%2", "%ff", "%c3", "%ed%a0%80"}) EXPECT_FALSE(removePercentEscapes(bad)) << bad;
}

TEST(UrlTest, RemoveDotSegments) {
  // A trailing "/." or "/.." leaves a slash behind. Names that merely contain dots, such as "..a",
  // "b." and "...", are not dot segments. In "/a//../b" the ".." removes only the empty segment
  // between the two slashes, which gives "/a/b".
  const std::pair<const char*, const char*> rows[] = {
      {"/a/b/c/./../../g", "/a/g"}, {"mid/content=5/../6", "mid/6"}, {"/app/../secret", "/secret"},
      {"/../../x", "/x"},           {"/a/..", "/"},                 {"/a/.", "/a/"},
      {"/a/b/", "/a/b/"},           {"/..a/b.", "/..a/b."},         {"", ""},
      {"..", ""},                   {"/a//../b", "/a/b"},           {"/app/.../x", "/app/.../x"},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(removeDotSegments(in), out) << in;
}

}  // namespace
}  // namespace vyr
