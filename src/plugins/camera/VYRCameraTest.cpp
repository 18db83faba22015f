/*
 * Runs the camera service from the page's call to the page's answer, with the simulated display,
 * dialogs, photo library and location playing the user and the device. A test starts the app,
 * calls an action, acts on the picker, popover or alert that shows, and drains the run loop before
 * it reads the callback, the file in the tmp folder or the album. Device facts, preferences and
 * string tables have to be in place when the app starts. In the location tests a picture may stay
 * unanswered until a position or a failure is delivered.
 */
#include "plugins/camera/VYRCamera.h"

#include <gtest/gtest.h>

#include "host/VYRJSON.h"
#include "media/CropScaleOrientation.h"
#include "plugins/testing/PictureServiceTestSupport.h"

namespace vyr {
namespace {

using testing::pickedPhoto;
using testing::readBytes;

class VYRCameraTest : public testing::PictureServiceTest {
 protected:
  // The page asks for a picture; the user picks `info` in the picker that shows.
  void takeAndPick(const std::string& id, Array args, const platform::PickedMedia& info) {
    call("Camera", id, "takePicture", std::move(args));
    // A failed ASSERT leaves this helper but not the test that called it, so later checks in the
    // test still run. Draining here lets the caller read the answer straight away.
    ASSERT_TRUE(sim->display().pickMedia(info)) << "no picker on display";
    sim->loop().drain();
  }
  // An absent message or one that is no string reads as empty text, so a comparison fails with a
  // readable difference and does not throw.
  static std::string text(const sim::PageCallback& callback) {
    return callback.message && callback.message->isString() ? callback.message->asString() : "";
  }
  // True for a message that is there and null; a callback that carries no message at all gives
  // false.
  static bool hasNoMessage(const sim::PageCallback& callback) { return callback.message && callback.message->isNull(); }
  std::string fileUrl(const std::string& name) { return Url::fileUrlWithPath((tmp() / name).string()).absoluteString(); }
  media::Picture decodedAnswer(const sim::PageCallback& callback) {
    auto picture = media::decodePicture(readBytes(fileOf(callback)));
    EXPECT_TRUE(picture) << picture.error();
    // The check above has already failed the test when decoding did not work; the 1 by 1 picture
    // lets the caller go on without reading an empty result.
    return picture ? *picture : media::Picture(*media::Bitmap::create(1, 1));
  }
};

TEST_F(VYRCameraTest, DefaultsTakeACameraPictureAnsweredAsAFullQualityFile) {
  startApp();
  call("Camera", "Cam1", "takePicture");
  auto shown = sim->display().visibleImagePicker();
  ASSERT_TRUE(shown);
  // The page sent no arguments, so the values here are the service's defaults: source 1, pictures
  // only, camera device 0, no editing.
  EXPECT_EQ(shown->sourceType, 1);
  EXPECT_EQ(shown->mediaTypes, std::vector<std::string>{"public.image"});
  EXPECT_EQ(shown->cameraDevice, 0);
  EXPECT_FALSE(shown->allowsEditing);
  // The operation stops being pending as soon as the picker is on screen, not when the answer goes
  // out: the callback is still empty two lines below.
  EXPECT_FALSE(camera().hasPendingOperation);
  EXPECT_TRUE(sim->app().statusBar().isHidden());
  EXPECT_TRUE(answers("Cam1").empty());

  ASSERT_TRUE(sim->display().pickMedia(pickedPhoto("landscape-down.jpg")));
  sim->loop().drain();
  auto callback = answer("Cam1");
  EXPECT_EQ(callback.status, 1);
  EXPECT_EQ(text(callback), fileUrl("vyr_photo_001.jpg"));
  // Untouched, the picture is encoded at quality 1.0 whatever the quality option says.
  auto original = media::decodePicture(readBytes(testing::photoFixtures() / "landscape-down.jpg"));
  // The expected bytes are made by the same encoder from the decoded fixture, so a quality other
  // than 1.0, or a scaling step in between, would show as a difference.
  EXPECT_EQ(readBytes(fileOf(callback)), *media::encodeJpeg(*original, 1.0));
  EXPECT_TRUE(testing::showsUprightScene(decodedAnswer(callback)));
  EXPECT_TRUE(sim->display().presented().empty());
  EXPECT_FALSE(camera().pickerController);
  EXPECT_TRUE(sim->photos().savedPhotos().empty());
}

TEST_F(VYRCameraTest, Base64AnswerIsTurnedUprightScaledAndEncodedAtTheAskedQuality) {
  startApp();
  // The arguments go by position: quality 40, destination 0 for base64, source 0, a box of 45 by
  // 45, encoding, media kind, editing, and a last true that asks for the upright turn. A tenth
  // would ask for a copy in the album, and an eleventh would be the popover map.
  takeAndPick("Cam1", {40, 0, 0, 45, 45, 0, 0, false, true}, pickedPhoto("portrait-right.jpg"));
  auto callback = answer("Cam1");
  ASSERT_EQ(callback.status, 1);
  Bytes bytes = vyr_dataFromBase64String(text(callback));
  auto original = media::decodePicture(readBytes(testing::photoFixtures() / "portrait-right.jpg"));
  // The turn has to come before the scaling, because the box is fitted to the picture as it is
  // seen: the factor is 45 / 120 = 0.375, which takes the width from 90 to 33.75.
  auto expected = media::imageByScalingNotCroppingForSize(media::imageCorrectedForCaptureOrientation(*original).value(), {45, 45});
  // The service works out the quality at 32-bit precision. 0.4f widened to a double is slightly
  // more than 0.4, so a plain 0.4 here would hand the encoder another number.
  EXPECT_EQ(bytes, *media::encodeJpeg(*expected, 0.4f));
  auto picture = media::decodePicture(bytes);
  ASSERT_TRUE(picture);
  // 90 by 120 displayed, fit into 45 by 45: 33.75 cut to 33.
  EXPECT_EQ(picture->size(), (media::Size{33, 45}));
  EXPECT_TRUE(testing::showsUprightScene(*picture));
}

TEST_F(VYRCameraTest, EditedPictureOnlyWhenEditingIsOnAndPngIgnoresQuality) {
  startApp();
  struct Row {
    bool allowsEditing;
    bool edited;
    media::Size expected;
  };
  int n = 0;
  // The size tells which picture was used: the edited one is 320 by 240, the original 200 by 100.
  // The edited one is expected only where editing was allowed and an edited picture exists, which
  // is the first row.
  for (const Row& row : std::initializer_list<Row>{{true, true, {320, 240}}, {false, true, {200, 100}}, {true, false, {200, 100}}}) {
    auto info = pickedPhoto("wide.png");
    if (row.edited) info.editedImage = readBytes(testing::photoFixtures() / "camera-4x3.jpg");
    std::string id = "Cam" + std::to_string(++n);
    takeAndPick(id, {5, 1, 0, nullptr, nullptr, 1, 0, row.allowsEditing}, info);
    auto callback = answer(id);
    // The files of earlier rows stay in the tmp folder, so the number goes up with each row: 001,
    // 002, 003.
    EXPECT_EQ(text(callback), fileUrl("vyr_photo_00" + std::to_string(n) + ".png")) << id;
    Bytes bytes = readBytes(fileOf(callback));
    // The size is asserted first because the next line builds a range of four bytes from the
    // start, which a shorter file could not give.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x89, 'P', 'N', 'G'})) << id;
    EXPECT_EQ(decodedAnswer(callback).size(), row.expected) << id;
  }
}

TEST_F(VYRCameraTest, AssetUrlAnswersTheLibraryUrlAndNeverWritesToTheAlbum) {
  startApp();
  auto library = pickedPhoto("landscape-up.jpg");
  library.referenceUrl = Url::parse("assets-library://asset/asset.JPG?id=7&ext=JPG");
  // Destination 2 asks for the library URL, and the last true asks for an album copy as well,
  // which this destination must ignore.
  takeAndPick("Lib", {50, 2, 0, nullptr, nullptr, 0, 0, false, false, true}, library);
  EXPECT_EQ(text(answer("Lib")), "assets-library://asset/asset.JPG?id=7&ext=JPG");

  // A fresh camera picture has no library URL.
  takeAndPick("Cam", {50, 2, 1, nullptr, nullptr, 0, 0, false, false, true}, pickedPhoto("landscape-up.jpg"));
  auto callback = answer("Cam");
  EXPECT_EQ(callback.status, 1);
  EXPECT_TRUE(hasNoMessage(callback));
  // One more drain gives a late album write the chance to happen before the test states that there
  // was none.
  sim->loop().drain();
  EXPECT_TRUE(sim->photos().savedPhotos().empty());
}

TEST_F(VYRCameraTest, AssetUrlOfAChosenFileIsACopyInTheAppsTmpFolder) {
  startApp();
  // A usable extension is kept in lower case, so holiday.PNG becomes .png. A missing one, or
  // j%20g, which decodes to "j g" with a space, becomes .jpg. A number is taken together with its
  // extension: the second row still gets 001 because only 001.png exists, and the third moves on
  // to 002.
  struct Row {
    const char* chosen;
    const char* answered;
  } rows[] = {
      {"/home/user/Pictures/holiday.PNG", "vyr_photo_001.png"},
      {"/home/user/Pictures/scan", "vyr_photo_001.jpg"},
      {"/home/user/Pictures/odd.j%20g", "vyr_photo_002.jpg"},
  };
  int n = 0;
  for (const auto& row : rows) {
    auto chosen = pickedPhoto("landscape-up.jpg");
    chosen.referenceUrl = Url::parse(std::string("file://") + row.chosen);
    std::string id = "Pick" + std::to_string(++n);
    takeAndPick(id, {50, 2, 0, nullptr, nullptr, 0, 0, false, false, true}, chosen);
    auto callback = answer(id);
    EXPECT_EQ(callback.status, 1);
    EXPECT_EQ(text(callback), fileUrl(row.answered)) << row.chosen;
    EXPECT_EQ(readBytes(fileOf(callback)), *chosen.originalImage) << "the chosen file, unchanged";
  }
  EXPECT_TRUE(sim->photos().savedPhotos().empty());
}

TEST_F(VYRCameraTest, AlbumKeepsTheRetrievedBitmapWithItsOrientation) {
  startApp();
  takeAndPick("Cam1", {50, 1, 1, nullptr, nullptr, 0, 0, false, false, true}, pickedPhoto("landscape-down.jpg"));
  EXPECT_EQ(answer("Cam1").status, 1);
  auto saved = sim->photos().savedPhotos();
  ASSERT_EQ(saved.size(), 1u);
  auto picture = media::decodePicture(readBytes(saved[0]));
  ASSERT_TRUE(picture);
  // The album gets the stored pixels, 160 wide, with the Down orientation noted beside them. The
  // pixels are not turned, and the picture still shows upright because a reader applies the
  // orientation.
  EXPECT_EQ(picture->orientation(), media::ImageOrientation::Down);
  EXPECT_EQ(picture->bitmap().width(), 160);
  EXPECT_TRUE(testing::showsUprightScene(*picture));
}

TEST_F(VYRCameraTest, MissingSourceAnswersNoCameraAvailable) {
  startApp();
  sim->sources().setSourceAvailable(1, false);
  call("Camera", "Cam1", "takePicture");
  auto callback = answer("Cam1");
  EXPECT_EQ(callback.status, 9);
  EXPECT_EQ(text(callback), "No camera available");
  EXPECT_TRUE(logged("Camera.getPicture: source type 1 not available."));
  EXPECT_TRUE(sim->display().presented().empty());
  // The refusal comes before any picker exists, so the command must clear the pending state by
  // itself; no later pick or cancel would do it.
  EXPECT_FALSE(camera().hasPendingOperation);
}

TEST_F(VYRCameraTest, DeniedCameraAlertWithSettingsOpensTheSettingsApp) {
  app.info("<key>CFBundleDisplayName</key><string>Snap</string>");
  startApp();
  sim->sources().setCameraAuthorizationStatus(2);
  call("Camera", "Cam1", "takePicture");
  ASSERT_EQ(sim->dialogs().visible().size(), 1u);
  const platform::Alert& alert = *sim->dialogs().visible().front();
  EXPECT_EQ(alert.title, "Snap");
  EXPECT_EQ(alert.message, "Access to the camera has been prohibited; please enable it in the Settings app to continue.");
  EXPECT_EQ(alert.cancelButtonTitle, std::optional<std::string>("OK"));
  EXPECT_EQ(alert.otherButtonTitles, std::vector<std::string>{"Settings"});
  // The picker shows behind the alert.
  ASSERT_TRUE(sim->display().visibleImagePicker());

  // Button 0 is the cancel button and the other buttons follow from 1, so 1 is "Settings" here.
  ASSERT_TRUE(sim->dialogs().pressButton(1));
  sim->loop().drain();
  EXPECT_EQ(sim->app().openedInOtherApps, std::vector<std::string>{"app-settings:"});
  // Going to the settings app ends the command too: the page gets the error at once, and the
  // picker behind the alert is taken down.
  auto callback = answer("Cam1");
  EXPECT_EQ(callback.status, 9);
  EXPECT_EQ(text(callback), "has no access to camera");
  EXPECT_TRUE(sim->display().presented().empty());
  EXPECT_FALSE(camera().hasPendingOperation);
  EXPECT_FALSE(camera().pickerController);
}

TEST_F(VYRCameraTest, RestrictedCameraOnASystemWithoutSettingsUrlOffersOnlyOk) {
  sim::SimDeviceFacts device;
  // On this system version the alert has no "Settings" button, so "OK" at index 0 is the one way
  // out, and no other app may be opened.
  device.systemVersion = "7.1";
  startApp("", device);
  sim->sources().setCameraAuthorizationStatus(1);
  call("Camera", "Cam1", "takePicture");
  ASSERT_EQ(sim->dialogs().visible().size(), 1u);
  EXPECT_TRUE(sim->dialogs().visible().front()->otherButtonTitles.empty());
  ASSERT_TRUE(sim->dialogs().pressButton(0));
  sim->loop().drain();
  EXPECT_TRUE(sim->app().openedInOtherApps.empty());
  EXPECT_EQ(text(answer("Cam1")), "has no access to camera");

  // Without an authorization query there is nothing to refuse.
  sim->sources().setCameraAuthorizationStatus(std::nullopt);
  call("Camera", "Cam2", "takePicture");
  // shown() also counts alerts that are already closed: the one is from Cam1, so Cam2 brought up
  // none.
  EXPECT_EQ(sim->dialogs().shown().size(), 1u);
  EXPECT_TRUE(sim->display().visibleImagePicker());
}

TEST_F(VYRCameraTest, AlertTextsAreTranslatedFromTheMainStringTable) {
  // The table holds the two button titles and leaves out the message, so one alert covers both a
  // translated text and one without an entry.
  app.file("fr.lproj/Localizable.strings",
           R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
           R"(<key>Settings</key><string>Réglages</string><key>OK</key><string>D'accord</string></dict></plist>)");
  sim::SimDeviceFacts device;
  // The region is not needed to find the table: fr_FR is served from the fr.lproj folder.
  device.locale = "fr_FR";
  startApp("", device);
  sim->sources().setCameraAuthorizationStatus(2);
  call("Camera", "Cam1", "takePicture");
  ASSERT_EQ(sim->dialogs().visible().size(), 1u);
  const platform::Alert& alert = *sim->dialogs().visible().front();
  EXPECT_EQ(alert.cancelButtonTitle, std::optional<std::string>("D'accord"));
  EXPECT_EQ(alert.otherButtonTitles, std::vector<std::string>{"Réglages"});
  // Without a translation the text itself.
  EXPECT_EQ(alert.message, "Access to the camera has been prohibited; please enable it in the Settings app to continue.");
}

TEST_F(VYRCameraTest, CancelAnswersByTheLibraryAuthorization) {
  startApp();
  call("Camera", "Cam1", "takePicture");
  ASSERT_TRUE(sim->display().cancelPicker());
  sim->loop().drain();
  EXPECT_EQ(text(answer("Cam1")), "no image selected");
  EXPECT_TRUE(sim->display().presented().empty());

  // The text for a cancel follows the authorization of the photo library, even for a camera
  // picker. The same cancel therefore gives another answer once library access is denied.
  sim->photos().setAccessDenied(true);
  call("Camera", "Cam2", "takePicture");
  ASSERT_TRUE(sim->display().cancelPicker());
  sim->loop().drain();
  auto callback = answer("Cam2");
  EXPECT_EQ(callback.status, 9);
  EXPECT_EQ(text(callback), "has no access to assets");
  EXPECT_FALSE(camera().hasPendingOperation);
  EXPECT_FALSE(camera().pickerController);
}

TEST_F(VYRCameraTest, AFailingCameraAnswersItsReasonAndTheServiceTakesTheNextPicture) {
  startApp();
  call("Camera", "Cam1", "takePicture");
  // The error's own description is what the page receives as the message, under the general error
  // status 9.
  ASSERT_TRUE(sim->display().failPicker({"VeyraCameraErrorDomain", 1, "The camera failed: busy", std::nullopt, std::nullopt}));
  sim->loop().drain();
  auto callback = answer("Cam1");
  EXPECT_EQ(callback.status, 9);
  EXPECT_EQ(text(callback), "The camera failed: busy");
  EXPECT_TRUE(sim->display().presented().empty());
  EXPECT_FALSE(camera().hasPendingOperation);
  EXPECT_FALSE(camera().pickerController);

  // A second full round shows that the failure left nothing behind that would block or mix up the
  // next command.
  call("Camera", "Cam2", "takePicture");
  ASSERT_TRUE(sim->display().cancelPicker());
  sim->loop().drain();
  EXPECT_EQ(text(answer("Cam2")), "no image selected");
}

TEST_F(VYRCameraTest, TabletShowsLibraryPickersInAPopover) {
  sim::SimDeviceFacts device;
  device.idiom = platform::InterfaceIdiom::Pad;
  startApp("", device);
  // Nothing to move yet.
  call("Camera", "Move0", "repositionPopover", {Value(Object{{"x", 1}})});
  EXPECT_TRUE(sim->display().popovers().empty());
  EXPECT_TRUE(answers("Move0").empty());

  // The arrow value 3 is none of 1, 2, 4, 8 and 15, so it is replaced by 15, while the rectangle
  // is taken as given.
  Object where{{"x", 10}, {"y", 20}, {"width", 30}, {"height", 40}, {"arrowDir", 3}};
  call("Camera", "Lib1", "takePicture", {50, 1, 0, nullptr, nullptr, 0, 0, false, false, false, Value(where)});
  // presented() holds full-screen controllers; a library picker on a tablet must appear in the
  // popover list instead.
  EXPECT_TRUE(sim->display().presented().empty());
  auto popover = sim->display().visiblePopover();
  ASSERT_TRUE(popover);
  ASSERT_EQ(popover->presentations.size(), 1u);
  EXPECT_EQ(popover->presentations[0].rect, (platform::Rect{10, 20, 30, 40}));
  EXPECT_EQ(popover->presentations[0].permittedArrowDirections, 15);
  EXPECT_EQ(popover->presentations[0].inSuperviewOf, vc->webView);
  EXPECT_FALSE(camera().hasPendingOperation);

  // Fields left out return to the defaults and not to the earlier placement: x = 5 alone gives 5,
  // 32, 320, 480, although the popover stood at 10, 20, 30, 40.
  call("Camera", "Move1", "repositionPopover", {Value(Object{{"x", 5}, {"arrowDir", 2}})});
  // The popover is the same object shown a second time, so the picker inside it survives the move
  // and the pick below still answers Lib1.
  ASSERT_EQ(popover->presentations.size(), 2u);
  EXPECT_EQ(popover->presentations[1].rect, (platform::Rect{5, 32, 320, 480}));
  EXPECT_EQ(popover->presentations[1].permittedArrowDirections, 2);
  // A move sends no answer of its own, so a page must not wait for one.
  EXPECT_TRUE(answers("Move1").empty());

  ASSERT_TRUE(sim->display().pickMedia(pickedPhoto("landscape-up.jpg")));
  sim->loop().drain();
  EXPECT_FALSE(popover->isPopoverVisible());
  EXPECT_EQ(text(answer("Lib1")), fileUrl("vyr_photo_001.jpg"));

  // The user closes the next popover instead of choosing.
  call("Camera", "Lib2", "takePicture", {50, 1, 2});
  // Closing the popover from outside reaches the service by another callback than the picker's
  // cancel, yet must answer and clean up in the same way.
  ASSERT_TRUE(sim->display().closePopover());
  sim->loop().drain();
  EXPECT_EQ(text(answer("Lib2")), "no image selected");
  EXPECT_FALSE(camera().hasPendingOperation);

  // The camera itself is shown full screen.
  call("Camera", "Cam3", "takePicture");
  EXPECT_EQ(sim->display().presented().size(), 1u);
  EXPECT_FALSE(sim->display().visiblePopover());
}

TEST_F(VYRCameraTest, CancelInAPopoverAnswersAtOnce) {
  sim::SimDeviceFacts device;
  device.idiom = platform::InterfaceIdiom::Pad;
  startApp("", device);
  call("Camera", "Lib1", "takePicture", {50, 1, 0});
  auto popover = sim->display().visiblePopover();
  ASSERT_TRUE(popover);
  // Here the cancel comes from inside the picker, so the service itself has to close the popover
  // before the command is over.
  ASSERT_TRUE(sim->display().cancelPicker());
  sim->loop().drain();
  EXPECT_FALSE(popover->isPopoverVisible());
  EXPECT_EQ(text(answer("Lib1")), "no image selected");
}

// The location path needs all of these together: the preference switched on, a JPEG that has to be
// processed, and media metadata from the camera. The helpers supply them, and the tests take one
// away to see the picture answered at once.
class VYRCameraLocationTest : public VYRCameraTest {
 protected:
  // The system version decides whether permission is asked for: 9.3 leads to one request, 7.1 to
  // none.
  void startWithGeolocation(const std::string& systemVersion = "9.3") {
    sim::SimDeviceFacts device;
    device.systemVersion = systemVersion;
    startApp(R"(<preference name="CameraUsesGeolocation" value="true"/>)", device);
  }
  static platform::PickedMedia cameraPicture() {
    auto info = pickedPhoto("camera-4x3.jpg");
    // This metadata is what marks the picture as one that can carry a position; the same file
    // without it is answered without waiting.
    info.mediaMetadata = Object{{"{Exif}", Object{{"ColorSpace", 1}, {"PixelXDimension", 320}}}, {"Orientation", 1}};
    return info;
  }
  // A scaled JPEG: the location path.
  Array scaledJpeg(bool saveToAlbum) { return {60, 1, 1, 160, 160, 0, 0, false, false, saveToAlbum}; }
};

TEST_F(VYRCameraLocationTest, JpegWaitsForOneFixAndCarriesItsPosition) {
  startWithGeolocation();
  takeAndPick("Cam1", scaledJpeg(true), cameraPicture());
  // The pick is done and the loop is drained, and still there is no answer: the encoded picture is
  // being held until a fix arrives.
  EXPECT_TRUE(answers("Cam1").empty());
  {
    // The list lives in its own block so that the test holds no manager itself when it later
    // expects none to be left.
    auto managers = sim->gps().managers();
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers[0]->desiredAccuracy, std::optional<double>(10));
    EXPECT_TRUE(managers[0]->updating);
    EXPECT_EQ(managers[0]->authorizationRequests, 1);
  }

  // The return value is the number of managers the fix reached: one now, and none for the late fix
  // at the end of the test.
  EXPECT_EQ(sim->gps().deliverLocation({-33.8688, 151.2093, -5.5, 728625906.5}), 1);
  sim->loop().drain();
  auto callback = answer("Cam1");
  ASSERT_EQ(callback.status, 1);
  EXPECT_EQ(text(callback), fileUrl("vyr_photo_001.jpg"));
  Bytes jpeg = readBytes(fileOf(callback));
  EXPECT_EQ(testing::exifText(jpeg, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF)), "S");
  // The fix's time counts seconds from the start of 2001: 728625906.5 is 8433 whole days, of which
  // 8400 lead to the start of 2024, and 33 more give 3 February.
  EXPECT_EQ(testing::exifText(jpeg, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_DATE_STAMP)), "2024:02:03");
  EXPECT_NE(testing::exifText(jpeg, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_ALTITUDE)), "");
  // The camera's own Exif fields come along.
  EXPECT_EQ(testing::exifText(jpeg, EXIF_IFD_EXIF, EXIF_TAG_COLOR_SPACE), "sRGB");
  // 320 by 240 fitted into 160 by 160 is halved, which gives 160 by 120.
  EXPECT_EQ(decodedAnswer(callback).size(), (media::Size{160, 120}));

  // Stored in the album once, with its position.
  auto saved = sim->photos().savedPhotos();
  // The album copy has to wait for the fix as well: written at pick time it would lack the
  // position, and written at both times it would be there twice.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(testing::exifText(readBytes(saved[0]), EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF)), "S");

  EXPECT_TRUE(sim->gps().managers().empty());
  EXPECT_FALSE(camera().hasPendingOperation);
  EXPECT_FALSE(camera().pickerController);
  // The held bytes and metadata are dropped with the answer, so they cannot be merged into a later
  // picture.
  EXPECT_FALSE(camera().data || camera().metadata);
  // Later fixes change nothing.
  EXPECT_EQ(sim->gps().deliverLocation({1, 2}), 0);
}

TEST_F(VYRCameraLocationTest, AnExifFieldTheWriterCannotHoldCostsOnlyThatField) {
  startWithGeolocation();
  auto info = cameraPicture();
  // Of the three fields ColorSpace is written; the date with a character beyond ASCII and the
  // FNumber 2.2 are left out and named in the log, and the position must still get in.
  info.mediaMetadata = Object{{"{Exif}", Object{{"ColorSpace", 1}, {"DateTimeOriginal", "2024\u5e74"}, {"FNumber", 2.2}}}};
  takeAndPick("Cam1", scaledJpeg(false), info);
  sim->gps().deliverLocation({-33.8688, 151.2093});
  sim->loop().drain();
  auto callback = answer("Cam1");
  ASSERT_EQ(callback.status, 1);
  Bytes jpeg = readBytes(fileOf(callback));
  EXPECT_EQ(testing::exifText(jpeg, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF)), "S");
  EXPECT_EQ(testing::exifText(jpeg, EXIF_IFD_EXIF, EXIF_TAG_COLOR_SPACE), "sRGB");
  EXPECT_TRUE(logged("Camera: metadata fields left out of the picture: FNumber, DateTimeOriginal"));
}

TEST_F(VYRCameraLocationTest, FailedFixAnswersWithoutPositionAndOldSystemsAskNoPermission) {
  startWithGeolocation("7.1");
  takeAndPick("Cam1", {60, 0, 1, 160, 160}, cameraPicture());
  auto managers = sim->gps().managers();
  ASSERT_EQ(managers.size(), 1u);
  EXPECT_EQ(managers[0]->authorizationRequests, 0);
  // A failed fix must finish the command too, or the page would wait for ever. The picture then
  // goes out with the camera's own fields and without a GPS part.
  EXPECT_EQ(sim->gps().failWithError({"kCLErrorDomain", 1, "denied"}), 1);
  sim->loop().drain();
  auto callback = answer("Cam1");
  ASSERT_EQ(callback.status, 1);
  Bytes bytes = vyr_dataFromBase64String(text(callback));
  ASSERT_TRUE(media::decodePicture(bytes));
  EXPECT_EQ(testing::exifText(bytes, EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF)), "");
  EXPECT_EQ(testing::exifText(bytes, EXIF_IFD_EXIF, EXIF_TAG_COLOR_SPACE), "sRGB");
}

TEST_F(VYRCameraLocationTest, PicturesWithoutCameraMetadataOrUntouchedAreAnsweredAtOnce) {
  startWithGeolocation();
  // A library picture brings no media metadata: no position to wait for.
  takeAndPick("Lib1", {60, 1, 0, 160, 160}, pickedPhoto("camera-4x3.jpg"));
  EXPECT_EQ(text(answer("Lib1")), fileUrl("vyr_photo_001.jpg"));
  // An untouched camera picture is encoded whole, without a position.
  takeAndPick("Cam2", {60, 1, 1}, cameraPicture());
  EXPECT_EQ(text(answer("Cam2")), fileUrl("vyr_photo_002.jpg"));
  EXPECT_TRUE(sim->gps().managers().empty());
}

TEST_F(VYRCameraTest, UnusableChoicesGetAFailureAnswer) {
  startApp();
  // An unknown destination.
  takeAndPick("Dest", {50, 7, 0}, pickedPhoto("landscape-up.jpg"));
  auto destination = answer("Dest");
  EXPECT_EQ(destination.status, 9);
  EXPECT_EQ(text(destination), "Invalid destinationType");

  // A file that is no picture, as a file and as data, also with an album write asked.
  platform::PickedMedia garbage;
  garbage.mediaType = "public.image";
  // The media type claims a picture but the bytes decode to none, so the failure has to come from
  // decoding.
  garbage.originalImage = Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  takeAndPick("File", {50, 1, 0, 100, 100, 0, 0, false, true, true}, garbage);
  takeAndPick("Data", {50, 0, 0}, garbage);
  for (const char* id : {"File", "Data"}) {
    auto callback = answer(id);
    // Status 6 is the input/output error, sent here with a null message because there were no
    // encoded bytes to answer with.
    EXPECT_EQ(callback.status, 6) << id;
    EXPECT_TRUE(hasNoMessage(callback)) << id;
  }
  EXPECT_FALSE(std::filesystem::exists(tmp() / "vyr_photo_001.jpg"));
  EXPECT_TRUE(sim->photos().savedPhotos().empty());
}

TEST_F(VYRCameraTest, UnwritableTemporaryFolderAnswersIoErrorWithTheReason) {
  startApp();
  std::filesystem::remove_all(tmp());
  // A plain file in the folder's place makes creating anything below it fail whatever rights the
  // test runs with, which changed permissions would not ensure.
  testing::writeBytes(tmp(), "a file where the folder should be");
  takeAndPick("Cam1", {}, pickedPhoto("landscape-up.jpg"));
  auto callback = answer("Cam1");
  EXPECT_EQ(callback.status, 6);
  // The wording of the reason depends on the system, so the test looks just for the name of the
  // file that could not be written.
  EXPECT_NE(text(callback).find("vyr_photo_001.jpg"), std::string::npos) << text(callback);
}

TEST_F(VYRCameraTest, MoviesAreAnsweredWithTheirFileAndTitledVideos) {
  startApp();
  call("Camera", "Mov1", "takePicture", {50, 1, 0, nullptr, nullptr, 0, 1});
  auto shown = sim->display().visibleImagePicker();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->mediaTypes, std::vector<std::string>{"public.movie"});
  // The title is changed to "Videos" when movies are all the picker offers; with pictures among
  // the types, as further down, it stays "Photos".
  EXPECT_EQ(sim->display().pickerScreen(*shown)->title(), "Videos");
  platform::PickedMedia movie;
  movie.mediaType = "public.movie";
  movie.mediaUrl = Url::parse("file:///var/mobile/clip.MOV");
  ASSERT_TRUE(sim->display().pickMedia(movie));
  sim->loop().drain();
  // A movie is answered with the URL the picker gave, unchanged down to the capital extension, and
  // is not copied into the tmp folder.
  EXPECT_EQ(text(answer("Mov1")), "file:///var/mobile/clip.MOV");

  // Any media: what the source offers; pictures among them keep the picker's own title.
  sim->sources().setMediaTypes(2, {"public.image", "public.movie"});
  call("Camera", "Any2", "takePicture", {50, 1, 2, nullptr, nullptr, 0, 2});
  shown = sim->display().visibleImagePicker();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->mediaTypes, (std::vector<std::string>{"public.image", "public.movie"}));
  EXPECT_EQ(sim->display().pickerScreen(*shown)->title(), "Photos");
}

TEST_F(VYRCameraTest, CleanupRemovesOnlyThePictureFiles) {
  startApp();
  // Having nothing to remove counts as success, so a page may call this at any time.
  call("Camera", "Clean0", "cleanup");
  auto empty = answer("Clean0");
  EXPECT_EQ(empty.status, 1);
  EXPECT_TRUE(hasNoMessage(empty));

  for (const char* name : {"vyr_photo_001.jpg", "vyr_photo_002.png", "other.txt"}) testing::writeBytes(tmp() / name, "x");
  // A folder whose name starts like a picture file is removed with its contents, while a picture
  // file inside "sub" stays: names are matched by their beginning and just at the top level of the
  // folder.
  std::filesystem::create_directories(tmp() / "vyr_photo_folder");
  testing::writeBytes(tmp() / "vyr_photo_folder" / "inside.jpg", "x");
  std::filesystem::create_directories(tmp() / "sub");
  testing::writeBytes(tmp() / "sub" / "vyr_photo_009.jpg", "x");
  call("Camera", "Clean1", "cleanup");
  auto callback = answer("Clean1");
  EXPECT_EQ(callback.status, 1);
  EXPECT_TRUE(hasNoMessage(callback));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp()))
    left.push_back(entry.path().lexically_relative(tmp()).string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"other.txt", "sub", "sub/vyr_photo_009.jpg"}));
}

}  // namespace
}  // namespace vyr
