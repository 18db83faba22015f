#pragma once
// The numbers of the photo grid: thumbnails of 75 by 75 points, 4 apart, in rows of 79.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Geometry.h"

namespace vyr {

inline constexpr double kThumbnailSide = 75;
inline constexpr double kThumbnailGap = 4;
inline constexpr double kThumbnailTop = 2;
inline constexpr double kGridRowHeight = 79;
inline constexpr double kAlbumRowHeight = 57;

// Thumbnails per row for a view of that width: one per 80 points, cut to an integer.
std::int32_t gridColumnsForWidth(double width);
// Rows for the records: the ceiling of count / columns in 32-bit floating arithmetic.
// Precondition: columns > 0.
int gridRowCount(std::size_t records, std::int32_t columns);

struct GridRowRange {
  std::size_t start = 0;
  std::size_t length = 0;
  bool operator==(const GridRowRange&) const = default;
};
// The records shown in a row: from row × columns, up to `columns` of them. A row past the
// records shows none. Precondition: columns > 0.
GridRowRange gridRowRange(int row, std::int32_t columns, std::size_t records);

// The frames of n thumbnails of a row, centred in a cell of that width.
std::vector<platform::Rect> thumbnailFrames(std::size_t count, double cellWidth);
// The thumbnail under a tap, if any.
std::optional<std::size_t> thumbnailAt(platform::Point tap, std::size_t count, double cellWidth);

}  // namespace vyr
