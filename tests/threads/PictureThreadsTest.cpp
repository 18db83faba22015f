// The camera's first step and the photo grid's reading of an album run on background threads
// and hand their results to the main thread, which meanwhile keeps serving the page and the
// table.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "host/testing/HostTestFixture.h"
#include "media/PictureCodec.h"
#include "plugins/camera/VYRCamera.h"
#include "plugins/image-picker/LumoAlbumPickerController.h"
#include "plugins/image-picker/LumoAssetCell.h"
#include "plugins/image-picker/LumoAssetTablePicker.h"
#include "plugins/image-picker/LumoImagePickerController.h"

namespace vyr {
namespace {

class PictureThreadsTest : public testing::ContainerTest {
 protected:
  void signal() {
    auto request = std::make_shared<platform::UrlRequest>();
    request->url = *Url::parse("tandle://ready");
    request->mainDocumentUrl = request->url;
    web().navigate(request, platform::NavigationType::Other);
  }
};

TEST_F(PictureThreadsTest, CameraStepsAnswerFromWorkersAndPresentOnTheMainThread) {
  VYRServiceRegistry::shared().add<VYRCamera>("VYRCamera");
  app.config(R"(<feature name="Camera"><param name="ios-package" value="VYRCamera"/></feature>)");
  start();
  int offMain = 0;
  page().onCallback = [&](const sim::PageCallback&) {
    if (!sim->loop().isMainThread()) ++offMain;
  };
  sim->sources().setSourceAvailable(1, false);
  for (int i = 0; i < 200; ++i) page().queueCommand(Value("Cam" + std::to_string(i)), "Camera", "takePicture");
  signal();
  sim->loop().drain();
  ASSERT_EQ(page().callbacks().size(), 200u);
  for (const auto& callback : page().callbacks()) EXPECT_EQ(callback.message, Value("No camera available"));
  EXPECT_EQ(offMain, 0);

  for (int i = 0; i < 50; ++i) page().queueCommand(Value("Lib" + std::to_string(i)), "Camera", "takePicture", {50, 1, 0});
  signal();
  sim->loop().drain();
  EXPECT_EQ(sim->display().presented().size(), 50u);
  auto& camera = static_cast<VYRCamera&>(*vc->getCommandInstance("Camera"));
  EXPECT_FALSE(camera.hasPendingOperation);
  EXPECT_EQ(sim->display().visibleImagePicker(), camera.pickerController);
}

TEST_F(PictureThreadsTest, GridFillsItsListApartWhileTheTableIsRead) {
  install();
  auto file = sim->homeFolders().tmp() / "photo.jpg";
  Bytes photo = *media::encodeJpeg(media::Picture(*media::Bitmap::create(8, 8)), 0.5);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(photo.data()), static_cast<std::streamsize>(photo.size()));
  auto group = sim->photos().addGroup("Camera Roll", platform::kAssetsGroupSavedPhotos);
  for (int i = 0; i < 5000; ++i) sim->photos().addPhoto(*group, file);

  auto picker = LumoImagePickerController::initImagePicker();
  sim->display().presentViewController(picker, false, nullptr);
  sim->loop().drain();
  auto& albums = static_cast<LumoAlbumPickerController&>(*picker->viewControllers().front());
  sim::SimScreens::tableOf(albums).selectRow({0, 0});
  auto grid = std::dynamic_pointer_cast<LumoAssetTablePicker>(picker->topViewController());
  ASSERT_TRUE(grid);
  // The table asks for its rows while the worker reads the album: it sees none until the
  // whole list is handed over on the main thread.
  int rowsWhileReading = 0;
  while (!sim->background().idle()) rowsWhileReading = std::max(rowsWhileReading, grid->numberOfRowsInSection(0));
  EXPECT_EQ(rowsWhileReading, 0);
  sim->loop().drain();
  EXPECT_EQ(grid->lumoAssets.size(), 5000u);
  EXPECT_EQ(sim::SimScreens::tableOf(*grid).numberOfRowsInSection(0), 1250);
}

TEST_F(PictureThreadsTest, GridThumbnailsAreReadOnWorkersWhileRowsComeAndGo) {
  install();
  std::vector<std::filesystem::path> files;
  for (int i = 0; i < 40; ++i) {
    auto file = sim->homeFolders().tmp() / ("photo" + std::to_string(i) + ".jpg");
    Bytes photo = *media::encodeJpeg(media::Picture(*media::Bitmap::create(8 + i, 8)), 0.5);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(photo.data()), static_cast<std::streamsize>(photo.size()));
    files.push_back(file);
  }
  auto group = sim->photos().addGroup("Camera Roll", platform::kAssetsGroupSavedPhotos);
  for (int i = 0; i < 400; ++i) sim->photos().addPhoto(*group, files[static_cast<std::size_t>(i) % files.size()]);
  auto picker = LumoImagePickerController::initImagePicker();
  sim->display().presentViewController(picker, false, nullptr);
  sim->loop().drain();
  auto& albums = static_cast<LumoAlbumPickerController&>(*picker->viewControllers().front());
  sim::SimScreens::tableOf(albums).selectRow({0, 0});
  sim->loop().drain();
  auto grid = std::dynamic_pointer_cast<LumoAssetTablePicker>(picker->topViewController());
  ASSERT_TRUE(grid);
  auto& table = sim::SimScreens::tableOf(*grid);
  // Scrolled up and down while pictures arrive: rows are made again and again, their cells
  // reused, and arrivals run on the main thread between the scrolls.
  int offMain = 0;
  for (int step = 0; step < 200; ++step) {
    int first = (step * 7) % 95;
    for (const auto& cell : table.showRows(0, first, 5))
      cell->onNeedsDisplay([&] {
        if (!sim->loop().isMainThread()) ++offMain;
      });
    sim->loop().runPending();
  }
  sim->loop().drain();
  EXPECT_EQ(offMain, 0);
  // What is shown at the end shows its own records' thumbnails, every one of them.
  for (const auto& shown : table.showRows(0, 60, 5)) {
    auto& cell = static_cast<LumoAssetCell&>(*shown);
    sim->loop().drain();
    for (std::size_t i = 0; i < cell.rowAssets().size(); ++i) {
      ASSERT_TRUE(cell.imageViewArray()[i]->image) << i;
      EXPECT_EQ(*cell.imageViewArray()[i]->image, *cell.rowAssets()[i]->asset->thumbnail()) << i;
    }
  }
}

}  // namespace
}  // namespace vyr
