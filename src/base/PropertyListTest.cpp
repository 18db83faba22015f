/*
 * Exercises the property-list reader and writer through their public functions: values are written
 * and read back, single texts are read against expected values or errors, and files are replaced
 * and reread. The helpers record a test failure when parsing ends the wrong way, yet return
 * something comparable so that the test goes on. Tests that touch the disk work in a folder of
 * their own, deleted together with its TempFolder object.
 */
#include "base/PropertyList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "base/testing/ValueTestPrinter.h"

namespace vyr {
namespace {

const char* kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

std::string plist(const std::string& body) { return std::string(kHead) + body + "\n</plist>\n"; }

// On an unexpected failure a default Value is returned, so the caller's comparison still runs. The
// streamed message is evaluated only when the check fails, so error() is not called on a success.
Value parsed(const std::string& xml) {
  auto v = parsePropertyList(xml);
  EXPECT_TRUE(v) << v.error() << " at " << v.failure().line << ":" << v.failure().column << " in\n" << xml;
  return v.value_or(Value());
}

Failure failure(const std::string& xml) {
  auto v = parsePropertyList(xml);
  EXPECT_FALSE(v) << xml;
  return v ? Failure{} : std::move(v).failure();
}

// Depth 2 gives two opening tags and then two closing ones, with no blanks between; each opening
// tag is 7 characters, from which NestingIsBounded computes a column.
std::string nestedArrays(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<array>";
  for (int i = 0; i < depth; ++i) s += "</array>";
  return s;
}

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/plist-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename().string());
    return out;
  }

 private:
  std::filesystem::path path_;
};

void writeText(const std::filesystem::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PropertyListTest, EveryKindSurvivesAWriteAndARead) {
  Bytes allBytes;
  for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<std::uint8_t>(i));
  // Some texts survive only if escaped: a raw carriage return would be read back as a line feed,
  // and a bare ]]> is not allowed in XML text. The data lengths 0 to 3 cover the Base64 endings:
  // one byte needs two padding characters, two bytes need one, three need none.
  Value value(Object{
      {"text", "a & b < c > d \"q\" 'a' ]]> tab\tline\nreturn\r\nend"},
      {"unicode", "Grüße, 東京, 🎉"},
      {"empty text", ""},
      {"blank text", "  \n  "},
      {"integers", Array{0, -1, 42, std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min()}},
      {"reals", Array{0.1, 1.0 / 3.0, -0.0, 1e300, 5e-324, -2.5, 1.0, std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity()}},
      {"bools", Array{true, false}},
      {"data", Array{Bytes{}, Bytes{1}, Bytes{1, 2}, Bytes{1, 2, 3}, allBytes}},
      {"nested", Object{{"list", Array{Array{}, Object{}, Array{Object{{"k", "v"}}}}}}},
      {"", "an empty key"},
      {"<&>", "a key that needs escapes"},
  });
  auto text = writePropertyList(value);
  ASSERT_TRUE(text);
  EXPECT_EQ(parsed(*text), value);

  for (const Value& top : {Value("top text"), Value(7), Value(Array{}), Value(Bytes{9})}) {
    auto t = writePropertyList(top);
    ASSERT_TRUE(t);
    EXPECT_EQ(parsed(*t), top);
  }

  // NaN is unequal to itself, so it cannot go through the comparison above and is checked by kind
  // and isnan.
  auto nan = writePropertyList(Value(std::nan("")));
  ASSERT_TRUE(nan);
  Value back = parsed(*nan);
  EXPECT_TRUE(back.kind() == Value::Kind::Real && std::isnan(back.asDouble()));
}

TEST(PropertyListTest, WritesTheStandardForm) {
  Value value(Object{{"name", "R&D <1>"},
                     {"count", 3},
                     {"ratio", 0.5},
                     {"on", true},
                     {"off", false},
                     {"bytes", Bytes{'H', 'i', '!', '?'}},
                     {"list", Array{"x", Array{}}},
                     {"empty", Object{}}});
  // The top container is not indented although it lies inside the root, each level below adds one
  // tab, and empty containers shrink to a single tag. The four bytes encode as two groups: Hi!
  // gives SGkh, and the lone ? gives Pw==.
  EXPECT_EQ(writePropertyList(value), std::string(kHead) +
                                          "<dict>\n"
                                          "\t<key>name</key>\n"
                                          "\t<string>R&amp;D &lt;1&gt;</string>\n"
                                          "\t<key>count</key>\n"
                                          "\t<integer>3</integer>\n"
                                          "\t<key>ratio</key>\n"
                                          "\t<real>0.5</real>\n"
                                          "\t<key>on</key>\n"
                                          "\t<true/>\n"
                                          "\t<key>off</key>\n"
                                          "\t<false/>\n"
                                          "\t<key>bytes</key>\n"
                                          "\t<data>SGkhPw==</data>\n"
                                          "\t<key>list</key>\n"
                                          "\t<array>\n"
                                          "\t\t<string>x</string>\n"
                                          "\t\t<array/>\n"
                                          "\t</array>\n"
                                          "\t<key>empty</key>\n"
                                          "\t<dict/>\n"
                                          "</dict>\n"
                                          "</plist>\n");
}

TEST(PropertyListTest, ReadsScalarTexts) {
  struct Row {
    std::string body;
    Value expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Dates are compared in UTC, so a zone offset is subtracted: 12:00 at +02:00 is 10:00 UTC, 8459
  // days and 36000 seconds after the reference date, and 8459 * 86400 + 36000 = 730893600. An
  // offset of -0130 moves midnight to 01:30 UTC, or 5400 seconds.
  const Row rows[] = {
      {"<integer> 42\n</integer>", 42},
      {"<integer>+7</integer>", 7},
      {"<integer>-0x10</integer>", -16},
      {"<integer>0x7FFFFFFFFFFFFFFF</integer>", std::numeric_limits<long long>::max()},
      {"<integer>-9223372036854775808</integer>", std::numeric_limits<long long>::min()},
      {"<real>1e3</real>", 1000.0},
      {"<real> -2.5 </real>", -2.5},
      {"<real>+infinity</real>", inf},
      {"<real>-inf</real>", -inf},
      {"<real>7</real>", 7.0},
      {"<data>SGVs\n\t bG8=</data>", Bytes{'H', 'e', 'l', 'l', 'o'}},
      {"<data>SGVsbG8</data>", Bytes{'H', 'e', 'l', 'l', 'o'}},
      {"<data>SGk=\n</data>", Bytes{'H', 'i'}},
      {"<data></data>", Bytes{}},
      // Base64 is read leniently: bytes outside the alphabet are skipped.
      {"<data>S-G_k!</data>", Bytes{'H', 'i'}},
      {"<date>2001-01-01T00:00:00Z</date>", 0.0},
      {"<date>2001-01-02T00:00:01Z</date>", 86401.0},
      {"<date>2000-12-31T23:59:59Z</date>", -1.0},
      {"<date>1970-01-01T00:00:00Z</date>", -978307200.0},
      {"<date>2024-02-29T12:00:00+02:00</date>", 730893600.0},
      {"<date>2001-01-01T00:00:00-0130</date>", 5400.0},
      {"<date>2001-01-01T00:00:00.25Z</date>", 0.25},
      {"<date>2001-01-01</date>", 0.0},
      {"<string>&lt;&#233;&#x1F600;&gt;</string>", "<\xC3\xA9\xF0\x9F\x98\x80>"},
      {"<string/>", ""},
      {"<dict><key>k</key><integer>1</integer><key>k</key><integer>2</integer></dict>", Object{{"k", 2}}},
  };
  for (const auto& row : rows) EXPECT_EQ(parsed(plist(row.body)), row.expected) << row.body;
}

// The reader puts a at position 0 and b at 1; the second a finds position 0 again and replaces
// true by false there, so b stays second. The keys are collected in iteration order to show this.
TEST(PropertyListTest, DuplicateKeyKeepsItsPlace) {
  Value v = parsed(plist("<dict><key>a</key><true/><key>b</key><true/><key>a</key><false/></dict>"));
  ASSERT_TRUE(v.isObject());
  std::vector<std::string> keys;
  for (const auto& [k, _] : v.asObject()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(*v.get("a"), Value(false));
}

TEST(PropertyListTest, ReadsOtherDeclaredEncodings) {
  // The byte E9 followed by a tag is not valid UTF-8, so this parses only if the declared encoding
  // is honoured; the Value holds the letter as two UTF-8 bytes.
  std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><string>caf\xE9</string></plist>";
  EXPECT_EQ(parsed(latin1), Value("caf\xC3\xA9"));
}

TEST(PropertyListTest, ErrorsNameTheirLineAndColumn) {
  struct Row {
    std::string xml;
    std::string message;  // empty: the XML parser's own message
    long line;
    long column;
  };
  // Lines and columns count from 1. A refused element is reported at its start tag, a bad scalar
  // at its end tag: after a 9-character opening tag and 19 digits, that is column 29. Some rows
  // break off in mid-document, as the content error stops the parse before the missing end tags
  // matter. 9223372036854775808 is one above the signed 64-bit maximum, and 1e999 exceeds the
  // range of a double.
  const Row rows[] = {
      {"<plist>\n<dict>\n</plist>", "", 3, 3},
      {"<plist>\n  <string>a &nope; b</string>\n</plist>", "", 2, 13},
      {"", "", 1, 1},
      {"<dict/>", "root element <dict> is not <plist>", 1, 1},
      {"<plist>\n <dict>\n  <key>a</key>\n </dict>\n</plist>", "key \"a\" has no value", 4, 2},
      {"<plist><dict>\n<key>a</key><key>b</key>", "key \"a\" has no value", 2, 13},
      {"<plist><dict>\n  <string>x</string>", "<string> in <dict> where a <key> belongs", 2, 3},
      {"<plist>\n<array><key>a</key></array>", "<key> outside a <dict>", 2, 8},
      {"<plist>\n<true/>\n<false/>\n</plist>", "<plist> holds more than one value", 3, 1},
      {"<plist>\n</plist>", "<plist> holds no value", 2, 1},
      {"<plist><array>\n   <bogus/></array></plist>", "unknown element <bogus>", 2, 4},
      {"<plist><string>a<b/></string></plist>", "unknown element <b>", 1, 17},
      {"<plist><string>a<true/></string></plist>", "<string> cannot hold <true>", 1, 17},
      {"<plist><array><plist/></array></plist>", "<plist> inside <array>", 1, 15},
      {"<plist>\n<dict>\n  stray\n</dict></plist>", "text inside <dict>", 3, 1},
      {"<plist><true>yes</true></plist>", "text inside <true>", 1, 14},
      {"<plist>\n<integer>9223372036854775808</integer></plist>", "<integer> holds no whole number in the 64-bit range", 2, 29},
      {"<plist><integer>12abc</integer></plist>", "<integer> holds no whole number in the 64-bit range", 1, 22},
      {"<plist><integer></integer></plist>", "<integer> holds no whole number in the 64-bit range", 1, 17},
      {"<plist><integer>--1</integer></plist>", "<integer> holds no whole number in the 64-bit range", 1, 20},
      {"<plist><real>1.5.2</real></plist>", "<real> holds no number", 1, 19},
      {"<plist><real>1e999</real></plist>", "<real> holds no number", 1, 19},
      {"<plist><date>2001-13-01T00:00:00Z</date></plist>", "<date> holds no ISO 8601 date", 1, 34},
      {"<plist><date>2001-02-29</date></plist>", "<date> holds no ISO 8601 date", 1, 24},
      {"<plist><date>2001-01-01T00:00Z</date></plist>", "<date> holds no ISO 8601 date", 1, 31},
      {"<plist><date>yesterday</date></plist>", "<date> holds no ISO 8601 date", 1, 23},
  };
  for (const auto& row : rows) {
    Failure error = failure(row.xml);
    if (!row.message.empty()) EXPECT_EQ(error.reason, row.message) << row.xml;
    else EXPECT_FALSE(error.reason.empty()) << row.xml;
    EXPECT_EQ(error.line, row.line) << row.xml;
    EXPECT_EQ(error.column, row.column) << row.xml;
  }
}

TEST(PropertyListTest, EntityBombsEndAsErrors) {
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [\n<!ENTITY l0 \"lol\">\n";
  // Each entity refers ten times to the one before, so l9 would expand to 1000000000 copies of
  // lol, or 3 GB of text.
  for (int i = 1; i <= 9; ++i)
    laughs += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
      std::string refs;
      for (int k = 0; k < 10; ++k) refs += "&l" + std::to_string(i - 1) + ";";
      return refs;
    }() + "\">\n";
  laughs += "]>\n<plist><string>&l9;</string></plist>";
  Failure error = failure(laughs);
  EXPECT_EQ(error.line, 14);
  EXPECT_NE(error.reason.find("amplification"), std::string::npos) << error.reason;

  // One large entity used many times grows only linearly per use, but the sum is stopped too.
  std::string quadratic = "<!DOCTYPE plist [<!ENTITY big \"" + std::string(100000, 'x') + "\">]><plist><string>";
  // 1000 uses of 100000 characters would make 100 MB out of a document of about 105 KB.
  for (int i = 0; i < 1000; ++i) quadratic += "&big;";
  quadratic += "</string></plist>";
  EXPECT_NE(failure(quadratic).reason.find("amplification"), std::string::npos);

  // A few honest internal entities still work.
  EXPECT_EQ(parsed("<!DOCTYPE plist [<!ENTITY who \"world\">]><plist><string>hello &who;</string></plist>"),
            Value("hello world"));
}

TEST(PropertyListTest, NeverReadsExternalEntities) {
  TempFolder folder;
  auto secret = folder.path() / "secret.txt";
  // The files really exist and hold the marker; were one loaded, a result would read aSECRETb
  // instead of ab.
  writeText(secret, "SECRET");
  auto dtd = folder.path() / "leak.dtd";
  writeText(dtd, "<!ENTITY leak \"SECRET\">");
  std::string uri = "file://" + secret.string();
  std::string dtdUri = "file://" + dtd.string();

  EXPECT_EQ(parsed("<!DOCTYPE plist [<!ENTITY x SYSTEM \"" + uri + "\">]><plist><string>a&x;b</string></plist>"),
            Value("ab"));
  // The entity leak is declared only in the file that stays unread. With external declarations in
  // play such a reference is skipped, unlike the undeclared nope in ErrorsNameTheirLineAndColumn,
  // where no DOCTYPE exists and the text is malformed.
  EXPECT_EQ(parsed("<!DOCTYPE plist [<!ENTITY % p SYSTEM \"" + dtdUri + "\"> %p;]><plist><string>a&leak;b</string></plist>"),
            Value("ab"));
  EXPECT_EQ(parsed("<!DOCTYPE plist SYSTEM \"" + dtdUri + "\"><plist><string>a&leak;b</string></plist>"), Value("ab"));
  // In an attribute value an external entity is a well-formedness error; it is still not read.
  Failure error =
      failure("<!DOCTYPE plist [<!ENTITY x SYSTEM \"" + uri + "\">]><plist version=\"&x;\"><true/></plist>");
  EXPECT_EQ(error.reason.find("SECRET"), std::string::npos);
}

TEST(PropertyListTest, NestingIsBounded) {
  EXPECT_TRUE(parsePropertyList(plist(nestedArrays(512))));
  Failure error = failure(plist(nestedArrays(513)));
  EXPECT_EQ(error.reason, "arrays and dictionaries nested deeper than 512");
  EXPECT_EQ(error.line, 4);
  // The 513th opening tag is the refused one; 512 tags of 7 characters stand before it, so it
  // starts at column 3585.
  EXPECT_EQ(error.column, 512 * 7 + 1);
  EXPECT_FALSE(parsePropertyList(plist(nestedArrays(200000))));

  // The empty array is level 1 and the 511 passes of the loop add the rest, so deep has exactly
  // 512 levels and one more wrapper is too many.
  Value deep = Array{};
  for (int i = 1; i < 512; ++i) deep = Array{deep};
  EXPECT_TRUE(writePropertyList(deep));
  EXPECT_FALSE(writePropertyList(Array{deep}));
  EXPECT_FALSE(writePropertyList(Object{{"k", Array{deep}}}));
}

TEST(PropertyListTest, RefusesValuesWithoutAPropertyListForm) {
  // The explicit length 12 keeps the NUL and what follows it, where a plain literal would end the
  // string. EF BF BF is well-formed UTF-8 for U+FFFF, but XML does not allow that character. The
  // last row shows that keys are checked like texts.
  const Value rows[] = {
      Value(nullptr),
      Array{1, nullptr},
      Object{{"k", nullptr}},
      Value("bad \xFF utf-8"),
      Value("control \x01 character"),
      Value(std::string("nul \0 inside", 12)),
      Value("not a character \xEF\xBF\xBF"),
      Object{{"key \x02", 1}},
  };
  for (const Value& v : rows) EXPECT_FALSE(writePropertyList(v));
}

TEST(PropertyListTest, FilesAreReplacedWholeAndReadBack) {
  TempFolder folder;
  auto file = folder.path() / "prefs.plist";
  Value first(Object{{"a", 1}});
  Value second(Object{{"b", Array{"x", 2.5}}});

  ASSERT_TRUE(writePropertyListFile(file, first));
  ::chmod(file.c_str(), 0640);
  // The rename puts a new file in place of the old, so the mode set above survives only if the
  // writer carries it over; the stat below checks this, and the single name shows that no
  // temporary file stays behind.
  ASSERT_TRUE(writePropertyListFile(file, second));
  auto reread = readPropertyListFile(file);
  EXPECT_EQ(reread, second) << reread.error();
  EXPECT_EQ(folder.names(), std::vector<std::string>{"prefs.plist"});
  struct stat info;
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  // A value that cannot be written leaves the earlier file as it was.
  std::string before = readText(file);
  EXPECT_FALSE(writePropertyListFile(file, Object{{"n", nullptr}}));
  EXPECT_EQ(readText(file), before);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"prefs.plist"});

  EXPECT_FALSE(writePropertyListFile(folder.path() / "missing" / "x.plist", first));
}

TEST(PropertyListTest, ReadingReportsUnreadableAndMalformedFiles) {
  TempFolder folder;
  EXPECT_EQ(readPropertyListFile(folder.path() / "absent.plist").error(), "the file cannot be read");
  EXPECT_EQ(readPropertyListFile(folder.path()).error(), "the file cannot be read");

  auto broken = folder.path() / "broken.plist";
  writeText(broken, "<plist>\n<array>\n<string>x</array>\n</plist>");
  auto malformed = readPropertyListFile(broken);
  ASSERT_FALSE(malformed);
  EXPECT_EQ(malformed.failure().line, 3);
  EXPECT_EQ(malformed.failure().column, 12);

  // Larger than one read chunk: the reader must stitch the pieces.
  Array many;
  // Each item is written as one line of up to 29 bytes, about 570 KB in all.
  for (int i = 0; i < 20000; ++i) many.push_back("item " + std::to_string(i));
  auto big = folder.path() / "big.plist";
  ASSERT_TRUE(writePropertyListFile(big, many));
  EXPECT_EQ(readPropertyListFile(big), Value(many));
}

}  // namespace
}  // namespace vyr
