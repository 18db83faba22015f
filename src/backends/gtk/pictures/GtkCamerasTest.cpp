/*
 * Checks the camera choice as a plain table of reported positions, so it needs neither GStreamer
 * nor a device. The rows go from devices that report nothing, where the order decides, to mixed
 * lists, where a match wins wherever it stands.
 */
#include "backends/gtk/pictures/GtkCameras.h"

#include <gtest/gtest.h>

namespace vyr::gtk {
namespace {

TEST(GtkCamerasTest, TheReportedPositionChoosesElseTheOrderDoes) {
  using Positions = std::vector<std::optional<std::string>>;
  struct Case {
    const char* what;
    Positions positions;
    long cameraDevice;  // 0 rear, 1 front
    // An index into the row's own positions: for {"external", "back"} and the rear, the match at 1
    // beats the earlier device.
    std::size_t chosen;
  } cases[] = {
      {"one camera serves the rear", {std::nullopt}, 0, 0},
      {"one camera serves the front too", {std::nullopt}, 1, 0},
      {"without positions the first is the rear", {std::nullopt, std::nullopt}, 0, 0},
      {"without positions the second is the front", {std::nullopt, std::nullopt}, 1, 1},
      {"a front camera listed first", {"front", "back"}, 0, 1},
      {"a front camera listed first, asked for", {"front", "back"}, 1, 0},
      {"an external camera before the rear one", {"external", "back"}, 0, 1},
      {"the rear is not the camera that faces the front", {"front", std::nullopt}, 0, 1},
      {"the front is not the camera that faces the rear", {"back", std::nullopt}, 1, 1},
      {"only front cameras: the first serves the rear", {"front", "front"}, 0, 0},
      {"a front camera third", {std::nullopt, std::nullopt, "front"}, 1, 2},
  };
  // A mismatch prints the row's description and the loop goes on, so one run shows all the failing
  // rows.
  for (const auto& c : cases) EXPECT_EQ(cameraIndexFor(c.positions, c.cameraDevice), c.chosen) << c.what;
}

}  // namespace
}  // namespace vyr::gtk
