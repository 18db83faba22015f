/*
 * Runs a live GStreamer preview in a GTK window and turns the frame on show into a picked picture
 * for the delegate. openCameraCapture builds the window, ties a Capture to it and starts the
 * pipeline; button signals and bus messages then drive that Capture. The shutter takes a frame,
 * which goes straight to the delegate or, when editing, through the review page first. Delivery,
 * cancel and failure all end in answer(), which lets the first of them through. Hiding the window
 * does not free anything: the Capture lives until the window is destroyed.
 */
#include "backends/gtk/pictures/GtkCameraCapture.h"

#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtk/gtk.h>

#include <ctime>
#include <optional>
#include <string>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/pictures/CameraExif.h"
#include "backends/gtk/pictures/GtkCameras.h"
#include "base/Expected.h"
#include "platform/Log.h"
#include "platform/UrlRequest.h"

namespace vyr::gtk {
namespace {

constexpr const char* kErrorDomain = "VeyraCameraErrorDomain";
// The longest the shutter waits for one frame to be encoded.
constexpr GstClockTime kEncodeTimeout = 5 * GST_SECOND;

// Signal handlers and the bus watch hold plain pointers to this, so it must outlive them;
// destroyCapture sees to the order. The picker is held weakly, so an open window does not keep it
// alive.
struct Capture {
  std::weak_ptr<platform::ImagePickerController> picker;
  HostEntry host;
  bool editing = false;
  std::string deviceName;
  Ref<GstElement> pipeline;
  GstElement* sink = nullptr;  // the pipeline's
  guint busWatch = 0;
  // Once set, later clicks, errors or a close no longer reach the delegate.
  bool answered = false;
  GtkWidget* window = nullptr;
  GtkWidget* stack = nullptr;
  GtkWidget* review = nullptr;
  GtkWidget* shutter = nullptr;
  GtkWidget* retake = nullptr;
  GtkWidget* use = nullptr;
  // Filled by the shutter, emptied by Retake or on delivery. While it is filled, the end of the
  // stream is not treated as a failure.
  std::optional<platform::PickedMedia> taken;
};

void stopCamera(Capture& capture) {
  // There is no pipeline when no camera could be chosen. The NULL state makes the elements let go
  // of the device.
  if (capture.pipeline) gst_element_set_state(capture.pipeline.get(), GST_STATE_NULL);
}

// Stops the camera, hides the window and tells the delegate, once.
void answer(Capture& capture, std::function<void(platform::ImagePickerControllerDelegate&, platform::ImagePickerController&)> tell) {
  if (capture.answered) return;
  // Set before anything else, so whatever the following steps set off finds the question already
  // answered.
  capture.answered = true;
  stopCamera(capture);
  gtk_widget_hide(capture.window);
  // The task takes the weak picker and the message but not the Capture, because the window may be
  // destroyed before the host runs it. If picker or delegate is gone by then, nobody is told.
  capture.host([target = capture.picker, tell = std::move(tell)] {
    auto picker = target.lock();
    auto delegate = picker ? picker->delegate.lock() : nullptr;
    if (delegate) tell(*delegate, *picker);
  });
}

// An error that comes after the answer is still logged, but answer() drops it.
void failed(Capture& capture, const std::string& why) {
  logLine("Camera failed: %@", {why});
  platform::Error error{kErrorDomain, 1, "The camera failed: " + why, std::nullopt, std::nullopt};
  answer(capture, [error](auto& delegate, auto& picker) { delegate.imagePickerController(picker, error); });
}

// The frame the preview shows now, as a camera's JPEG file; fails when there is no frame yet
// or it cannot be encoded.
Expected<platform::PickedMedia> takeFrame(Capture& capture) {
  GstSample* sample = nullptr;
  // Reading the property hands over a reference, which is released below once the frame is
  // encoded. It is null until a frame has reached the sink.
  g_object_get(capture.sink, "last-sample", &sample, nullptr);
  if (!sample) return fail("no frame has come from the camera");
  // The time is taken before encoding, so a slow conversion does not shift it. The size stays 0 by
  // 0 if the frame's format does not tell it.
  CameraShot shot{capture.deviceName, 0, 0, std::time(nullptr)};
  if (GstCaps* caps = gst_sample_get_caps(sample)) {
    GstStructure* format = gst_caps_get_structure(caps, 0);
    gst_structure_get_int(format, "width", &shot.width);
    gst_structure_get_int(format, "height", &shot.height);
  }
  GstCaps* jpegCaps = gst_caps_new_empty_simple("image/jpeg");
  GError* error = nullptr;
  // This blocks the caller until the JPEG is ready or the timeout passes; either way a null result
  // is a failure.
  GstSample* jpeg = gst_video_convert_sample(sample, jpegCaps, kEncodeTimeout, &error);
  // Both inputs are released before the result is checked, so the failure path has just the error
  // left to free.
  gst_caps_unref(jpegCaps);
  gst_sample_unref(sample);
  if (!jpeg) {
    std::string why = error ? error->message : "the frame cannot be encoded";
    if (error) g_error_free(error);
    return fail(why);
  }
  GstMapInfo map;
  GstBuffer* buffer = gst_sample_get_buffer(jpeg);
  Bytes bytes;
  if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    // The mapped memory is valid until the unmap, so the bytes are copied out first.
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

// Needs a taken frame. It decodes the finished JPEG rather than showing the raw frame, so the user
// judges the very bytes that will be delivered.
void showReview(Capture& capture) {
  auto loader = Ref<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  const Bytes& bytes = *capture.taken->originalImage;
  if (gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), nullptr) && gdk_pixbuf_loader_close(loader.get(), nullptr))
    gtk_image_set_from_pixbuf(GTK_IMAGE(capture.review), gdk_pixbuf_loader_get_pixbuf(loader.get()));
  else
    gdk_pixbuf_loader_close(loader.get(), nullptr);
  // Pausing holds the stream but keeps the pipeline built, so Retake can go on without opening the
  // camera again.
  gst_element_set_state(capture.pipeline.get(), GST_STATE_PAUSED);
  gtk_stack_set_visible_child_name(GTK_STACK(capture.stack), "review");
  gtk_widget_hide(capture.shutter);
  gtk_widget_show(capture.retake);
  gtk_widget_show(capture.use);
}

// Needs a taken frame, which it moves out, so the Capture no longer has one afterwards.
void deliver(Capture& capture) {
  platform::PickedMedia picked = std::move(*capture.taken);
  capture.taken.reset();
  answer(capture, [picked](auto& delegate, auto& picker) { delegate.imagePickerController(picker, picked); });
}

void shutterPressed(GtkButton*, Capture* capture) {
  auto frame = takeFrame(*capture);
  // A frame that cannot be taken ends the whole capture with an error; the user does not get
  // another try in this window.
  if (!frame) return failed(*capture, frame.error());
  capture->taken = std::move(*frame);
  if (capture->editing)
    showReview(*capture);
  else
    deliver(*capture);
}

void retakePressed(GtkButton*, Capture* capture) {
  capture->taken.reset();
  gtk_stack_set_visible_child_name(GTK_STACK(capture->stack), "preview");
  gtk_widget_hide(capture->retake);
  gtk_widget_hide(capture->use);
  gtk_widget_show(capture->shutter);
  // Playing resumes after the preview page is back and the old frame is dropped, so from here an
  // end of stream counts as a failure again.
  gst_element_set_state(capture->pipeline.get(), GST_STATE_PLAYING);
}

void usePressed(GtkButton*, Capture* capture) {
  // After a delivery there is no frame left, so another click does nothing.
  if (capture->taken) deliver(*capture);
}

void cancelPressed(GtkButton*, Capture* capture) {
  answer(*capture, [](auto& delegate, auto& picker) { delegate.imagePickerControllerDidCancel(picker); });
}

gboolean closeRequested(GtkWidget*, GdkEvent*, Capture* capture) {
  cancelPressed(nullptr, capture);
  // TRUE keeps GTK from destroying the window on close; the caller still holds it and destroys it
  // on dismissal.
  return TRUE;
}

// Called from the main loop by the bus watch, and directly by openCameraCapture when the start
// fails. It does not use the bus argument, which is null in the second case.
gboolean busMessage(GstBus*, GstMessage* message, gpointer data) {
  auto* capture = static_cast<Capture*>(data);
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
      GError* error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      failed(*capture, error ? error->message : "unknown error");
      if (error) g_error_free(error);
      break;
    }
    case GST_MESSAGE_EOS:
      // With a frame under review the stream is no longer needed, so its end is ignored.
      if (!capture->taken) failed(*capture, "the camera stopped sending pictures");
      break;
    case GST_MESSAGE_STATE_CHANGED:
      // The shutter works once the preview shows a frame.
      if (GST_MESSAGE_SRC(message) == GST_OBJECT(capture->pipeline.get())) {
        GstState state;
        gst_message_parse_state_changed(message, nullptr, &state, nullptr);
        // Elements inside the pipeline report their own changes too, hence the source check above.
        // Going back to PLAYING after Retake comes through here again and changes nothing.
        if (state == GST_STATE_PLAYING) gtk_widget_set_sensitive(capture->shutter, TRUE);
      }
      break;
    default:
      break;
  }
  return G_SOURCE_CONTINUE;
}

// The capture belongs to its window and goes with it.
using HeldCapture = Boxed<Capture>;

void destroyCapture(gpointer data) {
  Capture& capture = HeldCapture::of(data);
  // The watch goes first, since its callback uses the Capture. The pipeline is then stopped before
  // the last step drops it, as GStreamer wants elements in NULL before they are freed. The id is 0
  // when no pipeline was completed.
  if (capture.busWatch) g_source_remove(capture.busWatch);
  stopCamera(capture);
  HeldCapture::free(data);
}

GtkWidget* button(const char* label, const char* name, GCallback pressed, Capture* capture) {
  GtkWidget* b = gtk_button_new_with_mnemonic(label);
  gtk_widget_set_name(b, name);
  // The Capture arrives as the handler's second argument, so the functions passed here must take a
  // button and a Capture pointer.
  g_signal_connect(b, "clicked", pressed, capture);
  return b;
}

// Builds the camera's pipeline (source, conversion, the preview sink) and gives the preview
// widget, or fails with the reason it cannot be built.
Expected<Ref<GtkWidget>> buildPipeline(Capture& capture, long cameraDevice) {
  CameraChoice choice = chooseCamera(cameraDevice);
  // An empty error text means that no device was found; otherwise the text says why the chosen one
  // cannot be used.
  if (!choice.source) return fail(choice.error.empty() ? "no camera is available" : choice.error);
  Ref<GstElement> source = std::move(choice.source->element);
  capture.deviceName = choice.source->name;
  capture.pipeline = Ref<GstElement>::adopt(gst_pipeline_new("camera"));
  auto convert = Ref<GstElement>::adopt(gst_element_factory_make("videoconvert", nullptr));
  auto sink = Ref<GstElement>::adopt(gst_element_factory_make("gtksink", nullptr));
  // A null element means its plugin is not installed. The half-built pipeline stays in the Capture
  // and is cleaned up with the window.
  if (!convert || !sink) return fail("the GStreamer elements videoconvert and gtksink are missing");
  capture.sink = sink.get();
  gst_bin_add_many(GST_BIN(capture.pipeline.get()), source.get(), convert.get(), sink.get(), nullptr);
  if (!gst_element_link_many(source.get(), convert.get(), sink.get(), nullptr)) return fail("the camera's pictures cannot be shown");
  GtkWidget* preview = nullptr;
  g_object_get(capture.sink, "widget", &preview, nullptr);
  auto bus = Ref<GstBus>::adopt(gst_pipeline_get_bus(GST_PIPELINE(capture.pipeline.get())));
  // The watch delivers messages through the main loop, so none arrive while this function runs.
  capture.busWatch = gst_bus_add_watch(bus.get(), busMessage, &capture);
  return Ref<GtkWidget>::adopt(preview);  // the sink's widget comes with a reference of its own
}

}  // namespace

GtkWidget* openCameraCapture(const std::shared_ptr<platform::ImagePickerController>& picker, GtkWindow* over, HostEntry host) {
  gpointer held = HeldCapture::make(Capture{picker, std::move(host), picker->allowsEditing});
  Capture* capture = &HeldCapture::of(held);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  capture->window = window;
  // Attached before anything can fail: from here on, destroying the window frees the Capture on
  // every path.
  g_object_set_data_full(G_OBJECT(window), "veyra-camera-capture", held, destroyCapture);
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
  // Insensitive until busMessage sees the pipeline playing, so a frame is not asked for too early.
  gtk_widget_set_sensitive(capture->shutter, FALSE);
  gtk_box_pack_start(GTK_BOX(bar), button("_Cancel", "cancel", G_CALLBACK(cancelPressed), capture), FALSE, FALSE, 0);
  // Packing from the end fills from the right: Use Photo is outermost, then Retake, then the
  // shutter.
  for (GtkWidget* b : {capture->use, capture->retake, capture->shutter}) gtk_box_pack_end(GTK_BOX(bar), b, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), capture->stack, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 6);
  gtk_container_add(GTK_CONTAINER(window), box);

  auto preview = buildPipeline(*capture, picker->cameraDevice);
  // The preview must sit in the window before the pipeline starts, because gtksink opens a window
  // of its own for a widget without a parent.
  if (preview) gtk_stack_add_named(GTK_STACK(capture->stack), preview->get(), "preview");
  gtk_stack_add_named(GTK_STACK(capture->stack), capture->review, "review");
  gtk_widget_show_all(window);
  // Showing everything also reveals the two review buttons, so they are hidden after it and not
  // before.
  gtk_widget_hide(capture->retake);
  gtk_widget_hide(capture->use);
  if (!preview) {
    // The window is already hidden again here but is still returned, so the caller has one thing
    // to destroy in success and failure alike.
    failed(*capture, preview.error());
    return window;
  }
  // A stack switches just to a visible child, so this comes after the widgets are shown.
  gtk_stack_set_visible_child_name(GTK_STACK(capture->stack), "preview");
  if (gst_element_set_state(capture->pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    // A source that cannot start tells why on the bus.
    auto bus = Ref<GstBus>::adopt(gst_pipeline_get_bus(GST_PIPELINE(capture->pipeline.get())));
    // The watch cannot run until control returns to the main loop, so the reason is fetched here.
    // Popping the message also keeps the watch from reporting it a second time.
    GstMessage* message = gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR);
    if (message) {
      busMessage(nullptr, message, capture);
      gst_message_unref(message);
    } else {
      failed(*capture, "the camera does not start");
    }
  }
  return window;
}

}  // namespace vyr::gtk
