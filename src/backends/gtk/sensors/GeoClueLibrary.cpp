/*
 * Opens the GeoClue library on the first call and fills a table of its function pointers, which
 * later calls return by reference. The result is either a complete table or a failure with its
 * reason, so callers must test it before they use a pointer.
 */
#include "backends/gtk/sensors/GeoClueLibrary.h"

#include "platform/SharedLibrary.h"

namespace vyr::gtk {

const Expected<GeoClueLibrary>& geoClueLibrary() {
  // Initialised once, even when several threads call; a failure is kept as well, so the library is
  // not tried again in this process.
  static const Expected<GeoClueLibrary> loaded = []() -> Expected<GeoClueLibrary> {
    auto library = platform::SharedLibrary::open(platform::kGeoClueLibrary);
    if (!library) return library.failure();
    GeoClueLibrary g{};
    // The chain stops at the first name that does not bind, and the partly filled table is then
    // dropped.
    bool complete = library->bind(g.simpleNewWithThresholds, "gclue_simple_new_with_thresholds") &&
                    library->bind(g.simpleNewWithThresholdsFinish, "gclue_simple_new_with_thresholds_finish") &&
                    library->bind(g.simpleGetLocation, "gclue_simple_get_location") &&
                    library->bind(g.locationGetLatitude, "gclue_location_get_latitude") &&
                    library->bind(g.locationGetLongitude, "gclue_location_get_longitude") &&
                    library->bind(g.locationGetAccuracy, "gclue_location_get_accuracy") &&
                    library->bind(g.locationGetAltitude, "gclue_location_get_altitude") &&
                    library->bind(g.locationGetSpeed, "gclue_location_get_speed") &&
                    library->bind(g.locationGetHeading, "gclue_location_get_heading") &&
                    library->bind(g.locationGetTimestamp, "gclue_location_get_timestamp");
    if (!complete) return fail(std::string(platform::kGeoClueLibrary) + " lacks a function the location manager needs");
    return g;
  }();
  return loaded;
}

}  // namespace vyr::gtk
