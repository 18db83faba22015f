#pragma once
// A bounded first question to a service on the system bus, before a proxy or client is made
// for it: GIO's and libnm's own first calls wait up to 25 s for a service that took its name
// and does not answer.
#include <string>

namespace vyr::gtk {

enum class ServiceAnswer {
  Answered,
  Absent,  // no system bus, or no owner of the name (known at once)
  Silent,  // an owner that did not answer within the bound
};

// Asks `name` for the properties of `interface` at `path`, waiting at most `milliseconds`;
// starts nothing.
ServiceAnswer probeSystemService(const std::string& name, const std::string& path, const std::string& interface, int milliseconds);

}  // namespace vyr::gtk
