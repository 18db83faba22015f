/*
 * Writes a new service project from text templates. createPlugin checks the name and the target
 * folder, derives the module and host names from the class name, has createApp lay down the app,
 * then fills the placeholders and writes the C++, build, test and page files around it. The
 * templates depend on each other: the action name echo, its error text and the feature name recur
 * in several of them, so a change to one must be carried to the rest. They are raw strings, so
 * none may contain a closing parenthesis directly followed by a double quote.
 */
#include "app/PluginTemplate.h"

#include <cctype>
#include <regex>

#include "app/AppTemplate.h"
#include "base/Text.h"

namespace vyr {
namespace {

// The texts below name the class @NAME@, its module @MODULE@ and its host @HOST@.
const char* kCMakeLists = R"(cmake_minimum_required(VERSION 3.25)
project(@NAME@ LANGUAGES C CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)

# The installed kit: cmake -B build -DCMAKE_PREFIX_PATH=<veyra's prefix>
find_package(Veyra REQUIRED)

# The service, in a library that the host and the tests share.
add_library(@NAME@_service STATIC src/@NAME@.cpp)
target_include_directories(@NAME@_service PUBLIC src)
target_link_libraries(@NAME@_service PUBLIC Veyra::host)

# The app's own host: veyra with the built-in services and @NAME@ (build/bin/@HOST@ run app).
veyra_add_app_host(@HOST@ SERVICES @NAME@ LIBRARIES @NAME@_service)

# The service's tests, on the simulated platform (ctest --test-dir build).
enable_testing()
find_package(GTest REQUIRED)
add_executable(@NAME@_tests test/@NAME@Test.cpp)
target_link_libraries(@NAME@_tests PRIVATE @NAME@_service Veyra::sim GTest::gtest_main)
include(GoogleTest)
gtest_discover_tests(@NAME@_tests)
)";

const char* kHeader = R"(#pragma once
// The @NAME@ service. The page reaches it as the feature "@NAME@" that app/config.xml declares,
// through its page module veyra.@MODULE@ (app/www/@MODULE@.js).
#include "host/VYRPlugin.h"

class @NAME@ : public vyr::VYRPlugin {
 public:
  using vyr::VYRPlugin::VYRPlugin;
  std::string className() const override { return "@NAME@"; }
  const ActionTable& actions() const override;

  // echo(text): answers the text; a text is all it takes, anything else is an error.
  void echo(const vyr::VYRInvokedUrlCommand& command);
};
)";

// The action table is a function static, built on the first call and shared by every instance of
// the class. echo checks for a missing argument before it looks at the type, and sends a result on
// both paths, so the page hears of a failure too.
const char* kSource = R"(#include "@NAME@.h"

#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"

using vyr::VYRCommandStatus;
using vyr::VYRPluginResult;

const vyr::VYRPlugin::ActionTable& @NAME@::actions() const {
  static const ActionTable table = makeActions<@NAME@>({{"echo", &@NAME@::echo}});
  return table;
}

void @NAME@::echo(const vyr::VYRInvokedUrlCommand& command) {
  auto text = command.argumentAtIndex(0);
  auto result = text && text->isString() ? VYRPluginResult::messageAsString(VYRCommandStatus::Ok, text->asString())
                                         : VYRPluginResult::messageAsString(VYRCommandStatus::Error, "echo takes a text");
  commandDelegate()->sendPluginResult(*result, command.callbackId());
}
)";

// SetUp keeps an order: the base fixture first, then the service's declaration, then the config
// built from declaredFeatures(), and start() last. Each test has its own callback id and reads its
// answers back by it.
const char* kTest = R"(#include "@NAME@.h"

#include <gtest/gtest.h>

#include "host/testing/HostTestFixture.h"

namespace {

// The app declares the service, the page calls it and the test reads what reached the page.
class @NAME@Test : public vyr::testing::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    declareService<@NAME@>("@NAME@", "@NAME@");
    app.config(declaredFeatures());
    start();
  }
};

TEST_F(@NAME@Test, EchoAnswersItsText) {
  call("@NAME@", "@NAME@1", "echo", {vyr::Value("hello")});
  auto got = answers("@NAME@1");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].status, static_cast<int>(vyr::VYRCommandStatus::Ok));
  EXPECT_EQ(got[0].message, vyr::Value("hello"));
}

TEST_F(@NAME@Test, EchoOfAnythingButTextIsAnError) {
  call("@NAME@", "@NAME@2", "echo", {vyr::Value(42)});
  auto got = answers("@NAME@2");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].status, static_cast<int>(vyr::VYRCommandStatus::Error));
  EXPECT_EQ(got[0].message, vyr::Value("echo takes a text"));
}

}  // namespace
)";

// bridge.needs runs before the object with echo is returned. The text travels as a list of one,
// which the C++ echo reads at index 0.
const char* kModule = R"(// The @NAME@ service. Feature "@NAME@", class @NAME@.
veyra.defineModule('@MODULE@', function (bridge) {
  // An app whose config.xml lacks the feature gets an error naming this line at once.
  bridge.needs('@NAME@', '@NAME@');
  return {
    echo: function (text) { return bridge.call('@NAME@', 'echo', [text]); }
  };
});
)";

// TypeScript merges interfaces of the same name in a namespace, so this Modules adds its member to
// others declared in Veyra.
const char* kTypes = R"(declare namespace Veyra {
  interface Modules {
    /** The @NAME@ service. Feature "@NAME@", class @NAME@. */
    @MODULE@: @NAME@Module;
  }

  interface @NAME@Module {
    /** Answers the text; rejects with "echo takes a text" for anything else. */
    echo(text: string): Promise<string>;
  }
}
)";

}  // namespace

Expected<void> createPlugin(const std::string& name, const std::filesystem::path& parent) {
  namespace fs = std::filesystem;
  // regex_match must cover the whole name, so an empty one, Clip-Board and ../Up are refused. That
  // also keeps parent / name a single folder directly inside parent.
  if (!std::regex_match(name, std::regex("[A-Z][A-Za-z0-9_]*")))
    return fail("the service's name " + name + " is no class name: a letter A-Z, then letters, digits or _");
  fs::path dir = parent / name;
  std::error_code ec;
  if (fs::exists(dir, ec)) return fail(dir.string() + " exists already");
  std::string module = name;
  // Only the first letter is lowered here, while the host name is lowered throughout: TextTools
  // gives the module textTools and the host texttools-host. The cast is needed because tolower is
  // undefined for negative char values.
  module[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(module[0])));
  std::string host = toLower(name) + "-host";
  auto text = [&](const char* pattern) {
    return fillPlaceholders(pattern, {{"@NAME@", name}, {"@MODULE@", module}, {"@HOST@", host}});
  };
  // The app goes into a folder inside dir, so the check that dir is new has to come first. A
  // failure returns here, before the service's own files are written.
  VYR_TRY(createApp(dir / "app", OwnService{name, module}));
  return writeFiles({
      {dir / "CMakeLists.txt", text(kCMakeLists)},
      {dir / "src" / (name + ".h"), text(kHeader)},
      {dir / "src" / (name + ".cpp"), text(kSource)},
      {dir / "test" / (name + "Test.cpp"), text(kTest)},
      {dir / "app" / "www" / (module + ".js"), text(kModule)},
      {dir / "app" / "types" / (module + ".d.ts"), text(kTypes)},
  });
}

}  // namespace vyr
