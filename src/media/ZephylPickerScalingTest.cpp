/*
 * Checks the size calculation by itself, then the drawing built on it, including how it fails when
 * no size can be derived.
 */
#include "media/ZephylPickerScaling.h"

#include <gtest/gtest.h>

#include "backends/sim/SimPlatform.h"

namespace vyr::media {
namespace {

TEST(ZephylPickerScalingTest, AZeroTargetSideDoesNotConstrain) {
  struct Row { Size shown, target, scaled; };
  for (const Row& row : std::initializer_list<Row>{
           {{1600, 1200}, {800, 0}, {800, 600}},
           {{1600, 1200}, {0, 600}, {800, 600}},
           {{1600, 1200}, {800, 800}, {800, 600}},
           {{400, 300}, {800, 800}, {800, 600}},  // enlarged by the smaller factor
           {{333, 500}, {100, 0}, {100, 500.0 * 100 / 333}},  // not rounded
           {{640, 480}, {640, 480}, {640, 480}}}) {
    Size scaled = pickerScaledSize(row.shown, row.target);
    // The sides are products of a rounded factor, so they are compared within a tolerance.
    EXPECT_NEAR(scaled.width, row.scaled.width, 1e-9);
    EXPECT_NEAR(scaled.height, row.scaled.height, 1e-9);
  }
}

TEST(ZephylPickerScalingTest, ScalesThePictureAsDisplayed) {
  // Stored as 1200 by 1600 but turned by its orientation, the picture shows as 1600 by 1200. Width
  // 800 therefore gives 800 by 600, and the result is upright because the turn is drawn into its
  // pixels.
  Picture photo(*Bitmap::create(1200, 1600), ImageOrientation::Left);
  auto scaled = imageByScalingNotCroppingForSizeToSize(photo, {800, 0});
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->size(), (Size{800, 600}));
  EXPECT_EQ(scaled->orientation(), ImageOrientation::Up);
}

TEST(ZephylPickerScalingTest, BothSidesZeroLogsAndGivesNone) {
  // The simulated platform must be in place before the call, since it collects the log line.
  auto sim = sim::SimPlatform::install();
  EXPECT_FALSE(imageByScalingNotCroppingForSizeToSize(Picture(*Bitmap::create(16, 12)), {0, 0}));
  EXPECT_EQ(sim->logLines(), std::vector<std::string>{"could not scale image"});
}

}  // namespace
}  // namespace vyr::media
