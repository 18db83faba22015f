/*
 * Writes properties into a small encoded photo and reads them back with libexif, a parser
 * independent of the writer, so a mistake in the directory encoding cannot cancel itself out. The
 * first test checks the GPS property values alone; the later ones run jpegWithProperties and look
 * at the entries, the segment order, the skipped keys or the refusal. ExifReader owns the parsed
 * data and its entries point into it, so a reader must outlive the entries taken from it.
 */
#include <algorithm>
#include "media/JpegProperties.h"

#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <cmath>
#include <memory>

#include "media/JpegSegments.h"
#include "media/PictureCodec.h"
#include "media/testing/TestPictures.h"

namespace vyr::media {
namespace {

using namespace std::chrono;

system_clock::time_point utc(int y, unsigned mo, unsigned d, int h, int mi, int s, int micros) {
  return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + microseconds{micros};
}

TEST(JpegPropertiesTest, GpsPropertiesOfAFix) {
  LocationFix fix{-33.8688, 151.2093, -5.5, utc(2024, 2, 3, 4, 5, 6, 789012)};
  Object gps = gpsPropertiesForLocation(fix);
  EXPECT_EQ(*gps.find("LatitudeRef"), Value("S"));
  // 33.8688 has no exact binary form, and its float and double roundings differ, so the expected
  // value is rounded to float first and then widened. The altitude 5.5 is exact in both and needs
  // no such step.
  EXPECT_EQ(gps.find("Latitude")->asDouble(), static_cast<double>(33.8688f));
  EXPECT_EQ(*gps.find("LongitudeRef"), Value("E"));
  EXPECT_EQ(gps.find("Longitude")->asDouble(), static_cast<double>(151.2093f));
  EXPECT_EQ(*gps.find("AltitudeRef"), Value("1"));
  EXPECT_EQ(gps.find("Altitude")->asDouble(), 5.5);
  EXPECT_EQ(*gps.find("TimeStamp"), Value("04:05:06.789012"));
  EXPECT_EQ(*gps.find("DateStamp"), Value("2024:02:03"));

  // This moment is half a second before the Unix epoch, so its count is negative. Rounding towards
  // zero would give 1970:01:01; the second and the day must be rounded down. The NaN altitude must
  // drop both altitude keys.
  Object north = gpsPropertiesForLocation({51.5, -0.12, std::nan(""), utc(1969, 12, 31, 23, 59, 59, 500000)});
  EXPECT_EQ(*north.find("LatitudeRef"), Value("N"));
  EXPECT_EQ(*north.find("LongitudeRef"), Value("W"));
  EXPECT_FALSE(north.contains("Altitude"));
  EXPECT_FALSE(north.contains("AltitudeRef"));
  EXPECT_EQ(*north.find("TimeStamp"), Value("23:59:59.500000"));
  EXPECT_EQ(*north.find("DateStamp"), Value("1969:12:31"));
}

struct ExifReader {
  explicit ExifReader(const Bytes& jpeg) : data(exif_data_new(), exif_data_unref) {
    // By default libexif repairs what it loads to match the specification, which can add or remove
    // entries. The option must be off before loading, or the presence and absence checks would
    // test the library's repairs.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), jpeg.data(), static_cast<unsigned>(jpeg.size()));
  }
  ExifEntry* entry(ExifIfd ifd, int tag) const {
    return exif_content_get_entry(data->ifd[ifd], static_cast<ExifTag>(tag));
  }
  // A rational is two 32-bit numbers, so value i starts at byte 8 * i: the seconds of a position,
  // i = 2, start at byte 16. The byte order is the one found in the parsed file.
  double rational(ExifEntry* e, int i) const {
    ExifRational r = exif_get_rational(e->data + 8 * i, exif_data_get_byte_order(data.get()));
    return static_cast<double>(r.numerator) / r.denominator;
  }
  // The size counts the terminating zero byte, which is why the expected texts spell it out.
  std::string text(ExifEntry* e) const { return std::string(reinterpret_cast<const char*>(e->data), e->size); }
  int shortValue(ExifEntry* e) const { return exif_get_short(e->data, exif_data_get_byte_order(data.get())); }
  std::unique_ptr<ExifData, void (*)(ExifData*)> data;
};

Bytes photo() { return *encodeJpeg(Picture(test::gradientBitmap(48, 32)), 0.8); }

TEST(JpegPropertiesTest, LocationIsWrittenAsTheExifGpsDirectory) {
  LocationFix fix{-33.8688, 151.2093, -5.5, utc(2024, 2, 3, 4, 5, 6, 789012)};
  Object properties{{"Orientation", 6},
                    {"{Exif}", Object{{"ColorSpace", 1}, {"PixelXDimension", 48}}},
                    {"{GPS}", gpsPropertiesForLocation(fix)}};
  auto jpeg = jpegWithProperties(photo(), properties);
  ASSERT_TRUE(jpeg);
  ExifReader exif(*jpeg);

  ASSERT_TRUE(exif.entry(EXIF_IFD_0, EXIF_TAG_ORIENTATION));
  EXPECT_EQ(exif.shortValue(exif.entry(EXIF_IFD_0, EXIF_TAG_ORIENTATION)), 6);
  ASSERT_TRUE(exif.entry(EXIF_IFD_EXIF, EXIF_TAG_COLOR_SPACE));
  EXPECT_EQ(exif.shortValue(exif.entry(EXIF_IFD_EXIF, EXIF_TAG_COLOR_SPACE)), 1);
  EXPECT_TRUE(exif.entry(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION));

  ExifEntry* version = exif.entry(EXIF_IFD_GPS, EXIF_TAG_GPS_VERSION_ID);
  ASSERT_TRUE(version);
  EXPECT_EQ(version->format, EXIF_FORMAT_BYTE);
  EXPECT_EQ(Bytes(version->data, version->data + 4), (Bytes{2, 2, 0, 0}));
  ASSERT_TRUE(exif.entry(EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE_REF));
  EXPECT_EQ(exif.text(exif.entry(EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE_REF)), std::string("S\0", 2));
  EXPECT_EQ(exif.text(exif.entry(EXIF_IFD_GPS, EXIF_TAG_GPS_LONGITUDE_REF)), std::string("E\0", 2));

  auto degrees = [&](int tag) {
    ExifEntry* e = exif.entry(EXIF_IFD_GPS, tag);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda returns a
    // double. The 0.0 for a missing entry makes the caller's comparison fail instead of reading
    // through null.
    EXPECT_TRUE(e && e->format == EXIF_FORMAT_RATIONAL && e->components == 3);
    if (!e) return 0.0;
    return exif.rational(e, 0) + exif.rational(e, 1) / 60 + exif.rational(e, 2) / 3600;
  };
  // 33.8688 degrees is 33 degrees, 52 minutes and 7.68 seconds. The tolerance leaves room for the
  // 32-bit properties: near 151 adjacent floats are about 1.5e-5 apart, so rounding alone can move
  // a value by up to 7.6e-6.
  EXPECT_NEAR(degrees(EXIF_TAG_GPS_LATITUDE), 33.8688, 1e-5);
  EXPECT_NEAR(degrees(EXIF_TAG_GPS_LONGITUDE), 151.2093, 1e-5);

  ExifEntry* altitudeRef = exif.entry(EXIF_IFD_GPS, EXIF_TAG_GPS_ALTITUDE_REF);
  ASSERT_TRUE(altitudeRef);
  EXPECT_EQ(altitudeRef->format, EXIF_FORMAT_BYTE);
  EXPECT_EQ(altitudeRef->data[0], 1);
  ExifEntry* altitude = exif.entry(EXIF_IFD_GPS, EXIF_TAG_GPS_ALTITUDE);
  ASSERT_TRUE(altitude);
  EXPECT_DOUBLE_EQ(exif.rational(altitude, 0), 5.5);

  ExifEntry* time = exif.entry(EXIF_IFD_GPS, EXIF_TAG_GPS_TIME_STAMP);
  ASSERT_TRUE(time);
  ASSERT_EQ(time->components, 3u);
  EXPECT_EQ(exif.rational(time, 0), 4);
  EXPECT_EQ(exif.rational(time, 1), 5);
  EXPECT_NEAR(exif.rational(time, 2), 6.789012, 1e-6);
  ExifEntry* date = exif.entry(EXIF_IFD_GPS, EXIF_TAG_GPS_DATE_STAMP);
  ASSERT_TRUE(date);
  EXPECT_EQ(exif.text(date), std::string("2024:02:03\0", 11));

  // The file is still a picture, and its orientation is read back.
  auto decoded = decodePicture(*jpeg);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->orientation(), ImageOrientation::Right);
}

TEST(JpegPropertiesTest, TheSegmentFollowsJfifAndReplacesEveryExifSegment) {
  Bytes original = photo();
  auto first = jpegWithProperties(original, {{"Orientation", 3}});
  ASSERT_TRUE(first);
  // Feeding the first result back in puts an Exif segment in the input, so this write has to
  // replace one rather than just insert.
  auto second = jpegWithProperties(*first, {{"Orientation", 8}, {"{GPS}", Object{{"LatitudeRef", "N"}}}});
  ASSERT_TRUE(second);
  auto segments = jpegHeaderSegments(*second);
  ASSERT_TRUE(segments);
  ASSERT_GE(segments->size(), 2u);
  EXPECT_EQ((*segments)[0].marker, 0xE0);
  EXPECT_TRUE(isExifSegment(*second, (*segments)[1]));
  int exifSegments = 0;
  for (const JpegSegment& s : *segments) exifSegments += isExifSegment(*second, s);
  EXPECT_EQ(exifSegments, 1);
  ExifReader exif(*second);
  EXPECT_EQ(exif.shortValue(exif.entry(EXIF_IFD_0, EXIF_TAG_ORIENTATION)), 8);
  // Everything after the header is the original file's.
  std::size_t tail = original.size() - (*jpegHeaderSegments(original))[0].size - 2;
  // The tail is what follows the two start-of-image bytes and the first segment, JFIF. It is
  // compared from the ends because the inserted Exif segment shifts its offset.
  EXPECT_TRUE(std::equal(original.end() - static_cast<std::ptrdiff_t>(tail), original.end(),
                         second->end() - static_cast<std::ptrdiff_t>(tail)));
}

TEST(JpegPropertiesTest, MalformedPropertiesAreLeftOut) {
  // Each value breaks a different rule: a word where a letter belongs, an object for a number, a
  // number for a text, an hour past 23, a date without zero padding, and a longitude beyond 180.
  Object gps{{"LatitudeRef", "North"}, {"Latitude", Object{}}, {"AltitudeRef", 7}, {"TimeStamp", "25:00:00"},
             {"DateStamp", "2024-2-3"}, {"Longitude", 200}};
  auto jpeg = jpegWithProperties(photo(), {{"Orientation", 9}, {"{GPS}", gps}});
  ASSERT_TRUE(jpeg);
  ExifReader exif(*jpeg);
  EXPECT_FALSE(exif.entry(EXIF_IFD_0, EXIF_TAG_ORIENTATION));
  // The version entry shows that the GPS directory was still written, so the absences below are
  // not due to a missing directory.
  EXPECT_TRUE(exif.entry(EXIF_IFD_GPS, EXIF_TAG_GPS_VERSION_ID));
  for (int tag : {EXIF_TAG_GPS_LATITUDE_REF, EXIF_TAG_GPS_LATITUDE, EXIF_TAG_GPS_LONGITUDE, EXIF_TAG_GPS_ALTITUDE_REF,
                  EXIF_TAG_GPS_TIME_STAMP, EXIF_TAG_GPS_DATE_STAMP}) {
    EXPECT_FALSE(exif.entry(EXIF_IFD_GPS, tag)) << tag;
  }
}

TEST(JpegPropertiesTest, AFieldItCannotWriteCostsOnlyThatField) {
  Object gps{{"LatitudeRef", "S"}, {"Latitude", 33.5}};
  struct Row {
    const char* name;
    Object exif;
    std::vector<std::string> skipped;
  };
  const Row rows[] = {
      {"text beyond Latin-1", Object{{"DateTimeOriginal", "\u65e5\u4ed8"}, {"ColorSpace", 1}}, {"DateTimeOriginal"}},
      {"number for a text", Object{{"ColorSpace", 1}, {"DateTimeOriginal", 20240203}}, {"DateTimeOriginal"}},
      {"key outside the tables", Object{{"ExposureTime", 0.01}, {"ColorSpace", 1}}, {"ExposureTime"}},
  };
  for (const Row& row : rows) {
    std::vector<std::string> skipped;
    auto jpeg = jpegWithProperties(photo(), {{"{Exif}", row.exif}, {"{GPS}", gps}, {"Orientation", 0}}, &skipped);
    ASSERT_TRUE(jpeg) << row.name;
    ExifReader exif(*jpeg);
    EXPECT_TRUE(exif.entry(EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE)) << row.name;
    EXPECT_TRUE(exif.entry(EXIF_IFD_EXIF, EXIF_TAG_COLOR_SPACE)) << row.name;
    EXPECT_FALSE(exif.entry(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL)) << row.name;
    auto expected = row.skipped;
    // Orientation 0 is outside 1 to 8 and is passed in each row, so it is skipped along with the
    // row's own field. Sorting both lists leaves the report order open, while a missing or
    // repeated key still fails.
    expected.insert(expected.begin(), "Orientation");
    std::sort(skipped.begin(), skipped.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(skipped, expected) << row.name;
  }
}

// A segment's 16-bit length field stops at 65535, its own two bytes included, so 70000 characters
// cannot fit. The text must go and the GPS entry stay.
TEST(JpegPropertiesTest, ExifTooLargeForASegmentStillLeavesThePosition) {
  std::vector<std::string> skipped;
  auto jpeg = jpegWithProperties(
      photo(), {{"{Exif}", Object{{"DateTimeOriginal", std::string(70000, '1')}}}, {"{GPS}", Object{{"Latitude", 1.5}}}},
      &skipped);
  ASSERT_TRUE(jpeg);
  EXPECT_TRUE(ExifReader(*jpeg).entry(EXIF_IFD_GPS, EXIF_TAG_GPS_LATITUDE));
  EXPECT_EQ(skipped, (std::vector<std::string>{"DateTimeOriginal"}));
}

TEST(JpegPropertiesTest, RefusesBytesThatAreNoJpeg) {
  std::string text = "not a jpeg";
  EXPECT_FALSE(jpegWithProperties(Bytes(text.begin(), text.end()), {{"Orientation", 1}}));
}

}  // namespace
}  // namespace vyr::media
