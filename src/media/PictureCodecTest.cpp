/*
 * Takes small generated pictures through encoding and decoding and compares pixels, sizes and
 * tags, exactly for PNG and within a tolerance for JPEG. Orientation is tested from both ends: as
 * a tag read from a file, and as a tag that encoding turns into upright pixels. Other tests cover
 * the arithmetic of quality and shrink, and input that must be refused. Most files are made by the
 * encoders tested here, so a broken encoder fails the decoding tests too.
 */
#include "media/PictureCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "media/JpegProperties.h"
#include "media/testing/TestPictures.h"

namespace vyr::media {
namespace {

Bytes jpegOf(const Bitmap& bitmap, double quality = 0.9) { return *encodeJpeg(Picture(bitmap), quality); }

// The tag is added to the finished file because encodeJpeg would draw a tagged picture upright;
// this way the stored pixels stay unturned.
Bytes jpegTagged(const Bitmap& bitmap, int exifOrientation) {
  return *jpegWithProperties(jpegOf(bitmap), {{"Orientation", exifOrientation}});
}

TEST(PictureCodecTest, JpegRoundTripKeepsSizeAndColours) {
  Bitmap scene = test::gradientBitmap(64, 48);
  auto decoded = decodePicture(jpegOf(scene));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->orientation(), ImageOrientation::Up);
  ASSERT_EQ(decoded->size(), (Size{64, 48}));
  EXPECT_LE(test::largestDifference(decoded->bitmap(), scene), 12);
}

TEST(PictureCodecTest, PngRoundTripIsExactIncludingAlpha) {
  // Column 0 is fully transparent; elsewhere alpha falls from 255 in row 0 to 135 in row 4. PNG
  // stores straight colours, so decoding must premultiply them back to the same words.
  Bitmap scene = test::bitmapOf(7, 5, [](int x, int y) {
    return premultipliedPixel(static_cast<std::uint8_t>(36 * x), static_cast<std::uint8_t>(50 * y), 90,
                              static_cast<std::uint8_t>(x == 0 ? 0 : 255 - 30 * y));
  });
  Bitmap opaque = test::gradientBitmap(9, 4);
  for (const Bitmap& bitmap : {scene, opaque}) {
    auto png = encodePng(Picture(bitmap));
    ASSERT_TRUE(png);
    auto decoded = decodePicture(*png);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->bitmap(), bitmap);
  }
}

TEST(PictureCodecTest, QualityMapsOntoTheJpegScale) {
  struct Row { double quality; int percent; };
  // 0.755 gives 75.5 and rounds up to 76; 0.004 gives 0.4, rounds to 0 and is lifted to 1. Both -2
  // and NaN fail the quality > 0 test and give 1 before any rounding.
  for (auto [quality, percent] : std::initializer_list<Row>{
           {1.0, 100}, {0.5, 50}, {0.755, 76}, {0.004, 1}, {0.0, 1}, {-2, 1}, {1.7, 100}, {std::nan(""), 1}}) {
    EXPECT_EQ(jpegQualityPercent(quality), percent) << quality;
  }
  Bitmap scene = test::gradientBitmap(128, 96);
  EXPECT_LT(jpegOf(scene, 0.1).size(), jpegOf(scene, 0.95).size());
}

TEST(PictureCodecTest, ExifOrientationBecomesTheTag) {
  Bitmap raw = test::gradientBitmap(40, 30);
  for (int exif = 1; exif <= 8; ++exif) {
    Bytes file = jpegTagged(raw, exif);
    auto info = probePicture(file);
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->orientation, orientationFromExif(exif));
    // Tags 5 to 8 swap only the displayed size; the stored width stays 40 for all eight, in the
    // header and in the decoded bitmap.
    EXPECT_EQ(info->pixelWidth, 40);
    auto decoded = decodePicture(file);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->orientation(), orientationFromExif(exif)) << exif;
    EXPECT_EQ(decoded->bitmap().width(), 40);
  }
}

TEST(PictureCodecTest, TaggedPicturesAreEncodedAsDisplayed) {
  // Left column red, the rest blue; tagged right the red column is shown as the top row.
  Bitmap raw = test::bitmapOf(16, 8, [](int x, int) { return x < 4 ? 0xFFFF0000u : 0xFF0000FFu; });
  Picture tagged(raw, ImageOrientation::Right);
  for (bool png : {false, true}) {
    auto bytes = png ? encodePng(tagged) : encodeJpeg(tagged, 1.0);
    ASSERT_TRUE(bytes);
    auto decoded = decodePicture(*bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->orientation(), ImageOrientation::Up);
    ASSERT_EQ(decoded->size(), (Size{8, 16}));
    // The clockwise quarter turn makes 16x8 into 8x16, with the four red columns as rows 0 to 3.
    // The threshold of 200 leaves room for JPEG loss.
    EXPECT_GT(test::red(decoded->bitmap().pixel(4, 0)), 200);
    EXPECT_GT(test::blue(decoded->bitmap().pixel(4, 15)), 200);
  }
}

TEST(PictureCodecTest, ShrunkDecodeRoundsSidesUp) {
  Bytes file = jpegOf(test::gradientBitmap(65, 49));
  struct Row { int shrink; Size size; };
  // 65 / 8 is 8.125 and 49 / 8 is 6.125, hence 9x7. largestShrinkCovering relies on this same
  // rounding.
  for (auto [shrink, size] : std::initializer_list<Row>{{1, {65, 49}}, {2, {33, 25}}, {4, {17, 13}}, {8, {9, 7}}}) {
    auto decoded = decodePicture(file, {shrink});
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->size(), size) << shrink;
  }
  auto refused = decodePicture(file, {3});
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error(), "shrink must be 1, 2, 4 or 8");
  // PNG has no shrunk decode: the picture comes whole.
  auto png = decodePicture(*encodePng(Picture(test::gradientBitmap(20, 10))), {4});
  ASSERT_TRUE(png);
  EXPECT_EQ(png->size(), (Size{20, 10}));
}

TEST(PictureCodecTest, LargestShrinkStillCoversTheNeededSize) {
  PictureInfo photo{PictureFormat::Jpeg, 4000, 3000, ImageOrientation::Right};
  struct Row { Size needed; int shrink; };
  // Tagged Right, the photo is shown at 3000x4000, so an eighth is 375x500: a width of 375 still
  // allows 8, while 376 needs 4. In the last row 1501 exceeds the half width of 1500, so one side
  // alone rules the shrink out.
  for (auto [needed, shrink] : std::initializer_list<Row>{
           {{768, 1024}, 2}, {{375, 500}, 8}, {{376, 500}, 4}, {{3000, 4000}, 1}, {{1500, 2000}, 2}, {{1501, 10}, 1}}) {
    EXPECT_EQ(largestShrinkCovering(photo, needed), shrink) << needed.width << "x" << needed.height;
  }
  EXPECT_EQ(largestShrinkCovering({PictureFormat::Png, 4000, 3000}, {10, 10}), 1);
}

TEST(PictureCodecTest, InputThatIsNoPictureFailsWithAReason) {
  Bytes jpeg = jpegOf(test::gradientBitmap(32, 32));
  Bytes png = *encodePng(Picture(test::gradientBitmap(8, 8)));
  auto text = [](std::string s) { return Bytes(s.begin(), s.end()); };
  Bytes jpegHeaderOnly(jpeg.begin(), jpeg.begin() + 20);
  Bytes pngSignatureOnly(png.begin(), png.begin() + 8);
  Bytes pngCorruptData = png;
  // The signature and IHDR (the first 33 bytes) and the closing IEND chunk (the last 12) stay
  // intact, so the file is still taken for a PNG and must fail on what lies between.
  for (std::size_t i = 40; i < pngCorruptData.size() - 12; ++i) pngCorruptData[i] ^= 0x5A;
  for (const Bytes& bytes : {Bytes{}, text("GIF89a......"), text("hello, world"), Bytes{0xFF, 0xD8, 0xFF},
                             jpegHeaderOnly, pngSignatureOnly, pngCorruptData}) {
    auto decoded = decodePicture(bytes);
    EXPECT_FALSE(decoded);
    EXPECT_FALSE(decoded.error().empty());
    EXPECT_FALSE(probePicture(bytes) && decodePicture(bytes));
  }
  EXPECT_EQ(decodePicture(text("hello")).error(), "not a JPEG, PNG, WebP or HEIF picture");
}

TEST(PictureCodecTest, ATruncatedScanStillGivesThePicture) {
  Bytes jpeg = jpegOf(test::gradientBitmap(64, 64));
  Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() * 2 / 3));
  auto decoded = decodePicture(cut);
  ASSERT_TRUE(decoded) << decoded.error();
  // Only the size is checked, since the pixels of the lost part cannot match the source.
  EXPECT_EQ(decoded->size(), (Size{64, 64}));
}

TEST(PictureCodecTest, FilesAreReadOrRefused) {
  auto dir = std::filesystem::temp_directory_path() / ("vyr-codec-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Bytes png = *encodePng(Picture(test::gradientBitmap(5, 3)));
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // read back.
  std::ofstream(dir / "p.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::ofstream(dir / "notes.txt") << "not a picture";
  auto picture = decodePictureFile(dir / "p.png");
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_EQ(picture->size(), (Size{5, 3}));
  EXPECT_EQ(decodePictureFile(dir / "notes.txt").error(), "not a JPEG, PNG, WebP or HEIF picture");
  EXPECT_FALSE(decodePictureFile(dir / "missing.jpg"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vyr::media
