/*
 * Holds the expressions a whitelist gives for WebSocket URLs against the whitelist's own verdict
 * on the same URL text. The tests build a VYRWhitelist from origins and ask it for
 * webSocketUrlExpressions(); two of them then compare what those expressions match with what
 * URLIsAllowed answers. The last looks only at the list itself, where no list and an empty list
 * mean opposite things.
 */
#include "host/WebSocketUrlExpression.h"

#include <gtest/gtest.h>

#include "backends/sim/SimPlatform.h"
#include "base/Regex.h"
#include "host/VYRWhitelist.h"

namespace vyr {
namespace {

class WebSocketUrlExpressionTest : public ::testing::Test {
 protected:
  // One match is enough, so an empty list opens nothing. An expression that does not compile fails
  // the test, but the loop goes on to the next one.
  bool anyMatches(const std::vector<std::string>& expressions, const std::string& url) {
    for (const auto& text : expressions) {
      auto expression = Regex::compile(text);
      EXPECT_TRUE(expression) << text;
      if (expression && expression->matchAtStart(url) == Regex::Outcome::Match) return true;
    }
    return false;
  }
  std::shared_ptr<sim::SimPlatform> sim = sim::SimPlatform::install();
};

// Every origin against every URL, written as the engine writes them: an expression never opens
// what the whitelist refuses, and opens all it allows unless a path limit meets an escape.
TEST_F(WebSocketUrlExpressionTest, ExpressionsOpenWhatTheWhitelistAllowsAndNothingElse) {
  // Each entry is the origin list of one whitelist; the last has two, so a URL may be opened by
  // either.
  const std::vector<std::string> origins[] = {
      {"http://127.0.0.1/*"}, {"example.com"}, {"*.example.com"}, {"HTTPS://Example.COM:8443/*"},
      {"ws://example.com/app/*"}, {"example.com/app"}, {"example.com/a*b"}, {"*://example.com"},
      {"http://*/*"}, {"wss://*:9000/*"}, {"vyr-default-scheme://example.com/x/*"}, {"http://exa_mple.com/*"},
      {"file:///*", "data:///*"}, {"http://example.com/a?b"}, {"http://example.com/a b/*"}, {"http://bücher.example/*"},
      {"http://u@example.com/*"}, {"example.com/*", "http://127.0.0.1:8080/*"}};
  const std::string urls[] = {
      "ws://127.0.0.1/", "ws://127.0.0.1:8080/x", "wss://127.0.0.1/", "ws://localhost/", "ws://user@127.0.0.1/",
      "ws://127.0.0.1@evil.example/", "ws://127.0.0.1.evil.example/", "ws://evil.example/127.0.0.1/",
      "ws://example.com/", "wss://example.com/", "ws://example.com:81/", "ws://a.b.example.com/",
      "ws://myexample.com/", "ws://a_b.example.com/", "ws://example.com.evil.example/", "wss://example.com:8443/x",
      "wss://example.com/x", "ws://example.com:8443/x", "ws://example.com/app", "ws://example.com/app/",
      "ws://example.com/app/x?y=1", "ws://example.com/application", "ws://example.com/app?x",
      "ws://example.com/axxb", "ws://example.com/a/b", "ws://example.com/ab?q", "ws://example.com/abc",
      "ws://example.com/a?b", "ws://example.com/x/y", "ws://example.com:9/x/", "ws://[::1]:9000/",
      "wss://h.example:9000/p", "wss://h.example:9001/p", "ws://h.example:9000/p", "ws://exa_mple.com/",
      "ws://u@example.com/", "ws://example.com/a%20b/", "ws://xn--bcher-kva.example/"};
  for (const auto& list : origins) {
    VYRWhitelist whitelist(list);
    auto expressions = whitelist.webSocketUrlExpressions();
    // An empty list passes, as for file and data origins; only a missing list stops the test.
    ASSERT_TRUE(expressions) << list.front();
    for (const auto& url : urls) {
      bool allowed = whitelist.URLIsAllowed(url, false);
      bool opened = anyMatches(*expressions, url);
      EXPECT_FALSE(opened && !allowed) << list.front() << " opens " << url;
      // A path limit stops at "%", so with an escape only the check above holds: closed though
      // allowed is accepted, open though refused is not.
      if (url.find('%') == std::string::npos) {
        EXPECT_EQ(opened, allowed) << list.front() << ", " << url;
      }
    }
  }
}

// The expressions cannot decode: a path limit meeting an escape stays closed; without a limit
// the path does not matter.
TEST_F(WebSocketUrlExpressionTest, EscapedPathsOpenOnlyWhereThePathIsNotLimited) {
  struct Row {
    const char* origin;
    const char* url;
    bool allowed;
    bool opened;
  };
  const Row rows[] = {
      {"example.com/app/*", "ws://example.com/app/%41", true, false},
      {"example.com/app/*", "ws://example.com/%61pp/x", true, false},
      {"example.com/app/*", "ws://example.com/app/%2F..", false, false},
      {"example.com", "ws://example.com/%41", true, true},
      {"example.com", "ws://example.com/a%2Fb", true, true},
  };
  for (const auto& row : rows) {
    VYRWhitelist whitelist({row.origin});
    EXPECT_EQ(whitelist.URLIsAllowed(std::string_view(row.url), false), row.allowed) << row.origin << ", " << row.url;
    // The list is dereferenced unchecked, so a row with the origin "*" cannot go in this table.
    EXPECT_EQ(anyMatches(*whitelist.webSocketUrlExpressions(), row.url), row.opened) << row.origin << ", " << row.url;
  }
}

TEST_F(WebSocketUrlExpressionTest, UnlimitedAccessNeedsNoExpressionsAndNoNetworkOriginOpensNothing) {
  // No list means there is nothing to limit, whereas the empty list below closes every socket.
  EXPECT_EQ(VYRWhitelist({"*"}).webSocketUrlExpressions(), std::nullopt);
  EXPECT_EQ(VYRWhitelist({"file:///*"}).webSocketUrlExpressions(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vyr
