#include "plugins/image-picker/ZephylPicker.h"

#include <gtest/gtest.h>

#include "plugins/image-picker/LumoAlbumPickerController.h"
#include "plugins/image-picker/LumoImagePickerController.h"
#include "plugins/testing/PictureServiceTestSupport.h"

namespace vyr {
namespace {

using testing::photoFixtures;
using testing::readBytes;

class ZephylPickerTest : public testing::PictureServiceTest {
 protected:
  // An album of the named fixtures, in that order.
  std::shared_ptr<sim::SimLibraryGroup> album(std::initializer_list<std::string> files) {
    auto group = sim->photos().addGroup("Camera Roll", 16);
    for (const auto& file : files) {
      // An absolute path is used as it stands, so a test can add a file of its own, such as
      // broken.jpg in the app folder; a bare name is looked up among the fixtures.
      std::filesystem::path path(file);
      sim->photos().addPhoto(*group, path.is_absolute() ? path : photoFixtures() / path);
    }
    return group;
  }
  std::shared_ptr<LumoImagePickerController> shownPicker() {
    // The cast gives null when the top screen is of another type, so callers check the pointer
    // before they use it.
    return std::dynamic_pointer_cast<LumoImagePickerController>(sim->display().topPresented());
  }
  // The user opens the first album and waits for its photos.
  std::shared_ptr<LumoAssetTablePicker> openFirstAlbum() {
    auto picker = shownPicker();
    EXPECT_TRUE(picker);
    // EXPECT_TRUE records a failure but carries on, so this return is what keeps the null pointer
    // from being used below.
    if (!picker) return nullptr;
    // The front controller is the bottom of the picker's stack, the album list, and {0, 0} is its
    // first row. The cast is unchecked and relies on that list being a table.
    sim::SimScreens::tableOf(static_cast<platform::TableViewController&>(*picker->viewControllers().front())).selectRow({0, 0});
    // The grid must have been pushed before topViewController is read, so pending work runs first.
    sim->loop().drain();
    return std::dynamic_pointer_cast<LumoAssetTablePicker>(picker->topViewController());
  }
  // The user selects the first `count` photos and taps Done.
  void chooseFirst(std::size_t count) {
    auto grid = openFirstAlbum();
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on to
    // its own checks.
    ASSERT_TRUE(grid);
    // Counts across rows, while i starts again in each row. If rows held four photos, a count of 5
    // would tap 0 to 3 in the first and 0 in the second.
    std::size_t tapped = 0;
    for (const auto& cell : testing::gridRows(*grid, 0, 100)) {
      for (std::size_t i = 0; i < cell->rowAssets().size() && tapped < count; ++i, ++tapped) testing::tapThumbnail(*cell, i);
    }
    // The button exists only when several photos may be chosen, so this helper does not suit a
    // maximum of one.
    ASSERT_TRUE(grid->rightBarButtonItem());
    grid->rightBarButtonItem()->action();
    sim->loop().drain();
  }
  std::vector<std::string> fileUrls(const sim::PageCallback& callback) {
    std::vector<std::string> urls;
    // A failure and an empty list both come back as no URLs, so the cancel test compares the
    // message itself.
    if (!callback.message || !callback.message->isArray()) return urls;
    // A value that is not a string keeps its place as "?", which makes the comparison fail at that
    // position.
    for (const auto& url : callback.message->asArray()) urls.push_back(url.isString() ? url.asString() : "?");
    return urls;
  }
  std::string fileUrl(const std::string& name) { return Url::fileUrlWithPath((tmp() / name).string()).absoluteString(); }
  media::Picture decoded(const std::string& name) {
    auto picture = media::decodePicture(readBytes(tmp() / name));
    EXPECT_TRUE(picture) << name << ": " << picture.error();
    // After a failed decode a 1 by 1 picture stands in, so the caller's size check fails instead
    // of reading an empty result.
    return picture ? *picture : media::Picture(*media::Bitmap::create(1, 1));
  }
};

TEST_F(ZephylPickerTest, ChosenPhotosAreFitIntoTheBoxAndAnsweredInOrder) {
  startApp();
  album({"landscape-up.jpg", "portrait-right.jpg", "wide.png", "camera-4x3.jpg"});
  // The first name is already taken, so numbering has to move on: the answers start at 002 and the
  // existing file is not reused.
  testing::writeBytes(tmp() / "vyr_photo_001.jpg", "taken");
  // The height comes as text and the width as a number, and both forms must be understood. A
  // height of 0 sets no limit on that side.
  call("ImagePicker", "Pick1", "getPictures", {Value(Object{{"maximumImagesCount", 5}, {"width", 80}, {"height", "0"}, {"quality", 50}})});
  auto picker = shownPicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->maximumImagesCount, 5);
  EXPECT_TRUE(picker->returnsOriginalImage);
  auto& albums = static_cast<LumoAlbumPickerController&>(*picker->viewControllers().front());
  EXPECT_FALSE(albums.singleSelection || albums.immediateReturn);

  chooseFirst(3);
  auto callback = answer("Pick1");
  EXPECT_EQ(callback.status, 1);
  EXPECT_EQ(fileUrls(callback),
            (std::vector<std::string>{fileUrl("vyr_photo_002.jpg"), fileUrl("vyr_photo_003.jpg"), fileUrl("vyr_photo_004.jpg")}));
  // Width 80 and no height limit: each photo 80 wide, upright.
  EXPECT_EQ(decoded("vyr_photo_002.jpg").size(), (media::Size{80, 60}));
  // The photo has sides of 3 to 4, so a width of 80 gives 80 * 4 / 3 = 106.67, and the fraction is
  // dropped.
  EXPECT_EQ(decoded("vyr_photo_003.jpg").size(), (media::Size{80, 106}));
  EXPECT_EQ(decoded("vyr_photo_004.jpg").size(), (media::Size{80, 40}));
  // A size check alone would pass a picture that is upside down, so the scene itself is looked at
  // too.
  EXPECT_TRUE(testing::showsUprightScene(decoded("vyr_photo_003.jpg")));
  EXPECT_TRUE(sim->display().presented().empty());
}

TEST_F(ZephylPickerTest, WebpAndHeifPhotosAreAnsweredAsUprightJpegFiles) {
  startApp();
  auto formats = photoFixtures().parent_path() / "photo-formats";
  album({formats / "dated-portrait.webp", formats / "turned-portrait.heic", formats / "landscape.heic"});
  call("ImagePicker", "Pick1", "getPictures", {Value(Object{{"maximumImagesCount", 3}, {"width", 80}, {"height", 80}})});
  chooseFirst(3);
  EXPECT_EQ(fileUrls(answer("Pick1")),
            (std::vector<std::string>{fileUrl("vyr_photo_001.jpg"), fileUrl("vyr_photo_002.jpg"), fileUrl("vyr_photo_003.jpg")}));
  for (const char* name : {"vyr_photo_001.jpg", "vyr_photo_002.jpg", "vyr_photo_003.jpg"})
    EXPECT_EQ(media::probePicture(readBytes(tmp() / name))->format, media::PictureFormat::Jpeg) << name;
  // The portraits turned once each: by the WebP's Exif tag, by the HEIF's own rotation box.
  for (const char* portrait : {"vyr_photo_001.jpg", "vyr_photo_002.jpg"}) {
    EXPECT_EQ(decoded(portrait).size(), (media::Size{60, 80})) << portrait;
    EXPECT_TRUE(testing::showsUprightScene(decoded(portrait))) << portrait;
  }
  EXPECT_EQ(decoded("vyr_photo_003.jpg").size(), (media::Size{80, 60}));
}

TEST_F(ZephylPickerTest, WithoutABoxPhotosKeepTheirFullResolutionAtTheAskedQuality) {
  startApp();
  album({"portrait-left.jpg"});
  // No quality: 0.0.
  call("ImagePicker", "Pick1", "getPictures", {Value(Object{{"maximumImagesCount", 2}})});
  chooseFirst(1);
  EXPECT_EQ(fileUrls(answer("Pick1")), std::vector<std::string>{fileUrl("vyr_photo_001.jpg")});
  auto original = media::decodePicture(readBytes(photoFixtures() / "portrait-left.jpg"));
  // Equal bytes prove two things at once: the absent quality was read as 0.0, and the picture was
  // not scaled before encoding.
  EXPECT_EQ(readBytes(tmp() / "vyr_photo_001.jpg"), *media::encodeJpeg(*original, 0.0));
  EXPECT_EQ(decoded("vyr_photo_001.jpg").size(), (media::Size{90, 120}));
}

TEST_F(ZephylPickerTest, AMaximumOfOneReturnsTheFirstTap) {
  startApp();
  album({"landscape-up.jpg", "wide.png"});
  call("ImagePicker", "Pick1", "getPictures", {Value(Object{{"maximumImagesCount", 1}, {"width", 40}, {"height", 40}, {"quality", 80}})});
  auto grid = openFirstAlbum();
  ASSERT_TRUE(grid);
  // With a maximum of one there is nothing to collect, so a tap finishes the choice and no Done
  // button is offered.
  EXPECT_TRUE(grid->singleSelection && grid->immediateReturn);
  EXPECT_FALSE(grid->rightBarButtonItem());
  // Index 1 is the second photo, wide.png. Its sides are 2 to 1, so in the 40 by 40 box the width
  // is the limit and the result is 40 by 20.
  testing::tapThumbnail(*testing::gridRows(*grid, 0, 1)[0], 1);
  sim->loop().drain();
  EXPECT_EQ(fileUrls(answer("Pick1")), std::vector<std::string>{fileUrl("vyr_photo_001.jpg")});
  EXPECT_EQ(decoded("vyr_photo_001.jpg").size(), (media::Size{40, 20}));
}

TEST_F(ZephylPickerTest, CancelAnswersAnEmptyList) {
  startApp();
  album({"landscape-up.jpg"});
  call("ImagePicker", "Pick1", "getPictures", {Value(Object{{"maximumImagesCount", 3}})});
  auto picker = shownPicker();
  ASSERT_TRUE(picker);
  // This is the album list's own button, so the user cancels before any album is opened.
  picker->viewControllers().front()->rightBarButtonItem()->action();
  sim->loop().drain();
  auto callback = answer("Pick1");
  // Cancelling has the same status as a finished choice; the page can tell it only by the empty
  // list.
  EXPECT_EQ(callback.status, 1);
  EXPECT_EQ(callback.message, Value(Array{}));
  EXPECT_TRUE(sim->display().presented().empty());
}

TEST_F(ZephylPickerTest, APhotoThatCannotBeReadIsLeftOutAndTheRestAreDelivered) {
  startApp();
  testing::writeBytes(app.path() / "broken.jpg", "not a picture at all");
  std::filesystem::copy_file(photoFixtures() / "camera-4x3.jpg", app.path() / "removed.jpg");
  album({"landscape-up.jpg", "wide.png", (app.path() / "broken.jpg").string(), (app.path() / "removed.jpg").string(),
         "portrait-left.jpg"});
  std::filesystem::remove(app.path() / "removed.jpg");  // after it was listed
  call("ImagePicker", "Pick1", "getPictures", {Value(Object{{"maximumImagesCount", 5}})});
  chooseFirst(5);
  auto callback = answer("Pick1");
  EXPECT_EQ(callback.status, 1);
  EXPECT_EQ(fileUrls(callback).size(), 3u) << "the three readable photos, in order";
  EXPECT_TRUE(std::filesystem::exists(tmp() / "vyr_photo_003.jpg"));
  EXPECT_FALSE(std::filesystem::exists(tmp() / "vyr_photo_004.jpg"));
  auto lines = sim->logLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("The picker leaves out a chosen photo it cannot read: "); }),
            2);
  EXPECT_TRUE(sim->display().presented().empty());

  // The camera's cleanup removes them.
  call("Camera", "Clean", "cleanup");
  EXPECT_EQ(answer("Clean").status, 1);
  EXPECT_FALSE(std::filesystem::exists(tmp() / "vyr_photo_001.jpg"));
}

TEST_F(ZephylPickerTest, WhenNoChosenPhotoCanBeReadThatIsTheAnswer) {
  startApp();
  testing::writeBytes(app.path() / "broken.jpg", "not a picture at all");
  album({(app.path() / "broken.jpg").string()});
  call("ImagePicker", "Pick1", "getPictures", {Value(Object{{"maximumImagesCount", 2}})});
  chooseFirst(1);
  auto callback = answer("Pick1");
  EXPECT_EQ(callback.status, 6);
  ASSERT_TRUE(callback.message && callback.message->isString());
  EXPECT_EQ(callback.message->asString(), "None of the chosen photos can be read");
}

TEST_F(ZephylPickerTest, AnUnwritableFolderAnswersWithTheReason) {
  startApp();
  album({"landscape-up.jpg"});
  // With a plain file in the folder's place, no path below it can be written.
  std::filesystem::remove_all(tmp());
  testing::writeBytes(tmp(), "a file where the folder should be");
  call("ImagePicker", "Pick1", "getPictures", {Value(Object{{"maximumImagesCount", 2}})});
  chooseFirst(1);
  auto callback = answer("Pick1");
  EXPECT_EQ(callback.status, 6);
  ASSERT_TRUE(callback.message && callback.message->isString());
  // Only the file name is looked for, so the rest of the failure text may change freely.
  EXPECT_NE(callback.message->asString().find("vyr_photo_001.jpg"), std::string::npos);
}

TEST_F(ZephylPickerTest, OptionsThatAreNoMapAreRefused) {
  startApp();
  // One call has no argument and the other has text where the map belongs; both get the same
  // refusal, before a picker is shown.
  call("ImagePicker", "None", "getPictures");
  call("ImagePicker", "Text", "getPictures", {"maximumImagesCount"});
  for (const char* id : {"None", "Text"}) {
    auto callback = answer(id);
    EXPECT_EQ(callback.status, 9) << id;
    EXPECT_EQ(callback.message, Value("options must be a map")) << id;
  }
  EXPECT_TRUE(sim->display().presented().empty());
}

TEST_F(ZephylPickerTest, AFullScreenPickerWritesUprightScreenSizedPhotos) {
  sim::SimDeviceFacts device;
  // A square screen of 100 makes the sizes easy to derive: 3 to 4 becomes 75 by 100, and 4 to 3
  // becomes 100 by 75.
  device.screen = {0, 0, 100, 100};
  startApp("", device);
  auto group = album({"portrait-right.jpg", "landscape-up.jpg"});
  call("ImagePicker", "Pick1", "getPictures", {Value(Object{{"maximumImagesCount", 2}, {"quality", 90}})});
  auto controller = shownPicker();
  ASSERT_TRUE(controller);
  // The action itself leaves this true, so the test changes it on the shown picker and then hands
  // over the photos directly.
  controller->returnsOriginalImage = false;
  std::vector<LumoAssetInfo> infos;
  group->enumerateAssets([&](const std::shared_ptr<platform::LibraryAsset>& asset) {
    // A null asset from the enumeration is skipped, so the list holds just the two photos.
    if (asset) infos.push_back({asset, std::nullopt});
  });
  picker().lumoImagePickerController(*controller, infos);
  sim->loop().drain();
  EXPECT_EQ(fileUrls(answer("Pick1")).size(), 2u);
  EXPECT_EQ(decoded("vyr_photo_001.jpg").size(), (media::Size{75, 100}));
  EXPECT_TRUE(testing::showsUprightScene(decoded("vyr_photo_001.jpg")));
  EXPECT_EQ(decoded("vyr_photo_002.jpg").size(), (media::Size{100, 75}));
}

}  // namespace
}  // namespace vyr
