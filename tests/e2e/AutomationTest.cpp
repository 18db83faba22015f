// WebDriver automation of a running app: WebKit's WebDriver server starts the built veyra with
// --automation, and a session spoken in plain HTTP drives the app's own page, its bridge
// included; a run without the flag, and the URLs the whitelist refuses, are not driven.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/Base64.h"
#include "base/Json.h"
#include "tests/e2e/E2eFixture.h"
#include "tests/e2e/WebDriverServer.h"

namespace vyr::e2e {
namespace {

constexpr char kElement[] = "element-6066-11e4-a52e-4f735466cecf";

// A button whose click asks the AppVersion service and writes its answer into the page.
constexpr char kPage[] = R"(<html><head><script src="veyra.js"></script></head><body>
<button id="ask" onclick="console.log('asking the version');
  veyra.appVersion.getVersionNumber().then(function (v) { document.getElementById('answer').textContent = 'version ' + v; });">ask</button>
<p id="answer">none</p><input id="field"></body></html>)";

std::string text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string jsonText(const std::string& s) { return encodeJson(Value(s)).value(); }

// The text at `key` of an object, "" when there is none.
std::string textAt(const Value& value, std::string_view key) {
  const Value* found = value.isObject() ? value.asObject().find(key) : nullptr;
  return found && found->isString() ? found->asString() : "";
}

class AutomationStory : public HostStory {
 protected:
  void SetUp() override {
    writeApp("", kPage);
    writeFile("Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>CFBundleIdentifier</key><string>org.veyra.automated</string>
  <key>CFBundleDisplayName</key><string>Automated</string>
  <key>CFBundleShortVersionString</key><string>2.5.1</string>
</dict></plist>
)");
    writeFile("www/second.html", "<html><body><h1 id=\"title\">second page</h1></body></html>");
    logFile = appDir / "run.log";
    driver = std::make_unique<WebDriverServer>(appDir / "driver.log");
    ASSERT_TRUE(driver->running()) << text(appDir / "driver.log");
  }

  // A new session for a run of the app with `runOptions` after the app folder, its log in
  // `logFile`; `moreCapabilities` (", ..." or "") join the ones asked for.
  WebDriverAnswer newSession(const std::vector<std::string>& runOptions, const std::string& moreCapabilities = "") {
    std::vector<std::string> words{"run", appDir.string(), "--log-file", logFile.string()};
    words.insert(words.end(), runOptions.begin(), runOptions.end());
    auto [binary, arguments] = browserCommand(words);
    std::string args;
    for (const auto& argument : arguments) args += (args.empty() ? "" : ",") + jsonText(argument);
    return driver->request("POST", "/session",
                           R"({"capabilities": {"alwaysMatch": {"browserName": "Automated", "webkitgtk:browserOptions": {"binary": )" +
                               jsonText(binary) + R"(, "args": [)" + args + "]}" + moreCapabilities + "}}}");
  }

  WebDriverAnswer command(const std::string& method, const std::string& what, const std::string& body = "") {
    return driver->request(method, "/session/" + session + what, body);
  }

  std::string findElement(const std::string& selector) {
    auto found = command("POST", "/element", R"({"using": "css selector", "value": )" + jsonText(selector) + "}");
    return textAt(found.value, kElement);
  }

  std::string elementText(const std::string& element) {
    auto answer = command("GET", "/element/" + element + "/text");
    return answer.value.isString() ? answer.value.asString() : "";
  }

  std::string script(const std::string& body) {
    auto answer = command("POST", "/execute/sync", R"({"script": )" + jsonText(body) + R"(, "args": []})");
    return answer.value.isString() ? answer.value.asString() : "";
  }

  std::string currentUrl() {
    auto answer = command("GET", "/url");
    return answer.value.isString() ? answer.value.asString() : "";
  }

  std::string fileUrl(const std::string& page) const { return "file://" + (appDir / "www" / page).string(); }

  // Waits until every process in `processes` has ended.
  static bool allGone(const std::set<pid_t>& processes, double seconds = 15) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      bool gone = true;
      for (pid_t pid : processes) gone = gone && processGone(pid);
      if (gone) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The app's process among the server's, -1 when there is none.
  pid_t appProcess() const {
    std::error_code ec;
    auto veyra = std::filesystem::canonical(VYR_VEYRA_BINARY, ec);
    for (pid_t pid : driver->descendants())
      if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == veyra) return pid;
    return -1;
  }

  std::filesystem::path logFile;
  std::unique_ptr<WebDriverServer> driver;
  std::string session;
};

TEST_F(AutomationStory, ASessionDrivesTheAppsPageAndItsBridgeThenTheAppEnds) {
  auto created = newSession({"--automation"});
  ASSERT_EQ(created.status, 200) << encodeJson(created.value).value_or("") << text(appDir / "driver.log");
  const Value* capabilities = created.value.isObject() ? created.value.asObject().find("capabilities") : nullptr;
  ASSERT_NE(capabilities, nullptr);
  EXPECT_EQ(textAt(*capabilities, "browserName"), "Automated");
  EXPECT_EQ(textAt(*capabilities, "browserVersion"), "2.5.1");
  session = textAt(created.value, "sessionId");
  ASSERT_GT(appProcess(), 0);

  // Within the app: to its second page and back to the start page.
  EXPECT_EQ(command("POST", "/url", R"({"url": )" + jsonText(fileUrl("second.html")) + "}").status, 200);
  std::string title = findElement("#title");
  ASSERT_NE(title, "");
  EXPECT_EQ(elementText(title), "second page");
  EXPECT_EQ(command("POST", "/back", "{}").status, 200);
  EXPECT_EQ(currentUrl(), fileUrl("index.html"));

  // A click whose handler calls a service; the answer lands in the page.
  std::string button = findElement("#ask");
  ASSERT_NE(button, "");
  EXPECT_EQ(command("POST", "/element/" + button + "/click", "{}").status, 200);
  std::string answer = findElement("#answer");
  std::string shown;
  for (int i = 0; i < 100 && shown != "version 2.5.1"; ++i) {
    shown = elementText(answer);
    if (shown != "version 2.5.1") std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(shown, "version 2.5.1");

  // Typing, and a script run in the page.
  std::string field = findElement("#field");
  EXPECT_EQ(command("POST", "/element/" + field + "/value", R"({"text": "typed here"})").status, 200);
  EXPECT_EQ(script("return document.getElementById('field').value + ' in ' + location.pathname.split('/').pop();"),
            "typed here in index.html");

  // A screenshot of the app's page, at the size of its view.
  std::string viewSize = script("return window.innerWidth + 'x' + window.innerHeight;");
  auto shot = command("GET", "/screenshot");
  ASSERT_TRUE(shot.value.isString()) << shot.error();
  Bytes png = base64Decode(shot.value.asString());
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  ASSERT_TRUE(gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr));
  ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
  GdkPixbuf* picture = gdk_pixbuf_loader_get_pixbuf(loader);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(std::to_string(gdk_pixbuf_get_width(picture)) + "x" + std::to_string(gdk_pixbuf_get_height(picture)), viewSize);
  EXPECT_GT(gdk_pixbuf_get_width(picture), kWidth / 2);
  g_object_unref(loader);

  // Deleting the session ends the app and all it started; then the server ends.
  std::set<pid_t> processes = driver->descendants();
  EXPECT_EQ(driver->request("DELETE", "/session/" + session).status, 200);
  EXPECT_TRUE(allGone(processes));
  driver->stop();

  std::string log = text(logFile);
  for (const char* line : {"Automation is on: a WebDriver session may drive the app's web view and window.",
                           "Automation: the session closed the app's window.", "asking the version"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  // The run had a scratch home of its own: the user's home for the app was never made.
  EXPECT_FALSE(std::filesystem::exists(scratch() / "data" / "veyra" / "org.veyra.automated"));
}

TEST_F(AutomationStory, TheWebDriverCommandServesSessionsWithThisProgramAndEndsWithThem) {
#ifdef VYR_ASAN_RUNTIME
  GTEST_SKIP() << "the command starts WebKitWebDriver with the sanitizer's runtime preloaded, under which it does not start";
#endif
  driver = std::make_unique<WebDriverServer>(appDir / "command.log", WebDriverServer::Start::ThroughVeyra);
  ASSERT_TRUE(driver->running());
  // Its output names the URL and the capabilities, with this program as the binary.
  std::string printed;
  for (int i = 0; i < 100 && printed.find("Ctrl+C") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    printed = text(appDir / "command.log");
  }
  EXPECT_NE(printed.find("WebDriver server: http://127.0.0.1:" + std::to_string(driver->port()) + "\n"), std::string::npos) << printed;
  std::size_t from = printed.find("  {\"webkitgtk:browserOptions\"");
  ASSERT_NE(from, std::string::npos) << printed;
  std::string capabilities = printed.substr(from, printed.find('\n', from) - from);
  auto parsed = parseJson(capabilities);
  ASSERT_TRUE(parsed) << capabilities;
  const Value* options = parsed->isObject() ? parsed->asObject().find("webkitgtk:browserOptions") : nullptr;
  ASSERT_NE(options, nullptr) << capabilities;
  EXPECT_EQ(textAt(*options, "binary"), std::filesystem::canonical(VYR_VEYRA_BINARY).string());
  capabilities.replace(capabilities.find("APP_DIR"), 7, appDir.string());

  auto created = driver->request("POST", "/session", R"({"capabilities": {"alwaysMatch": )" + capabilities + "}}");
  ASSERT_EQ(created.status, 200) << encodeJson(created.value).value_or("") << text(appDir / "command.log");
  session = textAt(created.value, "sessionId");
  EXPECT_EQ(currentUrl(), fileUrl("index.html"));
  // Ended, the command ends the server, which ends the session's app.
  std::set<pid_t> processes = driver->descendants();
  EXPECT_GE(processes.size(), 2u);
  driver->stop();
  EXPECT_TRUE(allGone(processes));
}

TEST_F(AutomationStory, NoSessionForARunWithoutTheFlagNorForAURLTheWhitelistRefuses) {
  // Without --automation the run offers no session: the driver reports it and ends the run,
  // whose log says why.
  auto refused = newSession({});
  EXPECT_EQ(refused.status, 500);
  EXPECT_EQ(refused.error(), "session not created") << encodeJson(refused.value).value_or("");
  EXPECT_TRUE(allGone(driver->descendants()));
  EXPECT_NE(text(logFile).find("Automation is off: no WebDriver session can drive this run (run the app with --automation "
                               "to allow one)."),
            std::string::npos)
      << text(logFile);
  EXPECT_EQ(text(logFile).find("Automation is on"), std::string::npos);

  // A session's navigation is asked of the whitelist as the page's own: refused, the page stays
  // and the log names the URL; the command fails when its page load times out.
  auto created = newSession({"--automation"}, R"(, "timeouts": {"pageLoad": 3000})");
  ASSERT_EQ(created.status, 200) << encodeJson(created.value).value_or("");
  session = textAt(created.value, "sessionId");
  for (const char* url : {"https://refused.example.org/", "file:///etc/hostname"}) {
    auto navigation = command("POST", "/url", R"({"url": )" + jsonText(url) + "}");
    EXPECT_EQ(navigation.error(), "timeout") << url;
    EXPECT_EQ(currentUrl(), fileUrl("index.html")) << url;
    EXPECT_NE(text(logFile).find(std::string("ERROR whitelist rejection: url='") + url + "'"), std::string::npos) << url << "\n" << text(logFile);
  }
  std::set<pid_t> processes = driver->descendants();
  EXPECT_EQ(driver->request("DELETE", "/session/" + session).status, 200);
  EXPECT_TRUE(allGone(processes));
}

}  // namespace
}  // namespace vyr::e2e
