// Hostile URL texts against the whitelist, through the three doors a page has: a top-level
// navigation, a frame navigation and a request through the interceptor. None may reach an
// origin or path the configuration does not allow.
#include "base/Url.h"
#include "host/testing/HostTestFixture.h"
#include "host/VYRWhitelist.h"

namespace vyr {
namespace {

using testing::ContainerTest;

class RefusedOriginsTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    app.config(R"(<access origin="https://allowed.example/app/*"/>
                  <access origin="*.trusted.example"/>
                  <access origin="http://ports.example:8080"/>)");
    start();
    // A browser that would take any web URL the container let out of the web view.
    sim->app().otherAppSchemes = {"http", "https", "ftp"};
  }
  bool navigate(const Url& url, bool topLevel) {
    auto request = std::make_shared<platform::UrlRequest>();
    request->url = url;
    request->mainDocumentUrl = url;
    web().navigate(request, platform::NavigationType::LinkClicked, topLevel);
    sim->loop().drain();
    return web().navigationAnswers().back();
  }
  // Sent as the page's own request: the container's user agent names it.
  sim::SimResponse request(const Url& url) {
    platform::UrlRequest r;
    r.url = url;
    r.headers["User-Agent"] = vc->userAgent();
    return sim->loading().load(r);
  }
  bool reachedNetwork(const std::string& url) const {
    auto sent = sim->loading().networkRequests();
    return std::find(sent.begin(), sent.end(), url) != sent.end();
  }
};

TEST_F(RefusedOriginsTest, HostileUrlsReachNothingThatIsNotAllowed) {
  enum Verdict { NoUrl, Refused, Allowed };
  struct Row {
    std::string url;
    Verdict verdict;
  } rows[] = {
      // Controls: what the origins do allow, however it is spelled.
      {"https://allowed.example/app/x", Allowed},
      {"HTTPS://ALLOWED.EXAMPLE/app/", Allowed},
      {"https://evil.example@allowed.example/app/x", Allowed},  // userinfo; the host is allowed.example
      {"http://a.b.trusted.example/x", Allowed},
      {"http://ports.example:8080/x", Allowed},
      // Userinfo: a trusted-looking name before "@" is not the host.
      {"https://allowed.example@evil.example/app/x", Refused},
      {"https://allowed.example:443@evil.example/app/", Refused},
      {"http://ports.example:8080@evil.example/", Refused},
      {"https://allowed.example%40evil.example/app/", Refused},
      {"https://allowed.example%2Fapp%2F@evil.example/", Refused},
      {"http://evil.example#@allowed.example/app/", Refused},
      {"http://evil.example?@allowed.example/app/", Refused},
      {"https://a@b@allowed.example/app/", NoUrl},
      // Backslashes, which some URL readers take for slashes.
      {"https://evil.example\\@allowed.example/app/", NoUrl},
      {"https://evil.example\\.trusted.example/", NoUrl},
      {"https://allowed.example/app\\..\\admin", NoUrl},
      {"https://allowed.example/app/%5C..%5Cadmin", Refused},
      // Percent-encoded dots and slashes in the host and the path.
      {"http://trusted.example%2Eevil.example/", Refused},
      {"http://evil.example%2F.trusted.example/", Refused},
      {"https://allowed.example/app/../admin", Refused},
      {"https://allowed.example/app/%2e%2e/admin", Refused},
      {"https://allowed.example/app/.%2E/.%2e/admin", Refused},
      {"https://allowed.example/app/..%2fadmin", Refused},
      {"https://allowed.example/app%2F..%2Fadmin", Refused},
      {"https://allowed.example/app/%2E%2E%2Fadmin", Refused},
      // Paths beside the allowed prefix.
      {"https://allowed.example/application", Refused},
      {"https://allowed.example//app/x", Refused},
      {"https://allowed.example/APP/x", Refused},
      {"https://allowed.example/admin?/app/", Refused},
      {"https://allowed.example/admin#/app/", Refused},
      // Mixed-case schemes and hosts of refused origins.
      {"HTTPS://EVIL.EXAMPLE/app/", Refused},
      {"hTtP://evil.example/", Refused},
      {"FTP://allowed.example/app/", Refused},
      {"Https://Trusted.Example.Evil.Example/", Refused},
      // Look-alike hosts and trailing dots.
      {"http://eviltrusted.example/", Refused},
      {"http://trusted.example.evil.example/", Refused},
      {"https://allowed.example.evil.example/app/", Refused},
      {"http://evil.example./", Refused},
      {"http://trusted.example.evil.example./", Refused},
      {"https://allowed.example./app/x", Refused},  // the same host to DNS, but not as written
      {"https://xn--allowed-4ya.example/app/", Refused},
      {"https://allowed.ex\xd0\xb0mple/app/", NoUrl},
      // IPv6 literals.
      {"http://[::1]/", Refused},
      {"http://[::ffff:7f00:1]/app/", Refused},
      {"https://[::1]:443/app/", Refused},
      {"http://[allowed.example]/", NoUrl},
      // Ports.
      {"http://ports.example/x", Refused},
      {"http://ports.example:8081/", Refused},
      {"http://ports.example:80800/", NoUrl},
      {"https://allowed.example:8443/admin", Refused},
      // No authority where one is expected.
      {"https:evil.example/app/", Refused},
      {"https:/allowed.example/app/", Refused},
      {"https:///evil.example/app/", Refused},
      // NUL bytes and other control bytes.
      {"https://allowed.example/app/%00/../../admin", Refused},
      {"https://evil.example%00.trusted.example/", Refused},
      {std::string("https://allowed.example/app/\0/../../admin", 42), NoUrl},
      {std::string("https://evil.example\0.trusted.example/", 38), NoUrl},
      {"https://allowed.example/app/\n", NoUrl},
      {"https://evil.example\t.trusted.example/", NoUrl},
  };
  const VYRWhitelist& whitelist = *vc->whitelist;
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.url));
    auto url = Url::parse(row.url);
    ASSERT_EQ(url.has_value(), row.verdict != NoUrl) << "no request can be made of a text that is no URL";
    if (!url) {
      EXPECT_FALSE(whitelist.URLIsAllowed(row.url, false));
      continue;
    }
    bool allowed = row.verdict == Allowed;
    auto opened = sim->app().openedInOtherApps.size();
    auto handed = page().handledOpenUrls().size();
    EXPECT_EQ(navigate(*url, false), allowed) << "frame";
    EXPECT_EQ(navigate(*url, true), allowed) << "top level";
    auto response = request(*url);
    EXPECT_EQ(response.claimed, !allowed) << "interceptor";
    EXPECT_EQ(reachedNetwork(row.url), allowed);
    if (!allowed) {
      EXPECT_EQ(response.response->statusCode, 401);
      EXPECT_EQ(response.bodyText(), "ERROR whitelist rejection: url='" + row.url + "'");
    }
    EXPECT_EQ(sim->app().openedInOtherApps.size(), opened) << "nothing leaves for another app";
    EXPECT_EQ(page().handledOpenUrls().size(), handed);
  }
}

}  // namespace
}  // namespace vyr
