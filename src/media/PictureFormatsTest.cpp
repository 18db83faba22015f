// The WebP and HEIF fixtures (tests/fixtures/photo-formats): decoded by their bytes, upright
// with their tag applied once, and the hostile ones refused with a reason.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "media/PictureCodec.h"
#include "media/testing/TestPictures.h"
#include "platform/SharedLibrary.h"

namespace vyr::media {
namespace {

std::filesystem::path formats() {
  const char* root = std::getenv("VYR_SOURCE_DIR");
  return std::filesystem::path(root ? root : ".") / "tests/fixtures/photo-formats";
}

Bytes bytesOf(const std::string& name) {
  std::ifstream in(formats() / name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PictureFormatsTest, EachFileDecodesByItsBytesAndShowsTheUprightScene) {
  struct Row { const char* file; PictureFormat format; int storedWidth, storedHeight; ImageOrientation tag; };
  for (const Row& row : std::initializer_list<Row>{
           // The Exif block in a WebP file tags it as in a JPEG file.
           {"dated-portrait.webp", PictureFormat::Webp, 120, 90, ImageOrientation::Right},
           {"wide.webp", PictureFormat::Webp, 200, 100, ImageOrientation::Up},
           {"landscape.heic", PictureFormat::Heif, 160, 120, ImageOrientation::Up},
           // Its rotation box turns it while decoding; its Exif block says the same turn, which
           // must not turn it again.
           {"turned-portrait.heic", PictureFormat::Heif, 90, 120, ImageOrientation::Up},
           {"png-named.webp", PictureFormat::Png, 200, 100, ImageOrientation::Up}}) {
    Bytes bytes = bytesOf(row.file);
    auto info = probePicture(bytes);
    ASSERT_TRUE(info) << row.file << ": " << info.error();
    EXPECT_EQ(info->format, row.format) << row.file;
    auto picture = decodePicture(bytes);
    ASSERT_TRUE(picture) << row.file << ": " << picture.error();
    EXPECT_EQ(picture->bitmap().width(), row.storedWidth) << row.file;
    EXPECT_EQ(picture->bitmap().height(), row.storedHeight) << row.file;
    EXPECT_EQ((Size{double(info->pixelWidth), double(info->pixelHeight)}), (Size{double(row.storedWidth), double(row.storedHeight)})) << row.file;
    EXPECT_EQ(picture->orientation(), row.tag) << row.file;
    EXPECT_EQ(info->orientation, row.tag) << row.file;
    // Shown as displayed (what the JPEG the services answer holds): red top left, yellow bottom right.
    auto upright = decodePicture(*encodeJpeg(*picture, 0.9));
    ASSERT_TRUE(upright);
    const Bitmap& shown = upright->bitmap();
    std::uint32_t topLeft = shown.pixel(2, 2), bottomRight = shown.pixel(shown.width() - 3, shown.height() - 3);
    EXPECT_TRUE(test::red(topLeft) > 170 && test::green(topLeft) < 90) << row.file;
    EXPECT_TRUE(test::red(bottomRight) > 170 && test::green(bottomRight) > 170 && test::blue(bottomRight) < 100) << row.file;
  }
}

// libheif is opened by the first file that may be HEIF, not by other pictures (nor at start).
TEST(PictureFormatsTest, TheHeifLibraryIsOpenedByAHeifFileAlone) {
  auto heifOpen = [] {
    void* handle = ::dlopen(platform::kHeifLibrary, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
  };
  ASSERT_FALSE(heifOpen());
  for (const char* file : {"wide.webp", "../photos/wide.png", "../photos/landscape-up.jpg"}) {
    EXPECT_TRUE(probePicture(bytesOf(file))) << file;
    EXPECT_FALSE(heifOpen()) << file;
  }
  EXPECT_TRUE(probePicture(bytesOf("landscape.heic")));
  EXPECT_TRUE(heifOpen());
}

TEST(PictureFormatsTest, LosslessWebpGivesThePixelsOfItsSource) {
  std::filesystem::path png = formats().parent_path() / "photos/wide.png";
  auto source = decodePictureFile(png), webp = decodePicture(bytesOf("wide.webp"));
  ASSERT_TRUE(source && webp);
  EXPECT_EQ(webp->bitmap(), source->bitmap());
}

TEST(PictureFormatsTest, HostileFilesAreRefusedWithTheirReason) {
  struct Row { const char* file; const char* reason; bool headerReads; };
  for (const Row& row : std::initializer_list<Row>{
           {"truncated.webp", "corrupt WebP data", true},
           {"truncated.heic", "HEIF", false},
           // Refused from the header: nothing is allocated for the claimed pixels.
           {"huge.webp", "WebP picture too large", false},
           {"huge.heic", "not the size its header says (item 1, hvc1: 160x120 for 30000x30000)", false},
           {"animated.webp", "animated WebP pictures are not taken", false},
           {"garbage.webp", "unreadable WebP header", false},
           {"garbage.heic", "not a JPEG, PNG, WebP or HEIF picture", false},
           // Found by the fuzz target: the coded picture is not the size the header says.
           {"../../../fuzz/corpus/fuzz_picture_decode/heif-coded-at-another-size", "not the size its header says", true},
           // An overlay whose canvas, 17007x30815, is what the decoder would fill: refused from the
           // boxes, before anything is allocated for it.
           {"../../../fuzz/corpus/fuzz_picture_decode/heif-coded-far-larger", "iovl: 17007x30815 for 90x120", false},
           // Made by scripts/make-hostile-pictures.py: each would cost its decoder seconds, or
           // gigabytes, for a picture of a few pixels; refused before it runs.
           {"inflating.png", "PNG pixel data that inflates to far more than its 16x16 picture", false},
           {"text-bombs.png", "PNG text and profile chunks that inflate to more than 8 MB", false},
           {"many-scans.jpg", "JPEG picture of 5000 scans (at most 100 are taken)", false},
           // The decoder refuses these itself, from their headers.
           {"frame-larger.webp", "unreadable WebP header", false},
           {"lossless-frame-larger.webp", "unreadable WebP header", false}}) {
    Bytes bytes = bytesOf(row.file);
    ASSERT_FALSE(bytes.empty()) << row.file;
    auto picture = decodePicture(bytes);
    ASSERT_FALSE(picture) << row.file;
    EXPECT_NE(picture.error().find(row.reason), std::string::npos) << row.file << ": " << picture.error();
    EXPECT_EQ(static_cast<bool>(probePicture(bytes)), row.headerReads) << row.file;
  }
}

}  // namespace
}  // namespace vyr::media
