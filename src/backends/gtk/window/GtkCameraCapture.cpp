/*
 * Runs one photo capture in a GTK window: a GStreamer pipeline feeds the live preview, the shutter
 * encodes the newest frame as JPEG, and the result goes to the picker's delegate through the host
 * entry. The callbacks share one Capture, which the window owns and frees. Without editing, a
 * shutter press delivers at once; with editing, the frame waits in `taken` until the user chooses
 * Use or Retake. Success, failure and cancelling all end in answer(), which lets only the first
 * through, so a late bus error cannot follow a delivered picture.
 */
#include "backends/gtk/window/GtkCameraCapture.h"

#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtk/gtk.h>

#include <ctime>
#include <optional>
#include <string>

#include "backends/gtk/window/CameraExif.h"
#include "backends/gtk/window/GtkCameras.h"
#include "platform/Log.h"
#include "platform/UrlRequest.h"

namespace vyr::gtk {
namespace {

constexpr const char* kErrorDomain = "VeyraCameraErrorDomain";
// Limits how long a shutter press can block the GTK thread, since the conversion to JPEG is
// synchronous.
constexpr GstClockTime kEncodeTimeout = 5 * GST_SECOND;

// The state of one capture, which the buttons and the bus watch reach by a bare pointer. The
// picker is held weakly, so an open window does not keep it alive. The widgets belong to the
// window, and `sink` belongs to the pipeline once it is added there.
struct Capture {
  std::weak_ptr<platform::ImagePickerController> picker;
  HostEntry host;
  bool editing = false;
  std::string deviceName;
  GstElement* pipeline = nullptr;
  GstElement* sink = nullptr;
  guint busWatch = 0;
  bool answered = false;
  GtkWidget* window = nullptr;
  GtkWidget* stack = nullptr;
  GtkWidget* review = nullptr;
  GtkWidget* shutter = nullptr;
  GtkWidget* retake = nullptr;
  GtkWidget* use = nullptr;
  // Set from the shutter press until the frame is delivered or retaken; while it is set, the end
  // of the stream is not a failure.
  std::optional<platform::PickedMedia> taken;
};

void stopCamera(Capture& capture) {
  if (capture.pipeline) gst_element_set_state(capture.pipeline, GST_STATE_NULL);
}

// Stops the camera, hides the window and tells the delegate, once.
void answer(Capture& capture, std::function<void(platform::ImagePickerControllerDelegate&, platform::ImagePickerController&)> tell) {
  if (capture.answered) return;
  capture.answered = true;
  stopCamera(capture);
  gtk_widget_hide(capture.window);
  // The picker is looked up only when the host runs this, so a picker or delegate that is gone by
  // then is simply not told.
  capture.host([target = capture.picker, tell = std::move(tell)] {
    auto picker = target.lock();
    auto delegate = picker ? picker->delegate.lock() : nullptr;
    if (delegate) tell(*delegate, *picker);
  });
}

void fail(Capture& capture, const std::string& why) {
  logLine("Camera failed: %@", {why});
  platform::Error error{kErrorDomain, 1, "The camera failed: " + why, std::nullopt, std::nullopt};
  answer(capture, [error](auto& delegate, auto& picker) { delegate.imagePickerController(picker, error); });
}

// The frame the preview shows now, as a camera's JPEG file; none (the reason in `why`) when
// there is no frame yet or it cannot be encoded.
std::optional<platform::PickedMedia> takeFrame(Capture& capture, std::string& why) {
  GstSample* sample = nullptr;
  // Reading the property gives a reference of our own, which is dropped once the JPEG is made.
  g_object_get(capture.sink, "last-sample", &sample, nullptr);
  if (!sample) {
    why = "no frame has come from the camera";
    return std::nullopt;
  }
  CameraShot shot{capture.deviceName, 0, 0, std::time(nullptr)};
  // The caps are borrowed from the sample, so the size is read before the sample is released. A
  // missing field leaves its 0.
  if (GstCaps* caps = gst_sample_get_caps(sample)) {
    GstStructure* format = gst_caps_get_structure(caps, 0);
    gst_structure_get_int(format, "width", &shot.width);
    gst_structure_get_int(format, "height", &shot.height);
  }
  GstCaps* jpegCaps = gst_caps_new_empty_simple("image/jpeg");
  GError* error = nullptr;
  GstSample* jpeg = gst_video_convert_sample(sample, jpegCaps, kEncodeTimeout, &error);
  gst_caps_unref(jpegCaps);
  gst_sample_unref(sample);
  if (!jpeg) {
    why = error ? error->message : "the frame cannot be encoded";
    if (error) g_error_free(error);
    return std::nullopt;
  }
  GstMapInfo map;
  GstBuffer* buffer = gst_sample_get_buffer(jpeg);
  Bytes bytes;
  if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    // Copied out because the mapped memory is valid only until the unmap.
    bytes.assign(map.data, map.data + map.size);
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(jpeg);
  platform::PickedMedia picked;
  picked.mediaType = platform::kTypeImage;
  picked.originalImage = withCameraExif(bytes, shot);
  picked.mediaMetadata = cameraProperties(shot);
  // The frame is not cropped here: the edited picture is the whole frame.
  if (capture.editing) picked.editedImage = picked.originalImage;
  return picked;
}

// Needs `taken` to be set. It decodes the JPEG that would be delivered, not the raw frame, and
// pauses the pipeline instead of stopping it, so that Retake only has to set it playing again.
void showReview(Capture& capture) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const Bytes& bytes = *capture.taken->originalImage;
  if (gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr))
    gtk_image_set_from_pixbuf(GTK_IMAGE(capture.review), gdk_pixbuf_loader_get_pixbuf(loader));
  else
    gdk_pixbuf_loader_close(loader, nullptr);
  // The pixbuf belongs to the loader, but the image widget has taken its own reference by now.
  g_object_unref(loader);
  gst_element_set_state(capture.pipeline, GST_STATE_PAUSED);
  gtk_stack_set_visible_child_name(GTK_STACK(capture.stack), "review");
  gtk_widget_hide(capture.shutter);
  gtk_widget_show(capture.retake);
  gtk_widget_show(capture.use);
}

// Needs `taken` to be set. The lambda carries its own copy of the picture, so it does not depend
// on how long the capture lives.
void deliver(Capture& capture) {
  platform::PickedMedia picked = std::move(*capture.taken);
  capture.taken.reset();
  answer(capture, [picked](auto& delegate, auto& picker) { delegate.imagePickerController(picker, picked); });
}

// A frame that cannot be taken ends the whole capture with an error, not just this press.
void shutterPressed(GtkButton*, Capture* capture) {
  std::string why;
  capture->taken = takeFrame(*capture, why);
  if (!capture->taken) return fail(*capture, why);
  if (capture->editing)
    showReview(*capture);
  else
    deliver(*capture);
}

// Undoes showReview. With the frame dropped, the end of the stream counts as a failure again.
void retakePressed(GtkButton*, Capture* capture) {
  capture->taken.reset();
  gtk_stack_set_visible_child_name(GTK_STACK(capture->stack), "preview");
  gtk_widget_hide(capture->retake);
  gtk_widget_hide(capture->use);
  gtk_widget_show(capture->shutter);
  gst_element_set_state(capture->pipeline, GST_STATE_PLAYING);
}

void usePressed(GtkButton*, Capture* capture) {
  if (capture->taken) deliver(*capture);
}

void cancelPressed(GtkButton*, Capture* capture) {
  answer(*capture, [](auto& delegate, auto& picker) { delegate.imagePickerControllerDidCancel(picker); });
}

gboolean closeRequested(GtkWidget*, GdkEvent*, Capture* capture) {
  cancelPressed(nullptr, capture);
  // TRUE keeps GTK from destroying the window, which the caller still holds and destroys itself;
  // closing it only counts as Cancel.
  return TRUE;
}

// Called by the bus watch from the main loop, and directly with a null bus when the start fails,
// so the bus argument must stay unused.
gboolean busMessage(GstBus*, GstMessage* message, gpointer data) {
  auto* capture = static_cast<Capture*>(data);
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
      GError* error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      fail(*capture, error ? error->message : "unknown error");
      if (error) g_error_free(error);
      break;
    }
    case GST_MESSAGE_EOS:
      if (!capture->taken) fail(*capture, "the camera stopped sending pictures");
      break;
    case GST_MESSAGE_STATE_CHANGED:
      // The shutter works once the preview shows a frame.
      if (GST_MESSAGE_SRC(message) == GST_OBJECT(capture->pipeline)) {
        GstState state;
        // The three outputs are the old, the new and the pending state; only the new one matters
        // here.
        gst_message_parse_state_changed(message, nullptr, &state, nullptr);
        if (state == GST_STATE_PLAYING) gtk_widget_set_sensitive(capture->shutter, TRUE);
      }
      break;
    default:
      break;
  }
  // The watch stays even after a failure: if it removed itself, `busWatch` would name a source
  // that is already gone when destroyCapture removes it.
  return G_SOURCE_CONTINUE;
}

// Runs when the window is finalized. The watch goes first because it holds this pointer, and the
// pipeline must reach the NULL state before its last reference is dropped.
void destroyCapture(gpointer data) {
  auto* capture = static_cast<Capture*>(data);
  if (capture->busWatch) g_source_remove(capture->busWatch);
  if (capture->pipeline) {
    gst_element_set_state(capture->pipeline, GST_STATE_NULL);
    gst_object_unref(capture->pipeline);
  }
  delete capture;
}

GtkWidget* button(const char* label, const char* name, GCallback pressed, Capture* capture) {
  GtkWidget* b = gtk_button_new_with_mnemonic(label);
  gtk_widget_set_name(b, name);
  g_signal_connect(b, "clicked", pressed, capture);
  return b;
}

// Builds the camera's pipeline (source, conversion, the preview sink) and gives the preview
// widget, or the reason it cannot be built.
GtkWidget* buildPipeline(Capture& capture, long cameraDevice, std::string& why) {
  CameraChoice choice = chooseCamera(cameraDevice);
  if (!choice.source) {
    why = choice.error.empty() ? "no camera is available" : choice.error;
    return nullptr;
  }
  capture.deviceName = choice.source->name;
  capture.pipeline = gst_pipeline_new("camera");
  GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
  capture.sink = gst_element_factory_make("gtksink", nullptr);
  if (!convert || !capture.sink) {
    // No bin holds these elements yet, so each one that was made, the camera's source included,
    // has to be released by hand.
    if (convert) gst_object_unref(convert);
    if (capture.sink) gst_object_unref(capture.sink);
    gst_object_unref(choice.source->element);
    why = "the GStreamer elements videoconvert and gtksink are missing";
    return nullptr;
  }
  // The bin takes over the floating references. A failed link below therefore releases nothing:
  // destroyCapture drops the pipeline with everything in it.
  gst_bin_add_many(GST_BIN(capture.pipeline), choice.source->element, convert, capture.sink, nullptr);
  if (!gst_element_link_many(choice.source->element, convert, capture.sink, nullptr)) {
    why = "the camera's pictures cannot be shown";
    return nullptr;
  }
  GtkWidget* preview = nullptr;
  g_object_get(capture.sink, "widget", &preview, nullptr);
  GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(capture.pipeline));
  capture.busWatch = gst_bus_add_watch(bus, busMessage, &capture);
  gst_object_unref(bus);
  return preview;
}

}  // namespace

GtkWidget* openCameraCapture(const std::shared_ptr<platform::ImagePickerController>& picker, GtkWindow* over, HostEntry host) {
  auto* capture = new Capture{picker, std::move(host), picker->allowsEditing};
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  capture->window = window;
  // From here the window owns the capture, so each return below, failed or not, leaves the caller
  // only the window to destroy.
  g_object_set_data_full(G_OBJECT(window), "veyra-camera-capture", capture, destroyCapture);
  gtk_widget_set_name(window, "camera-capture");
  gtk_window_set_title(GTK_WINDOW(window), "Camera");
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 520);
  if (over) gtk_window_set_transient_for(GTK_WINDOW(window), over);
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  g_signal_connect(window, "delete-event", G_CALLBACK(closeRequested), capture);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  capture->stack = gtk_stack_new();
  capture->review = gtk_image_new();
  gtk_widget_set_vexpand(capture->stack, TRUE);
  GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  capture->shutter = button("_Take Picture", "shutter", G_CALLBACK(shutterPressed), capture);
  capture->retake = button("_Retake", "retake", G_CALLBACK(retakePressed), capture);
  capture->use = button("_Use Photo", "use", G_CALLBACK(usePressed), capture);
  // Stays off until busMessage sees the pipeline playing, as there is no frame to take before
  // that.
  gtk_widget_set_sensitive(capture->shutter, FALSE);
  gtk_box_pack_start(GTK_BOX(bar), button("_Cancel", "cancel", G_CALLBACK(cancelPressed), capture), FALSE, FALSE, 0);
  // Packed from the right edge inwards: Use is outermost, then Retake, then the shutter.
  for (GtkWidget* b : {capture->use, capture->retake, capture->shutter}) gtk_box_pack_end(GTK_BOX(bar), b, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), capture->stack, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 6);
  gtk_container_add(GTK_CONTAINER(window), box);

  std::string why;
  GtkWidget* preview = buildPipeline(*capture, picker->cameraDevice, why);
  if (preview) {
    gtk_stack_add_named(GTK_STACK(capture->stack), preview, "preview");
    g_object_unref(preview);  // the sink's widget came with a reference of its own
  }
  gtk_stack_add_named(GTK_STACK(capture->stack), capture->review, "review");
  // Must come before the two hides, which it would undo, and before the switch to the preview, as
  // a stack shows only a child that is itself visible.
  gtk_widget_show_all(window);
  gtk_widget_hide(capture->retake);
  gtk_widget_hide(capture->use);
  if (!preview) {
    fail(*capture, why);
    return window;
  }
  gtk_stack_set_visible_child_name(GTK_STACK(capture->stack), "preview");
  if (gst_element_set_state(capture->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    // A source that cannot start tells why on the bus.
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(capture->pipeline));
    // Taken off the bus here so that the reason is told now, not when the main loop next runs the
    // watch. Messages of other types queued before it are dropped.
    GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (message) {
      busMessage(nullptr, message, capture);
      gst_message_unref(message);
    } else {
      fail(*capture, "the camera does not start");
    }
  }
  return window;
}

}  // namespace vyr::gtk
