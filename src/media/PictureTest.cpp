/*
 * Pins down the rules of Picture and Bitmap that the codecs build on. It covers the mapping
 * between EXIF numbers and orientation tags, the displayed size, the bitmap limits and the
 * premultiplied pixel layout. Everything runs on in-memory values, without encoding or decoding.
 */
#include "media/Picture.h"

#include <gtest/gtest.h>

namespace vyr::media {
namespace {

TEST(PictureTest, ExifNumbersMapToTheTagsBothWays) {
  struct Row { int exif; ImageOrientation tag; };
  for (auto [exif, tag] : std::initializer_list<Row>{
           {1, ImageOrientation::Up}, {2, ImageOrientation::UpMirrored}, {3, ImageOrientation::Down},
           {4, ImageOrientation::DownMirrored}, {5, ImageOrientation::LeftMirrored}, {6, ImageOrientation::Right},
           {7, ImageOrientation::RightMirrored}, {8, ImageOrientation::Left}}) {
    EXPECT_EQ(orientationFromExif(exif), tag) << exif;
    EXPECT_EQ(exifFromOrientation(tag), exif) << exif;
  }
  // Numbers just outside 1 to 8 fall back to Up.
  EXPECT_EQ(orientationFromExif(0), ImageOrientation::Up);
  EXPECT_EQ(orientationFromExif(9), ImageOrientation::Up);
}

TEST(PictureTest, DisplayedSizeSwapsForQuarterTurnTags) {
  for (int tag = 0; tag < 8; ++tag) {
    Picture picture(*Bitmap::create(4, 3), static_cast<ImageOrientation>(tag));
    // These values are the quarter turns, so the test depends on the numeric order of
    // ImageOrientation.
    bool swapped = tag == 2 || tag == 3 || tag == 6 || tag == 7;
    EXPECT_EQ(picture.size(), swapped ? (Size{3, 4}) : (Size{4, 3})) << tag;
  }
}

TEST(PictureTest, BitmapsBeyondTheLimitsAreRefused) {
  EXPECT_FALSE(Bitmap::create(0, 10));
  EXPECT_FALSE(Bitmap::create(10, -1));
  // A side may be at most 32767 long, as the accepted case below shows.
  EXPECT_FALSE(Bitmap::create(32768, 1));
  EXPECT_FALSE(Bitmap::create(10000, 10000));  // more pixels than allowed
  EXPECT_TRUE(Bitmap::create(32767, 1));
  auto bitmap = Bitmap::create(2, 1);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->pixel(1, 0), 0u);  // transparent until drawn on
}

TEST(PictureTest, PixelsArePremultiplied) {
  EXPECT_EQ(premultipliedPixel(255, 128, 0, 255), 0xFFFF8000u);
  // Alpha sits in the top byte, then red, green and blue. Green becomes 128 * 128 / 255 = 64.25,
  // rounded to 64 (0x40).
  EXPECT_EQ(premultipliedPixel(255, 128, 0, 128), 0x80804000u);
  EXPECT_EQ(premultipliedPixel(255, 255, 255, 0), 0u);
}

}  // namespace
}  // namespace vyr::media
