// What a page can make the engine connect to without a request of its own: link hints, links
// to new windows and downloads. To an origin the whitelist refuses, none of them connects; and
// no download, from anywhere, writes a file.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "base/Text.h"
#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/LoopbackServer.h"

namespace vyr::e2e {
namespace {

// Counts the connections made to a port of 127.0.0.1, and closes each at once.
class ConnectionRecorder {
 public:
  ConnectionRecorder() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(listener_, 16);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      for (int fd; (fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        ++connections_;
        ::close(fd);
      }
    });
  }
  ~ConnectionRecorder() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }
  int connections() const { return connections_.load(); }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::thread thread_;
};

TEST_F(HostStory, NoHintLinkOrDownloadConnectsToARefusedOrigin) {
  // "localhost" names the recorder's address, and the whitelist allows only 127.0.0.1.
  writeApp(R"(<access origin="http://127.0.0.1/*" />)",
           R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body></body></html>)");
  start();
  struct Case {
    const char* what;
    const char* script;  // with REFUSED for the refused origin
  };
  const Case cases[] = {
      {"preconnect", "var l = document.createElement('link'); l.rel = 'preconnect'; l.href = 'REFUSED/'; document.head.appendChild(l);"},
      {"a new window", "var a = document.createElement('a'); a.target = '_blank'; a.href = 'REFUSED/new-window'; document.body.appendChild(a); a.click();"},
      {"a download", "var a = document.createElement('a'); a.download = 'x.txt'; a.href = 'REFUSED/download'; document.body.appendChild(a); a.click();"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConnectionRecorder recorder;
    std::string refused = "http://localhost:" + std::to_string(recorder.port());
    std::string script = c.script;
    script.replace(script.find("REFUSED"), 7, refused);
    eval(script + " 'done'");
    // Long enough for a connection the engine would make; the page stays where it was.
    waitUntil([] { return false; }, 1.5);
    EXPECT_EQ(recorder.connections(), 0);
    EXPECT_EQ(eval("document.readyState"), "complete");
  }
}

TEST_F(HostStory, ADownloadLinkSavesNoFileFromAnAllowedOriginOrTheAppsOwn) {
  LoopbackServer server;
  writeApp(R"(<access origin="http://127.0.0.1/*" />)",
           R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body></body></html>)");
  writeFile("www/own.txt", "the app's file");
  start();
  std::string allowed = server.url("127.0.0.1", "/allowed.txt");
  auto refusals = [&] {
    auto lines = logLines();
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.starts_with("Refused a download: the page cannot save files ("); });
  };
  for (const std::string& href : {allowed, std::string("own.txt")}) {
    std::string saved = "saved-" + std::to_string(href.size()) + ".txt";
    auto before = refusals();
    eval("var a = document.createElement('a'); a.download = '" + saved + "'; a.href = " + scriptStringLiteral(href) +
         "; document.body.appendChild(a); a.click(); 'clicked'");
    ASSERT_TRUE(waitUntil([&] { return refusals() > before; })) << href;
    waitUntil([] { return false; }, 1);  // time for a file to appear
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch(), ec))
      EXPECT_NE(entry.path().filename(), saved) << entry.path();
    EXPECT_EQ(eval("document.readyState"), "complete");
  }
}

}  // namespace
}  // namespace vyr::e2e
