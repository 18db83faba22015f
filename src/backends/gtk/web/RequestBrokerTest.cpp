#include "backends/gtk/web/RequestBroker.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "backends/gtk/web/BrokerProtocol.h"
#include "backends/gtk/web/GtkUrlLoading.h"

namespace vyr::gtk {
namespace {

// Claims requests to refused.example, and records what it was asked.
class RefusingHandler : public platform::UrlProtocolHandler {
 public:
  bool canInitWithRequest(const platform::UrlRequest& request) override {
    std::lock_guard lock(mutex);
    askedAgents.push_back(request.header("User-Agent").value_or("(none)"));
    return request.url.host() == "refused.example";
  }
  void startLoading(const platform::UrlRequest&, std::shared_ptr<platform::UrlProtocolClient>) override {}
  std::mutex mutex;
  std::vector<std::string> askedAgents;
};

// The extension's side of the socket.
class ExtensionSide {
 public:
  explicit ExtensionSide(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address;
    socklen_t size = 0;
    connected = broker::socketAddress(path, address, size) && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0;
  }
  ~ExtensionSide() { ::close(fd_); }
  // False when the broker has closed the connection.
  bool send(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  char verdictFor(const broker::RequestMessage& message) {
    if (!send(broker::encodeRequest(message))) return 0;
    char verdict = 0;
    return ::read(fd_, &verdict, 1) == 1 ? verdict : 0;
  }
  bool connected = false;

 private:
  int fd_;
};

TEST(RequestBroker, HandlersDecideEachRequestAndClaimedOnesWaitForTheHostsScheme) {
  GtkUrlLoading loading;
  auto handler = std::make_shared<RefusingHandler>();
  loading.registerHandler(handler);
  RequestBroker broker(loading);
  ASSERT_FALSE(broker.socketPath().empty());
  broker.setUserAgentOfPage(7, "Agent (42)");

  ExtensionSide extension(broker.socketPath());
  ASSERT_TRUE(extension.connected);
  ASSERT_TRUE(extension.send(broker::Writer(broker::kHello).u64(1234).finish()));
  EXPECT_EQ(extension.verdictFor({11, 7, "https://refused.example/data", {}}), broker::kClaimed);
  EXPECT_EQ(extension.verdictFor({12, 7, "https://allowed.example/data", {{"User-Agent", "Own (5)"}}}), broker::kPass);
  EXPECT_EQ(extension.verdictFor({13, 8, "not a url", {}}), broker::kPass);
  EXPECT_EQ(broker.extensionsAnswered(), 1);

  auto claimed = broker.takeClaimed(11);
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->request.url.absoluteString(), "https://refused.example/data");
  EXPECT_EQ(claimed->request.identifier, 11u);
  EXPECT_EQ(claimed->handler, handler);
  EXPECT_FALSE(broker.takeClaimed(11)) << "a claimed request is handed out once";
  EXPECT_FALSE(broker.takeClaimed(12));
  std::lock_guard lock(handler->mutex);
  // The page's user agent stands in where the request's headers do not carry one.
  EXPECT_EQ(handler->askedAgents, (std::vector<std::string>{"Agent (42)", "Own (5)"}));
}

TEST(RequestBroker, AMalformedMessageEndsThatConnectionOnly) {
  GtkUrlLoading loading;
  loading.registerHandler(std::make_shared<RefusingHandler>());
  RequestBroker broker(loading);
  ExtensionSide broken(broker.socketPath());
  ASSERT_TRUE(broken.send(broker::Writer(broker::kRequest).u64(1).finish()));  // cut short
  EXPECT_EQ(broken.verdictFor({2, 1, "https://refused.example/", {}}), 0) << "no verdict on a connection that lied";
  ExtensionSide healthy(broker.socketPath());
  EXPECT_EQ(healthy.verdictFor({3, 1, "https://refused.example/", {}}), broker::kClaimed);
}

}  // namespace
}  // namespace vyr::gtk
