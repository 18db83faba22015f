// Crafted HEIF files, box by box: what each picture's size box says against what its coded data
// would make the decoder allocate.
#include "media/HeifCodedSizes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "media/testing/HevcTestUnits.h"

namespace vyr::media {
namespace {

using test::be;
using test::box;
using test::ByteList;
using test::concat;
using test::fullBox;

// An item holds no id of its own: heifFile numbers the items by their place in the list, from 1,
// so the three reference fields below hold those places and must change when the list is
// reordered.
struct TestItem {
  std::string type = "hvc1";
  std::optional<std::pair<int, int>> declared;  // its size box
  // Must not hold an empty unit, since configuration reads each unit's first byte.
  std::vector<ByteList> configured;             // the units of its configuration box
  ByteList data;
  std::vector<std::uint32_t> inputs;         // dimg: what it is derived from
  // The reference runs from this item to the picture it belongs to; the check files it under that
  // picture, whose cost then includes this one.
  std::optional<std::uint32_t> auxiliaryOf;  // auxl
  // The check does not follow this reference, so a thumbnail is examined as an HEVC item but adds
  // nothing to the primary picture's cost.
  std::optional<std::uint32_t> thumbnailOf;  // thmb
  // Changes what the configuration box says and nothing else; data has to be built by units with
  // the same length.
  int lengthSize = 4;                        // of its units' length prefixes
};

ByteList sps(std::uint64_t width, std::uint64_t height) { return test::sequenceParameterSet({.width = width, .height = height}); }
// Not a parameter set, so it gives a picture some coded data that states no size.
const ByteList kSlice = {0x26, 0x01, 0xAF, 0x04};
ByteList units(const std::vector<ByteList>& nals, int lengthSize = 4) {
  ByteList all;
  for (const auto& nal : nals) all = concat({all, be(nal.size(), lengthSize), nal});
  return all;
}
// Rows and columns are stored less one, and the check adds the one back: 2 by 2 is written as 1
// and 1 and read as 4 tiles. The zero flags byte selects two-byte canvas sides, so a side must
// stay below 65536.
ByteList gridData(int rows, int columns, int width, int height) {
  return concat({{0, 0, std::uint8_t(rows - 1), std::uint8_t(columns - 1)}, be(width, 2), be(height, 2)});
}
// The eight zeros are the fill colour that canvasOf skips. Layer positions are left to the caller,
// as the check reads no further than the canvas.
ByteList overlayData(int width, int height) { return concat({{0, 0}, be(0, 8), be(width, 2), be(height, 2)}); }

ByteList configuration(const TestItem& item) {
  ByteList header(21, 0);
  header[0] = 1;
  // The low two bits hold the length size less one: 4 gives 0xFF, from which the check takes 3 +
  // 1.
  header.push_back(static_cast<std::uint8_t>(0xFC | (item.lengthSize - 1)));
  header.push_back(static_cast<std::uint8_t>(item.configured.size()));
  // Each unit gets an array to itself, with a unit count of 1, so the array count above equals the
  // number of units.
  for (const auto& nal : item.configured)
    header = concat({header, {static_cast<std::uint8_t>(0x80 | (nal[0] >> 1))}, be(1, 2), be(nal.size(), 2), nal});
  return box("hvcC", header);
}

ByteList reference(const std::string& type, std::uint32_t from, const std::vector<std::uint32_t>& to) {
  ByteList ids = concat({be(from, 2), be(to.size(), 2)});
  for (auto id : to) ids = concat({ids, be(id, 2)});
  return box(type, ids);
}

// A file of the items (ids from 1, the first the primary picture), their data in its mdat box.
ByteList heifFile(const std::vector<TestItem>& items) {
  ByteList infos, properties, associations, references;
  // Numbers the properties across the whole file, from 1, as the associations name them. It must
  // rise once for each box appended to properties, and stay within the 7 bits of a one-byte index.
  int propertyCount = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const TestItem& item = items[i];
    auto id = static_cast<std::uint32_t>(i + 1);
    infos = concat({infos, fullBox("infe", 2, 0, concat({be(id, 2), be(0, 2), ByteList(item.type.begin(), item.type.end()), {0}}))});
    ByteList indexes;
    if (item.declared) {
      properties = concat({properties, fullBox("ispe", 0, 0, concat({be(item.declared->first, 4), be(item.declared->second, 4)}))});
      indexes.push_back(static_cast<std::uint8_t>(++propertyCount));
    }
    if (item.type == "hvc1") {
      properties = concat({properties, configuration(item)});
      // The top bit is a flag beside the index, which the check masks off: property 2 is written
      // 0x82 and read as 2.
      indexes.push_back(static_cast<std::uint8_t>(0x80 | ++propertyCount));
    }
    associations = concat({associations, be(id, 2), be(indexes.size(), 1), indexes});
    if (!item.inputs.empty()) references = concat({references, reference("dimg", id, item.inputs)});
    if (item.auxiliaryOf) references = concat({references, reference("auxl", id, {*item.auxiliaryOf})});
    if (item.thumbnailOf) references = concat({references, reference("thmb", id, {*item.thumbnailOf})});
  }
  ByteList ftyp = box("ftyp", ByteList{'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'});
  // Takes the locations as an argument because the offsets in them depend on the size of this very
  // box.
  auto metaWith = [&](const ByteList& locations) {
    return fullBox("meta", 0, 0,
                   concat({fullBox("hdlr", 0, 0, concat({be(0, 4), {'p', 'i', 'c', 't'}, be(0, 13)})),
                           fullBox("pitm", 0, 0, be(1, 2)), locations,
                           fullBox("iinf", 0, 0, concat({be(items.size(), 2), infos})),
                           fullBox("iref", 0, 0, references),
                           box("iprp", concat({box("ipco", properties), fullBox("ipma", 0, 0, concat({be(items.size(), 4), associations}))}))}));
  };
  // The locations' size does not depend on the offsets in them: measured once with zeros.
  auto locationsAt = [&](std::size_t dataStart) {
    ByteList entries;
    std::size_t offset = dataStart;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // One entry is 14 bytes: id, data reference 0, one extent, then its offset and length. An
      // item without data gets length 0, which dataOf takes as everything up to the end of the
      // file; the iden and av01 items below are such, and their data is not read.
      entries = concat({entries, be(i + 1, 2), be(0, 2), be(1, 2), be(offset, 4), be(items[i].data.size(), 4)});
      offset += items[i].data.size();
    }
    // 0x44 declares four-byte offsets and lengths, and the zero byte after it no base offset, so
    // offsets count from the start of the file.
    return fullBox("iloc", 0, 0, concat({{0x44, 0x00}, be(items.size(), 2), entries}));
  };
  // The 8 is the mdat box's own size and type, which stand before the first item's data.
  std::size_t dataStart = ftyp.size() + metaWith(locationsAt(0)).size() + 8;
  ByteList mdat;
  // Same order as in locationsAt, whose offsets add up the data sizes item by item.
  for (const auto& item : items) mdat = concat({mdat, item.data});
  return concat({ftyp, metaWith(locationsAt(dataStart)), box("mdat", mdat)});
}

// A picture whose size box and parameter set agree; the tests below alter one part of it at a
// time.
TestItem hevc(int width, int height) { return {.declared = std::pair{width, height}, .configured = {sps(width, height)}, .data = units({kSlice})}; }

TEST(HeifCodedSizesTest, PicturesCodedAtTheirDeclaredSizePass) {
  // Canvas and tiles make 700,000 + 4 * 262,144 = 1,748,576 pixels, within the limit of 4 *
  // 700,000 + 1,048,576.
  TestItem grid{.type = "grid", .declared = std::pair{1000, 700}, .data = gridData(2, 2, 1000, 700), .inputs = {2, 3, 4, 5}};
  TestItem alpha = hevc(160, 120);
  alpha.auxiliaryOf = 1;
  TestItem thumbnail = hevc(80, 60);
  thumbnail.thumbnailOf = 1;
  TestItem inBand = hevc(160, 120);
  inBand.data = units({sps(160, 120), kSlice});
  TestItem turned = hevc(120, 90);
  // The parameter set still says 120x90; declares accepts the sides swapped.
  turned.declared = std::pair{90, 120};
  struct Row { const char* what; std::vector<TestItem> items; };
  for (const Row& row : std::initializer_list<Row>{
           {"one HEVC picture", {hevc(160, 120)}},
           {"with its alpha and a thumbnail", {hevc(160, 120), alpha, thumbnail}},
           {"a parameter set in its own data too", {inBand}},
           {"a quarter-turned picture's size box stating the shown size", {turned}},
           {"a grid of four tiles that overhang its canvas", {grid, hevc(512, 512), hevc(512, 512), hevc(512, 512), hevc(512, 512)}},
           {"an overlay of two layers", {{.type = "iovl", .declared = std::pair{300, 200}, .data = concat({overlayData(300, 200), be(0, 8)}), .inputs = {2, 3}},
                                         hevc(300, 200), hevc(100, 100)}},
           {"a derived picture", {{.type = "iden", .declared = std::pair{160, 120}, .inputs = {2}}, hevc(160, 120)}}}) {
    auto checked = checkHeifCodedSizes(heifFile(row.items));
    EXPECT_TRUE(checked) << row.what << ": " << checked.error();
  }
}

TEST(HeifCodedSizesTest, PicturesThatWouldDecodeAtAnotherSizeAreRefused) {
  TestItem largerConfigured = hevc(90, 120);
  largerConfigured.configured = {sps(16000, 16000)};
  TestItem largerInBand = hevc(90, 120);
  // The configuration keeps its matching set, so the refusal has to come from reading the data.
  largerInBand.data = units({sps(16000, 16000), kSlice});
  // A configuration saying two-byte lengths hides nothing: the units are read both ways.
  TestItem shortLengths = hevc(90, 120);
  shortLengths.lengthSize = 2;
  // The two-byte pass finds the set. The four-byte pass takes the length and the unit's first two
  // bytes as one number, runs past the end and stops.
  shortLengths.data = units({sps(16000, 16000), kSlice}, 2);
  TestItem thumbnail = hevc(80, 60);
  // Nothing the primary picture is made from leads here; the pass over every hvc1 item finds it.
  thumbnail.configured = {sps(8000, 6000)};
  thumbnail.thumbnailOf = 1;
  TestItem alpha = hevc(160, 120);
  alpha.configured = {sps(16000, 12000)};
  alpha.auxiliaryOf = 1;
  TestItem noSize = hevc(160, 120);
  noSize.declared.reset();
  TestItem cut = hevc(160, 120);
  ByteList whole = sps(160, 120);
  // The box records the shortened length, so the configuration itself reads whole and it is the
  // set that ends early.
  cut.configured = {ByteList(whole.begin(), whole.begin() + 10)};
  struct Row { const char* what; std::vector<TestItem> items; const char* reason; };
  // The tile used over and over passes the tile count, 16 * 16 = 256, and fails on cost: 65,536 +
  // 256 * 1,048,576 pixels against a limit of 4 * 65,536 + 1,048,576 = 1,310,720.
  for (const Row& row : std::initializer_list<Row>{
           {"a configuration box's parameter set", {largerConfigured}, "not the size its header says (item 1, hvc1: 16000x16000 for 90x120)"},
           {"a parameter set in the picture's data", {largerInBand}, "16000x16000 for 90x120"},
           {"in data of two-byte lengths", {shortLengths}, "16000x16000 for 90x120"},
           {"a thumbnail's", {hevc(160, 120), thumbnail}, "item 2, hvc1: 8000x6000 for 80x60"},
           {"an alpha picture's", {hevc(160, 120), alpha}, "item 2, hvc1: 16000x12000"},
           {"a cut parameter set", {cut}, "cut short"},
           {"a picture without its size box", {noSize}, "without its size box"},
           // The fuzz seed's kind: an overlay's canvas is what the decoder fills.
           {"an overlay canvas", {{.type = "iovl", .declared = std::pair{90, 120}, .data = overlayData(17007, 30815)}},
            "item 1, iovl: 17007x30815 for 90x120"},
           {"a grid canvas", {{.type = "grid", .declared = std::pair{100, 100}, .data = gridData(1, 1, 30000, 30000), .inputs = {2}}, hevc(100, 100)},
            "item 1, grid: 30000x30000 for 100x100"},
           {"a grid short of tiles", {{.type = "grid", .declared = std::pair{100, 100}, .data = gridData(2, 2, 100, 100), .inputs = {2}}, hevc(50, 50)},
            "a grid without its tiles"},
           {"a grid of one tile used over and over",
            {{.type = "grid", .declared = std::pair{256, 256}, .data = gridData(16, 16, 256, 256), .inputs = std::vector<std::uint32_t>(256, 2)},
             hevc(1024, 1024)},
            "far larger than the picture"},
           {"a picture made from itself", {{.type = "iden", .declared = std::pair{10, 10}, .inputs = {1}}}, "made from itself"},
           {"a picture made from a missing one", {{.type = "iden", .declared = std::pair{10, 10}, .inputs = {7}}}, "missing"},
           {"an AV1-coded picture", {{.type = "av01", .declared = std::pair{10, 10}}}, "coded as 'av01', which is not taken"}}) {
    auto checked = checkHeifCodedSizes(heifFile(row.items));
    ASSERT_FALSE(checked) << row.what;
    EXPECT_NE(checked.error().find(row.reason), std::string::npos) << row.what << ": " << checked.error();
  }
}

TEST(HeifCodedSizesTest, DataOutsideTheFileOrNamedOverAndOverIsRefused) {
  // Every thumbnail's extent is the primary picture's data: read once per item, it would cost
  // the check what it spares the decoder.
  ByteList shared = heifFile({hevc(160, 120), hevc(80, 60), hevc(80, 60)});
  // The first six bytes of item 2's location entry. Its offset and length are the next eight, and
  // item 3's entry begins 14 bytes after this one.
  const ByteList kExtentOfItem2 = concat({be(2, 2), be(0, 2), be(1, 2)});
  auto at = std::search(shared.begin(), shared.end(), kExtentOfItem2.begin(), kExtentOfItem2.end()) - shared.begin();
  // A failed search gives the file's size, and the fills below would then write past the end.
  ASSERT_LT(static_cast<std::size_t>(at), shared.size());
  // Items 2 and 3 get an extent of offset 0 and length 0: the whole file.
  for (std::size_t item = 0; item < 2; ++item)
    std::fill(shared.begin() + at + 6 + item * 14, shared.begin() + at + 14 + item * 14, 0);
  // With a file of N bytes, item 1 reads its own 8, item 2 reads N and item 3 another N: 2N + 8 is
  // over the limit of 2N, which the two whole-file reads alone would just meet.
  auto checked = checkHeifCodedSizes(shared);
  ASSERT_FALSE(checked);
  EXPECT_NE(checked.error().find("share their data over and over"), std::string::npos) << checked.error();

  ByteList cut = heifFile({hevc(160, 120)});
  // The mdat box now runs past the end, which the lenient top-level reading lets through; the
  // extent still names 8 bytes where 6 remain, so dataOf refuses it.
  cut.resize(cut.size() - 2);
  checked = checkHeifCodedSizes(cut);
  ASSERT_FALSE(checked);
  EXPECT_NE(checked.error().find("outside the file"), std::string::npos) << checked.error();
}

}  // namespace
}  // namespace vyr::media
