/*
 * Checks the four version commands against information lists written as property-list XML. Each
 * test sets its list before start and asks through a helper that clears the log first, so the log
 * lines read afterwards belong to that one command. Answers are compared as JSON text, quotes
 * included.
 */
#include "plugins/app-version/AppVersion.h"

#include "host/testing/HostTestFixture.h"

namespace vyr {
namespace {

using testing::ServiceTest;

class AppVersionTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    declareService<AppVersion>("AppVersion", "AppVersion");
    app.config(declaredFeatures());
  }
  // The message JSON of the answer to one action, which must be status 1.
  std::string ask(const std::string& action) {
    sim->clearLog();
    call("AppVersion", "AppVersion1", action);
    const auto& callbacks = page().callbacks();
    // back() needs at least one callback; this text makes the comparison fail readably instead.
    if (callbacks.empty()) return "(no answer)";
    EXPECT_EQ(callbacks.back().status, 1) << action;
    return callbacks.back().messageJson;
  }
};

TEST_F(AppVersionTest, EachActionAnswersItsInformationListEntry) {
  app.info(R"(<key>CFBundleDisplayName</key><string>Showcase "One"</string>
              <key>CFBundleIdentifier</key><string>org.example.showcase</string>
              <key>CFBundleShortVersionString</key><string>2.4</string>
              <key>CFBundleVersion</key><string>240</string>)");
  start();
  // The quotes inside the name come back escaped, because the answer is JSON.
  EXPECT_EQ(ask("getAppName"), R"("Showcase \"One\"")");
  EXPECT_EQ(ask("getPackageName"), R"("org.example.showcase")");
  EXPECT_EQ(ask("getVersionNumber"), R"("2.4")");
  // The short version entry is present, so the fallback and its log line are skipped.
  EXPECT_TRUE(sim->logLines().empty());
  EXPECT_EQ(ask("getVersionCode"), R"("240")");
}

TEST_F(AppVersionTest, VersionNumberFallsBackToTheBuildNumberWithOneLine) {
  app.info(R"(<key>CFBundleVersion</key><string>240</string>)");
  start();
  EXPECT_EQ(ask("getVersionNumber"), R"("240")");
  EXPECT_EQ(sim->logLines(), std::vector<std::string>{"CFBundleShortVersionString was nil, attempting CFBundleVersion"});
}

TEST_F(AppVersionTest, AbsentEntriesAnswerWithoutMessage) {
  app.info("");
  start();
  for (const char* action : {"getAppName", "getPackageName", "getVersionCode"}) {
    // A result without a message reads as null, while ask still requires status 1.
    EXPECT_EQ(ask(action), "null") << action;
    EXPECT_TRUE(sim->logLines().empty()) << action;
  }
  EXPECT_EQ(ask("getVersionNumber"), "null");
  EXPECT_EQ(sim->logLines(), (std::vector<std::string>{"CFBundleShortVersionString was nil, attempting CFBundleVersion",
                                                       "CFBundleVersion was also nil, giving up"}));
}

}  // namespace
}  // namespace vyr
