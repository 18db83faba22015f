#include "host/VYRWhitelist.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <functional>
#include <thread>

#include "backends/sim/SimPlatform.h"
#include "base/testing/SmallStack.h"

namespace vyr {

namespace {

using Origins = std::vector<std::string>;

const Origins kReaderOrigins = {"file:///*", "content:///*", "data:///*"};

Origins withReaderOrigins(Origins more) {
  Origins all = kReaderOrigins;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

class VYRWhitelistTest : public ::testing::Test {
 protected:
  std::shared_ptr<vyr::sim::SimPlatform> sim = vyr::sim::SimPlatform::install();
};

using testing::runOnSmallStack;

struct DecisionRow {
  Origins origins;
  const char* url;
  bool allowed;
};

// D is "example.com".
TEST_F(VYRWhitelistTest, DecisionTable) {
  const DecisionRow rows[] = {
      {{"example.com"}, "HTTPS://EXAMPLE.COM/a/b", true},
      {{"example.com"}, "ftp://example.com/", false},
      {{"example.com"}, "http://sub.example.com/", false},
      {{"*.example.com"}, "http://example.com/", true},
      {{"*.example.com"}, "http://a.b.example.com/", true},
      {{"*.example.com"}, "http://myexample.com/", false},
      {{"example.com:81"}, "http://example.com:81/x", true},
      {{"example.com:81"}, "http://example.com/x", false},
      {{"example.com/app/*"}, "http://example.com/app", true},
      {{"example.com/app/*"}, "http://example.com/app/", true},
      {{"example.com/app/*"}, "http://example.com/app/x/y", true},
      {{"example.com/app/*"}, "http://example.com/application", false},
      {{"example.com/app"}, "http://example.com/app/x", false},
      {{"example.com/*"}, "http://example.com/any/path?q#f", true},
      {{"*://example.com"}, "gopher://example.com/", true},
      {{"*://example.com"}, "tel://example.com/", true},
      {{"*://example.com"}, "gopher://other.com/", false},
      {kReaderOrigins, "tel:+123456", false},
      {kReaderOrigins, "http://example.com/", false},
      {kReaderOrigins, "file:///any/path", true},
      {kReaderOrigins, "data:text/plain,hello", true},
      {kReaderOrigins, "content:///x", true},
      // A host of "*" opens every host on purpose; a scheme of its own needs no host.
      {{"http://*"}, "http://anything.org/x", true},
      {{"http://*"}, "https://anything.org/x", false},
      {{"tel://"}, "tel://123", true},
      // A WebSocket is governed as the http or https request its handshake is.
      {{"example.com"}, "ws://example.com/socket", true},
      {{"example.com"}, "WSS://example.com:8443/socket", true},
      {{"example.com"}, "ws://other.com/socket", false},
      {{"https://example.com"}, "ws://example.com/", false},
      {{"https://example.com"}, "wss://example.com/", true},
      {{"ws://example.com"}, "ws://example.com/", true},
      {kReaderOrigins, "ws://example.com/", false},
      // Port, query and fragment do not matter to an origin without a port.
      {{"example.com"}, "http://example.com:8080/?a#b", true},
  };
  for (const auto& row : rows) {
    VYRWhitelist whitelist(row.origins);
    sim->clearLog();
    EXPECT_EQ(whitelist.URLIsAllowed(row.url), row.allowed) << row.url;
    auto expectedLog = row.allowed ? std::vector<std::string>{}
                                   : std::vector<std::string>{std::string("ERROR whitelist rejection: url='") + row.url + "'"};
    EXPECT_EQ(sim->logLines(), expectedLog) << row.url;
  }
}

TEST_F(VYRWhitelistTest, StarGivesUnlimitedAccessAndLaterOriginsChangeNothing) {
  VYRWhitelist whitelist(withReaderOrigins({"*", "example.com", "bad\xff"}));
  EXPECT_EQ(sim->logLines(), std::vector<std::string>{"Unlimited access to network resources"});
  sim->clearLog();
  EXPECT_FALSE(whitelist.whitelist());
  EXPECT_FALSE(whitelist.permittedSchemes());
  for (const char* scheme : {"http", "tel", "gopher", "HTTP", ""}) EXPECT_TRUE(whitelist.schemeIsAllowed(scheme));
  for (const char* url : {"http://anything.org/x", "tel:1", "gopher://x/"}) EXPECT_TRUE(whitelist.URLIsAllowed(url));
  EXPECT_TRUE(sim->logLines().empty());
}

TEST_F(VYRWhitelistTest, SchemesGoverned) {
  VYRWhitelist whitelist(withReaderOrigins({"example.com", "Gopher://example.com"}));
  for (const char* scheme : {"http", "https", "ftp", "ftps", "ws", "wss", "file", "content", "data", "Gopher"})
    EXPECT_TRUE(whitelist.schemeIsAllowed(scheme)) << scheme;
  // Exact comparison: the caller's text is not lower-cased.
  for (const char* scheme : {"HTTP", "Https", "gopher", "tel", "mailto", ""})
    EXPECT_FALSE(whitelist.schemeIsAllowed(scheme)) << scheme;
  EXPECT_TRUE(whitelist.permittedSchemes());

  VYRWhitelist everyScheme({"example.com", "*://example.org"});
  EXPECT_FALSE(everyScheme.permittedSchemes());
  EXPECT_TRUE(everyScheme.schemeIsAllowed("tel"));
  EXPECT_EQ(everyScheme.whitelist()->size(), 3u);  // http and https for the first, one for the second
}

TEST_F(VYRWhitelistTest, RefusalsAreLoggedOnlyWhenAsked) {
  VYRWhitelist whitelist(kReaderOrigins);
  EXPECT_FALSE(whitelist.URLIsAllowed("http://example.com/", false));
  EXPECT_FALSE(whitelist.URLIsAllowed("tel:123", false));
  EXPECT_TRUE(sim->logLines().empty());
  EXPECT_FALSE(whitelist.URLIsAllowed("tel:123"));
  EXPECT_EQ(sim->logLines(), std::vector<std::string>{"ERROR whitelist rejection: url='tel:123'"});
}

TEST_F(VYRWhitelistTest, RejectionTextUsesTheFormat) {
  VYRWhitelist whitelist(kReaderOrigins);
  auto url = *Url::parse("http://Example.com/a%20b?q");
  EXPECT_EQ(whitelist.whitelistRejectionFormatString(), "ERROR whitelist rejection: url='%@'");
  EXPECT_EQ(whitelist.errorStringForURL(url), "ERROR whitelist rejection: url='http://Example.com/a%20b?q'");
  whitelist.setWhitelistRejectionFormatString("blocked <%@>");
  EXPECT_EQ(whitelist.errorStringForURL(url), "blocked <http://Example.com/a%20b?q>");
  EXPECT_FALSE(whitelist.URLIsAllowed(url));
  EXPECT_EQ(sim->logLines(), std::vector<std::string>{"blocked <http://Example.com/a%20b?q>"});
}

TEST_F(VYRWhitelistTest, DefaultSchemeOriginCoversEveryNetworkSchemeWhateverThePort) {
  VYRWhitelist whitelist(withReaderOrigins({"vyr-default-scheme://example.com/pub/*"}));
  for (const char* url : {"http://example.com/pub/x", "https://example.com:8443/pub", "FTP://EXAMPLE.COM/pub/a/b",
                          "ftps://example.com:990/pub/%7Eme"})
    EXPECT_TRUE(whitelist.URLIsAllowed(url)) << url;
  for (const char* url : {"http://example.com/private", "http://other.com/pub/x", "gopher://example.com/pub/x",
                          "http://example.com/pub/%3F/../../private", "http://example.com/pub/%23/../../private"})
    EXPECT_FALSE(whitelist.URLIsAllowed(url, false)) << url;
  // Without such an origin the marker scheme is not governed and adds nothing.
  VYRWhitelist plain({"*://example.com/pub/*"});
  EXPECT_TRUE(plain.URLIsAllowed("http://example.com/pub/x"));
}

TEST_F(VYRWhitelistTest, OriginsThatWouldMatchEverythingAreDropped) {
  const struct {
    std::string origin;
    const char* reason;
  } rows[] = {
      {"", "names no scheme, host, port or path"},
      {":abc", "names no scheme, host, port or path"},
      {"/*", "names no host"},
      {"http://", "names no host"},
      {":80", "names no host"},
      {"HTTPS:///*", "names no host"},
      {"*://", "names no host"},
      {"http://bad\xff.example.com/", "not readable"},
      {"http://example.com/" + std::string(100000, 'a') + "/*", "too large"},
      {std::string(100000, 'a') + ".com", "too large"},
  };
  for (const auto& row : rows) {
    sim->clearLog();
    VYRWhitelist whitelist(withReaderOrigins({row.origin}));
    auto lines = sim->logLines();
    ASSERT_EQ(lines.size(), 1u) << row.reason;
    EXPECT_TRUE(lines[0].starts_with("ERROR whitelist origin dropped: origin='")) << lines[0].substr(0, 80);
    EXPECT_NE(lines[0].find(row.reason), std::string::npos) << lines[0].substr(lines[0].size() - 80);
    EXPECT_EQ(whitelist.whitelist()->size(), 3u);
    EXPECT_EQ(whitelist.permittedSchemes()->size(), 3u);
    for (const char* url : {"http://evil.com/", "https://example.com/other"})
      EXPECT_FALSE(whitelist.URLIsAllowed(url, false)) << url;
  }
}

TEST_F(VYRWhitelistTest, TextThatIsNoUrlIsNeverAllowed) {
  VYRWhitelist limited(withReaderOrigins({"example.com"}));
  VYRWhitelist unlimited({"*"});
  sim->clearLog();
  for (const char* text : {"http://example.com/a b", "http://evil.com\\@example.com/", "http://a@b@example.com/",
                           "http://example.com/%zz", "http://example.com:70000/"}) {
    EXPECT_FALSE(limited.URLIsAllowed(text, false)) << text;
    EXPECT_FALSE(unlimited.URLIsAllowed(text, false)) << text;
  }
  EXPECT_TRUE(sim->logLines().empty());
  EXPECT_FALSE(limited.URLIsAllowed("http://example.com/a b"));
  EXPECT_EQ(sim->logLines(), std::vector<std::string>{"ERROR whitelist rejection: url='http://example.com/a b'"});
}

// A whitelist with a guarded path under each kind of origin.
const Origins kGuarded = withReaderOrigins({
    "good.com",
    "*.good.org",
    "good.net/app/*",
    "good.io:8443/api/*",
    "vyr-default-scheme://good.dev/pub/*",
    "good.edu/app/*.html",
});

TEST_F(VYRWhitelistTest, GuardedFixtureStillAdmitsWhatItNames) {
  VYRWhitelist whitelist(kGuarded);
  for (const char* url : {
           "http://good.com/", "HTTP://GOOD.COM/", "hTtPs://A.Good.Org/", "https://user:pw@GOOD.com:444/x", "http://good.org/", "https://a.b.good.org/x",
           "http://good.net/app", "http://good.net/app/x/y?q#f", "http://good.net/app/./x", "http://good.net/x/../app/y",
           "https://good.io:8443/api/v1", "ftp://good.dev/pub/file", "ftps://good.dev:21/pub/", "http://good.edu/app/a/b.html",
           "http://good.edu/app/x.php%2500.html",  // a literal "%00" in the name, not a NUL
           "file:///etc/hosts", "data:,x"})
    EXPECT_TRUE(whitelist.URLIsAllowed(url)) << url;
}

TEST_F(VYRWhitelistTest, AdversarialUrlsNeverReachARefusedOrigin) {
  VYRWhitelist whitelist(kGuarded);
  for (const char* url : {
           // Userinfo, fragments and queries in front of the allowed name.
           "http://good.com@evil.com/", "http://good.com:80@evil.com/", "http://user@good.com@evil.com/",
           "http://evil.com#@good.com/", "http://evil.com?@good.com/", "http://evil.com/good.com",
           "http://evil.com/@good.com", "http://good.com%40evil.com/", "http://good.com%2f@evil.com/",
           // Backslashes, which some parsers read as slashes.
           "http://evil.com\\@good.com/", "http://evil.com\\.good.com/", "http:\\\\good.com\\",
           // Look-alike hosts and case.
           "http://good.com.evil.com/", "http://GOOD.COM.evil.com/", "http://evilgood.org/", "http://good.org.evil.com/",
           "http://evil.com%2egood.org/", "http://good.com./", "HTTP://EVIL.COM/", "hTtP://evil.com/",
           "http:evil.com", "http:///good.com/", "http://good.com\x01/", "http://good%00.com/",
           // IPv6 and IPv4 literals.
           "http://[::1]/", "http://[::1]:80/", "http://[::ffff:127.0.0.1]/", "http://[good.com]/", "http://127.0.0.1/",
           // Ports.
           "http://good.io/api/x", "http://good.io:443/api/x", "http://good.io:8443/apix", "http://good.io:08443/api/../x",
           // Paths that climb out of an allowed prefix, written plainly or through escapes.
           "http://good.net/application", "http://good.net/APP/x", "http://good.net//app/x",
           "http://good.net/app/../secret", "http://good.net/app/x/../../secret",
           "http://good.net/app/%2e%2e/secret", "http://good.net/app/%2E%2e/secret", "http://good.net/app/.%2e/secret",
           "http://good.net/app/%2e./secret", "http://good.net/app/..%2fsecret", "http://good.net/app%2f..%2fsecret",
           // An escaped slash is a separator to some servers and part of a name to others: a
           // root-level "app%2fsecret" is not inside "/app/".
           "http://good.net/app%2fsecret", "http://good.net/app/x%2f..%2f..%2fsecret", "http://good.net/app/x%2F..%2F..%2Fsecret",
           "http://good.net/app/..%5csecret", "http://good.net/app/..%5Csecret", "http://good.net/app/%00/../../secret",
           "http://good.net/app%00/x", "http://good.net/app/%ff/x", "http://good.net/app/%23/../../secret",
           "http://good.net/app/%3f/../../secret", "http://good.net/app%0a",
           "http://good.edu/app/x.php%00.html", "http://good.edu/app/x.html%00.php", "http://good.edu/app/../x.html",
           // The marker origin: its host and path only, network schemes only.
           "http://good.dev/private", "http://good.dev/pub/%3f/../../private", "http://good.dev/pub/%23/../../private",
           "http://good.dev/pub/..%2fprivate", "gopher://good.dev/pub/x",
           // Schemes the whitelist does not govern, and those no origin names.
           "ftp://good.com/", "javascript:alert(1)", "gopher://good.com/", "tel:good.com",
       }) {
    sim->clearLog();
    EXPECT_FALSE(whitelist.URLIsAllowed(url)) << url;
    EXPECT_EQ(sim->logLines(), std::vector<std::string>{std::string("ERROR whitelist rejection: url='") + url + "'"})
        << url;
  }
}

TEST_F(VYRWhitelistTest, VeryLongUrlsOnASmallStackGetAnAnswer) {
  VYRWhitelist whitelist(kGuarded);
  const std::string two(2 * 1024 * 1024, 'a');
  std::string climbing = "http://good.net/app";
  while (climbing.size() < 2 * 1024 * 1024) climbing += "/%2e%2e/app";
  runOnSmallStack([&] {
    EXPECT_TRUE(whitelist.URLIsAllowed("http://good.net/app/" + two, false));
    EXPECT_TRUE(whitelist.URLIsAllowed("http://" + two + ".good.org/", false));
    EXPECT_FALSE(whitelist.URLIsAllowed("http://" + two + ".evil.org/", false));
    EXPECT_TRUE(whitelist.URLIsAllowed(climbing, false));
    EXPECT_FALSE(whitelist.URLIsAllowed(climbing + "/../../x", false));
    EXPECT_FALSE(whitelist.URLIsAllowed("http://good.edu/app/" + two + "/x.php", false));
    EXPECT_TRUE(whitelist.URLIsAllowed("http://good.edu/app/" + two + ".html", false));
  });
}

TEST_F(VYRWhitelistTest, ConcurrentDecisionsAgreeWithSequentialOnes) {
  const VYRWhitelist whitelist(kGuarded);
  const std::vector<std::string> urls = {"http://good.com/", "http://evil.com/", "https://a.good.org/x",
                                         "http://good.net/app/%2e%2e/x", "https://good.io:8443/api/v", "tel:1",
                                         "ftp://good.dev/pub/x", "http://good.edu/app/a.html"};
  std::vector<bool> expected;
  for (const auto& url : urls) expected.push_back(whitelist.URLIsAllowed(url, false));
  std::atomic<int> disagreements{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 300; ++round)
        for (std::size_t i = 0; i < urls.size(); ++i)
          if (whitelist.URLIsAllowed(urls[i], true) != expected[i]) ++disagreements;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(disagreements.load(), 0);
  EXPECT_EQ(sim->logLines().size(), 6u * 300u * 3u);  // three refused URLs, one line per refusal
}

}  // namespace

}  // namespace vyr
