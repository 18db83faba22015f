/*
 * Plain arithmetic behind the photo grid: a view width gives a column count, the column count
 * splits the records into rows, and a row's record count gives centred frames, which the tap
 * lookup computes again so that a tap is measured against the same layout.
 */
#include "plugins/image-picker/LumoGridLayout.h"

#include <cmath>
#include <limits>

namespace vyr {

std::int32_t gridColumnsForWidth(double width) {
  double columns = std::trunc(width / 80);
  // Written as a negated test so that NaN, which fails every comparison, also yields 0.
  if (!(columns > 0)) return 0;
  // Clamped before the cast, because converting a double beyond the integer's range is undefined.
  return columns > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                           : static_cast<std::int32_t>(columns);
}

int gridRowCount(std::size_t records, std::int32_t columns) {
  return static_cast<int>(std::ceil(static_cast<float>(records) / static_cast<float>(columns)));
}

GridRowRange gridRowRange(int row, std::int32_t columns, std::size_t records) {
  std::size_t start = static_cast<std::size_t>(row < 0 ? 0 : row) * static_cast<std::size_t>(columns);
  // A row asked for after the records changed under the table shows nothing rather than
  // reading past them.
  if (row < 0 || start >= records) return {records, 0};
  // Cannot wrap around: start is below records here.
  std::size_t left = records - start;
  std::size_t width = static_cast<std::size_t>(columns);
  return {start, width < left ? width : left};
}

std::vector<platform::Rect> thumbnailFrames(std::size_t count, double cellWidth) {
  double n = static_cast<double>(count);
  // There is one gap fewer than thumbnails: four take 4 × 75 + 3 × 4 = 312 points, so in a
  // 320-point cell the first starts at 4.
  double x = (cellWidth - (n * kThumbnailSide + n * kThumbnailGap - kThumbnailGap)) * 0.5;
  std::vector<platform::Rect> frames;
  for (std::size_t i = 0; i < count; ++i) {
    frames.push_back({x, kThumbnailTop, kThumbnailSide, kThumbnailSide});
    x += kThumbnailSide + kThumbnailGap;
  }
  return frames;
}

std::optional<std::size_t> thumbnailAt(platform::Point tap, std::size_t count, double cellWidth) {
  auto frames = thumbnailFrames(count, cellWidth);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (platform::rectContainsPoint(frames[i], tap)) return i;
  }
  return std::nullopt;
}

}  // namespace vyr
