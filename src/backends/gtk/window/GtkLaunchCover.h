#pragma once
// The launch cover on the desktop: a layer over the container's view (a GtkOverlay) that
// draws the picture where the host laid it out, scaled with the view, holds a spinner, takes
// every pointer event and leaves the view underneath insensitive while it is there.
#include <optional>

#include "backends/gtk/GLibOwned.h"
#include "backends/gtk/GtkForward.h"
#include "platform/LaunchCover.h"

typedef struct _GdkPixbuf GdkPixbuf;
typedef struct _cairo cairo_t;

namespace vyr::gtk {

class GtkLaunchCover : public platform::LaunchCover {
 public:
  // `overlay` is the covered view's widget; `viewBounds` the bounds the host lays out in.
  GtkLaunchCover(GtkWidget* overlay, platform::Rect viewBounds);
  ~GtkLaunchCover() override;
  GtkLaunchCover(const GtkLaunchCover&) = delete;
  GtkLaunchCover& operator=(const GtkLaunchCover&) = delete;

  void setPicture(platform::Image picture, platform::Rect frame, double rotation) override;
  void showSpinner(platform::ActivityIndicatorStyle style, platform::Point center) override;
  void setAlpha(double alpha, double seconds) override;
  void remove() override;

 private:
  bool draw(GtkWidget* area, cairo_t* cr);
  static int fadeStep(GtkLaunchCover* self);
  void stopFade();

  Ref<GtkWidget> overlay_;
  Ref<GtkWidget> covered_;  // the view's own child, insensitive while covered
  Ref<GtkWidget> layer_;    // event box holding the picture and the spinner
  GtkWidget* spinner_ = nullptr;  // the layer's
  platform::Rect viewBounds_;
  Ref<GdkPixbuf> pixbuf_;
  platform::Rect frame_;
  double rotation_ = 0;
  unsigned fadeSource_ = 0;
  double fadeFrom_ = 1, fadeTo_ = 1, fadeSeconds_ = 0;
  long long fadeStart_ = 0;
  bool onScreen_ = true;
  SignalScope signals_;
};

}  // namespace vyr::gtk
