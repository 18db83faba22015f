#include "host/VYRCommandDelegateImpl.h"

#include <cmath>

#include "base/Json.h"
#include "host/testing/HostTestFixture.h"

namespace vyr {
namespace {

using testing::ContainerTest;

// A result reaches the page both as the script text and as the call in pieces, for engines
// that pass arguments as values: the two must say the same, whatever the message.
TEST_F(ContainerTest, ResultCallInPiecesSaysWhatItsScriptSays) {
  app.config("");
  start();
  auto delegate = vc->commandDelegate();
  struct Row {
    std::shared_ptr<VYRPluginResult> result;
    bool keep;
  };
  std::vector<Row> rows;
  rows.push_back({VYRPluginResult::messageAsString(VYRCommandStatus::Ok, "quote \" and \u2028 line"), false});
  rows.push_back({VYRPluginResult::messageAsDictionary(VYRCommandStatus::Error, Object{{"code", Value(3)}}), true});
  rows.push_back({VYRPluginResult::messageAsDouble(VYRCommandStatus::Ok, std::nan("")), false});  // not encodable
  rows.push_back({VYRPluginResult::initWithStatus(VYRCommandStatus::NoResult, std::nullopt), true});
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    rows[i].result->setKeepCallbackAsBool(rows[i].keep);
    delegate->sendPluginResult(*rows[i].result, "Id." + std::to_string(i));
    sim->loop().drain();
    ASSERT_EQ(web().calls().size(), i + 1);
    const platform::PageCall& call = web().calls().back();
    EXPECT_EQ(call.function, "veyra.require('veyra/exec').nativeCallback");
    auto arguments = parseJson(call.argumentsJson);
    ASSERT_TRUE(arguments && arguments->isArray() && arguments->asArray().size() == 4u) << call.argumentsJson;
    const Array& a = arguments->asArray();
    const sim::PageCallback& seen = page().callbacks().back();
    EXPECT_EQ(a[0].asString(), seen.callbackId);
    EXPECT_EQ(a[1].asDouble(), seen.status);
    ASSERT_TRUE(seen.message);
    EXPECT_EQ(a[2], *seen.message);
    EXPECT_EQ(a[3].asDouble() != 0, seen.keepCallback);
  }
}

// Services ask the same question as the navigation decision, whatever case the scheme is in.
TEST_F(ContainerTest, WhitelistQuestionOfServicesIgnoresTheSchemesCase) {
  app.config(R"(<access origin="allowed.example" />)");
  start();
  auto delegate = vc->commandDelegate();
  const struct {
    const char* url;
    bool allowed;
  } rows[] = {
      {"HTTPS://blocked.example/", false}, {"Http://blocked.example/x", false}, {"HTTP://allowed.example/", true},
      {"https://allowed.example/", true},  {"TEL:123", true},
  };
  for (const auto& row : rows) EXPECT_EQ(delegate->URLIsWhitelisted(*Url::parse(row.url)), row.allowed) << row.url;
}

}  // namespace
}  // namespace vyr
