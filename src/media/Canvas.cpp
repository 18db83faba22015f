#include "media/Canvas.h"

#include <cairo.h>

#include <cmath>

namespace vyr::media {

struct Canvas::State {
  Bitmap target;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;

  explicit State(Bitmap bitmap) : target(std::move(bitmap)) {
    surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.data()),
                                                  CAIRO_FORMAT_ARGB32, target.width(), target.height(),
                                                  target.stride());
    cr = cairo_create(surface);
  }
  ~State() { closeCairo(); }
  void closeCairo() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
    cr = nullptr;
    surface = nullptr;
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
};

namespace {

// Maps bitmap coordinates (x right, y down, over W by H) to the displayed picture's coordinates
// for each tag: where a bitmap point is seen once the tag is applied.
cairo_matrix_t orientationMatrix(ImageOrientation orientation, double w, double h) {
  cairo_matrix_t m;
  switch (orientation) {  // cairo_matrix_init(m, xx, yx, xy, yy, x0, y0)
    case ImageOrientation::Up: cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0); break;
    case ImageOrientation::UpMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, w, 0); break;
    case ImageOrientation::Down: cairo_matrix_init(&m, -1, 0, 0, -1, w, h); break;
    case ImageOrientation::DownMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, h); break;
    case ImageOrientation::LeftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
    case ImageOrientation::Right: cairo_matrix_init(&m, 0, 1, -1, 0, h, 0); break;
    case ImageOrientation::RightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, h, w); break;
    case ImageOrientation::Left: cairo_matrix_init(&m, 0, -1, 1, 0, 0, w); break;
  }
  return m;
}

void paint(cairo_t* cr, const Bitmap& bitmap, ImageOrientation orientation, const platform::Rect& rect) {
  double w = bitmap.width(), h = bitmap.height();
  double shownW = swapsSides(orientation) ? h : w, shownH = swapsSides(orientation) ? w : h;
  double sx = rect.width / shownW, sy = rect.height / shownH;
  // A rectangle without area draws nothing (and must not put the context into an error state).
  // A context already in error draws nothing; cairo would only collect more state for it.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
  if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(rect.x) || !std::isfinite(rect.y) || sx == 0 ||
      sy == 0) {
    return;
  }
  cairo_matrix_t toRect, m;
  cairo_matrix_init(&toRect, sx, 0, 0, sy, rect.x, rect.y);
  cairo_matrix_t oriented = orientationMatrix(orientation, w, h);
  cairo_matrix_multiply(&m, &oriented, &toRect);

  cairo_surface_t* source = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(bitmap.data())), CAIRO_FORMAT_ARGB32,
      bitmap.width(), bitmap.height(), bitmap.stride());
  cairo_save(cr);
  cairo_transform(cr, &m);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  // GOOD is a box-filtered downscale and a bilinear upscale; exact pixel moves fall back to
  // plain copies. PAD keeps the edges from fading into the transparent outside.
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(source);
}

}  // namespace

int Canvas::pixelsForPoints(double points) {
  if (!std::isfinite(points) || points <= 0) return 0;
  double whole = std::floor(points + 1e-6);
  if (whole > Bitmap::kMaxSide) return 0;
  return whole < 1 ? 1 : static_cast<int>(whole);
}

std::optional<Canvas> Canvas::open(Size size) {
  auto bitmap = Bitmap::create(pixelsForPoints(size.width), pixelsForPoints(size.height));
  if (!bitmap) return std::nullopt;
  auto state = std::make_unique<State>(std::move(*bitmap));
  if (cairo_status(state->cr) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  return Canvas(std::move(state));
}

Canvas::Canvas(std::unique_ptr<State> state) : state_(std::move(state)) {}
Canvas::Canvas(Canvas&&) noexcept = default;
Canvas& Canvas::operator=(Canvas&&) noexcept = default;
Canvas::~Canvas() = default;

void Canvas::translate(double tx, double ty) { cairo_translate(state_->cr, tx, ty); }
void Canvas::rotate(double angle) { cairo_rotate(state_->cr, angle); }
void Canvas::scale(double sx, double sy) { cairo_scale(state_->cr, sx, sy); }

void Canvas::drawInRect(const Picture& picture, const platform::Rect& rect) {
  paint(state_->cr, picture.bitmap(), picture.orientation(), rect);
}

void Canvas::drawImage(const Bitmap& bitmap, const platform::Rect& rect) {
  // The first row at the larger y: exactly the flipped-vertically tag's placement.
  paint(state_->cr, bitmap, ImageOrientation::DownMirrored, rect);
}

std::optional<Picture> Canvas::finish() {
  if (!state_) return std::nullopt;
  bool drawn = cairo_status(state_->cr) == CAIRO_STATUS_SUCCESS;
  cairo_surface_flush(state_->surface);
  state_->closeCairo();
  std::unique_ptr<State> closed = std::move(state_);
  if (!drawn) return std::nullopt;
  return Picture(std::move(closed->target));
}

}  // namespace vyr::media
