/*
 * Tables of inputs and expected answers pin down the camera rules, which take plain values and
 * return plain values, so the tests run without a platform, a picker or a real picture. Each table
 * test loops over its rows and calls one rule per row. The last test checks single values for
 * quality, cancel text and location time.
 */
#include "plugins/camera/CameraRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vyr {
namespace {

// Anything that is no map, such as an array or a plain text, gives the same defaults as no options
// at all. Inside a map each key falls back on its own: the text "100" is read as the number 100,
// 12.9 is cut to 12, and an arrow direction of 3 becomes 15.
TEST(CameraRulesTest, PopoverPlacementFromItsOptions) {
  struct Row {
    std::optional<Value> options;
    PopoverPlacement expected;
  };
  for (const Row& row : std::initializer_list<Row>{
           {std::nullopt, {{0, 32, 320, 480}, 15}},
           {Value(Object{}), {{0, 32, 320, 480}, 15}},
           {Value(Object{{"x", 10}, {"y", 20}, {"width", 30}, {"height", 40}, {"arrowDir", 4}}), {{10, 20, 30, 40}, 4}},
           {Value(Object{{"arrowDir", 3}}), {{0, 32, 320, 480}, 15}},
           {Value(Object{{"arrowDir", 8}, {"width", "100"}}), {{0, 32, 100, 480}, 8}},
           {Value(Object{{"x", 12.9}}), {{12, 32, 320, 480}, 15}},
           {Value(Array{1, 2}), {{0, 32, 320, 480}, 15}},
           {Value("x"), {{0, 32, 320, 480}, 15}},
       }) {
    EXPECT_EQ(popoverPlacement(row.options), row.expected);
  }
}

// Leaves the encoding at its default, and the rows below hold only while that default is JPEG.
VYRPictureOptions jpeg(bool editing, media::Size target, bool orientation, bool geolocation) {
  VYRPictureOptions options;
  options.allowsEditing = editing;
  options.targetSize = target;
  options.correctOrientation = orientation;
  options.usesGeolocation = geolocation;
  return options;
}

TEST(CameraRulesTest, EncodingStepOfAChosenPicture) {
  struct Row {
    VYRPictureOptions options;
    bool mediaMetadata;
    EncodingStep expected;
  };
  // Geolocation is on and its row has media metadata, so the row proves that PNG goes before the
  // location path.
  VYRPictureOptions png;
  png.encodingType = PictureEncoding::Png;
  png.usesGeolocation = true;
  VYRPictureOptions other;
  other.encodingType = static_cast<PictureEncoding>(2);
  for (const Row& row : std::initializer_list<Row>{
           {jpeg(false, {0, 0}, false, false), false, EncodingStep::JpegAtFullQuality},
           // Untouched pictures keep their detail even on the location path.
           {jpeg(false, {0, 0}, false, true), true, EncodingStep::JpegAtFullQuality},
           {jpeg(true, {0, 0}, false, false), false, EncodingStep::JpegAtQuality},
           {jpeg(false, {0, 0}, true, false), false, EncodingStep::JpegAtQuality},
           // One side of a target is enough to count as processing, though it scales nothing.
           {jpeg(false, {100, 0}, false, false), false, EncodingStep::JpegAtQuality},
           {jpeg(false, {-1, -1}, false, false), false, EncodingStep::JpegAtFullQuality},
           {jpeg(false, {100, 100}, false, true), true, EncodingStep::JpegAwaitingLocation},
           // A library picture has no camera metadata: answered at once.
           {jpeg(false, {100, 100}, false, true), false, EncodingStep::JpegAtQuality},
           {png, true, EncodingStep::Png},
           {other, false, EncodingStep::None},
       }) {
    EXPECT_EQ(encodingStep(row.options, row.mediaMetadata), row.expected);
  }
}

// Source 1 is the camera, which ignores the media kind. Sources 0 and 2 follow it, and an unknown
// kind such as 7 falls back to pictures.
TEST(CameraRulesTest, PickerMediaTypesBySourceAndKind) {
  std::vector<std::string> offered{"public.image", "public.movie", "public.audio"};
  struct Row {
    std::int64_t source;
    PictureMediaKind kind;
    std::vector<std::string> expected;
  };
  for (const Row& row : std::initializer_list<Row>{
           {1, PictureMediaKind::AnyMedia, {"public.image"}},
           {1, PictureMediaKind::Movie, {"public.image"}},
           {0, PictureMediaKind::AnyMedia, offered},
           {2, PictureMediaKind::Movie, {"public.movie"}},
           {0, PictureMediaKind::StillImage, {"public.image"}},
           {0, static_cast<PictureMediaKind>(7), {"public.image"}},
       }) {
    VYRPictureOptions options;
    options.sourceType = row.source;
    options.mediaType = row.kind;
    EXPECT_EQ(pickerMediaTypes(options, offered), row.expected);
  }
}

TEST(CameraRulesTest, QualityCancelTextAndLocationTime) {
  VYRPictureOptions options;
  options.quality = 75;
  EXPECT_EQ(jpegQuality(options), 0.75f);
  options.quality = "33";
  // The division is done in float, as in the rule. Compared with the double 0.33 this would fail,
  // because the rounded float differs from it once widened.
  EXPECT_EQ(jpegQuality(options), 33.0f / 100.0f);

  EXPECT_EQ(cancelMessage(3), "no image selected");
  for (int status : {0, 1, 2}) EXPECT_EQ(cancelMessage(status), "has no access to assets");

  // 2024-02-03 04:05:06.5 UTC, counted from 2001-01-01 as the platform clock does.
  platform::Location location{1, 2, 3, 728625906.5};
  // The count is 8433 days (728611200 seconds) plus 14706.5 seconds, which is 4 hours, 5 minutes
  // and 6.5 seconds.
  auto fix = locationFix(location);
  EXPECT_EQ(*media::gpsPropertiesForLocation(fix).find("DateStamp"), Value("2024:02:03"));
  EXPECT_EQ(*media::gpsPropertiesForLocation(fix).find("TimeStamp"), Value("04:05:06.500000"));
  // A location given without an altitude must yield NaN, not 0, which would read as sea level.
  EXPECT_TRUE(std::isnan(locationFix({1, 2}).altitude));
}

}  // namespace
}  // namespace vyr
