#pragma once
// Test support for the sensor and network services: an app that declares them, started on the
// simulated platform, and readings of what reached the page. Included by test programs only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testing/HostTestFixture.h"
#include "plugins/accelerometer/VYRAccelerometer.h"
#include "plugins/compass/VYRCompass.h"
#include "plugins/geolocation/VYRLocation.h"
#include "plugins/network-information/VYRConnection.h"

namespace vyr::testing {

class SensorServiceTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    declareService<VYRLocation>("Geolocation", "VYRLocation");
    declareService<VYRCompass>("Compass", "VYRCompass");
    declareService<VYRAccelerometer>("Accelerometer", "VYRAccelerometer");
    declareService<VYRConnection>("NetworkStatus", "VYRConnection");
  }
  // Writes the configuration and the information list, installs the platform and lets `prepare`
  // set up the simulated device before the container starts.
  void startApp(const std::string& infoBody = "", const std::function<void(sim::SimPlatform&)>& prepare = {}) {
    app.config(declaredFeatures());
    if (!infoBody.empty()) app.info(infoBody);
    install();
    if (prepare) prepare(*sim);
    start();
  }
  // The last answer for the callback; fails the test when there is none.
  sim::PageCallback last(const std::string& id) {
    auto found = answers(id);
    EXPECT_FALSE(found.empty()) << "no answer for " << id;
    return found.empty() ? sim::PageCallback{} : found.back();
  }
  static std::string json(const sim::PageCallback& callback) { return callback.messageJson; }
};

}  // namespace vyr::testing
