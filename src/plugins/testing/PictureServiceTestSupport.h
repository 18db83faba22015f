#pragma once
// Test support for the picture services: an app that declares the camera and the multi-image
// picker, started on the simulated platform, the photo fixtures, and readings of the answers
// and of the files they name. Included by test programs only.
#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "host/testing/HostTestFixture.h"
#include "media/PictureCodec.h"
#include "platform/ImagePicker.h"
#include "plugins/camera/VYRCamera.h"
#include "plugins/image-picker/LumoAssetCell.h"
#include "plugins/image-picker/LumoAssetTablePicker.h"
#include "plugins/image-picker/ZephylPicker.h"

namespace vyr::testing {

inline std::filesystem::path photoFixtures() {
  const char* root = std::getenv("VYR_SOURCE_DIR");
  return std::filesystem::path(root ? root : ".") / "tests/fixtures/photos";
}

inline Bytes readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// What a library pick or a fresh camera picture hands over for a fixture.
inline platform::PickedMedia pickedPhoto(const std::string& fixture) {
  platform::PickedMedia info;
  info.mediaType = "public.image";
  info.originalImage = readBytes(photoFixtures() / fixture);
  return info;
}

// Whether the picture shows the fixtures' scene upright: red mark top left, yellow bottom right.
inline bool showsUprightScene(const media::Picture& picture) {
  auto upright = media::decodePicture(*media::encodePng(picture));
  if (!upright) return false;
  const media::Bitmap& shown = upright->bitmap();
  auto channel = [](std::uint32_t px, int shift) { return static_cast<int>((px >> shift) & 0xFF); };
  std::uint32_t topLeft = shown.pixel(1, 1), bottomRight = shown.pixel(shown.width() - 2, shown.height() - 2);
  return channel(topLeft, 16) > 180 && channel(topLeft, 8) < 80 && channel(bottomRight, 16) > 180 &&
         channel(bottomRight, 8) > 180 && channel(bottomRight, 0) < 90;
}

// The text of an Exif entry of a JPEG file, "" when it has none.
inline std::string exifText(const Bytes& jpeg, ExifIfd ifd, ExifTag tag) {
  std::unique_ptr<ExifData, void (*)(ExifData*)> data(exif_data_new(), exif_data_unref);
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data.get(), jpeg.data(), static_cast<unsigned>(jpeg.size()));
  ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
  if (!entry) return "";
  char text[256] = {};
  exif_entry_get_value(entry, text, sizeof text);
  return text;
}

// The user scrolls rows [first, first + count) of the grid into view.
inline std::vector<std::shared_ptr<LumoAssetCell>> gridRows(LumoAssetTablePicker& grid, int first, int count) {
  std::vector<std::shared_ptr<LumoAssetCell>> cells;
  for (const auto& cell : sim::SimScreens::tableOf(grid).showRows(0, first, count))
    cells.push_back(std::dynamic_pointer_cast<LumoAssetCell>(cell));
  return cells;
}

// The user taps the middle of a thumbnail.
inline void tapThumbnail(LumoAssetCell& cell, std::size_t index) {
  auto frame = cell.imageViewArray().at(index)->frame;
  cell.tapped({frame.x + frame.width / 2, frame.y + frame.height / 2});
}

class PictureServiceTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    declareService<VYRCamera>("Camera", "VYRCamera");
    declareService<ZephylPicker>("ImagePicker", "ZephylPicker");
  }
  // Writes the configuration (with the extra widget content) and starts the container.
  void startApp(const std::string& extraConfig = "", sim::SimDeviceFacts device = {}) {
    app.config(declaredFeatures() + extraConfig);
    start(device);
  }
  // The one answer for the callback; fails the test when there is none or more than one.
  sim::PageCallback answer(const std::string& id) {
    auto found = answers(id);
    EXPECT_EQ(found.size(), 1u) << "answers for " << id;
    return found.empty() ? sim::PageCallback{} : found.front();
  }
  // The file that a file URL answer names.
  static std::filesystem::path fileOf(const sim::PageCallback& callback) {
    if (!callback.message || !callback.message->isString()) return {};
    auto url = Url::parse(callback.message->asString());
    return url ? std::filesystem::path(url->path()) : std::filesystem::path();
  }
  std::filesystem::path tmp() const { return sim->homeFolders().tmp(); }
  VYRCamera& camera() { return static_cast<VYRCamera&>(*vc->getCommandInstance("Camera")); }
  ZephylPicker& picker() { return static_cast<ZephylPicker&>(*vc->getCommandInstance("ImagePicker")); }
};

}  // namespace vyr::testing
