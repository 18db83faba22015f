#pragma once
// Metadata for JPEG files written by this system: the picture's orientation, Exif fields and a
// location fix, written as one Exif segment with the header writer's directory encoding.
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Value.h"

namespace vyr::media {

struct LocationFix {
  double latitude = 0;  // degrees, negative south
  double longitude = 0;  // degrees, negative west
  double altitude = std::numeric_limits<double>::quiet_NaN();  // metres; NaN when unknown
  std::chrono::system_clock::time_point timestamp;
};

// The "{GPS}" properties of a fix as the camera records them: "LatitudeRef" "N" or "S" and
// "Latitude" the absolute degrees, likewise "LongitudeRef" "E"/"W" and "Longitude"; when the
// altitude is known "AltitudeRef" "0" (above sea level) or "1" (below) and "Altitude" its
// absolute value; "TimeStamp" "HH:mm:ss.SSSSSS" and "DateStamp" "yyyy:MM:dd" in UTC. The
// numbers are kept at 32-bit floating precision.
Object gpsPropertiesForLocation(const LocationFix& fix);

// The JPEG bytes with a new Exif segment holding `properties`: "Orientation" (the Exif number
// 1 to 8), "{Exif}" (the Exif fields the header writer knows) and "{GPS}" (the keys above).
// The segment replaces every Exif segment of the file and goes right after the start of the
// file and its JFIF segment. Malformed GPS properties are left out. Every other field that
// cannot be written (a key outside the writer's tables, a value its field cannot hold, Exif
// fields too large for one segment) is left out alone and its key added to `skippedFields`
// when given, so the rest, the position above all, is kept. None when the bytes are not a
// JPEG file.
[[nodiscard]] std::optional<Bytes> jpegWithProperties(std::span<const std::uint8_t> jpeg, const Object& properties,
                                        std::vector<std::string>* skippedFields = nullptr);

}  // namespace vyr::media
