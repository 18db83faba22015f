#pragma once
// Test support: an app folder on the simulated platform, a container started from it, a small
// service that answers the way the tests need, and the fixture for a service under test.
// Included by test programs only.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backends/sim/SimAppFolder.h"
#include "backends/sim/SimPlatform.h"
#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPlugin.h"
#include "host/VYRPluginResult.h"
#include "host/VYRViewController.h"

namespace vyr::testing {

// Answers "echo" with its first argument, "later" from a background task, "slow" after the
// virtual clock moved on by its argument in seconds, and records what it was told.
class EchoService : public VYRPlugin {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "EchoService"; }
  const ActionTable& actions() const override {
    static const ActionTable table = makeActions<EchoService>(
        {{"echo", &EchoService::echo}, {"later", &EchoService::later}, {"slow", &EchoService::slow}});
    return table;
  }
  void pluginInitialize() override { delegateSetAtInitialize = commandDelegate() != nullptr; }
  void onReset() override { ++resets; }
  void echo(const VYRInvokedUrlCommand& c) {
    calls.push_back(c.callbackId().value_or("(none)"));
    commandDelegate()->sendPluginResult(*VYRPluginResult::initWithStatus(VYRCommandStatus::Ok, c.argumentAtIndex(0)),
                                        c.callbackId());
  }
  void later(const VYRInvokedUrlCommand& c) {
    auto delegate = commandDelegate();
    auto id = c.callbackId();
    delegate->runInBackground([delegate, id] {
      delegate->sendPluginResult(*VYRPluginResult::messageAsString(VYRCommandStatus::Ok, "from the background"), id);
    });
  }
  void slow(const VYRInvokedUrlCommand& c) {
    auto seconds = c.argumentAtIndex(0);
    static_cast<sim::SimPlatform&>(platform::current()).simClock().advance(seconds ? seconds->asDouble() : 0);
    calls.push_back(c.callbackId().value_or("(none)"));
  }
  std::vector<std::string> calls;
  int resets = 0;
  bool delegateSetAtInitialize = false;
};

inline const char* kEchoFeature = R"(<feature name="Echo"><param name="ios-package" value="EchoService"/></feature>)";

class ContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VYRServiceRegistry::shared().add<EchoService>("EchoService");
    app.file("www/index.html", "<html><body>app</body></html>");
  }
  // Installs the platform over the app folder as written so far.
  void install(sim::SimDeviceFacts device = {}) {
    sim::SimOptions options;
    options.appDir = app.path();
    options.device = device;
    sim = sim::SimPlatform::install(options);
  }
  // Installs, creates the container, loads its view and lets the first page load.
  std::shared_ptr<VYRViewController> start(sim::SimDeviceFacts device = {}) {
    if (!sim) install(device);
    vc = VYRViewController::create();
    vc->viewDidLoad();
    sim->loop().drain();
    return vc;
  }
  sim::SimWebView& web() { return static_cast<sim::SimWebView&>(*vc->webView); }
  sim::SimPage& page() { return web().page(); }
  bool logged(const std::string& line) const {
    auto lines = sim->logLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  long countLogged(const std::string& line) const {
    auto lines = sim->logLines();
    return std::count(lines.begin(), lines.end(), line);
  }
  EchoService& echo() { return static_cast<EchoService&>(*vc->getCommandInstance("Echo")); }
  // Queues in the page and signals by the "tandle" scheme.
  void send(const std::string& id, const std::string& action, Array args = {}) { sendTo("Echo", id, action, std::move(args)); }
  void sendTo(const std::string& service, const std::string& id, const std::string& action, Array args = {}) {
    page().queueCommand(id == "null" ? Value() : Value(id), service, action, std::move(args));
    auto request = std::make_shared<platform::UrlRequest>();
    request->url = *Url::parse("tandle://ready");
    request->mainDocumentUrl = request->url;
    web().navigate(request, platform::NavigationType::Other);
    sim->loop().drain();
  }

  sim::SimAppFolder app;
  std::shared_ptr<sim::SimPlatform> sim;
  std::shared_ptr<VYRViewController> vc;
};

// A service under test: the app declares the services the test names, the page calls them and
// the test reads what reached the page.
class ServiceTest : public ContainerTest {
 protected:
  // Registers the class under its name and declares it as `feature` (see declaredFeatures).
  template <class Service>
  void declareService(const std::string& feature, const std::string& className) {
    VYRServiceRegistry::shared().add<Service>(className);
    features_ += R"(<feature name=")" + feature + R"("><param name="ios-package" value=")" + className + R"("/></feature>)";
  }
  // The <feature> elements of every service declared so far, for app.config.
  const std::string& declaredFeatures() const { return features_; }
  // The page calls the action; everything that follows without the user runs.
  void call(const std::string& service, const std::string& id, const std::string& action, Array args = {}) {
    sendTo(service, id, action, std::move(args));
  }
  // The answers that reached the page for the callback, in order.
  std::vector<sim::PageCallback> answers(const std::string& id) {
    std::vector<sim::PageCallback> found;
    for (const auto& callback : page().callbacks())
      if (callback.callbackId == id) found.push_back(callback);
    return found;
  }

 private:
  std::string features_;
};

}  // namespace vyr::testing
