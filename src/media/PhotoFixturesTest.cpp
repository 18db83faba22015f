// The committed photo fixtures decode with their sizes and tags, and show the upright scene.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "media/PictureCodec.h"
#include "media/testing/TestPictures.h"

namespace vyr::media {
namespace {

// Without VYR_SOURCE_DIR the path is relative to the working directory, so the test must then be
// started in the source root.
std::filesystem::path photos() {
  const char* root = std::getenv("VYR_SOURCE_DIR");
  return std::filesystem::path(root ? root : ".") / "tests/fixtures/photos";
}

TEST(PhotoFixturesTest, EachFileDecodesAndShowsTheUprightScene) {
  // The sizes are those of the stored bitmap, before the tag is applied: portrait-right.jpg is
  // stored as 120 by 90 but displayed as 90 by 120.
  struct Row { const char* file; int storedWidth, storedHeight; ImageOrientation tag; };
  for (const Row& row : std::initializer_list<Row>{
           {"landscape-up.jpg", 160, 120, ImageOrientation::Up},
           {"landscape-up-mirrored.jpg", 120, 80, ImageOrientation::UpMirrored},
           {"landscape-down.jpg", 160, 120, ImageOrientation::Down},
           {"landscape-down-mirrored.jpg", 120, 80, ImageOrientation::DownMirrored},
           {"portrait-left-mirrored.jpg", 80, 60, ImageOrientation::LeftMirrored},
           {"portrait-right.jpg", 120, 90, ImageOrientation::Right},
           {"portrait-right-mirrored.jpg", 80, 60, ImageOrientation::RightMirrored},
           {"portrait-left.jpg", 120, 90, ImageOrientation::Left},
           {"camera-4x3.jpg", 320, 240, ImageOrientation::Up},
           {"wide.png", 200, 100, ImageOrientation::Up}}) {
    auto picture = decodePictureFile(photos() / row.file);
    // A file that fails to decode ends the whole test, since there is no picture to go on with;
    // the size and tag checks below let the loop continue.
    ASSERT_TRUE(picture) << row.file << ": " << picture.error();
    EXPECT_EQ(picture->bitmap().width(), row.storedWidth) << row.file;
    EXPECT_EQ(picture->bitmap().height(), row.storedHeight) << row.file;
    EXPECT_EQ(picture->orientation(), row.tag) << row.file;
    // Drawn as displayed (what the encoder writes), the red mark is top left, the yellow bottom right.
    auto upright = decodePicture(*encodePng(*picture));
    ASSERT_TRUE(upright);
    const Bitmap& shown = upright->bitmap();
    // Sampled one pixel in from the corners, using the displayed size because quarter turns swap
    // the sides: a 90 by 120 result is read at (88, 118).
    std::uint32_t topLeft = shown.pixel(1, 1), bottomRight = shown.pixel(shown.width() - 2, shown.height() - 2);
    // The limits are loose because JPEG compression shifts colours slightly, yet tight enough to
    // tell red from yellow by the green component.
    EXPECT_TRUE(test::red(topLeft) > 180 && test::green(topLeft) < 80) << row.file;
    EXPECT_TRUE(test::red(bottomRight) > 180 && test::green(bottomRight) > 180 && test::blue(bottomRight) < 90)
        << row.file;
  }
}

}  // namespace
}  // namespace vyr::media
