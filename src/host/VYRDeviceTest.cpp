/*
 * Runs VYRDevice through the simulated host and checks the map the page receives and the life of
 * the installation identifier. Each test starts the host, then asks through deviceInfo or calls
 * uniqueAppInstanceIdentifier directly. To prove where the identifier comes from, the program
 * defines its own getrandom, which passes calls on to the real one and records the bytes while
 * gRecordRandom is set. Storage is checked by reading the defaults file and by relaunching the
 * simulated defaults.
 */
#include "host/VYRDevice.h"

#include <dlfcn.h>
#include <sys/random.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "host/testing/HostTestFixture.h"

namespace {
// What the system's random source gave this program, while recording.
bool gRecordRandom = false;
std::vector<unsigned char> gRandomBytes;
}  // namespace

// Observes the system's random source: the real one answers, and what it gave is kept.
extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int flags) {
  using Real = ssize_t (*)(void*, size_t, unsigned int);
  // RTLD_NEXT finds the next definition after this one in the search order; a plain call to
  // getrandom here would call this function again without end.
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getrandom"));
  ssize_t n = real(buffer, length, flags);
  // Only the `n` bytes really delivered are kept, appended in order, so a request answered in
  // several parts is still recorded as one run.
  if (gRecordRandom && n > 0) gRandomBytes.insert(gRandomBytes.end(), static_cast<unsigned char*>(buffer),
                                                  static_cast<unsigned char*>(buffer) + n);
  return n;
}

namespace vyr {
namespace {

using testing::ContainerTest;

// Registers VYRDevice and maps the service name "Device" to it, so that the tests reach it by the
// same route as a page's command.
class DeviceTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    VYRServiceRegistry::shared().add<VYRDevice>("VYRDevice");
    app.config(R"(<feature name="Device"><param name="ios-package" value="VYRDevice"/></feature>)");
  }
  // The map the page receives for one getDeviceInfo call.
  Object deviceInfo() {
    // The number of callbacks so far makes each callback id new: the first call after none is
    // "Device0". It also tells whether exactly one answer came.
    auto before = page().callbacks().size();
    sendTo("Device", "Device" + std::to_string(before), "getDeviceInfo");
    const auto& callbacks = page().callbacks();
    EXPECT_EQ(callbacks.size(), before + 1);
    // EXPECT_EQ does not stop the function, and back() on an empty list would be undefined, so it
    // leaves here with an empty map.
    if (callbacks.size() != before + 1) return {};
    EXPECT_EQ(callbacks.back().status, 1);
    EXPECT_FALSE(callbacks.back().keepCallback);
    if (!callbacks.back().message || !callbacks.back().message->isObject()) return {};
    return callbacks.back().message->asObject();
  }
  // A missing key or a value that is not text becomes "(absent)", so a failed comparison stays
  // readable and no null pointer is followed.
  static std::string text(const Object& info, const char* key) {
    const Value* v = info.find(key);
    return v && v->isString() ? v->asString() : "(absent)";
  }
  // Reads the file itself rather than asking the defaults object, which could answer from memory.
  std::string defaultsFileText() const {
    std::ifstream in(sim->userDefaults().file());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(DeviceTest, InformationNamesTheDeviceTheSystemAndTheHost) {
  sim::SimDeviceFacts facts;
  facts.machine = "iPad6,7";
  facts.systemVersion = "8.4.1";
  start(facts);
  Object info = deviceInfo();
  std::vector<std::string> keys;
  for (const auto& [key, value] : info) keys.push_back(key);
  // Sorted so that the check does not depend on the order in which the map yields its keys.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"manufacturer", "model", "platform", "uuid", "version", "veyra"}));
  EXPECT_EQ(text(info, "manufacturer"), "Apple");
  EXPECT_EQ(text(info, "model"), "iPad6,7");
  EXPECT_EQ(text(info, "platform"), "iOS");
  EXPECT_EQ(text(info, "version"), "8.4.1");
  EXPECT_EQ(text(info, "veyra"), "3.9.2");
  EXPECT_EQ(VYRDevice::veyraVersion(), "3.9.2");
  // A version 4 UUID in upper-case text form.
  EXPECT_TRUE(std::regex_match(text(info, "uuid"),
                               std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
      << text(info, "uuid");
}

TEST_F(DeviceTest, IdentifierIsStoredAtOnceAndKeptAcrossCallsAndLaunches) {
  start();
  std::string first = text(deviceInfo(), "uuid");
  EXPECT_EQ(text(deviceInfo(), "uuid"), first);
  EXPECT_EQ(uniqueAppInstanceIdentifier(), first) << "the device operation shares the service's identifier";
  EXPECT_NE(defaultsFileText().find(first), std::string::npos) << "written to storage when it was made";

  // After the relaunch the identifier has to come from what was stored, not from the earlier
  // object's memory.
  sim->relaunchUserDefaults();
  EXPECT_EQ(sim->userDefaults().stringForKey("VYRUUID"), first);
  EXPECT_EQ(text(deviceInfo(), "uuid"), first);
}

TEST_F(DeviceTest, IdentifierIsDrawnFromTheSystemsRandomSource) {
  start();
  // Recording begins only after start(), so bytes drawn while the host starts are not mistaken for
  // the identifier's. If an identifier were already stored, nothing would be drawn and the size
  // check below would fail.
  gRecordRandom = true;
  std::string id = uniqueAppInstanceIdentifier();
  gRecordRandom = false;
  ASSERT_GE(gRandomBytes.size(), 16u) << "the system's random source was not asked";
  // The first 16 bytes drawn, with the version and variant bits set, in text form.
  std::vector<unsigned char> bytes(gRandomBytes.begin(), gRandomBytes.begin() + 16);
  // Repeats the bit setting and text form of the code under test, here on the recorded bytes: 0xAB
  // at index 6 must show as "4B".
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  std::string hex;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) hex += '-';
    hex += "0123456789ABCDEF"[bytes[i] >> 4];
    hex += "0123456789ABCDEF"[bytes[i] & 15];
  }
  EXPECT_EQ(id, hex);
}

TEST_F(DeviceTest, RemovedIdentifierIsMadeAnewAndStored) {
  start();
  std::string first = text(deviceInfo(), "uuid");
  sim->userDefaults().removeObject("VYRUUID");
  // The removal is synchronized before the relaunch, so that the old identifier is not read back
  // from the file.
  sim->userDefaults().synchronize();
  sim->relaunchUserDefaults();
  std::string second = text(deviceInfo(), "uuid");
  // 32 hexadecimal digits and 4 dashes make 36 characters.
  EXPECT_EQ(second.size(), 36u);
  EXPECT_NE(second, first);
  sim->relaunchUserDefaults();
  EXPECT_EQ(sim->userDefaults().stringForKey("VYRUUID"), second);
}

}  // namespace
}  // namespace vyr
