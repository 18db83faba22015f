#pragma once
// Test support for the sensor and network services: an app that declares them, started on the
// simulated platform, and readings of what reached the page. Included by test programs only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/HostTestFixture.h"
#include "plugins/accelerometer/VYRAccelerometer.h"
#include "plugins/compass/VYRCompass.h"
#include "plugins/geolocation/VYRLocation.h"
#include "plugins/network-information/VYRConnection.h"

namespace vyr::testing {

class SensorServiceTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    auto& registry = VYRServiceRegistry::shared();
    registry.add<VYRLocation>("VYRLocation");
    registry.add<VYRCompass>("VYRCompass");
    registry.add<VYRAccelerometer>("VYRAccelerometer");
    registry.add<VYRConnection>("VYRConnection");
  }
  // Writes the configuration and the information list, installs the platform and lets `prepare`
  // set up the simulated device before the container starts.
  void startApp(const std::string& infoBody = "", const std::function<void(sim::SimPlatform&)>& prepare = {}) {
    app.config(R"(<feature name="Geolocation"><param name="ios-package" value="VYRLocation"/></feature>)"
               R"(<feature name="Compass"><param name="ios-package" value="VYRCompass"/></feature>)"
               R"(<feature name="Accelerometer"><param name="ios-package" value="VYRAccelerometer"/></feature>)"
               R"(<feature name="NetworkStatus"><param name="ios-package" value="VYRConnection"/></feature>)");
    if (!infoBody.empty()) app.info(infoBody);
    install();
    if (prepare) prepare(*sim);
    start();
  }
  void call(const std::string& service, const std::string& id, const std::string& action, Array args = {}) {
    sendTo(service, id, action, std::move(args));
  }
  std::vector<sim::PageCallback> answers(const std::string& id) const {
    std::vector<sim::PageCallback> found;
    for (const auto& callback : const_cast<SensorServiceTest*>(this)->page().callbacks())
      if (callback.callbackId == id) found.push_back(callback);
    return found;
  }
  // The last answer for the callback; fails the test when there is none.
  sim::PageCallback last(const std::string& id) const {
    auto found = answers(id);
    EXPECT_FALSE(found.empty()) << "no answer for " << id;
    return found.empty() ? sim::PageCallback{} : found.back();
  }
  static std::string json(const sim::PageCallback& callback) { return callback.messageJson; }
};

}  // namespace vyr::testing
