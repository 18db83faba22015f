// Every road from the page to the host carries the same command and brings back the same
// answer: the "tandle" navigation, the fragment navigations, and the exec requests.
#include <functional>

#include "base/Url.h"
#include "host/testing/HostTestFixture.h"

namespace vyr {
namespace {

using testing::ContainerTest;
using testing::kEchoFeature;

class BridgeSignalsTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    app.config(kEchoFeature);
    start();
  }
  // A navigation as the page's bridge starts it; true when the web view was let go there.
  bool navigate(const std::string& url) {
    auto request = std::make_shared<platform::UrlRequest>();
    request->url = Url::parse(url).value();
    request->mainDocumentUrl = request->url;
    web().navigate(request, platform::NavigationType::Other);
    return web().navigationAnswers().back();
  }
  // An exec request from this container's page, decided on a loader thread.
  sim::SimResponse exec(platform::Headers headers) {
    platform::UrlRequest request;
    request.url = Url::parse("file:///!tandle_exec").value();
    request.headers = std::move(headers);
    return sim->loading().load(request);
  }
  std::string pageUrl() const { return vc->webView->currentRequest()->url.absoluteString(); }
};

TEST_F(BridgeSignalsTest, EverySignalDeliversTheCommandAndItsAnswer) {
  const std::string home = pageUrl();
  long requestNumber = 0;
  struct Signal {
    std::string name;
    std::function<void()> send;
  } signals[] = {
      {"tandle", [&] { EXPECT_FALSE(navigate("tandle://ready")); }},
      {"fetching fragment", [&] { EXPECT_FALSE(navigate(home + "#%02")); }},
      {"carrying fragment",
       [&] { EXPECT_FALSE(navigate(home + "#%01" + percentEscapeComponent(page().takeQueuedBatch()))); }},
      {"poke",
       [&] {
         auto response = exec({{"User-Agent", vc->userAgent()}, {"rc", std::to_string(++requestNumber)}});
         EXPECT_TRUE(response.claimed);
         EXPECT_EQ(response.response->statusCode, 200);
       }},
      {"exec with commands",
       [&] {
         auto response = exec({{"vc", std::to_string(vc->identity())},
                               {"rc", std::to_string(++requestNumber)},
                               {"cmds", page().takeQueuedBatch()}});
         EXPECT_FALSE(response.claimed) << "passed on to the loading system";
       }},
  };
  std::size_t delivered = 0;
  for (const auto& signal : signals) {
    SCOPED_TRACE(signal.name);
    std::string id = "Echo" + std::to_string(delivered);
    page().queueCommand(Value(id), "Echo", "echo", {Value(Object{{"same", Value("answer")}})});
    signal.send();
    sim->loop().drain();
    ASSERT_EQ(page().callbacks().size(), ++delivered);
    const auto& answer = page().callbacks().back();
    EXPECT_EQ(answer.callbackId, id);
    EXPECT_EQ(answer.status, 1);
    EXPECT_EQ(answer.messageJson, R"({"same":"answer"})");
    EXPECT_FALSE(answer.keepCallback);
    EXPECT_EQ(echo().calls.back(), id);
    EXPECT_EQ(page().queuedCount(), 0u);
    EXPECT_EQ(pageUrl(), home) << "no signal leaves the page";
  }
  EXPECT_EQ(echo().calls.size(), delivered) << "each command ran once";
  EXPECT_EQ(countLogged("Resetting plugins due to page load."), 1);
}

}  // namespace
}  // namespace vyr
