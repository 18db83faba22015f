#pragma once
#include <optional>
#include <string>

#include "platform/Geometry.h"

namespace vyr::platform {

enum class InterfaceIdiom { Phone, Pad };

// Facts about the device and the system that runs the host.
class Device {
 public:
  virtual ~Device() = default;
  virtual std::string model() const = 0;          // e.g. "iPhone"
  virtual std::string machine() const = 0;        // hardware machine identifier
  virtual std::string systemVersion() const = 0;  // e.g. "9.3"
  virtual std::string manufacturer() const = 0;
  virtual std::string platformName() const = 0;
  virtual InterfaceIdiom interfaceIdiom() const = 0;
  virtual Rect screenBounds() const = 0;
  // None when the device cannot tell.
  virtual std::optional<bool> multitaskingSupported() const = 0;
  virtual std::string localeIdentifier() const = 0;
  // The version that the host's system-version checks compare against. A platform that is not
  // the phone system these checks were written for answers as a current one does, while
  // systemVersion() still shows its real release.
  virtual std::string versionForChecks() const { return systemVersion(); }
};

// Numeric comparison of version texts, component by component ("10.0" is after "9.3").
int compareVersions(const std::string& a, const std::string& b);
inline bool systemVersionAtLeast(const Device& d, const std::string& v) { return compareVersions(d.versionForChecks(), v) >= 0; }

}  // namespace vyr::platform
