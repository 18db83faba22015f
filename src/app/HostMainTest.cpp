/*
 * Runs the host's command line inside the test process and checks how an app's own services join
 * the built-in ones. runHost turns words into an argv and passes hostMain a callback that
 * registers AppDevice, once under a name already taken and once under a new one. The exit status,
 * the captured output and the shared registry then show the outcome.
 */
#include "app/HostMain.h"

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "host/VYRDevice.h"

namespace vyr {
namespace {

// An app's service that took the class name of a built-in one.
class AppDevice : public VYRPlugin {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "VYRDevice"; }
};

// The words are copied in, so the pointers in argv stay valid and writable until hostMain returns.
int runHost(std::vector<std::string> words, const AppServices& appServices) {
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  return hostMain(static_cast<int>(argv.size()), argv.data(), appServices);
}

TEST(HostMainTest, TheProgramsVersionIsThePlatformVersionThePagesSee) {
  EXPECT_EQ(versionText(), "veyra " + VYRDevice::veyraVersion() + "\n");
}

TEST(HostMainTest, AnAppServiceUnderABuiltInClassNameStopsTheHostAtStartNamingIt) {
  ::testing::internal::CaptureStderr();
  int status = runHost({"host", "--version"}, [](VYRServiceRegistry& registry) { registry.add<AppDevice>("VYRDevice"); });
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, kExitFailed);
  EXPECT_NE(said.find("The service class name 'VYRDevice' is registered twice"), std::string::npos) << said;
}

TEST(HostMainTest, AnAppServiceUnderANewClassNameIsCreatedByThatName) {
  ::testing::internal::CaptureStdout();
  int status = runHost({"host", "--version"}, [](VYRServiceRegistry& registry) { registry.add<AppDevice>("AppDevice"); });
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, kExitOk);
  // The registered name picks the class, not className(): AppDevice calls itself VYRDevice, so the
  // casts are what tell the two apart.
  EXPECT_NE(dynamic_cast<AppDevice*>(VYRServiceRegistry::shared().create("AppDevice", nullptr).get()), nullptr);
  EXPECT_NE(dynamic_cast<VYRDevice*>(VYRServiceRegistry::shared().create("VYRDevice", nullptr).get()), nullptr)
      << "the built-in services are there too";
}

}  // namespace
}  // namespace vyr
