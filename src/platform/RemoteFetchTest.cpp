#include "platform/RemoteFetch.h"

#include <gtest/gtest.h>

#include <future>

#include "platform/testing/HostileHttpServer.h"

namespace vyr::platform {
namespace {

using testing::HostileServer;
using testing::closedPort;

bool anyUrl(const std::string&) { return true; }

TEST(RemoteFetchTest, HostileServersAreRefusedWithTheirReason) {
  HostileServer server;
  FetchLimits limits;
  limits.lowSpeedSeconds = 1;  // the slow server's wait, shortened
  struct Row {
    std::string url;
    std::optional<std::string> body;  // none: the fetch fails
    std::string failure;
  };
  const Row rows[] = {
      {server.url("/ok"), "hello", ""},
      {server.url("/missing"), std::nullopt, "HTTP status 404"},
      {server.url("/hops/5"), "last", ""},
      {server.url("/hops/6"), std::nullopt, "Number of redirects hit maximum amount"},
      {server.url("/to-file"), std::nullopt, "Unsupported protocol"},
      {server.url("/to-ftp"), std::nullopt, "Unsupported protocol"},
      {server.url("/chunked-25mb"), std::nullopt, "more than 20971520 bytes"},
      {server.url("/announced-25mb"), std::nullopt, "Maximum file size exceeded"},
      {server.url("/slow"), std::nullopt, "Timeout was reached"},
      {"http://127.0.0.1:" + std::to_string(closedPort()) + "/ok", std::nullopt, "Couldn't connect to server"},
      {"ftp://127.0.0.1:" + std::to_string(closedPort()) + "/x", std::nullopt, "Unsupported protocol"},
  };
  for (const auto& row : rows) {
    // Off the test's own thread, as the services fetch: another test of this program may have
    // made it the main thread, where fetches are refused.
    auto result = std::async(std::launch::async, [&] { return fetchRemote(row.url, anyUrl, limits); }).get();
    if (row.body) {
      ASSERT_TRUE(result.bytes) << row.url << ": " << result.failure;
      EXPECT_EQ(std::string(result.bytes->begin(), result.bytes->end()), *row.body) << row.url;
    } else {
      EXPECT_FALSE(result.bytes) << row.url;
      EXPECT_EQ(result.failure, row.failure) << row.url;
    }
  }
}

// The judge hears the URL and every redirect's target before it is asked for; a refused one
// is never requested, wherever in the chain it stands.
TEST(RemoteFetchTest, EveryUrlOfTheChainIsJudgedBeforeItIsRequested) {
  HostileServer allowed;
  HostileServer refused;
  std::string refusedUrl = refused.url("/ok");
  struct Row {
    std::string url;
    std::vector<std::string> judged;
  };
  const Row rows[] = {
      {refusedUrl, {refusedUrl}},
      {allowed.url("/to?" + refusedUrl), {allowed.url("/to?" + refusedUrl), refusedUrl}},
      {allowed.url("/to?" + allowed.url("/to?" + refusedUrl)),
       {allowed.url("/to?" + allowed.url("/to?" + refusedUrl)), allowed.url("/to?" + refusedUrl), refusedUrl}},
  };
  for (const auto& row : rows) {
    std::vector<std::string> judged;
    auto judge = [&](const std::string& url) {
      judged.push_back(url);
      return url.find(refusedUrl) != 0;
    };
    auto result = std::async(std::launch::async, [&] { return fetchRemote(row.url, judge); }).get();
    EXPECT_FALSE(result.bytes) << row.url;
    EXPECT_EQ(result.failure, "refused by the whitelist") << row.url;
    EXPECT_EQ(judged, row.judged) << row.url;
  }
  EXPECT_EQ(refused.requests("/ok"), 0);
  auto through = std::async(std::launch::async, [&] { return fetchRemote(allowed.url("/to?" + allowed.url("/ok")), anyUrl); }).get();
  ASSERT_TRUE(through.bytes) << through.failure;
  EXPECT_EQ(std::string(through.bytes->begin(), through.bytes->end()), "hello");
}

}  // namespace
}  // namespace vyr::platform
