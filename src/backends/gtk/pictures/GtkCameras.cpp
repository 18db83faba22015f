/*
 * Picks a camera and makes a GStreamer source element for it, or builds that element from the
 * environment setting. The setting is looked at first in both public questions, and when it is
 * present the devices are not listed. Otherwise the devices are listed afresh on each call, their
 * reported positions are collected in the same order, and cameraIndexFor picks an index that is
 * valid for both lists.
 */
#include "backends/gtk/pictures/GtkCameras.h"

#include <gst/gst.h>

#include <cstdlib>
#include <vector>

namespace vyr::gtk {
namespace {

void initOnce() {
  // A static local is initialized once even when several threads arrive together, which matters
  // because availability may be asked from any thread.
  static const bool ready = [] {
    gst_init(nullptr, nullptr);
    return true;
  }();
  (void)ready;
}

const char* pipelineSetting() {
  const char* setting = std::getenv(kCameraPipelineSetting);
  // A setting that is present but empty counts as not set.
  return setting && *setting ? setting : nullptr;
}

// The devices found now.
std::vector<Ref<GstDevice>> videoSources() {
  initOnce();
  auto monitor = Ref<GstDeviceMonitor>::adopt(gst_device_monitor_new());
  gst_device_monitor_add_filter(monitor.get(), "Video/Source", nullptr);
  std::vector<Ref<GstDevice>> found;
  // A monitor that does not start gives an empty list, which callers treat as no camera.
  if (gst_device_monitor_start(monitor.get())) {
    GList* devices = gst_device_monitor_get_devices(monitor.get());
    for (GList* d = devices; d; d = d->next) found.push_back(Ref<GstDevice>::adopt(GST_DEVICE(d->data)));
    g_list_free(devices);  // the references moved to `found`
    gst_device_monitor_stop(monitor.get());
  }
  return found;
}

// "front" or "back" where the device tells where it sits (libcamera through PipeWire does).
std::optional<std::string> positionOf(GstDevice* device) {
  GstStructure* properties = gst_device_get_properties(device);
  if (!properties) return std::nullopt;
  std::optional<std::string> position;
  for (const char* key : {"api.libcamera.location", "camera.location"})
    if (const char* value = gst_structure_get_string(properties, key); value && !position) position = value;
  // The value was copied into a string above, because the text belongs to this structure. When
  // both keys are present, the first one wins.
  gst_structure_free(properties);
  return position;
}

}  // namespace

// A device without a position equals neither word: it is not a direct match but stays a candidate,
// as does one reporting "external".
std::size_t cameraIndexFor(const std::vector<std::optional<std::string>>& positions, long cameraDevice) {
  const char* wanted = cameraDevice == 1 ? "front" : "back";
  const char* opposite = cameraDevice == 1 ? "back" : "front";
  for (std::size_t i = 0; i < positions.size(); ++i)
    if (positions[i] == wanted) return i;
  // The order decides among the cameras that do not face the other way.
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < positions.size(); ++i)
    if (positions[i] != opposite) candidates.push_back(i);
  // With {"front", "front"} and the rear asked, every device faces the other way, and the first
  // one serves rather than none.
  if (candidates.empty()) return 0;
  // For {"back", none} and the front asked, the candidates are just index 1, so the single
  // candidate is taken and the result is 1.
  return cameraDevice == 1 && candidates.size() > 1 ? candidates[1] : candidates[0];
}

bool cameraAvailable() {
  // The description is not parsed here, so a bad one still counts as a camera and shows up as an
  // error in chooseCamera.
  if (pipelineSetting()) return true;
  return !videoSources().empty();
}

CameraChoice chooseCamera(long cameraDevice) {
  CameraChoice choice;
  if (const char* description = pipelineSetting()) {
    initOnce();
    GError* error = nullptr;
    // TRUE gives the bin outer pads for the unlinked pads inside, so it can be linked like a
    // single source element.
    auto bin = Ref<GstElement>::adopt(gst_parse_bin_from_description(description, TRUE, &error));
    if (!bin) {
      choice.error = error ? error->message : "the camera pipeline does not parse";
      if (error) g_error_free(error);
      return choice;
    }
    if (error) g_error_free(error);  // a recoverable warning: the bin stands
    choice.source = CameraSource{"Veyra Test Camera", std::move(bin)};
    return choice;
  }
  auto devices = videoSources();
  // Source and error both stay empty here, which is how a caller tells no camera from one that
  // failed.
  if (devices.empty()) return choice;
  std::vector<std::optional<std::string>> positions;
  for (const auto& d : devices) positions.push_back(positionOf(d.get()));
  GstDevice* chosen = devices[cameraIndexFor(positions, cameraDevice)].get();
  gchar* name = gst_device_get_display_name(chosen);
  auto element = Ref<GstElement>::adopt(gst_device_create_element(chosen, nullptr));
  if (element)
    choice.source = CameraSource{name ? name : "Camera", std::move(element)};
  else
    choice.error = "the camera cannot be opened";
  // The name was copied into the source before this; a null name is fine for g_free.
  g_free(name);
  return choice;
}

}  // namespace vyr::gtk
