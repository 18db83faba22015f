#include "backends/gtk/web/RequestBroker.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/fsuid.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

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
  bool hello(const std::string& secret) { return send(broker::Writer(broker::kHello).u64(1234).text(secret).finish()); }
  char verdictFor(const broker::RequestMessage& message) {
    if (!send(broker::encodeRequest(message))) return 0;
    return read();
  }
  // The next byte from the broker; 0 when it hung up (or said nothing for two seconds).
  char read() {
    pollfd p{fd_, POLLIN, 0};
    char verdict = 0;
    if (::poll(&p, 1, 2000) != 1) return 0;
    return ::read(fd_, &verdict, 1) == 1 ? verdict : 0;
  }
  bool connected = false;

 private:
  int fd_;
};

class RequestBrokerTest : public ::testing::Test {
 protected:
  RequestBrokerTest() : handler(std::make_shared<RefusingHandler>()) { loading.registerHandler(handler); }
  GtkUrlLoading loading;
  std::shared_ptr<RefusingHandler> handler;
  RequestBroker broker{loading};
};

TEST_F(RequestBrokerTest, HandlersDecideEachRequestAndClaimedOnesWaitForTheHostsScheme) {
  ASSERT_FALSE(broker.socketPath().empty());
  broker.setUserAgentOfPage(7, "Agent (42)");

  ExtensionSide extension(broker.socketPath());
  ASSERT_TRUE(extension.connected);
  ASSERT_TRUE(extension.hello(broker.secret()));
  EXPECT_EQ(extension.verdictFor({11, 7, "https://refused.example/data", {}}), broker::kClaimed);
  EXPECT_EQ(extension.verdictFor({12, 7, "https://allowed.example/data", {{"User-Agent", "Own (5)"}}}), broker::kPass);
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

// A URL with characters that the engine leaves unescaped is decided as the URL it names; a
// text the host cannot read at all is refused, never passed.
TEST_F(RequestBrokerTest, UnreadableUrlsAreRefusedAndUnescapedOnesAreDecided) {
  const struct {
    const char* uri;
    char verdict;
  } rows[] = {
      {"http://refused.example/pipe|x", broker::kClaimed},   {"http://refused.example/q?a={b}", broker::kClaimed},
      {"http://refused.example/pct%zz", broker::kClaimed},   {"http://refused.example/br[x]", broker::kClaimed},
      {"http://allowed.example/pipe|x", broker::kPass},      {"not a url", broker::kRefused},
      {"http://a@b@refused.example/", broker::kRefused},     {"http://refused.example:70000/", broker::kRefused},
      {"/relative/path", broker::kRefused},
  };
  std::uint64_t id = 100;
  for (const auto& row : rows) EXPECT_EQ(broker.verdictOn({++id, 1, row.uri, {}}), row.verdict) << row.uri;
  EXPECT_EQ(broker.verdictOn({++id, 1, "http://refused.example/" + std::string(broker::kMaxUri, 'a'), {}}), broker::kRefused);
  auto claimed = broker.takeClaimed(101);
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->request.url.path(), "/pipe|x");
}

TEST_F(RequestBrokerTest, AMalformedMessageEndsThatConnectionOnly) {
  ExtensionSide broken(broker.socketPath());
  ASSERT_TRUE(broken.hello(broker.secret()));
  ASSERT_TRUE(broken.send(broker::Writer(broker::kRequest).u64(1).finish()));  // cut short
  EXPECT_EQ(broken.verdictFor({2, 1, "https://refused.example/", {}}), 0) << "no verdict on a connection that lied";
  ExtensionSide healthy(broker.socketPath());
  ASSERT_TRUE(healthy.hello(broker.secret()));
  EXPECT_EQ(healthy.verdictFor({3, 1, "https://refused.example/", {}}), broker::kClaimed);
}

// Only a process that names the secret is served, and a message is read only within the cap.
TEST_F(RequestBrokerTest, ConnectionsWithoutTheSecretOrOverTheCapAreDropped) {
  auto lengthOnly = [](std::uint32_t n) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return bytes;
  };
  const struct {
    const char* what;
    std::string first;
  } rows[] = {
      {"no hello", broker::encodeRequest({1, 1, "https://refused.example/", {}})},
      {"wrong secret", broker::Writer(broker::kHello).u64(1).text(std::string(broker.secret().size(), '0')).finish()},
      {"empty secret", broker::Writer(broker::kHello).u64(1).text("").finish()},
      {"hello without a secret", broker::Writer(broker::kHello).u64(1).finish()},
      {"a length over the cap", lengthOnly(broker::kMaxMessage + 1)},
  };
  for (const auto& row : rows) {
    ExtensionSide stranger(broker.socketPath());
    ASSERT_TRUE(stranger.connected);
    stranger.send(row.first);
    EXPECT_EQ(stranger.verdictFor({2, 1, "https://refused.example/", {}}), 0) << row.what;
  }
  EXPECT_EQ(broker.extensionsAnswered(), 0);
  // A request within the cap, announced whole and sent in pieces, is read as it arrives.
  ExtensionSide slow(broker.socketPath());
  ASSERT_TRUE(slow.hello(broker.secret()));
  std::string request = broker::encodeRequest({5, 1, "https://refused.example/" + std::string(200000, 'a'), {}});
  for (std::size_t at = 0; at < request.size(); at += 65536) ASSERT_TRUE(slow.send(request.substr(at, 65536)));
  EXPECT_EQ(slow.read(), broker::kClaimed);
}

TEST_F(RequestBrokerTest, AnotherUsersProcessIsNotServed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to run as root to connect as another user";
  std::string name = broker.socketPath(), secret = broker.secret();
  pid_t pid = ::fork();
  if (pid == 0) {
    // Another user as far as the peer's credentials go, while the files are still opened as
    // root: the socket's private folder keeps other users out by itself, and here the broker's
    // own check must do it.
    if (::setresuid(0, 65534, 0) != 0) ::_exit(3);
    ::setfsuid(0);
    ExtensionSide other(name);
    if (!other.connected) ::_exit(4);
    other.hello(secret);
    ::_exit(other.verdictFor({1, 1, "https://refused.example/", {}}) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: served; 3: could not change user; 4: could not connect";
}

TEST_F(RequestBrokerTest, ConnectionsAreBoundedAndAFreedPlaceServesAgain) {
  std::vector<std::unique_ptr<ExtensionSide>> open;
  for (std::size_t i = 0; i < RequestBroker::kMaxConnections; ++i) {
    open.push_back(std::make_unique<ExtensionSide>(broker.socketPath()));
    ASSERT_TRUE(open.back()->hello(broker.secret()));
    ASSERT_EQ(open.back()->verdictFor({i + 1, 1, "https://refused.example/", {}}), broker::kClaimed) << i;
  }
  ExtensionSide oneTooMany(broker.socketPath());
  oneTooMany.hello(broker.secret());
  EXPECT_EQ(oneTooMany.verdictFor({100, 1, "https://refused.example/", {}}), 0);
  EXPECT_EQ(open.front()->verdictFor({101, 1, "https://refused.example/", {}}), broker::kClaimed);
  open.pop_back();
  char verdict = 0;
  for (int attempt = 0; attempt < 50 && verdict == 0; ++attempt) {
    ExtensionSide next(broker.socketPath());
    next.hello(broker.secret());
    verdict = next.verdictFor({200, 1, "https://refused.example/", {}});
    if (verdict == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(verdict, broker::kClaimed);
}

// The time to say hello runs from the accept, whatever trickles in meanwhile: a hello that
// sends a byte now and then is cut off at the limit (one that announces megabytes at once).
TEST(RequestBrokerHello, ATricklingHelloIsCutOffAtTheLimitFromItsAccept) {
  GtkUrlLoading loading;
  RequestBroker broker(loading, {}, std::chrono::milliseconds(600));
  ExtensionSide trickler(broker.socketPath());
  ASSERT_TRUE(trickler.connected);
  std::string announced(4, '\0');
  announced[0] = static_cast<char>(200);
  ASSERT_TRUE(trickler.send(announced));
  auto start = std::chrono::steady_clock::now();
  bool open = true;
  // A byte every 200 ms, each well inside the limit; the connection must end all the same.
  while (open && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    open = trickler.send("x");
  }
  EXPECT_FALSE(open) << "still open after 3 s of trickling";
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600)) << "cut off before its time";

  ExtensionSide greedy(broker.socketPath());
  std::string megabytes(4, '\0');
  megabytes[2] = 0x50;  // 5 MiB, which no hello needs
  ASSERT_TRUE(greedy.send(megabytes));
  EXPECT_EQ(greedy.read(), 0);
}

// Connections that never say hello take places of their own: however many there are, a web
// process that connects after them is served.
TEST_F(RequestBrokerTest, SilentConnectionsDoNotKeepOutANewWebProcess) {
  std::vector<std::unique_ptr<ExtensionSide>> silent;
  for (std::size_t i = 0; i < RequestBroker::kMaxConnections + 2 * RequestBroker::kMaxAwaitingHello; ++i) {
    silent.push_back(std::make_unique<ExtensionSide>(broker.socketPath()));
    ASSERT_TRUE(silent.back()->connected);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ExtensionSide webProcess(broker.socketPath());
  ASSERT_TRUE(webProcess.hello(broker.secret()));
  EXPECT_EQ(webProcess.verdictFor({1, 1, "https://refused.example/", {}}), broker::kClaimed);
}

// The socket is a file in a folder of this user alone, gone with the broker.
TEST(RequestBrokerSocket, LivesInAPrivateFolderRemovedWithTheBroker) {
  namespace fs = std::filesystem;
  GtkUrlLoading loading;
  std::string folder;
  {
    RequestBroker broker(loading);
    folder = broker.socketFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(fs::path(broker.socketPath()).parent_path(), fs::path(folder));
    EXPECT_TRUE(fs::is_socket(broker.socketPath()));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_FALSE(fs::exists(folder));
}

// The host learns each web process by the kernel's id for it, not by the number its hello names
// (1234 here): in the sandbox's pid namespace that number means nothing outside.
TEST(RequestBrokerWebProcesses, EachProcessThatSaysHelloIsNamedAsTheHostSeesIt) {
  GtkUrlLoading loading;
  std::mutex mutex;
  std::vector<pid_t> told;
  RequestBroker broker(loading, [&](pid_t pid) {
    std::lock_guard lock(mutex);
    told.push_back(pid);
  });
  ExtensionSide stranger(broker.socketPath());
  ASSERT_TRUE(stranger.hello("not the secret"));
  pid_t child = ::fork();
  if (child == 0) {
    ExtensionSide extension(broker.socketPath());
    extension.hello(broker.secret());
    ::pause();
    ::_exit(0);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    {
      std::lock_guard lock(mutex);
      if (!told.empty() || std::chrono::steady_clock::now() > deadline) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  std::lock_guard lock(mutex);
  EXPECT_EQ(told, std::vector<pid_t>{child}) << "the stranger, without the secret, is not told of";
}

}  // namespace
}  // namespace vyr::gtk
