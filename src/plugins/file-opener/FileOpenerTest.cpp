#include "plugins/file-opener/FileOpener.h"

#include <gtest/gtest.h>

#include "plugins/testing/SharingTestSupport.h"

namespace vyr {
namespace {

TEST(FileOpenerRulesTest, ExtensionComesFromThePathsLastComponent) {
  struct Row {
    std::string url, extension;
  };
  // Covers a dot in a folder's name, a query, a fragment, a double extension, an escaped blank
  // with its capitals kept, a trailing slash and empty text.
  for (const auto& row : {Row{"file:///docs/a.pdf", "pdf"}, Row{"file:///docs/my.dir/report", ""},
                          Row{"file:///docs/a.pdf?v=1", "pdf"}, Row{"file:///docs/a.tar.gz#x", "gz"},
                          Row{"file:///docs/a%20b.PDF", "PDF"}, Row{"file:///docs/", ""}, Row{"", ""}}) {
    EXPECT_EQ(FileOpener::pathExtension(row.url), row.extension) << row.url;
  }
}

class FileOpenerTest : public testing::SharingServicesTest {
 protected:
  void open(const std::string& id, Array args) { call("FileOpener", id, "open", std::move(args)); }
  std::string url(const std::string& relative) {
    return Url::fileUrlWithPath((sim->bundle().bundlePath() / relative).string()).absoluteString();
  }
};

TEST_F(FileOpenerTest, OffersTheFileWithItsTypeOrAnswersWhyNot) {
  app.file("www/doc/report.pdf", "%PDF");
  app.file("www/doc/notes.xyz", "?");
  app.file("www/my.dir/report", "?");
  start();
  sim->documents().applicationsForType["com.adobe.pdf"] = {"com.adobe.Reader"};
  sim->documents().applicationsForType["application/pdf"] = {"com.adobe.Reader"};
  std::ofstream(documents() / "own.pdf") << "%PDF";
  const std::string outside = (std::filesystem::temp_directory_path() / "file-opener-outside.pdf").string();
  std::ofstream(outside) << "%PDF";
  // The photo library's folder is the user's: its files are not the app's to offer.
  const auto album = sim->homeFolders().home() / "Media" / "DCIM";
  std::filesystem::create_directories(album);
  std::ofstream(album / "private.pdf") << "%PDF";
  const std::string fileDoesNotExist = R"(9 {"status":"9","message":"File does not exist"})";
  const std::string cannotHandle = R"(9 {"status":"9","message":"Could not handle UTI"})";
  struct Row {
    Array args;
    std::string expected;
    std::string offeredType;  // "" when no menu shows
  };
  const Row rows[] = {
      {{url("www/doc/report.pdf")}, "1 \"\"", "com.adobe.pdf"},
      {{url("www/doc/report.pdf"), nullptr}, "1 \"\"", "com.adobe.pdf"},
      {{url("www/doc/report.pdf"), "application/pdf"}, "1 \"\"", "application/pdf"},
      {{url("www/doc/report.pdf") + "?v=1"}, "1 \"\"", "com.adobe.pdf"},
      {{Url::fileUrlWithPath((documents() / "own.pdf").string()).absoluteString()}, "1 \"\"", "com.adobe.pdf"},
      {{url("www/doc/notes.xyz")}, cannotHandle, ""},
      {{url("www/my.dir/report")}, cannotHandle, ""},
      {{url("www/doc/missing.pdf")}, fileDoesNotExist, ""},
      {{"file:///with a blank.pdf"}, fileDoesNotExist, ""},
      {{(sim->bundle().bundlePath() / "www/doc/report.pdf").string()}, fileDoesNotExist, ""},
      {{"https://x.org/report.pdf"}, fileDoesNotExist, ""},
      {{Url::fileUrlWithPath(outside).absoluteString()}, fileDoesNotExist, ""},
      {{Url::fileUrlWithPath((album / "private.pdf").string()).absoluteString()}, fileDoesNotExist, ""},
  };
  for (const auto& row : rows) {
    page().forgetHistory();
    auto menusBefore = sim->documents().menus().size();
    open("O", row.args);
    EXPECT_EQ(answer("O"), row.expected) << row.args[0].asString();
    if (row.offeredType.empty()) {
      EXPECT_EQ(sim->documents().menus().size(), menusBefore) << row.args[0].asString();
    } else {
      ASSERT_EQ(sim->documents().menus().size(), menusBefore + 1) << row.args[0].asString();
      EXPECT_EQ(sim->documents().menus().back().offer.typeIdentifier, row.offeredType);
    }
  }
  EXPECT_TRUE(logged("looking for file at " + url("www/doc/report.pdf")));
  std::filesystem::remove(outside);
}

}  // namespace
}  // namespace vyr
