/*
 * Checks the scaling and orientation operations at three levels: the computed rectangles and
 * sizes, the sizes and log lines of the results, and the pixels themselves. Exact turns are tested
 * with bitmaps whose pixels encode their own coordinates, so a moved pixel tells where it came
 * from. Operations that resample are tested with colour bands or a gradient and a small tolerance.
 * The last test holds the fast upright scaling to the result of correcting first and scaling
 * afterwards.
 */
#include "media/CropScaleOrientation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "backends/sim/SimPlatform.h"
#include "media/testing/TestPictures.h"

namespace vyr::media {
namespace {

using test::coordinateBitmap;
using test::Place;
using test::placeOf;

// The result of create is dereferenced unchecked, so the sides must make a valid bitmap; fractions
// are dropped by the casts.
Picture blank(double w, double h, ImageOrientation tag = ImageOrientation::Up) {
  return Picture(*Bitmap::create(static_cast<int>(w), static_cast<int>(h)), tag);
}

TEST(CropScaleOrientationTest, ScaleAndCropRectangles) {
  struct Row { Size shown, target; platform::Rect rect; };
  for (const Row& row : std::initializer_list<Row>{
           {{400, 300}, {100, 100}, {-16.6667, 0, 133.3333, 100}},
           {{300, 400}, {100, 100}, {0, -16.6667, 100, 133.3333}},
           {{100, 100}, {100, 100}, {0, 0, 100, 100}},
           {{200, 100}, {100, 50}, {0, 0, 100, 50}},
           {{50, 40}, {100, 100}, {-12.5, 0, 125, 100}}}) {
    platform::Rect r = scalingAndCroppingRect(row.shown, row.target);
    // The tolerance allows for the thirds, which the table gives to four decimals.
    EXPECT_NEAR(r.x, row.rect.x, 1e-4);
    EXPECT_NEAR(r.y, row.rect.y, 1e-4);
    EXPECT_NEAR(r.width, row.rect.width, 1e-4);
    EXPECT_NEAR(r.height, row.rect.height, 1e-4);
  }
}

TEST(CropScaleOrientationTest, ScaleWithoutCroppingSizes) {
  struct Row { Size shown, target, scaled; };
  for (const Row& row : std::initializer_list<Row>{
           {{400, 300}, {100, 100}, {100, 75}},
           {{333, 500}, {100, 100}, {66, 100}},
           {{100.5, 50.5}, {100.5, 50.5}, {100, 50}},
           {{50, 50}, {100, 80}, {80, 80}},
           {{300, 400}, {60, 1000}, {60, 80}}}) {
    auto scaled = scalingNotCroppingSize(row.shown, row.target);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(*scaled, row.scaled) << row.shown.width << "x" << row.shown.height;
  }
  EXPECT_FALSE(scalingNotCroppingSize({100, 100}, {std::nan(""), 10}));
  // 1e10 is finite but beyond the 32-bit range, so it takes a different refusal from the NaN
  // above.
  EXPECT_FALSE(scalingNotCroppingSize({1, 1}, {1e10, 1e10}));
}

TEST(CropScaleOrientationTest, ScaledPicturesHaveTheStatedSizes) {
  auto cropped = imageByScalingAndCroppingForSize(blank(400, 300), {100, 100});
  ASSERT_TRUE(cropped);
  EXPECT_EQ(cropped->size(), (Size{100, 100}));
  auto fitted = imageByScalingNotCroppingForSize(blank(333, 500), {100, 100});
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->size(), (Size{66, 100}));
  // The displayed size counts, not the bitmap's: a 300 by 400 bitmap tagged right shows 400 by 300.
  auto turned = imageByScalingNotCroppingForSize(blank(300, 400, ImageOrientation::Right), {100, 100});
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->size(), (Size{100, 75}));
  EXPECT_EQ(turned->orientation(), ImageOrientation::Up);
}

// Bands of colour across the picture: the crop must cut the same amount from both ends.
TEST(CropScaleOrientationTest, CroppingCutsTheOverflowEquallyFromBothSides) {
  // The end bands are 40 pixels wide. Filling 100 by 100 from 400 by 300 cuts 50 source pixels
  // from each end, so a centred crop shows only green, with 10 pixels to spare for blending; an
  // off-centre crop would let red or blue in.
  auto bands = [](int x) -> std::uint32_t { return x < 40 ? 0xFFFF0000 : x >= 360 ? 0xFF0000FF : 0xFF00FF00; };
  Picture wide(test::bitmapOf(400, 300, [&](int x, int) { return bands(x); }));
  auto cropped = imageByScalingAndCroppingForSize(wide, {100, 100});
  ASSERT_TRUE(cropped);
  for (int x : {0, 1, 50, 98, 99}) {
    std::uint32_t px = cropped->bitmap().pixel(x, 50);
    EXPECT_EQ(test::green(px), 255) << x;
    EXPECT_LT(test::red(px) + test::blue(px), 8) << x;
  }
  Picture tall(test::bitmapOf(300, 400, [&](int, int y) { return bands(y); }));
  auto croppedTall = imageByScalingAndCroppingForSize(tall, {100, 100});
  ASSERT_TRUE(croppedTall);
  for (int y : {0, 99}) EXPECT_EQ(test::green(croppedTall->bitmap().pixel(50, y)), 255) << y;
}

// The refusals come from different places: NaN fails when the size is computed, while the zero and
// negative sizes are whole numbers that get as far as the canvas. Exactly four lines are expected,
// one for each failed call, and the successful call after them must add none.
TEST(CropScaleOrientationTest, ScalingThatGivesNoCanvasLogsAndGivesNone) {
  auto sim = sim::SimPlatform::install();
  Picture picture = blank(40, 30);
  EXPECT_FALSE(imageByScalingAndCroppingForSize(picture, {0, 100}));
  EXPECT_FALSE(imageByScalingNotCroppingForSize(picture, {-10, 100}));
  EXPECT_FALSE(imageByScalingNotCroppingForSize(picture, {std::nan(""), 100}));
  EXPECT_FALSE(uprightImageScaledNotCroppingForSize(picture, {0, 0}));
  EXPECT_EQ(sim->logLines(), std::vector<std::string>(4, "could not scale image"));
  EXPECT_TRUE(imageByScalingNotCroppingForSize(picture, {20, 20}));
  EXPECT_EQ(sim->logLines().size(), 4u);
}

// Where the bitmap pixel at (x, y) of a W by H bitmap lands in the corrected picture, for the
// tags that turn: a quarter clockwise (right), anticlockwise (left), a half turn (down).
Place correctedAt(int tag, int x, int y, int w, int h) {
  // For a 4 by 3 bitmap tagged 3, the pixel at (0, 0) goes to (2, 0) and the one at (3, 0) to (2,
  // 3). The default covers 4 and 5 as well as 0, since the correction does not mirror them.
  switch (tag) {
    case 1: return {w - 1 - x, h - 1 - y};
    case 2: return {y, w - 1 - x};
    case 3: return {h - 1 - y, x};
    default: return {x, y};
  }
}

TEST(CropScaleOrientationTest, CorrectionTurnsTheBitmapExactlyForTheTurningTags) {
  // Unequal sides make a mix-up of width and height show. Tags 6 and 7 are left out because they
  // stretch the bitmap, so their pixels have no exact place.
  const int w = 4, h = 3;
  for (int tag : {0, 1, 2, 3, 4, 5}) {
    Picture picture(coordinateBitmap(w, h), static_cast<ImageOrientation>(tag));
    Picture corrected = imageCorrectedForCaptureOrientation(picture).value();
    EXPECT_EQ(corrected.orientation(), ImageOrientation::Up);
    EXPECT_EQ(corrected.size(), picture.size()) << tag;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        Place at = correctedAt(tag, x, y, w, h);
        // Exact: a turn moves whole pixels and must not blend them.
        EXPECT_EQ(corrected.bitmap().pixel(at.x, at.y), picture.bitmap().pixel(x, y)) << "tag " << tag;
      }
    }
  }
}

TEST(CropScaleOrientationTest, RightTagPutsTheTopRowDownTheRightEdge) {
  Picture picture(coordinateBitmap(4, 3), ImageOrientation::Right);
  Picture corrected = imageCorrectedForCaptureOrientation(picture).value();
  ASSERT_EQ(corrected.size(), (Size{3, 4}));
  // Written out without correctedAt, so an error in that helper's formula could not hide a wrong
  // direction of turn.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(placeOf(corrected.bitmap().pixel(2, i)), (Place{i, 0}));
}

TEST(CropScaleOrientationTest, UpIsReturnedEqualAndTheTagArgumentWins) {
  Picture up(coordinateBitmap(4, 3));
  EXPECT_EQ(imageCorrectedForCaptureOrientation(up).value(), up);
  // The argument chooses the turn; the canvas keeps the picture's own displayed size.
  Picture turned = imageCorrectedForCaptureOrientation(up, ImageOrientation::Down).value();
  // A half turn brings the opposite corner, (3, 2) of the 4 by 3 bitmap, to the origin, although
  // the picture itself is tagged Up.
  EXPECT_EQ(placeOf(turned.bitmap().pixel(0, 0)), (Place{3, 2}));
}

TEST(CropScaleOrientationTest, TransposingTagsAreStretchedUnturned) {
  // Top half red, bottom half blue: a turn would make the halves left and right instead.
  Bitmap raw = test::bitmapOf(8, 4, [](int, int y) { return y < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
  for (auto tag : {ImageOrientation::LeftMirrored, ImageOrientation::RightMirrored}) {
    Picture corrected = imageCorrectedForCaptureOrientation(Picture(raw, tag)).value();
    ASSERT_EQ(corrected.size(), (Size{4, 8}));
    // Only the first and last rows are read, away from the middle where stretching may blend the
    // two colours.
    for (int x : {0, 3}) {
      EXPECT_EQ(corrected.bitmap().pixel(x, 0), 0xFFFF0000u);
      EXPECT_EQ(corrected.bitmap().pixel(x, 7), 0xFF0000FFu);
    }
  }
}

TEST(CropScaleOrientationTest, FastUprightScalingMatchesCorrectingThenScaling) {
  Bitmap raw = test::gradientBitmap(96, 64);
  for (int tag = 0; tag < 8; ++tag) {
    Picture picture(raw, static_cast<ImageOrientation>(tag));
    // The first target shrinks the 96 by 64 picture to 30 by 20, or 20 by 30 when its sides swap,
    // and so reaches the shrink-first path for all tags but the stretched two. The second enlarges
    // it and takes the turn-first path.
    for (Size target : {Size{30, 30}, Size{200, 200}}) {
      auto fast = uprightImageScaledNotCroppingForSize(picture, target);
      auto slow = imageByScalingNotCroppingForSize(imageCorrectedForCaptureOrientation(picture).value(), target);
      ASSERT_TRUE(fast && slow);
      ASSERT_EQ(fast->size(), slow->size()) << tag;
      EXPECT_EQ(fast->orientation(), ImageOrientation::Up);
      // Resampling before the turn instead of after it may round differently, so the pixels need
      // only be close.
      EXPECT_LE(test::largestDifference(fast->bitmap(), slow->bitmap()), 6) << "tag " << tag;
    }
  }
}

}  // namespace
}  // namespace vyr::media
