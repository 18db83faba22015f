/*
 * Checks the size reader against units built field by field, one unit given as bytes, and units it
 * must refuse. The built units vary the chroma format, cropping and sub-layers, since these decide
 * where the size fields lie and how the offsets count. Refusals are told apart by a part of their
 * error text, so rewording an error in the reader can fail a test here.
 */
#include "media/HevcSequenceSize.h"

#include <gtest/gtest.h>

#include "media/testing/HevcTestUnits.h"

namespace vyr::media {
namespace {

TEST(HevcSequenceSizeTest, ReadsTheCroppedSizeOfEachLayout) {
  struct Row { const char* what; test::SpsFields fields; HevcPictureSize size; };
  // Takes the fields by value, so each row gets its own copy. The offsets stand in the order the
  // reader takes them: left, right, top, bottom.
  auto cropped = [](test::SpsFields f, std::uint64_t left, std::uint64_t right, std::uint64_t top, std::uint64_t bottom) {
    f.crop[0] = left, f.crop[1] = right, f.crop[2] = top, f.crop[3] = bottom;
    return f;
  };
  // These two move the size fields furthest along: the reader must pass 88 profile bits and 8
  // level bits for each of three sub-layers here, and 8 level bits for each of six below.
  test::SpsFields subLayers{.width = 1920, .height = 1080, .subLayersMinus1 = 3, .subLayerProfiles = true, .subLayerLevels = true};
  test::SpsFields levelsOnly{.width = 320, .height = 240, .subLayersMinus1 = 6, .subLayerLevels = true};
  // The cropped rows all start at 96x128 and end at 90x120, so a wrong unit for the offsets shows
  // as a wrong size: 4:2:2 takes 2 * (1 + 2) = 6 across but 3 + 5 = 8 down.
  for (const Row& row : std::initializer_list<Row>{
           {"uncropped 4:2:0", {.width = 160, .height = 120}, {160, 120}},
           {"4:2:0 crops two samples per offset both ways", cropped({.width = 96, .height = 128}, 0, 3, 1, 3), {90, 120}},
           {"4:2:2 crops two across, one down", cropped({.width = 96, .height = 128, .chromaFormat = 2}, 1, 2, 3, 5), {90, 120}},
           {"4:4:4 crops one each way", cropped({.width = 96, .height = 128, .chromaFormat = 3}, 1, 5, 4, 4), {90, 120}},
           {"separate colour planes crop one each way",
            cropped({.width = 96, .height = 128, .chromaFormat = 3, .separateColourPlanes = true}, 3, 3, 0, 8), {90, 120}},
           {"monochrome crops one each way", cropped({.width = 96, .height = 128, .chromaFormat = 0}, 6, 0, 8, 0), {90, 120}},
           {"sub-layers with their profiles and levels", subLayers, {1920, 1080}},
           {"sub-layers with levels only", levelsOnly, {320, 240}},
           // Far larger than any picture: the Exp-Golomb values reach 32 bits.
           {"a coded size of gigapixels", {.width = 4000000000, .height = 70000}, {4000000000, 70000}}}) {
    auto nal = test::sequenceParameterSet(row.fields);
    auto size = hevcSequencePictureSize(nal);
    // Stops at a failed row, because the next line dereferences the result.
    ASSERT_TRUE(size) << row.what << ": " << size.error();
    EXPECT_EQ(*size, row.size) << row.what;
  }
}

TEST(HevcSequenceSizeTest, TakesOutEmulationPreventionBytes) {
  // An encoder's unit (the turned portrait fixture's, coded 128x96 and cropped): its zero runs carry
  // 00 00 03, which read as data would shift every field after them.
  const test::ByteList nal = {0x42, 0x01, 0x01, 0x03, 0x70, 0x00, 0x00, 0x03, 0x00, 0x90, 0x00, 0x00, 0x03, 0x00, 0x00,
                              0x03, 0x00, 0x1e, 0xa0, 0x3c, 0x81, 0x87, 0xc9, 0x96, 0xea, 0x49, 0x29, 0xae, 0x6e};
  // Three of the four follow two zeros and must go. The first, after 01, is data and must stay, so
  // removing every 03 would also break the reading.
  ASSERT_EQ(std::count(nal.begin(), nal.end(), 0x03), 4);
  auto size = hevcSequencePictureSize(nal);
  ASSERT_TRUE(size) << size.error();
  // The fields read as width 120, height 96 and a bottom offset of 3 in 4:2:0, so the height is 96
  // - 2 * 3 = 90.
  EXPECT_EQ(*size, (HevcPictureSize{120, 90}));
}

TEST(HevcSequenceSizeTest, RefusesWhatIsNoSequenceParameterSet) {
  // A valid unit, so that the rows made from its first bytes fail for their length alone.
  auto whole = test::sequenceParameterSet({.width = 160, .height = 120});
  struct Row { const char* what; test::ByteList nal; const char* reason; };
  for (const Row& row : std::initializer_list<Row>{
           {"a picture parameter set", test::sequenceParameterSet({.type = 34}), "not a sequence parameter set"},
           {"an upper layer's", {0x42, 0x09, 0x01, 0x03}, "not a sequence parameter set"},
           {"the header alone", {0x42, 0x01}, "cut short"},
           {"cut inside the profile", test::ByteList(whole.begin(), whole.begin() + 8), "cut short"},
           {"cut before the height", test::ByteList(whole.begin(), whole.begin() + 16), "cut short"},
           {"eight sub-layers", test::sequenceParameterSet({.subLayersMinus1 = 7}), "more than 7 sub-layers"},
           {"chroma format 4", test::sequenceParameterSet({.chromaFormat = 4}), "out of range"}}) {
    auto size = hevcSequencePictureSize(row.nal);
    ASSERT_FALSE(size) << row.what;
    // Matching the reason shows that the intended check refused the unit, and not an earlier one.
    EXPECT_NE(size.error().find(row.reason), std::string::npos) << row.what << ": " << size.error();
  }
}

}  // namespace
}  // namespace vyr::media
