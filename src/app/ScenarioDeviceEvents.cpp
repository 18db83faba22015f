/*
 * Writes the simulated device's scenario events as text lines, reads them back and plays them on a
 * SimPlatform. playDeviceEvent picks the reader by verb and hands the parsed value to the device.
 * Optional NAME=VALUE words fall back to defaults in the readers, so a writer and its reader must
 * agree on field names. Readers leave the timestamps of fixes and headings at 0, and the player
 * sets them from the simulated clock.
 */
#include "app/ScenarioDeviceEvents.h"

#include <cmath>

#include "app/ScenarioWords.h"
#include "backends/sim/SimPlatform.h"
#include "base/Json.h"

namespace vyr {
namespace {

std::string field(const char* name, double value) { return std::string(" ") + name + "=" + scenarioNumber(value); }

Expected<ScenarioNumbers> numbersOf(const std::string& rest, std::size_t count, const char* needs,
                                    const std::vector<std::string>& fieldNames = {}) {
  auto read = readScenarioNumbers(rest, count, fieldNames);
  // Replaces the parser's own reason with the event's usage text, so any bad word yields the same
  // message.
  if (!read) return fail(needs);
  return *read;
}

}  // namespace

std::string writeLocationFix(const platform::Location& fix) {
  std::string line = "gps.fix " + scenarioNumber(fix.latitude) + " " + scenarioNumber(fix.longitude);
  line += field("accuracy", fix.horizontalAccuracy);
  // An unknown altitude is NaN and gets no word, but its accuracy is still written; that
  // combination is how readLocationFix knows to restore NaN.
  if (std::isfinite(fix.altitude)) line += field("altitude", fix.altitude);
  line += field("altitude-accuracy", fix.verticalAccuracy);
  line += field("course", fix.course) + field("speed", fix.speed);
  return line;
}

Expected<platform::Location> readLocationFix(const std::string& rest) {
  VYR_TRY_ASSIGN(auto read, numbersOf(rest, 2, "gps.fix needs LATITUDE LONGITUDE and optionally accuracy=, altitude=, altitude-accuracy=, course=, speed=",
                                 {"accuracy", "altitude", "altitude-accuracy", "course", "speed"}));
  auto value = [&](const char* name, double otherwise) {
    auto it = read.fields.find(name);
    return it == read.fields.end() ? otherwise : it->second;
  };
  // Without altitude fields, an altitude of 0 m known to 3 m; an altitude accuracy without an
  // altitude says the altitude is unknown.
  platform::Location fix{read.numbers[0], read.numbers[1], 0, 0, 5, 3, -1, -1};
  fix.horizontalAccuracy = value("accuracy", 5);
  fix.verticalAccuracy = value("altitude-accuracy", 3);
  // "1 2" gives altitude 0, "1 2 altitude-accuracy=3" gives NaN, and "1 2 altitude=34.5
  // altitude-accuracy=-1" gives 34.5, because a written altitude wins over either default.
  fix.altitude = value("altitude", read.fields.count("altitude-accuracy") ? NAN : 0);
  fix.course = value("course", -1);
  fix.speed = value("speed", -1);
  return fix;
}

std::string writeLocationFailure(long code) { return "gps.fail " + std::to_string(code); }

Expected<long> readLocationFailure(const std::string& rest) {
  VYR_TRY_ASSIGN(auto read, numbersOf(rest, 1, "gps.fail needs a CODE"));
  return static_cast<long>(read.numbers[0]);
}

std::string writeLocationAuthorization(int status) { return "gps.authorize " + std::to_string(status); }

Expected<int> readLocationAuthorization(const std::string& rest) {
  VYR_TRY_ASSIGN(auto read, numbersOf(rest, 1, "gps.authorize needs a STATUS (0 to 4)"));
  double status = read.numbers[0];
  // Comparing with the floor refuses fractions: 1.5 has floor 1. The range is tested on the
  // double, before the cast to int.
  if (status < 0 || status > 4 || status != std::floor(status)) return fail("gps.authorize needs a STATUS (0 to 4)");
  return static_cast<int>(status);
}

std::string writeHeading(const platform::Heading& heading) {
  return "compass.heading " + scenarioNumber(heading.magneticHeading) + field("true", heading.trueHeading) +
         field("accuracy", heading.headingAccuracy);
}

Expected<platform::Heading> readHeading(const std::string& rest) {
  VYR_TRY_ASSIGN(auto read, numbersOf(rest, 1, "compass.heading needs DEGREES and optionally true=, accuracy=", {"true", "accuracy"}));
  platform::Heading heading{read.numbers[0], -1, 5, 0};
  if (auto it = read.fields.find("true"); it != read.fields.end()) heading.trueHeading = it->second;
  if (auto it = read.fields.find("accuracy"); it != read.fields.end()) heading.headingAccuracy = it->second;
  return heading;
}

std::string writeAcceleration(const platform::Acceleration& a) {
  return "motion.acceleration " + scenarioNumber(a.x) + " " + scenarioNumber(a.y) + " " + scenarioNumber(a.z);
}

Expected<platform::Acceleration> readAcceleration(const std::string& rest) {
  VYR_TRY_ASSIGN(auto read, numbersOf(rest, 3, "motion.acceleration needs X Y Z in units of gravity"));
  return platform::Acceleration{read.numbers[0], read.numbers[1], read.numbers[2]};
}

std::string writeNetworkRoute(std::optional<std::uint32_t> flags) {
  // Flags that could not be read and flags lacking kReachable both become none, so
  // kConnectionRequired alone is no route.
  if (!flags || !(*flags & platform::reachability::kReachable)) return "network.route none";
  // The line keeps just the kind of route; other flag bits are lost, and the reader returns the
  // simulated device's flags for that kind.
  return *flags & platform::reachability::kIsWWAN ? "network.route cellular" : "network.route wifi";
}

Expected<std::uint32_t> readNetworkRoute(const std::string& rest) {
  if (rest == "wifi") return sim::SimReachabilityServices::kWifi;
  if (rest == "cellular") return sim::SimReachabilityServices::kCellular;
  if (rest == "none") return std::uint32_t{0};
  return fail("network.route needs wifi, cellular or none");
}

std::string writeDeviceDescription(const platform::Device& device) {
  Object facts;
  facts.set("model", Value(device.model()));
  facts.set("machine", Value(device.machine()));
  facts.set("system", Value(device.systemVersion()));
  facts.set("manufacturer", Value(device.manufacturer()));
  facts.set("platform", Value(device.platformName()));
  facts.set("locale", Value(device.localeIdentifier()));
  auto screen = device.screenBounds();
  facts.set("screen", Value(Array{Value(screen.width), Value(screen.height)}));
  auto multitasking = device.multitaskingSupported();
  // A device that does not say is written as null, which the reader keeps apart from a missing
  // key.
  facts.set("multitasking", multitasking ? Value(*multitasking) : Value());
  auto json = encodeJsonMap(facts);
  return "device.describe " + (json ? *json : std::string("{}"));
}

Expected<DeviceDescription> readDeviceDescription(const std::string& rest) {
  const char* needs = "device.describe needs a JSON map of the device's facts (model, machine, system, manufacturer, platform, locale, "
                      "screen, multitasking)";
  auto parsed = parseJson(rest);
  if (!parsed || !parsed->isObject()) return fail(needs);
  DeviceDescription read;
  for (const auto& [key, value] : parsed->asObject()) {
    // Points at the field a text key fills; null means the key is not one of these six, and the
    // screen and multitasking branches get their turn.
    std::optional<std::string>* text = key == "model" ? &read.model : key == "machine" ? &read.machine
                                     : key == "system" ? &read.systemVersion : key == "manufacturer" ? &read.manufacturer
                                     : key == "platform" ? &read.platformName : key == "locale" ? &read.locale : nullptr;
    if (text) {
      if (!value.isString()) return fail(std::string(needs) + ": " + key + " is a text");
      *text = value.asString();
    } else if (key == "screen") {
      const Array* sides = value.isArray() ? &value.asArray() : nullptr;
      // The size and kinds are checked before the values are read. The negated comparison refuses
      // 0, negatives and NaN, so [0, 1] is no screen.
      if (!sides || sides->size() != 2 || !(*sides)[0].isNumber() || !(*sides)[1].isNumber() || !((*sides)[0].asDouble() > 0) ||
          !((*sides)[1].asDouble() > 0))
        return fail(std::string(needs) + ": screen is [WIDTH, HEIGHT]");
      read.screen = std::pair((*sides)[0].asDouble(), (*sides)[1].asDouble());
    } else if (key == "multitasking") {
      if (!value.isNull() && !value.isBool()) return fail(std::string(needs) + ": multitasking is true, false or null");
      // The outer optional records that the key was given, the inner one its value. A JSON null
      // yields a set outer optional holding an empty one, so playing it differs from leaving the
      // key out.
      read.multitasking = value.isNull() ? std::optional<bool>() : std::optional<bool>(value.asBool());
    } else {
      // Refusing unknown keys makes a misspelt fact an error instead of silently keeping the
      // device's own value.
      return fail(std::string(needs) + ": unknown fact " + key);
    }
  }
  return read;
}

// playDeviceEvent applies these four by setting a state of the device, while fixes, failures and
// headings are delivered as they happen.
bool isDeviceSetupEvent(const std::string& verb) {
  return verb == "device.describe" || verb == "network.route" || verb == "gps.authorize" || verb == "motion.acceleration";
}

// VYR_TRY_ASSIGN leaves with the reader's error, so the device changes only after the whole event
// has parsed. That error comes back inside a set optional, which keeps a malformed device event
// apart from a foreign verb.
std::optional<Expected<void>> playDeviceEvent(sim::SimPlatform& device, const std::string& verb, const std::string& rest) {
  if (verb == "gps.fix") {
    VYR_TRY_ASSIGN(auto fix, readLocationFix(rest));
    // Must come before delivery, since the reader leaves the timestamp at 0.
    fix.timestamp = device.simClock().now();
    device.gps().deliverLocation(fix);
    return Expected<void>{};
  }
  if (verb == "gps.fail") {
    VYR_TRY_ASSIGN(auto code, readLocationFailure(rest));
    device.gps().failWithError(platform::Error{"kCLErrorDomain", code, "The operation couldn't be completed.", {}, {}});
    return Expected<void>{};
  }
  if (verb == "gps.authorize") {
    VYR_TRY_ASSIGN(auto status, readLocationAuthorization(rest));
    device.gps().setAuthorizationStatus(status);
    return Expected<void>{};
  }
  if (verb == "compass.heading") {
    VYR_TRY_ASSIGN(auto heading, readHeading(rest));
    heading.timestamp = device.simClock().now();
    device.compass().deliverHeading(heading);
    return Expected<void>{};
  }
  if (verb == "motion.acceleration") {
    VYR_TRY_ASSIGN(auto acceleration, readAcceleration(rest));
    device.motion().acceleration = acceleration;
    return Expected<void>{};
  }
  if (verb == "device.describe") {
    VYR_TRY_ASSIGN(auto read, readDeviceDescription(rest));
    auto& facts = device.simDevice().facts;
    // Pairs each parsed text with the fact it replaces, by pointer so that the assignment reaches
    // the device. A fact that was not given is an empty optional and is skipped.
    for (auto [given, fact] : {std::pair(&read.model, &facts.model), std::pair(&read.machine, &facts.machine),
                               std::pair(&read.systemVersion, &facts.systemVersion), std::pair(&read.manufacturer, &facts.manufacturer),
                               std::pair(&read.platformName, &facts.platformName), std::pair(&read.locale, &facts.locale)})
      if (*given) *fact = **given;
    if (read.screen) facts.screen = {0, 0, read.screen->first, read.screen->second};
    // Tests the outer optional only, so a given null is assigned too and overrides what the device
    // had.
    if (read.multitasking) facts.multitasking = *read.multitasking;
    return Expected<void>{};
  }
  if (verb == "network.route") {
    VYR_TRY_ASSIGN(auto flags, readNetworkRoute(rest));
    device.network().setFlags(flags);
    return Expected<void>{};
  }
  return std::nullopt;
}

}  // namespace vyr
