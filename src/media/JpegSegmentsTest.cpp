/*
 * Follows JPEG markers through short hand-written byte arrays, so that the expected offsets and
 * counts can be worked out from the bytes. The header walk gets a well-formed file, files that
 * break off and bytes with no start of image; the Exif lookup is checked on the segments it finds.
 * The scan count gets pieces joined after a start-of-image marker. No picture is decoded, so the
 * arrays need no valid tables or pixels.
 */
#include "media/JpegSegments.h"

#include <gtest/gtest.h>

#include "base/Value.h"

namespace vyr::media {
namespace {

TEST(JpegSegmentsTest, WalksTheHeaderUpToTheScan) {
  Bytes jpeg{0xFF, 0xD8,                                           // start of image
             0xFF, 0xE0, 0x00, 0x04, 0x01, 0x02,                   // APP0
             0xFF, 0xFF, 0xE1, 0x00, 0x08, 'E', 'x', 'i', 'f', 0, 0,  // fill byte, then Exif APP1
             0xFF, 0xDB, 0x00, 0x02,                               // tables
             0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xE1};                  // scan: the walk ends here
  auto segments = jpegHeaderSegments(jpeg);
  ASSERT_TRUE(segments);
  ASSERT_EQ(segments->size(), 3u);
  EXPECT_EQ((*segments)[0].marker, 0xE0);
  // The start of image takes bytes 0 and 1, APP0 2 to 7 and the fill byte 8, so this segment
  // starts at byte 9. Its length field says 8; the two marker bytes make 10.
  EXPECT_EQ((*segments)[1].offset, 9u);
  EXPECT_EQ((*segments)[1].size, 10u);
  EXPECT_TRUE(isExifSegment(jpeg, (*segments)[1]));
  EXPECT_FALSE(isExifSegment(jpeg, (*segments)[0]));
  auto payload = exifPayload(jpeg);
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->size(), 6u);
}

TEST(JpegSegmentsTest, StopsAtASegmentThatDoesNotFit) {
  struct Row { Bytes jpeg; std::size_t segments; };
  for (const Row& row : std::initializer_list<Row>{
           {{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x10, 0x00}, 0},  // length past the end
           {{0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x01}, 0},  // too short to hold itself
           {{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0xFF, 0xE1}, 1},  // marker without length
           {{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x12, 0x34}, 1},  // no marker where one belongs
           {{0xFF, 0xD8}, 0}}) {
    auto segments = jpegHeaderSegments(row.jpeg);
    // A file that breaks off still gives a list, perhaps an empty one.
    ASSERT_TRUE(segments);
    EXPECT_EQ(segments->size(), row.segments);
  }
  EXPECT_FALSE(jpegHeaderSegments(Bytes{0x89, 'P', 'N', 'G'}));
  EXPECT_FALSE(jpegHeaderSegments(Bytes{}));
}

TEST(JpegSegmentsTest, CountsScansPastTheirCodedData) {
  const Bytes scan{0xFF, 0xDA, 0x00, 0x03, 0x01};  // start of scan, its header
  const Bytes coded{0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56, 0xFF, 0xFF};  // stuffed zero, restart, fill
  // The length of 8 covers both FF DA pairs, so the walk must jump over them.
  const Bytes exif{0xFF, 0xE1, 0x00, 0x08, 0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xDA};  // a thumbnail's markers inside
  auto joined = [](std::initializer_list<Bytes> parts) {
    Bytes all{0xFF, 0xD8};
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  struct Row { const char* what; Bytes jpeg; std::size_t scans; };
  // A scan counts only once its length field is read: the last row's second FF DA has one byte of
  // it, so the count stays 1.
  for (const Row& row : std::initializer_list<Row>{
           {"one scan", joined({scan, coded, {0xFF, 0xD9}}), 1},
           {"three scans with tables between", joined({scan, coded, {0xFF, 0xC4, 0x00, 0x02}, scan, coded, scan, {0xFF, 0xD9}}), 3},
           {"markers inside a segment are not scans", joined({exif, scan, coded, {0xFF, 0xD9}}), 1},
           {"nothing after the end of image", joined({scan, {0xFF, 0xD9}, scan, scan}), 1},
           {"no end of image", joined({scan, coded, scan}), 2},
           {"a segment cut short ends the count", joined({scan, {0xFF, 0xDA, 0x00}}), 1}}) {
    EXPECT_EQ(jpegScanCount(row.jpeg), row.scans) << row.what;
  }
}

}  // namespace
}  // namespace vyr::media
