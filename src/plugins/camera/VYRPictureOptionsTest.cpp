#include "plugins/camera/VYRPictureOptions.h"

#include <gtest/gtest.h>

#include "host/VYRInvokedUrlCommand.h"

namespace vyr {
namespace {

VYRPictureOptions optionsOf(Array arguments) {
  return VYRPictureOptions::createFromTakePictureArguments(
      VYRInvokedUrlCommand::initWithArguments(std::move(arguments), "Camera1", "Camera", "takePicture"));
}

TEST(VYRPictureOptionsTest, AnEmptyArgumentListGivesTheDefaults) {
  VYRPictureOptions options = optionsOf({});
  EXPECT_EQ(options.qualityValue(), 50);
  EXPECT_EQ(options.destinationType, PictureDestination::FileUrl);
  EXPECT_EQ(options.sourceType, 1);
  EXPECT_EQ(options.targetSize, (media::Size{0, 0}));
  EXPECT_EQ(options.encodingType, PictureEncoding::Jpeg);
  EXPECT_EQ(options.mediaType, PictureMediaKind::StillImage);
  EXPECT_FALSE(options.allowsEditing);
  EXPECT_FALSE(options.correctOrientation);
  EXPECT_FALSE(options.saveToPhotoAlbum);
  EXPECT_FALSE(options.popoverOptions);
  EXPECT_EQ(options.cameraDirection, 0);
  EXPECT_FALSE(options.popoverSupported || options.usesGeolocation || options.cropToSize);
}

TEST(VYRPictureOptionsTest, ArgumentsAreReadByPositionNullsGivingTheDefaults) {
  Object popover{{"x", 10}};
  VYRPictureOptions options =
      optionsOf({75, 0, 2, 100.3, 50, 1, 2, true, "yes", 1, Value(popover), 1});
  EXPECT_EQ(options.qualityValue(), 75);
  EXPECT_EQ(options.destinationType, PictureDestination::Base64Data);
  EXPECT_EQ(options.sourceType, 2);
  // Each side at 32-bit floating precision.
  EXPECT_EQ(options.targetSize, (media::Size{static_cast<float>(100.3), 50}));
  EXPECT_EQ(options.encodingType, PictureEncoding::Png);
  EXPECT_EQ(options.mediaType, PictureMediaKind::AnyMedia);
  EXPECT_TRUE(options.allowsEditing && options.correctOrientation && options.saveToPhotoAlbum);
  EXPECT_EQ(options.popoverOptions, Value(popover));
  EXPECT_EQ(options.cameraDirection, 1);

  VYRPictureOptions nulls = optionsOf({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  EXPECT_EQ(nulls.qualityValue(), 50);
  EXPECT_EQ(nulls.destinationType, PictureDestination::FileUrl);
  EXPECT_EQ(nulls.sourceType, 1);
}

TEST(VYRPictureOptionsTest, ReadingsOfUnusualValues) {
  // A target width without a height leaves the picture unscaled.
  EXPECT_EQ(optionsOf({50, 1, 1, 640}).targetSize, (media::Size{0, 0}));
  EXPECT_EQ(optionsOf({50, 1, 1, 640, nullptr}).targetSize, (media::Size{0, 0}));
  // Texts are read by their leading number, as the page's numbers sometimes arrive.
  EXPECT_EQ(optionsOf({"30", "0", "2"}).qualityValue(), 30);
  EXPECT_EQ(optionsOf({"30", "0"}).destinationType, PictureDestination::Base64Data);
  EXPECT_EQ(optionsOf({50, 1, "0"}).sourceType, 0);
  // A negative number wraps around as an unsigned reading does: no destination of the three.
  EXPECT_EQ(static_cast<std::uint64_t>(optionsOf({50, -1}).destinationType), UINT64_MAX);
  // A list or map where a number or flag belongs is read as absent.
  EXPECT_EQ(optionsOf({50, Value(Array{1})}).destinationType, PictureDestination::FileUrl);
  EXPECT_FALSE(optionsOf({50, 1, 1, nullptr, nullptr, 0, 0, Value(Object{})}).allowsEditing);
  EXPECT_EQ(optionsOf({Value(Object{})}).qualityValue(), 50);
}

}  // namespace
}  // namespace vyr
