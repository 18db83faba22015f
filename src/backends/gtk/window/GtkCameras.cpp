/*
 * Finds a camera and turns it into a GStreamer source element. A pipeline description in the
 * environment takes precedence over real devices; otherwise the device monitor lists the video
 * sources, their reported positions are gathered, and cameraIndexFor picks one by position or
 * order. Nothing is cached, so each call sees the devices present at that moment.
 */
#include "backends/gtk/window/GtkCameras.h"

#include <gst/gst.h>

#include <cstdlib>
#include <vector>

namespace vyr::gtk {
namespace {

void initOnce() {
  // A function's static is initialized once even when several threads arrive together, and the
  // later ones wait for it, which lets cameraAvailable be asked from any thread.
  static const bool ready = [] {
    gst_init(nullptr, nullptr);
    return true;
  }();
  (void)ready;
}

const char* pipelineSetting() {
  const char* setting = std::getenv(kCameraPipelineSetting);
  return setting && *setting ? setting : nullptr;
}

// The devices found now, each with a reference the caller drops.
std::vector<GstDevice*> videoSources() {
  initOnce();
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
  std::vector<GstDevice*> found;
  // A monitor that does not start gives an empty list, which callers treat as having no camera.
  if (gst_device_monitor_start(monitor)) {
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* d = devices; d; d = d->next) found.push_back(GST_DEVICE(d->data));
    g_list_free(devices);  // the references move to `found`
    gst_device_monitor_stop(monitor);
  }
  gst_object_unref(monitor);
  return found;
}

// "front" or "back" where the device tells where it sits (libcamera through PipeWire does).
std::optional<std::string> positionOf(GstDevice* device) {
  GstStructure* properties = gst_device_get_properties(device);
  if (!properties) return std::nullopt;
  std::optional<std::string> position;
  // The first key that has a value wins. The text is copied into a string, since it dies with the
  // structure below.
  for (const char* key : {"api.libcamera.location", "camera.location"})
    if (const char* value = gst_structure_get_string(properties, key); value && !position) position = value;
  gst_structure_free(properties);
  return position;
}

}  // namespace

// Any value but 1 counts as the rear. With {"back", none, none} and 1 asked, no device reports
// "front", the candidates are 1 and 2, and the second of them, 2, is chosen. If every device faces
// the other way, the first one serves.
std::size_t cameraIndexFor(const std::vector<std::optional<std::string>>& positions, long cameraDevice) {
  const char* wanted = cameraDevice == 1 ? "front" : "back";
  const char* opposite = cameraDevice == 1 ? "back" : "front";
  for (std::size_t i = 0; i < positions.size(); ++i)
    if (positions[i] == wanted) return i;
  // The order decides among the cameras that do not face the other way.
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < positions.size(); ++i)
    if (positions[i] != opposite) candidates.push_back(i);
  if (candidates.empty()) return 0;
  return cameraDevice == 1 && candidates.size() > 1 ? candidates[1] : candidates[0];
}

bool cameraAvailable() {
  // The description is not parsed here, so this can be true while chooseCamera still returns a
  // parse error.
  if (pipelineSetting()) return true;
  auto devices = videoSources();
  bool any = !devices.empty();
  for (GstDevice* d : devices) gst_object_unref(d);
  return any;
}

CameraChoice chooseCamera(long cameraDevice) {
  CameraChoice choice;
  if (const char* description = pipelineSetting()) {
    initOnce();
    GError* error = nullptr;
    // TRUE gives the bin outer pads for the unlinked ones inside, so that it can be linked like a
    // single source element.
    GstElement* bin = gst_parse_bin_from_description(description, TRUE, &error);
    if (!bin) {
      choice.error = error ? error->message : "the camera pipeline does not parse";
      if (error) g_error_free(error);
      return choice;
    }
    if (error) g_error_free(error);  // a recoverable warning: the bin stands
    choice.source = CameraSource{"Veyra Test Camera", bin};
    return choice;
  }
  auto devices = videoSources();
  // Source and error both stay empty here, which is how the caller tells a missing camera from one
  // that failed.
  if (devices.empty()) return choice;
  std::vector<std::optional<std::string>> positions;
  for (GstDevice* d : devices) positions.push_back(positionOf(d));
  GstDevice* chosen = devices[cameraIndexFor(positions, cameraDevice)];
  gchar* name = gst_device_get_display_name(chosen);
  GstElement* element = gst_device_create_element(chosen, nullptr);
  if (element)
    choice.source = CameraSource{name ? name : "Camera", element};
  else
    choice.error = "the camera cannot be opened";
  g_free(name);
  // `chosen` is only borrowed from this list, so the references are dropped after its name and
  // element have been read.
  for (GstDevice* d : devices) gst_object_unref(d);
  return choice;
}

}  // namespace vyr::gtk
