/*
 * Answers the page's getDeviceInfo call with a map of device facts and a lasting identifier of the
 * installation. The call reaches getDeviceInfo through the action table, which sends back what
 * deviceProperties gathers. The identifier is read from the user defaults and drawn from random
 * bytes only when none is stored, so building the map can also write to storage.
 */
#include "host/VYRDevice.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"
#include "platform/Fatal.h"
#include "platform/Platform.h"

namespace vyr {
namespace {

// A random version 4 UUID in its upper-case text form; its 122 random bits come from the
// system's random source.
std::string newUuid() {
  std::uint8_t bytes[16];
  // One read may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // from `got` until all 16 are filled.
  for (std::size_t got = 0; got < sizeof bytes;) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) platform::fatalAssertion("The system's random source failed: " + std::string(std::strerror(errno)));
    got += static_cast<std::size_t>(n);
  }
  // The high half of byte 6 becomes 4, the version (0xAB gives 0x4B), and the top two bits of byte
  // 8 become 10, the variant (0xFF gives 0xBF).
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  static const char* hex = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    // Dashes before these bytes give groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += hex[bytes[i] >> 4];
    text += hex[bytes[i] & 15];
  }
  return text;
}

}  // namespace

std::string uniqueAppInstanceIdentifier() {
  auto& defaults = platform::current().userDefaults();
  if (auto stored = defaults.stringForKey("VYRUUID")) return *stored;
  std::string id = newUuid();
  defaults.setObject("VYRUUID", Value(id));
  // Written out at once, so that the next launch finds the same identifier.
  defaults.synchronize();
  return id;
}

const VYRPlugin::ActionTable& VYRDevice::actions() const {
  static const ActionTable table = makeActions<VYRDevice>({{"getDeviceInfo", &VYRDevice::getDeviceInfo}});
  return table;
}

std::string VYRDevice::veyraVersion() { return format("%d.%d.%d", {3, 9, 2}); }

Object VYRDevice::deviceProperties() const {
  auto& device = platform::current().device();
  return Object{{"manufacturer", Value(device.manufacturer())},
                {"model", Value(device.machine())},
                {"platform", Value(device.platformName())},
                {"version", Value(device.systemVersion())},
                {"uuid", Value(uniqueAppInstanceIdentifier())},
                {"veyra", Value(veyraVersion())}};
}

void VYRDevice::getDeviceInfo(const VYRInvokedUrlCommand& command) {
  // Without a delegate there is nobody to answer, and the command ends silently.
  if (auto d = commandDelegate())
    d->sendPluginResult(*VYRPluginResult::messageAsDictionary(VYRCommandStatus::Ok, deviceProperties()), command.callbackId());
}

}  // namespace vyr
