/*
 * Checks the configuration reader by feeding it small XML texts and files and comparing its public
 * fields, its log lines and its fatal messages with exact expectations. Most tests build a
 * document with widget, read it with parsed, or catch the fatal assertion with fatalMessage. The
 * expected line numbers depend on the layout those helpers produce, so a line added to a helper's
 * prologue shifts them. Tests that compare log lines install the simulated platform before they
 * parse.
 */
#include "host/VYRConfigParser.h"

#include <gtest/gtest.h>

#include <fstream>

#include "backends/sim/SimPlatform.h"
#include "platform/Fatal.h"

namespace vyr {
namespace {

using Map = std::map<std::string, std::string>;
using List = std::vector<std::string>;

// Spelled out again because the reader's own list is local to its source file; a change there has
// to be repeated here.
const List kInitialHosts = {"file:///*", "content:///*", "data:///*"};

// A false result is recorded as a test failure, but the reader is still returned, so the caller's
// own checks run as well.
VYRConfigParser parsed(const std::string& xml) {
  VYRConfigParser reader;
  EXPECT_TRUE(reader.parseText(xml));
  return reader;
}

std::string widget(const std::string& body) {
  return "<?xml version='1.0' encoding='utf-8'?>\n<widget id=\"com.example.app\" version=\"1.0\">\n" + body +
         "\n</widget>\n";
}

// The message of the fatal assertion that parsing `xml` raises.
std::string fatalMessage(const std::string& xml) {
  VYRConfigParser reader;
  try {
    reader.parseText(xml);
  } catch (const platform::FatalAssertion& failure) {
    // The failure also carries its source location; this makes sure the assertion was raised by
    // the reader and not by some other code on the way.
    EXPECT_NE(std::string(failure.where().file_name()).find("VYRConfigParser.cpp"), std::string::npos);
    return failure.message();
  }
  // Reached only when parsing returned normally, which is itself the failure. The text is printed
  // so that the offending table row can be found.
  ADD_FAILURE() << "no fatal assertion for\n" << xml;
  return "";
}

// A folder of its own for one test, made by the constructor and removed with everything in it by
// the destructor, also when an assertion ends the test early.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the name it chose over the six X characters, so this has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/config-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::filesystem::path write(const std::string& name, const std::string& text) const {
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before its path is handed out.
    std::ofstream(path_ / name, std::ios::binary) << text;
    return path_ / name;
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string billionLaughs(const std::string& root) {
  std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE widget [\n<!ENTITY l0 \"lol\">\n";
  for (int i = 1; i <= 9; ++i) {
    xml += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) xml += "&l" + std::to_string(i - 1) + ";";
    xml += "\">\n";
  }
  return xml + "]>\n" + root;
}

TEST(VYRConfigParserTest, AnEmptyFileLeavesTheInitialResults) {
  // An empty root and one with only a comment and text must give the same result, since neither
  // holds an element the reader knows.
  for (const char* xml : {"<widget/>", "<?xml version=\"1.0\"?>\n<widget>\n  <!-- nothing -->\n  text\n</widget>"}) {
    VYRConfigParser reader = parsed(xml);
    EXPECT_TRUE(reader.pluginsDict.empty());
    EXPECT_TRUE(reader.settings.empty());
    EXPECT_EQ(reader.whitelistHosts, kInitialHosts);
    EXPECT_EQ(reader.startPage, std::nullopt);
    EXPECT_TRUE(reader.startupPluginNames.empty());
  }
}

TEST(VYRConfigParserTest, PreferencesAreKeyedByLowerCasedName) {
  struct Row {
    std::string body;
    Map settings;
  };
  // Names are lower-cased, also beyond ASCII, while values keep their case and blanks. In the
  // fourth row A=1 is stored under "a", the second element has no value and erases it, and only
  // b=2 is left. The last row shows that another case, a longer name or a prefix makes an element
  // a different one.
  const Row rows[] = {
      {R"(<preference name="BackupWebStorage" value="cloud"/><preference name="backupwebstorage" value="local"/>)",
       {{"backupwebstorage", "local"}}},
      {R"(<preference name="backupwebstorage" value="local"/><preference name="BACKUPWEBSTORAGE" value="none"/>)",
       {{"backupwebstorage", "none"}}},
      {R"(<preference name="Fullscreen" value="TRUE"/><preference name="Other" value=" Mixed Case "/>)",
       {{"fullscreen", "TRUE"}, {"other", " Mixed Case "}}},
      {R"(<preference name="A" value="1"/><preference name="a"/><preference name="b" value="2"/>)", {{"b", "2"}}},
      {R"(<preference name="ÉCRAN" value="Été"/>)", {{"écran", "Été"}}},
      {R"(<preference name="" value="x"/>)", {{"", "x"}}},
      {R"(<platform name="ios"><deep><preference name="Nested" value="yes"/></deep></platform>)", {{"nested", "yes"}}},
      {R"(<Preference name="a" value="1"/><preferences name="b" value="2"/><x:preference name="c" value="3"/>)", {}},
  };
  for (const auto& row : rows) {
    // The body sits inside an element with namespaces: names are read as written, unprocessed.
    VYRConfigParser reader =
        parsed("<widget xmlns=\"http://www.w3.org/ns/widgets\" xmlns:x=\"urn:x\">" + row.body + "</widget>");
    EXPECT_EQ(reader.settings, row.settings) << row.body;
  }
}

TEST(VYRConfigParserTest, FeaturesDeclareServicesAndStartUpServices) {
  struct Row {
    std::string body;
    Map plugins;
    List startup;
  };
  // The rows pair near misses with matches. As the value of a param named onload, "TRUE" and "
  // true" start nothing, whereas the onload attribute accepts "TRUE" and "True". In the "Twice"
  // row both params mark the feature, so it is listed twice. Params outside a feature, after its
  // end tag or in a nameless one leave no trace, but one nested deeper inside a feature still
  // counts.
  const Row rows[] = {
      {R"(<feature name="Device"><param name="ios-package" value="VYRDevice"/></feature>)", {{"device", "VYRDevice"}}, {}},
      {R"(<feature name="X"><param name="IOS-Package" value="MyX"/></feature>)", {{"x", "MyX"}}, {}},
      {R"(<feature name="x"><param name="ios-package" value="Old"/></feature>
          <feature name="X"><param name="ios-package" value="New"/></feature>)",
       {{"x", "New"}},
       {}},
      {R"(<feature name="x"><param name="ios-package" value="A"/><param name="ios-package"/></feature>)", {}, {}},
      {R"(<feature name="a"><param name="ios-package" value="A"/><param name="onload" value="true"/></feature>)",
       {{"a", "A"}},
       {"a"}},
      {R"(<feature name="a"><param name="onload" value="TRUE"/></feature>)", {}, {}},
      {R"(<feature name="a"><param name="onload" value=" true"/></feature>)", {}, {}},
      {R"(<feature name="a"><param name="ios-package" value="A" onload="TRUE"/></feature>)", {{"a", "A"}}, {"a"}},
      {R"(<feature name="a"><param name="anything" onload="True"/></feature>)", {}, {"a"}},
      {R"(<feature name="a"><param name="ios-package" value="A" onload="false"/></feature>)", {{"a", "A"}}, {}},
      {R"(<feature name="Twice"><param name="onload" value="true"/><param name="ios-package" value="T" onload="true"/></feature>)",
       {{"twice", "T"}},
       {"twice", "twice"}},
      {R"(<feature name="b"><param name="onload" value="true"/></feature>
          <feature name="a"><param name="onload" value="true"/></feature>)",
       {},
       {"b", "a"}},
      {R"(<param name="ios-package" value="Loose"/><param name="onload" value="true"/>)", {}, {}},
      {R"(<feature name="a"></feature><param name="ios-package" value="After"/>)", {}, {}},
      {R"(<feature><param name="ios-package" value="Nameless" onload="true"/></feature>)", {}, {}},
      {R"(<feature name="Group"><platform><param name="ios-package" value="Deep"/></platform></feature>)",
       {{"group", "Deep"}},
       {}},
  };
  for (const auto& row : rows) {
    VYRConfigParser reader = parsed(widget(row.body));
    EXPECT_EQ(reader.pluginsDict, row.plugins) << row.body;
    // Compared as a list because order matters: the row that declares b before a expects b first,
    // where a sorted container would give a first.
    EXPECT_EQ(reader.startupPluginNames, row.startup) << row.body;
  }
}

TEST(VYRConfigParserTest, AccessAndContentElements) {
  VYRConfigParser reader = parsed(widget(R"(<access origin="https://example.com/*"/>
      <content src="first.html"/>
      <access origin="*"/>
      <content src="second.html?x=1"/>)"));
  // Origins are appended in document order behind the built-in ones and kept as written, the bare
  // "*" included.
  EXPECT_EQ(reader.whitelistHosts, (List{"file:///*", "content:///*", "data:///*", "https://example.com/*", "*"}));
  EXPECT_EQ(reader.startPage, "second.html?x=1");

  // The second element has no src and withdraws the page set by the first, instead of leaving it
  // in force.
  EXPECT_EQ(parsed(widget(R"(<content src="a.html"/><content/>)")).startPage, std::nullopt);
  EXPECT_EQ(parsed(widget(R"(<content src="https://example.com/start"/>)")).startPage, "https://example.com/start");
}

TEST(VYRConfigParserTest, ElementsWithoutTheirKeyAttributeAreSkippedAndLogged) {
  // Installed before parsing so that the skipped elements' log lines are captured for the
  // comparison at the end.
  auto sim = sim::SimPlatform::install();
  VYRConfigParser reader = parsed(widget(R"(<preference name="kept" value="1"/>
<preference value="orphan"/>
<feature name="f">
  <param value="Orphan" onload="true"/>
  <param name="ios-package" value="F"/>
</feature>
<access/>
<access origin="http://kept.example/*"/>)"));
  EXPECT_EQ(reader.settings, (Map{{"kept", "1"}}));
  EXPECT_EQ(reader.pluginsDict, (Map{{"f", "F"}}));
  // The nameless param also has onload="true", but it is skipped before that attribute is looked
  // at, so feature f is not started.
  EXPECT_TRUE(reader.startupPluginNames.empty());
  EXPECT_EQ(reader.whitelistHosts, (List{"file:///*", "content:///*", "data:///*", "http://kept.example/*"}));
  EXPECT_EQ(sim->logLines(), (List{
                                 "config.xml: <preference> without a name attribute at line 4 skipped",
                                 "config.xml: <param> without a name attribute at line 6 skipped",
                                 "config.xml: <access> without an origin attribute at line 9 skipped",
                             }));
}

TEST(VYRConfigParserTest, SyntaxErrorsAreFatalWithLineAndColumn) {
  auto sim = sim::SimPlatform::install();
  struct Row {
    std::string xml;
    std::string message;
  };
  // The column tells where the parser gave up. In the second row the repeated origin attribute
  // begins at column 20; in the third the entity name runs up to the closing quote at column 25,
  // where a semicolon was needed. An empty text fails at the very start, and a second root element
  // at its own first character.
  const Row rows[] = {
      {"<widget>\n  <preference name=\"a\" value=\"1\">\n</widget>", "config.xml parse error line 3 col 3"},
      {"<widget>\n<access origin=\"a\" origin=\"b\"/>\n</widget>", "config.xml parse error line 2 col 20"},
      {"<widget>\n  <content src=\"a&b.html\"/>\n</widget>", "config.xml parse error line 2 col 25"},
      {"", "config.xml parse error line 1 col 1"},
      {"<widget/>\n<widget/>", "config.xml parse error line 2 col 1"},
  };
  for (const auto& row : rows) EXPECT_EQ(fatalMessage(row.xml), row.message) << row.xml;
  // The fatal message reaches the log too; the last line logged belongs to the last row of the
  // table.
  List lines = sim->logLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "config.xml parse error line 2 col 1");
}

// A file with more preferences or origins than any app has (the two million of a hostile one)
// stops at the first past the bound, with a line that says why; up to the bound all is read.
TEST(VYRConfigParserTest, PreferencesAndOriginsPastTheirBoundAreFatal) {
  auto sim = sim::SimPlatform::install();
  // Writes one element per line, each with its own number. The distinct names matter for
  // preferences, because repeated ones would share a single map entry and not reach the bound.
  auto many = [](const char* element, std::size_t count) {
    std::string body;
    for (std::size_t i = 0; i < count; ++i)
      body += element == std::string("preference") ? "<preference name=\"p" + std::to_string(i) + "\" value=\"v\"/>\n"
                                                   : "<access origin=\"https://h" + std::to_string(i) + ".example\"/>\n";
    return widget(body);
  };
  // Exactly 10000 preferences are still accepted, which pins the bound as inclusive.
  auto full = parsed(many("preference", VYRConfigParser::kMaxPreferences) + "");
  EXPECT_EQ(full.settings.size(), VYRConfigParser::kMaxPreferences);
  EXPECT_EQ(parsed(many("access", VYRConfigParser::kMaxAccessOrigins)).whitelistHosts.size(),
            VYRConfigParser::kMaxAccessOrigins + kInitialHosts.size());
  EXPECT_EQ(fatalMessage(many("preference", 2'000'000 / 20)),
            "config.xml holds more than 10000 preferences (line 10003): it is no app's configuration");
  EXPECT_EQ(fatalMessage(many("access", VYRConfigParser::kMaxAccessOrigins + 1)),
            "config.xml holds more than 10000 access origins (line 10003): it is no app's configuration");
}

TEST(VYRConfigParserTest, ExternalEntitiesAreNeverRead) {
  TempFolder folder;
  // Both files really exist, so a reader that followed the references would find them and the
  // marker text would show up in the results.
  auto fragment = folder.write("fragment.xml", R"(<preference name="leak" value="SECRET"/>)");
  auto dtd = folder.write("leak.dtd", R"(<!ENTITY start "SECRET.html">)");

  VYRConfigParser included = parsed("<!DOCTYPE widget [<!ENTITY inc SYSTEM \"file://" + fragment.string() +
                                    "\">]>\n<widget>&inc;<preference name=\"own\" value=\"1\"/></widget>");
  // The reference to the external entity adds nothing, yet the document goes on and the preference
  // after it is read.
  EXPECT_EQ(included.settings, (Map{{"own", "1"}}));

  // The DTD is named once as the external subset and once through a parameter entity. In neither
  // case is its declaration of `start` picked up, and the document still parses.
  for (const std::string& doctype : {"<!DOCTYPE widget SYSTEM \"file://" + dtd.string() + "\">",
                                     "<!DOCTYPE widget [<!ENTITY % p SYSTEM \"file://" + dtd.string() + "\"> %p;]>"}) {
    VYRConfigParser reader = parsed(doctype + "<widget><content src=\"&start;\"/></widget>");
    EXPECT_EQ(reader.startPage, "") << doctype;
  }

  std::string inAttribute = "<!DOCTYPE widget [<!ENTITY inc SYSTEM \"file://" + fragment.string() +
                            "\">]>\n<widget><content src=\"&inc;\"/></widget>";
  // XML forbids a reference to an external entity inside an attribute value, so here it is a
  // syntax error, placed at the ampersand in column 23.
  EXPECT_EQ(fatalMessage(inAttribute), "config.xml parse error line 2 col 23");
}

TEST(VYRConfigParserTest, EntityBombsEndAsParseErrors) {
  // The bomb is tried in an attribute and then in element text, since entities are expanded in
  // both places. Either way the error is reported right behind the root's start tag, at column 9.
  EXPECT_EQ(fatalMessage(billionLaughs("<widget><preference name=\"p\" value=\"&l9;\"/></widget>")),
            "config.xml parse error line 14 col 9");
  EXPECT_EQ(fatalMessage(billionLaughs("<widget>&l9;</widget>")), "config.xml parse error line 14 col 9");
  // An honest internal entity still works.
  EXPECT_EQ(parsed("<!DOCTYPE widget [<!ENTITY host \"example.com\">]><widget><access origin=\"https://&host;/*\"/></widget>")
                .whitelistHosts.back(),
            "https://example.com/*");
}

TEST(VYRConfigParserTest, ParsesFilesAndReportsUnreadableOnes) {
  TempFolder folder;
  auto file = folder.write("config.xml", widget(R"(<feature name="Console"><param name="ios-package" value="VYRLogger"/></feature>
<preference name="ErrorUrl" value="error.html"/><content src="main.html"/>)"));
  VYRConfigParser reader;
  // ASSERT rather than EXPECT, because the comparisons below mean nothing if the file was not
  // read.
  ASSERT_TRUE(reader.parseFile(file));
  EXPECT_EQ(reader.pluginsDict, (Map{{"console", "VYRLogger"}}));
  EXPECT_EQ(reader.settings, (Map{{"errorurl", "error.html"}}));
  EXPECT_EQ(reader.startPage, "main.html");

  VYRConfigParser missing;
  EXPECT_FALSE(missing.parseFile(folder.path() / "absent.xml"));
  // Here the path is the folder itself, which exists but cannot be read as a document.
  EXPECT_FALSE(missing.parseFile(folder.path()));
  // Two failed reads have left the reader as it was constructed.
  EXPECT_EQ(missing.whitelistHosts, kInitialHosts);
}

}  // namespace
}  // namespace vyr
