/*
 * Checks the grid arithmetic with plain numbers and no screen: column counts, row slices,
 * thumbnail frames and taps. The expected values build on one another, since a 320-point view
 * gives four columns and the frame and tap cases use that same width.
 */
#include "plugins/image-picker/LumoGridLayout.h"

#include <gtest/gtest.h>

namespace vyr {
namespace {

TEST(LumoGridLayoutTest, ColumnsFollowTheViewWidth) {
  struct Row {
    double width;
    std::int32_t columns;
  };
  // 375 / 80 is 4.69 and is cut to 4, not rounded to 5; 79 falls just short of one column, and a
  // negative width counts as none.
  for (const Row& row : std::initializer_list<Row>{{320, 4}, {375, 4}, {768, 9}, {1024, 12}, {79, 0}, {0, 0}, {-80, 0}}) {
    EXPECT_EQ(gridColumnsForWidth(row.width), row.columns) << row.width;
  }
}

TEST(LumoGridLayoutTest, RowsAndTheRecordsOfEachRow) {
  EXPECT_EQ(gridRowCount(10, 4), 3);
  EXPECT_EQ(gridRowCount(8, 4), 2);
  EXPECT_EQ(gridRowCount(0, 4), 0);
  EXPECT_EQ(gridRowCount(1, 12), 1);
  struct Row {
    int row;
    std::int32_t columns;
    std::size_t records;
    GridRowRange expected;
  };
  // An empty range starts at the record count: row 3 of 4 columns would start at 12, past 10
  // records, so the result is {10, 0}.
  for (const Row& row : std::initializer_list<Row>{
           {0, 4, 10, {0, 4}},
           {2, 4, 10, {8, 2}},  // the last row of 10 in 4 columns holds 2
           {1, 4, 8, {4, 4}},
           {0, 12, 10, {0, 10}},
           {3, 4, 10, {10, 0}},  // past the records: nothing, never past the end
           {-1, 4, 10, {10, 0}},
       }) {
    EXPECT_EQ(gridRowRange(row.row, row.columns, row.records), row.expected) << row.row << " of " << row.records;
  }
}

TEST(LumoGridLayoutTest, ThumbnailsAreCentredInTheCell) {
  auto full = thumbnailFrames(4, 320);
  ASSERT_EQ(full.size(), 4u);
  double xs[] = {4, 83, 162, 241};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(full[i], (platform::Rect{xs[i], 2, 75, 75})) << i;
  auto two = thumbnailFrames(2, 320);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].x, 83);
  EXPECT_EQ(two[1].x, 162);
}

TEST(LumoGridLayoutTest, TapsFindTheThumbnailUnderThem) {
  struct Row {
    platform::Point tap;
    std::optional<std::size_t> index;
  };
  // Left and top edges belong to a thumbnail, right and bottom edges do not: the first spans x
  // from 4 up to but not including 79, and y = 77 is already below it.
  for (const Row& row : std::initializer_list<Row>{
           {{4, 2}, 0},
           {{78.9, 76.9}, 0},
           {{79, 40}, std::nullopt},  // the gap between two thumbnails
           {{83, 40}, 1},
           {{300, 40}, 3},
           {{320, 40}, std::nullopt},
           {{100, 1}, std::nullopt},
           {{100, 77}, std::nullopt},
       }) {
    EXPECT_EQ(thumbnailAt(row.tap, 4, 320), row.index) << row.tap.x << "," << row.tap.y;
  }
  // Two thumbnails start at 83 in this cell, so x = 90 hits the first and x = 10 lies in the left
  // margin.
  EXPECT_EQ(thumbnailAt({90, 10}, 2, 320), std::optional<std::size_t>(0));
  EXPECT_EQ(thumbnailAt({10, 10}, 2, 320), std::nullopt);
}

}  // namespace
}  // namespace vyr
