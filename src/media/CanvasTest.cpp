/*
 * Checks the canvas through its public calls: open one, draw, finish it, then read single pixels
 * of the result. placeOf recovers from a coordinateBitmap pixel the x and y it started at, so an
 * equal place shows where it landed. finish comes last because it closes the canvas.
 */
#include "media/Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "media/testing/TestPictures.h"

namespace vyr::media {
namespace {

using test::coordinateBitmap;
using test::Place;
using test::placeOf;

TEST(CanvasTest, SidesRoundDownToWholePixels) {
  struct Row { double points; int pixels; };
  // The slack of 1e-6 lifts 599.9999999 past 600 before the floor but leaves 133.99 at 133; 0.3
  // floors to 0 and is raised to 1.
  for (auto [points, pixels] : std::initializer_list<Row>{
           {100, 100}, {66.6, 66}, {133.99, 133}, {599.9999999, 600}, {0.3, 1}, {32767, 32767},
           {32768, 0}, {0, 0}, {-5, 0}, {std::nan(""), 0}, {std::numeric_limits<double>::infinity(), 0}}) {
    EXPECT_EQ(Canvas::pixelsForPoints(points), pixels) << points;
  }
  EXPECT_FALSE(Canvas::open({0, 10}));
  auto canvas = Canvas::open({66.6, 10});
  ASSERT_TRUE(canvas);
  auto picture = canvas->finish();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), (Size{66, 10}));
  EXPECT_EQ(picture->orientation(), ImageOrientation::Up);
}

// Where the bitmap pixel at (x, y) of a W by H bitmap is seen once each tag is applied.
Place shownAt(int tag, int x, int y, int w, int h) {
  // The canvas matrices move edges while these formulas move pixel indexes, hence the extra -1: in
  // a 4 by 3 bitmap under tag 3, pixel (1, 0) is seen at (2, 1).
  switch (tag) {
    case 0: return {x, y};
    case 1: return {w - 1 - x, h - 1 - y};
    case 2: return {y, w - 1 - x};
    case 3: return {h - 1 - y, x};
    case 4: return {w - 1 - x, y};
    case 5: return {x, h - 1 - y};
    case 6: return {y, x};
    default: return {h - 1 - y, w - 1 - x};
  }
}

TEST(CanvasTest, DrawInRectAppliesEveryTagIncludingMirroring) {
  const int w = 4, h = 3;
  for (int tag = 0; tag < 8; ++tag) {
    Picture picture(coordinateBitmap(w, h), static_cast<ImageOrientation>(tag));
    // For the quarter turns this is 3 by 4, so the drawing scales by 1 and copies pixels exactly.
    Size shown = picture.size();
    auto canvas = Canvas::open(shown);
    ASSERT_TRUE(canvas);
    canvas->drawInRect(picture, {0, 0, shown.width, shown.height});
    auto drawn = canvas->finish();
    ASSERT_TRUE(drawn);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        Place at = shownAt(tag, x, y, w, h);
        EXPECT_EQ(placeOf(drawn->bitmap().pixel(at.x, at.y)), (Place{x, y})) << "tag " << tag << " at " << x << "," << y;
      }
    }
  }
}

TEST(CanvasTest, DrawImagePutsTheFirstRowAtTheLargerY) {
  Bitmap raw = coordinateBitmap(3, 2);
  auto canvas = Canvas::open({3, 2});
  ASSERT_TRUE(canvas);
  canvas->drawImage(raw, {0, 0, 3, 2});
  auto drawn = canvas->finish();
  ASSERT_TRUE(drawn);
  EXPECT_EQ(placeOf(drawn->bitmap().pixel(0, 1)), (Place{0, 0}));
  EXPECT_EQ(placeOf(drawn->bitmap().pixel(2, 0)), (Place{2, 1}));
}

TEST(CanvasTest, UncoveredPixelsStayTransparentAndScaledEdgesDoNotFade) {
  Bitmap white = test::bitmapOf(10, 10, [](int, int) { return 0xFFFFFFFFu; });
  auto canvas = Canvas::open({20, 20});
  ASSERT_TRUE(canvas);
  // Only the width is stretched, so smoothing would mix columns 0 and 19 with the transparent
  // outside if the edges were not padded.
  canvas->drawInRect(Picture(std::move(white)), {0, 0, 20, 10});
  auto drawn = canvas->finish();
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->bitmap().pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(drawn->bitmap().pixel(19, 9), 0xFFFFFFFFu);
  EXPECT_EQ(drawn->bitmap().pixel(10, 15), 0u);
}

TEST(CanvasTest, ACollapsedTransformGivesNoPicture) {
  auto canvas = Canvas::open({4, 4});
  ASSERT_TRUE(canvas);
  // A zero factor puts the cairo context into error, so the draw returns early and finish yields
  // nothing.
  canvas->scale(0, 1);
  canvas->drawImage(coordinateBitmap(2, 2), {0, 0, 4, 4});
  EXPECT_FALSE(canvas->finish());
}

}  // namespace
}  // namespace vyr::media
