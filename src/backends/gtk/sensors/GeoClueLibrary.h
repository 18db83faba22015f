#pragma once
// libgeoclue's functions that the location manager calls, from the library opened when a
// location is first asked for (platform/SharedLibrary.h): linking it costs every start-up some
// milliseconds, and most runs never locate.
#include <geoclue.h>

#include "base/Expected.h"

namespace vyr::gtk {

struct GeoClueLibrary {
  decltype(&gclue_simple_new_with_thresholds) simpleNewWithThresholds;
  decltype(&gclue_simple_new_with_thresholds_finish) simpleNewWithThresholdsFinish;
  decltype(&gclue_simple_get_location) simpleGetLocation;
  decltype(&gclue_location_get_latitude) locationGetLatitude;
  decltype(&gclue_location_get_longitude) locationGetLongitude;
  decltype(&gclue_location_get_accuracy) locationGetAccuracy;
  decltype(&gclue_location_get_altitude) locationGetAltitude;
  decltype(&gclue_location_get_speed) locationGetSpeed;
  decltype(&gclue_location_get_heading) locationGetHeading;
  decltype(&gclue_location_get_timestamp) locationGetTimestamp;
};

// The library's functions, or why there are none (not installed, or lacking one of them).
const Expected<GeoClueLibrary>& geoClueLibrary();

}  // namespace vyr::gtk
