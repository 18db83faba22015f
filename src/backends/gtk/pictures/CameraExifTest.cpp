// The camera's Exif, read back by libexif as any picture reader would.
#include "backends/gtk/pictures/CameraExif.h"

#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <string>

namespace vyr::gtk {
namespace {

// A missing entry comes back as the text "(missing)", so the comparison fails with something
// readable instead of reading through a null entry. Values are cut to what fits in 256 bytes with
// the terminator.
std::string tagText(ExifData* data, ExifIfd ifd, ExifTag tag) {
  ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
  if (!entry) return "(missing)";
  char text[256];
  exif_entry_get_value(entry, text, sizeof text);
  return text;
}

// The two devices fix how the make is derived from the name: "Integrated Camera: Integrated C"
// gives its first word, "Integrated", and the one-word "Webcam" gives itself.
TEST(CameraExifTest, PictureReadersFindWhatTheCameraWrote) {
  struct Case {
    const char* device;
    int width, height;
    const char* make;
  } cases[] = {{"Integrated Camera: Integrated C", 1280, 720, "Integrated"}, {"Webcam", 640, 480, "Webcam"}};
  // The smallest JPEG frame the writer needs: start and end markers.
  const Bytes jpeg{0xff, 0xd8, 0xff, 0xd9};
  std::tm noon{};
  // tm_year counts from 1900 and tm_mon from 0, so month 11 is December and the expected text
  // starts with "2026:12:18".
  noon.tm_year = 2026 - 1900, noon.tm_mon = 11, noon.tm_mday = 18, noon.tm_hour = 12, noon.tm_min = 30, noon.tm_sec = 5;
  // With -1 mktime finds out itself whether daylight saving applies, so the test does not depend
  // on the machine's time zone.
  noon.tm_isdst = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    Bytes file = withCameraExif(jpeg, {c.device, c.width, c.height, std::mktime(&noon)});
    ASSERT_GT(file.size(), jpeg.size());
    EXPECT_EQ(Bytes(file.end() - 2, file.end()), Bytes({0xff, 0xd9})) << "the picture follows the metadata";
    ExifData* data = exif_data_new_from_data(file.data(), static_cast<unsigned>(file.size()));
    ASSERT_TRUE(data);
    EXPECT_EQ(tagText(data, EXIF_IFD_0, EXIF_TAG_MAKE), c.make);
    EXPECT_EQ(tagText(data, EXIF_IFD_0, EXIF_TAG_MODEL), c.device);
    EXPECT_EQ(tagText(data, EXIF_IFD_0, EXIF_TAG_DATE_TIME), "2026:12:18 12:30:05");
    EXPECT_EQ(tagText(data, EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL), "2026:12:18 12:30:05");
    EXPECT_EQ(tagText(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), std::to_string(c.width));
    EXPECT_EQ(tagText(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), std::to_string(c.height));
    // The parsed data belongs to the test, which gives it back in each round.
    exif_data_unref(data);
  }
}

TEST(CameraExifTest, BytesThatAreNoJpegStayAsTheyAre) {
  // Empty input and the start of a PNG lack the JPEG start marker and must come back byte for
  // byte.
  for (const Bytes& bytes : {Bytes{}, Bytes{0x89, 'P', 'N', 'G'}}) EXPECT_EQ(withCameraExif(bytes, {"Cam", 1, 1, 0}), bytes);
}

}  // namespace
}  // namespace vyr::gtk
