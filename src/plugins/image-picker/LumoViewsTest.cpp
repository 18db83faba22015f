/*
 * Drives the album list, the photo grid and the thumbnail store on a simulated platform, and
 * checks both what the screens show and what the picker's delegate hears. A typical test adds
 * albums, presents the picker, opens an album, makes some rows and taps their thumbnails. Album
 * lists, photo lists and thumbnails arrive only when the test drains the simulated loop, so a
 * check before a drain sees the loading state and one after it the result. The store's own tests
 * need no picker.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "backends/sim/SimPlatform.h"
#include "plugins/image-picker/LumoAlbumPickerController.h"
#include "plugins/image-picker/LumoAssetCell.h"
#include "plugins/image-picker/LumoAssetTablePicker.h"
#include "plugins/image-picker/LumoImagePickerController.h"
#include "plugins/image-picker/LumoThumbnails.h"
#include "plugins/testing/PictureServiceTestSupport.h"

namespace vyr {
namespace {

using sim::SimScreens;

// What the picker hands over, as its delegate hears it.
struct Recorder : LumoImagePickerControllerDelegate {
  void lumoImagePickerController(LumoImagePickerController&, const std::vector<LumoAssetInfo>& infos) override {
    finished.push_back(infos);
  }
  void lumoImagePickerControllerDidCancel(LumoImagePickerController&) override { ++cancels; }
  // One entry per handover, so the size tells how often the delegate was called and finished[0]
  // holds the photos of the first call.
  std::vector<std::vector<LumoAssetInfo>> finished;
  int cancels = 0;
};

class LumoViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::SimOptions options;
    // The grid takes its columns from this width: 320 / 80 gives the 4 columns that the row and
    // record numbers in the tests assume.
    options.device.screen = {0, 0, 320, 568};
    sim = sim::SimPlatform::install(options);
  }
  // The fixture photos as the saved photos album.
  std::shared_ptr<sim::SimLibraryGroup> cameraRoll() {
    // The tests count on ten photos in this folder, exactly one of them a PNG. Another fixture
    // file would shift their row counts, record numbers and selection flags.
    return sim->photos().addGroupFromFolder("Camera Roll", 16, testing::photoFixtures());
  }
  void showPicker(bool singleSelectionWithImmediateReturn = false, std::int64_t maximum = 4) {
    picker = LumoImagePickerController::initImagePicker();
    // One argument sets both flags. A test that wants single selection without immediate return
    // passes false and sets singleSelection itself before opening an album.
    albums().singleSelection = albums().immediateReturn = singleSelectionWithImmediateReturn;
    picker->maximumImagesCount = maximum;
    picker->imagePickerDelegate = recorder;
    sim->display().presentViewController(picker, true, nullptr);
    // Runs the album list's loading to its end, so on return a test can open a row or look at the
    // error shown.
    sim->loop().drain();
  }
  // The root of the stack is the album list even while a grid lies on top of it. The cast is
  // unchecked, so the picker must come from initImagePicker.
  LumoAlbumPickerController& albums() { return static_cast<LumoAlbumPickerController&>(*picker->viewControllers().front()); }
  std::shared_ptr<LumoAssetTablePicker> openAlbum(int row) {
    // The loop is not drained here: the caller gets the grid still loading and drains when it
    // wants the photos.
    SimScreens::tableOf(albums()).selectRow({0, row});
    auto grid = std::dynamic_pointer_cast<LumoAssetTablePicker>(picker->topViewController());
    // EXPECT, because gtest's ASSERT macros need a function that returns void. After a failure the
    // caller receives nullptr.
    EXPECT_TRUE(grid);
    return grid;
  }
  static std::vector<std::shared_ptr<LumoAssetCell>> rows(LumoAssetTablePicker& grid, int first, int count) {
    return testing::gridRows(grid, first, count);
  }
  static void tap(LumoAssetCell& cell, std::size_t index) { testing::tapThumbnail(cell, index); }
  static std::vector<bool> selection(const LumoAssetTablePicker& grid) {
    std::vector<bool> flags;
    for (const auto& record : grid.lumoAssets) flags.push_back(record->selected());
    return flags;
  }

  // Declared first and so destroyed last: the fixture lets go of the recorder and the picker while
  // it still holds the platform.
  std::shared_ptr<sim::SimPlatform> sim;
  std::shared_ptr<LumoImagePickerController> picker;
  // Owned by the fixture because the picker's delegate pointer is weak; a recorder made only for
  // the assignment would be gone at once.
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(LumoViewsTest, AlbumListPutsTheSavedPhotosFirstWithTheirPhotoCounts) {
  auto vacation = sim->photos().addGroup("Vacation", 2);
  sim->photos().addPhoto(*vacation, testing::photoFixtures() / "wide.png");
  sim->photos().addPhoto(*vacation, testing::photoFixtures() / "camera-4x3.jpg", std::string("ALAssetTypeVideo"));
  // Added after Vacation and spelled in another case, yet expected in row 0.
  sim->photos().addGroupFromFolder("camera ROLL", 16, testing::photoFixtures());
  sim->photos().addGroup("Camera Roll", 2);  // a user album of that name keeps its place

  // Presented by hand instead of with showPicker, whose drain would end the loading before the
  // "Loading..." title could be checked.
  picker = LumoImagePickerController::initImagePicker();
  picker->imagePickerDelegate = recorder;
  sim->display().presentViewController(picker, true, nullptr);
  EXPECT_EQ(albums().title(), "Loading...");
  sim->loop().drain();
  EXPECT_EQ(albums().title(), "Select an Album");
  EXPECT_EQ(picker->maximumImagesCount, 4);

  auto& table = SimScreens::tableOf(albums());
  ASSERT_EQ(table.numberOfRowsInSection(0), 3);
  auto cells = table.showRows(0, 0, 3);
  ASSERT_EQ(cells.size(), 3u);
  sim->loop().drain();  // the posters are read in the background
  EXPECT_EQ(cells[0]->text, "camera ROLL (10)");
  // The album holds a photo and a video, and only the photo is counted.
  EXPECT_EQ(cells[1]->text, "Vacation (1)");
  EXPECT_EQ(cells[2]->text, "Camera Roll (0)");
  EXPECT_EQ(cells[0]->bounds().height, 57);
  EXPECT_EQ(cells[0]->accessory, platform::TableViewCellAccessory::DisclosureIndicator);
  ASSERT_TRUE(cells[1]->image);
  EXPECT_EQ(*cells[1]->image, testing::readBytes(testing::photoFixtures() / "wide.png"));
  EXPECT_FALSE(cells[2]->image);

  // Cancel goes to the picker's delegate.
  ASSERT_TRUE(albums().rightBarButtonItem());
  EXPECT_EQ(albums().rightBarButtonItem()->systemItem, platform::BarButtonSystemItem::Cancel);
  albums().rightBarButtonItem()->action();
  EXPECT_EQ(recorder->cancels, 1);
}

TEST_F(LumoViewsTest, RefusedLibraryShowsTheAlbumErrorAndKeepsTheList) {
  cameraRoll();
  // Set before showPicker, because the library is read during the drain in there.
  sim->photos().setAccessDenied(true);
  showPicker();
  ASSERT_EQ(sim->dialogs().shown().size(), 1u);
  const platform::Alert& alert = *sim->dialogs().shown()[0];
  EXPECT_EQ(alert.title, "Error");
  EXPECT_EQ(alert.message, "Album Error: User denied access - The user has denied the application access to their media.");
  EXPECT_EQ(alert.cancelButtonTitle, std::optional<std::string>("Ok"));
  EXPECT_TRUE(alert.otherButtonTitles.empty());
  auto lines = sim->logLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "A problem occured Error Domain=ALAssetsLibraryErrorDomain Code=-3311 \"User denied access\""),
            lines.end());
  EXPECT_TRUE(albums().assetGroups.empty());
  EXPECT_EQ(albums().title(), "Loading...");
}

TEST_F(LumoViewsTest, GridLaysOutRowsOfThumbnailsAndScrollsToTheLastRow) {
  // Written before any row is made: a cell gives the overlay picture to an overlay view when it
  // creates the view, and doesn't set it again on reuse.
  testing::writeBytes(sim->bundle().bundlePath() / "Overlay.png", "overlay picture");
  cameraRoll();
  showPicker();
  auto grid = openAlbum(0);
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->title(), "Loading...");
  ASSERT_TRUE(grid->rightBarButtonItem());
  EXPECT_EQ(grid->rightBarButtonItem()->systemItem, platform::BarButtonSystemItem::Done);
  sim->loop().drain();
  EXPECT_EQ(grid->title(), "Pick Photos");
  EXPECT_EQ(grid->columns, 4);

  auto& table = SimScreens::tableOf(*grid);
  EXPECT_FALSE(table.separatorsShown);
  EXPECT_FALSE(table.allowsSelection);
  // 10 photos in 4 columns.
  ASSERT_EQ(table.numberOfRowsInSection(0), 3);
  ASSERT_EQ(table.scrolls.size(), 1u);
  // Three rows are numbered 0 to 2, so the grid opens scrolled to its end.
  EXPECT_EQ(table.scrolls[0].indexPath, (platform::IndexPath{0, 2}));
  EXPECT_EQ(table.scrolls[0].position, platform::TableViewScrollPosition::Bottom);
  EXPECT_FALSE(table.scrolls[0].animated);

  auto cells = rows(*grid, 0, 3);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0]->bounds(), (platform::Rect{0, 0, 320, 79}));
  ASSERT_EQ(cells[0]->rowAssets().size(), 4u);
  // Four thumbnails with three gaps take 4 × 75 + 3 × 4 = 312 points. The 8 left of 320 are split
  // into margins of 4, and each next thumbnail starts 79 further on.
  double xs[] = {4, 83, 162, 241};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(cells[0]->imageViewArray()[i]->frame, (platform::Rect{xs[i], 2, 75, 75})) << i;
    EXPECT_EQ(cells[0]->overlayViewArray()[i]->frame, (platform::Rect{xs[i], 2, 75, 75})) << i;
    EXPECT_TRUE(cells[0]->overlayViewArray()[i]->hidden) << i;
    ASSERT_TRUE(cells[0]->overlayViewArray()[i]->image);
    EXPECT_EQ(*cells[0]->overlayViewArray()[i]->image, (Bytes{'o', 'v', 'e', 'r', 'l', 'a', 'y', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}));
  }
  sim->loop().drain();  // the thumbnails are read in the background
  ASSERT_TRUE(cells[0]->imageViewArray()[1]->image);
  EXPECT_EQ(*cells[0]->imageViewArray()[1]->image, *grid->lumoAssets[1]->asset->thumbnail());
  // The last row holds what is left of the ten photos, records 8 and 9.
  ASSERT_EQ(cells[2]->rowAssets().size(), 2u);
  // A short row is centred as well: two thumbnails and a gap take 154 points, and (320 - 154) / 2
  // = 83.
  EXPECT_EQ(cells[2]->imageViewArray()[0]->frame.x, 83);
  EXPECT_EQ(cells[2]->rowAssets()[1], grid->lumoAssets[9]);
  // Each thumbnail and its overlay, the overlay on top.
  EXPECT_EQ(cells[2]->subviews().size(), 4u);
  EXPECT_EQ(cells[2]->subviews()[1], cells[2]->overlayViewArray()[0]);
}

TEST_F(LumoViewsTest, ACellScrolledAwayIsReusedForAShorterRow) {
  cameraRoll();
  showPicker();
  auto grid = openAlbum(0);
  sim->loop().drain();
  auto first = rows(*grid, 0, 1);
  ASSERT_EQ(first.size(), 1u);
  // Selects record 0, which makes the first overlay visible. The same view must be hidden again
  // once the cell shows record 8, which is not selected.
  tap(*first[0], 0);
  auto last = rows(*grid, 2, 1);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0], first[0]);
  EXPECT_EQ(last[0]->rowAssets().size(), 2u);
  // Two thumbnails and two overlays; the other two pairs stay in the arrays but are no longer
  // attached to the cell.
  EXPECT_EQ(last[0]->subviews().size(), 4u);
  EXPECT_EQ(last[0]->imageViewArray().size(), 4u);  // kept for the next full row
  // The overlay follows the record it now shows, not the one it showed before.
  EXPECT_TRUE(last[0]->overlayViewArray()[0]->hidden);
  sim->loop().drain();
  ASSERT_TRUE(last[0]->imageViewArray()[0]->image);
  EXPECT_EQ(*last[0]->imageViewArray()[0]->image, *grid->lumoAssets[8]->asset->thumbnail());
}

TEST_F(LumoViewsTest, ThumbnailsArriveLaterAndARowScrolledAwayNeverShowsItsOldPictures) {
  cameraRoll();
  showPicker();
  auto grid = openAlbum(0);
  sim->loop().drain();
  int redraws = 0;
  auto first = rows(*grid, 0, 1);
  ASSERT_EQ(first.size(), 1u);
  // Counts the redraws the cell asks for. A thumbnail that arrives later asks for one, while a
  // kept picture is set directly without one.
  first[0]->onNeedsDisplay([&] { ++redraws; });
  EXPECT_FALSE(first[0]->imageViewArray()[0]->image) << "read off the main thread, not while the row is made";
  // Scrolled away before its pictures came: the cell now shows the last row, and only its pictures.
  auto last = rows(*grid, 2, 1);
  ASSERT_EQ(last[0], first[0]);
  // The four requests of row 0 lost their tickets when the cell was given row 2, so even a read
  // already under way is not delivered to it.
  sim->loop().drain();
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(last[0]->imageViewArray()[i]->image) << i;
    EXPECT_EQ(*last[0]->imageViewArray()[i]->image, *grid->lumoAssets[8 + i]->asset->thumbnail()) << i;
  }
  EXPECT_EQ(redraws, 2) << "one redraw per picture that arrived for the row shown";
  // Kept: the row made again has its pictures at once.
  rows(*grid, 0, 1);
  auto again = rows(*grid, 2, 1);
  // Checked without another drain, so these pictures can only have come from the store.
  EXPECT_TRUE(again[0]->imageViewArray()[0]->image && again[0]->imageViewArray()[1]->image);
}

TEST(LumoThumbnailsTest, KeepsWithinItsBoundLettingTheLeastRecentlyShownGo) {
  auto sim = sim::SimPlatform::install();
  // Room for 10 bytes and one read at a time. With pictures of 4 bytes two fit, and the third
  // brings the total to 12, so the oldest is let go and 8 remain.
  LumoThumbnails thumbnails(10, 1);
  // The tickets keep the requests alive. Dropping the result of load would cancel the request
  // before it was answered.
  std::vector<LumoThumbnails::Ticket> tickets;
  auto picture = [](std::size_t size) { return std::make_shared<const Bytes>(size, std::uint8_t{1}); };
  int arrived = 0;
  for (const char* key : {"a", "b", "c"})
    tickets.push_back(thumbnails.load(key, [&] { return picture(4); }, [&](platform::Image) { ++arrived; }));
  // Let go before it was read: never answered.
  tickets.push_back(thumbnails.load("d", [&] { return picture(4); }, [&](platform::Image) { ADD_FAILURE() << "d"; }));
  // "a" already occupies the single reader, so "d" is still waiting here. It is the newest, but
  // its expired entry is skipped when the next read is chosen.
  tickets.back().reset();
  EXPECT_EQ(arrived, 0) << "never within the call";
  sim->loop().drain();
  EXPECT_EQ(arrived, 3);
  EXPECT_LE(thumbnails.keptBytes(), 10u);
  EXPECT_FALSE(thumbnails.kept("d"));
  // One read at a time, the latest asked for first: "a" at once, then "c", then "b"; "a", the
  // oldest kept, went when "b" came.
  EXPECT_FALSE(thumbnails.kept("a"));
  EXPECT_TRUE(thumbnails.kept("b"));
  EXPECT_TRUE(thumbnails.kept("c"));
}

TEST(LumoThumbnailsTest, APictureRewrittenInPlaceIsKeptUnderANewKey) {
  auto folder = std::filesystem::path(::testing::TempDir()) / "lumo-rewritten";
  std::filesystem::create_directories(folder);
  auto file = folder / "photo.jpg";
  auto write = [&](const char* text) { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; };
  write("first picture");
  sim::SimLibraryAsset asset(file, std::string(platform::kAssetTypePhoto), Url::parse("assets-library://asset/asset.JPG?id=1").value(),
                             "public.jpeg");
  // The key joins the library URL and the asset's revision. The URL stays the same throughout this
  // test, so a different key can come only from the revision.
  std::string before = LumoThumbnails::keyOf(asset);
  EXPECT_EQ(LumoThumbnails::keyOf(asset), before) << "an unchanged picture keeps its key";
  write("second picture, rewritten");
  EXPECT_NE(LumoThumbnails::keyOf(asset), before);
  std::filesystem::remove_all(folder);
}

TEST_F(LumoViewsTest, SelectionStopsAtTheMaximumWithAnAlert) {
  cameraRoll();
  showPicker(false, 3);
  auto grid = openAlbum(0);
  sim->loop().drain();
  auto cells = rows(*grid, 0, 2);
  tap(*cells[0], 0);
  tap(*cells[0], 2);
  // Index 1 of the second row is record 4 + 1 = 5. Records 0, 2 and 5 now fill the maximum of 3
  // without an alert.
  tap(*cells[1], 1);
  EXPECT_FALSE(cells[0]->overlayViewArray()[0]->hidden);
  EXPECT_TRUE(sim->dialogs().shown().empty());

  // Record 7 would be the fourth photo. It is refused, so its overlay stays hidden and the total
  // stays at 3.
  tap(*cells[1], 3);
  ASSERT_EQ(sim->dialogs().shown().size(), 1u);
  const platform::Alert& alert = *sim->dialogs().shown()[0];
  EXPECT_EQ(alert.title, "Maximum 3 photos.");
  EXPECT_EQ(alert.message, "You can only select 3 photos at a time.");
  EXPECT_EQ(alert.cancelButtonTitle, std::optional<std::string>("Okay"));
  EXPECT_TRUE(cells[1]->overlayViewArray()[3]->hidden);
  EXPECT_EQ(grid->totalSelectedAssets(), 3u);

  // Deselecting is always allowed, and frees a place.
  tap(*cells[0], 2);
  EXPECT_TRUE(cells[0]->overlayViewArray()[2]->hidden);
  tap(*cells[1], 3);
  // Record 2 gave up its place to record 7, which leaves 0, 5 and 7.
  EXPECT_EQ(selection(*grid), (std::vector<bool>{true, false, false, false, false, true, false, true, false, false}));

  grid->rightBarButtonItem()->action();
  ASSERT_EQ(recorder->finished.size(), 1u);
  const auto& infos = recorder->finished[0];
  ASSERT_EQ(infos.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The photos are handed over in the order of the grid.
    std::size_t record = std::vector<std::size_t>{0, 5, 7}[i];
    auto asset = std::static_pointer_cast<sim::SimLibraryAsset>(grid->lumoAssets[record]->asset);
    EXPECT_EQ(infos[i].asset, grid->lumoAssets[record]->asset) << i;
    EXPECT_EQ(infos[i].referenceUrl, std::optional<Url>(asset->url())) << i;
  }
}

TEST_F(LumoViewsTest, MaximumsThatRefuseEverythingOrNothing) {
  cameraRoll();
  showPicker(false, 0);
  auto grid = openAlbum(0);
  sim->loop().drain();
  tap(*rows(*grid, 0, 1)[0], 0);
  ASSERT_EQ(sim->dialogs().shown().size(), 1u);
  EXPECT_EQ(sim->dialogs().shown()[0]->title, "Maximum 0 photos.");
  EXPECT_EQ(grid->totalSelectedAssets(), 0u);

  // A negative maximum compares as a huge unsigned number.
  picker->maximumImagesCount = -1;
  // The refused tap left record 0 unselected, so one tap on each of the ten records selects them
  // all. The single alert counted below is the one from the maximum of 0.
  auto cells = rows(*grid, 0, 3);
  for (const auto& cell : cells)
    for (std::size_t i = 0; i < cell->rowAssets().size(); ++i) tap(*cell, i);
  EXPECT_EQ(grid->totalSelectedAssets(), 10u);
  EXPECT_EQ(sim->dialogs().shown().size(), 1u);
}

TEST_F(LumoViewsTest, SingleSelectionWithImmediateReturnHandsOverOnePhotoOnTheNextTurn) {
  cameraRoll();
  showPicker(true, 1);
  auto grid = openAlbum(0);
  EXPECT_FALSE(grid->rightBarButtonItem());
  EXPECT_EQ(grid->title(), "");
  sim->loop().drain();
  EXPECT_EQ(grid->title(), "Pick Photo");
  auto cells = rows(*grid, 0, 1);
  tap(*cells[0], 1);
  // The tap alone hands over nothing; the choice reaches the delegate while the loop is drained.
  EXPECT_TRUE(recorder->finished.empty());
  sim->loop().drain();
  ASSERT_EQ(recorder->finished.size(), 1u);
  ASSERT_EQ(recorder->finished[0].size(), 1u);
  EXPECT_EQ(recorder->finished[0][0].asset, grid->lumoAssets[1]->asset);
}

TEST_F(LumoViewsTest, SingleSelectionKeepsOnlyTheLatestPhoto) {
  cameraRoll();
  showPicker(false, 4);
  // showPicker has just set both flags to false, so immediateReturn stays off and the second tap
  // replaces the first choice instead of ending the picker.
  albums().singleSelection = true;
  auto grid = openAlbum(0);
  sim->loop().drain();
  auto cells = rows(*grid, 0, 1);
  tap(*cells[0], 0);
  tap(*cells[0], 3);
  EXPECT_EQ(selection(*grid), (std::vector<bool>{false, false, false, true, false, false, false, false, false, false}));
  EXPECT_TRUE(recorder->finished.empty());
}

TEST_F(LumoViewsTest, EmptyAlbumShowsNoRowsAndDoesNotScroll) {
  sim->photos().addGroup("Camera Roll", 16);
  showPicker();
  auto grid = openAlbum(0);
  sim->loop().drain();
  auto& table = SimScreens::tableOf(*grid);
  EXPECT_EQ(table.numberOfRowsInSection(0), 0);
  // With no rows there is no last row to scroll to; an index computed as count - 1 would be -1.
  EXPECT_TRUE(table.scrolls.empty());
  EXPECT_EQ(grid->title(), "Pick Photos");
}

TEST_F(LumoViewsTest, TurningTheDeviceRelaysTheGrid) {
  cameraRoll();
  showPicker();
  auto grid = openAlbum(0);
  sim->loop().drain();
  // The new size is in place before the turn is reported, because the grid derives its columns
  // from the width: 1024 / 80 = 12.8, cut to 12. All ten photos then fit in one row.
  sim->simDevice().facts.screen = {0, 0, 1024, 768};
  sim->display().rotate(platform::kInterfaceOrientationPortrait);
  EXPECT_EQ(grid->columns, 12);
  auto& table = SimScreens::tableOf(*grid);
  EXPECT_EQ(table.reloadCount, 2);
  EXPECT_EQ(table.numberOfRowsInSection(0), 1);
  EXPECT_EQ(rows(*grid, 0, 1)[0]->rowAssets().size(), 10u);

  EXPECT_FALSE(picker->shouldAutorotateToInterfaceOrientation(platform::kInterfaceOrientationPortraitUpsideDown));
  EXPECT_TRUE(picker->shouldAutorotateToInterfaceOrientation(platform::kInterfaceOrientationLandscapeLeft));
  sim->simDevice().facts.idiom = platform::InterfaceIdiom::Pad;
  EXPECT_TRUE(picker->shouldAutorotateToInterfaceOrientation(platform::kInterfaceOrientationPortraitUpsideDown));
}

TEST_F(LumoViewsTest, WithoutADelegateTheChoiceReturnsToTheAlbumList) {
  cameraRoll();
  showPicker();
  auto grid = openAlbum(0);
  sim->loop().drain();
  // Clears only the picker's weak pointer. The recorder lives on in the fixture and can show that
  // it heard nothing.
  picker->imagePickerDelegate.reset();
  tap(*rows(*grid, 0, 1)[0], 0);
  grid->doneAction();
  // Only the album list is left on the stack, so the grid was popped.
  EXPECT_EQ(picker->viewControllers().size(), 1u);
  EXPECT_TRUE(recorder->finished.empty());
}

TEST_F(LumoViewsTest, AssetsWithoutATypeAreLeftOutOfTheChoice) {
  auto group = sim->photos().addGroup("Camera Roll", 16);
  // No type is given here. The grid still shows the photo and lets it be selected, but the
  // handover leaves it out.
  sim->photos().addPhoto(*group, testing::photoFixtures() / "landscape-up.jpg", std::nullopt);
  sim->photos().addPhoto(*group, testing::photoFixtures() / "wide.png");
  showPicker();
  auto grid = openAlbum(0);
  sim->loop().drain();
  auto cells = rows(*grid, 0, 1);
  tap(*cells[0], 0);
  tap(*cells[0], 1);
  grid->doneAction();
  ASSERT_EQ(recorder->finished.size(), 1u);
  ASSERT_EQ(recorder->finished[0].size(), 1u);
  EXPECT_EQ(recorder->finished[0][0].asset, grid->lumoAssets[1]->asset);
}

// Hides every PNG.
struct PngFilter : LumoAssetPickerFilterDelegate {
  bool assetTablePicker(LumoAssetTablePicker&, const LumoAsset& record) override {
    // Looks at the type name of the first URL, so each record needs at least one; front() on an
    // empty list is undefined.
    return record.asset->urls().front().first == "public.png";
  }
};

TEST_F(LumoViewsTest, AFilterDelegateHidesPhotos) {
  cameraRoll();
  showPicker();
  // Held by the test, since the list keeps only a weak pointer to it. It is set before the album
  // is opened, so it is there when the photos are read.
  auto filter = std::make_shared<PngFilter>();
  albums().assetPickerFilterDelegate = filter;
  auto grid = openAlbum(0);
  sim->loop().drain();
  EXPECT_EQ(grid->lumoAssets.size(), 9u);
  for (const auto& record : grid->lumoAssets) EXPECT_EQ(record->asset->urls().front().first, "public.jpeg");
}

TEST_F(LumoViewsTest, AGridMadeWithInitStartsWithFourColumns) {
  auto grid = LumoAssetTablePicker::create();
  EXPECT_EQ(grid->columns, 0);
  grid->init();
  EXPECT_EQ(grid->columns, 4);
  // Without columns the table counts rows in fours.
  auto fresh = LumoAssetTablePicker::create();
  // Adds five null records, which is enough because only their number matters here: 5 / 4 rounds
  // up to 2 rows. Asking for the count also sets the columns from 0 to 4.
  fresh->lumoAssets.resize(5);
  EXPECT_EQ(fresh->numberOfRowsInSection(0), 2);
  EXPECT_EQ(fresh->columns, 4);
}

}  // namespace
}  // namespace vyr
