#include <gtest/gtest.h>

#include "host/testing/HostTestFixture.h"
#include "platform/Fatal.h"

namespace vyr {
namespace {

// Another class that wants the name a service already has.
class NamedLikeEcho : public VYRPlugin {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "EchoService"; }
};

TEST(VYRServiceRegistryTest, AClassNameNamesOneClass) {
  VYRServiceRegistry registry;
  registry.add<testing::EchoService>("EchoService");
  registry.add<testing::EchoService>("EchoService");  // the same class again: nothing changes
  EXPECT_NE(dynamic_cast<testing::EchoService*>(registry.create("EchoService", nullptr).get()), nullptr);
  try {
    registry.add<NamedLikeEcho>("EchoService");
    FAIL() << "a second class under a taken name was entered";
  } catch (const platform::FatalAssertion& refused) {
    EXPECT_NE(refused.message().find("'EchoService' is registered twice"), std::string::npos) << refused.message();
  }
  EXPECT_NE(dynamic_cast<testing::EchoService*>(registry.create("EchoService", nullptr).get()), nullptr)
      << "the first class keeps its name";
  EXPECT_EQ(registry.create("echoservice", nullptr), nullptr) << "names are exact";
}

}  // namespace
}  // namespace vyr
