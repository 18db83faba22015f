#include <gtest/gtest.h>

#include "plugins/testing/SharingTestSupport.h"

namespace vyr {
namespace {

class OtherAppsTest : public testing::SharingServicesTest {};

TEST_F(OtherAppsTest, CheckAndStartAnswerWhetherAnAppOpensTheUrl) {
  start();
  sim->app().otherAppSchemes = {"twitter", "file"};
  struct Row {
    Value url;
    bool opens;
  };
  const Row rows[] = {{"twitter://user?id=1", true}, {"TWITTER://x", true}, {"unknown://x", false},
                      {"file:///etc/passwd", false},   {"not a url", false},   {nullptr, false}};
  for (const auto& row : rows) {
    page().forgetHistory();
    sim->app().openedInOtherApps.clear();
    const std::string expected = row.opens ? "1 true" : "9 false";
    call("AppAvailability", "A", "checkAvailability", {row.url});
    call("AppLauncher", "C", "check", {row.url});
    call("AppLauncher", "S", "start", {row.url});
    auto shown = row.url.isString() ? row.url.asString() : "null";
    EXPECT_EQ(answer("A"), expected) << shown;
    EXPECT_EQ(answer("C"), expected) << shown;
    EXPECT_EQ(answer("S"), expected) << shown;
    EXPECT_EQ(sim->app().openedInOtherApps.size(), row.opens ? 1u : 0u) << shown;
  }
}

TEST_F(OtherAppsTest, StartAnswersFalseWhenTheOpeningFails) {
  start();
  sim->app().otherAppSchemes = {"broken"};
  sim->app().failingSchemes = {"broken"};
  call("AppLauncher", "C", "check", {"broken://x"});
  call("AppLauncher", "S", "start", {"broken://x"});
  EXPECT_EQ(answer("C"), "1 true");
  EXPECT_EQ(answer("S"), "9 false");
}

}  // namespace
}  // namespace vyr
