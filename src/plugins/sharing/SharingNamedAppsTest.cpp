/*
 * Plays shares to named targets (compose sheets, WhatsApp, Instagram, the photo album) on a
 * simulated device and checks both what the device was handed and what the page was told. A test
 * sets which accounts, URL schemes or document types the device knows, sends a command under a
 * callback id, acts as the user on the simulator and drains the loop before it reads that id's
 * answer. Answers are compared as status and message: 1 marks success, 9 an error, and an empty
 * string means none has come yet.
 */
#include <gtest/gtest.h>

#include "media/PictureCodec.h"
#include "plugins/testing/SharingTestSupport.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::smallPng;

class SharingNamedAppsTest : public testing::SharingServicesTest {
 protected:
  // Both files go into the app before start. One decodes as a picture and the other does not, so a
  // list naming both shows what a flow filters out.
  void startWithPicture(sim::SimDeviceFacts device = {}) {
    app.file("www/pic.png", testing::asText(smallPng()));
    app.file("www/note.txt", "not a picture");
    start(device);
  }
  // Needs a menu to have been shown, since back() on an empty list is undefined. The record can
  // still be read after the menu has closed.
  const sim::SimDocumentInteraction::Menu& lastMenu() { return sim->documents().menus().back(); }
};

// The target is the fifth argument. An account alone does not open a road: com.other.service has
// one here and is still refused, as Facebook is refused for having none.
TEST_F(SharingNamedAppsTest, CanShareViaAsksEachRoadsOwnProbe) {
  start();
  sim->composer().textMessages = false;
  sim->app().otherAppSchemes = {"whatsapp"};
  sim->social().accounts = {"com.apple.social.twitter", "com.other.service"};
  struct Row {
    std::string target, expected;
  };
  for (const auto& row : {Row{"EMAIL", "1 null"}, Row{"sms", "9 \"not available\""}, Row{"WhatsApp", "1 null"},
                          Row{"instagram", "9 \"not available\""}, Row{"com.apple.social.twitter", "1 null"},
                          Row{"com.apple.social.facebook", "9 \"not available\""},
                          Row{"com.other.service", "9 \"not available\""}, Row{"", "9 \"not available\""}}) {
    // The rows share the callback id V, so earlier answers are dropped to keep one row's result
    // from being read as the next one's.
    page().forgetHistory();
    share("V", "canShareVia", {nullptr, nullptr, nullptr, nullptr, row.target});
    EXPECT_EQ(answer("V"), row.expected) << row.target;
  }
}

TEST_F(SharingNamedAppsTest, ComposeSheetGetsTextPicturesAndLinkAndAnswersItsOutcome) {
  startWithPicture();
  sim->social().accounts = {"com.apple.social.facebook", "com.apple.social.twitter"};
  share("F1", "shareViaFacebook", {"hi", nullptr, Array{"www/pic.png", "www/note.txt"}, "https://x.org"});
  ASSERT_EQ(sim->social().shown().size(), 1u);
  const auto& shown = sim->social().shown().back();
  EXPECT_EQ(shown.serviceType, "com.apple.social.facebook");
  EXPECT_EQ(shown.draft.initialText, std::optional<std::string>("hi"));
  // Two files were named and one arrives: the text file is dropped with a log line while the rest
  // of the draft still goes out.
  EXPECT_EQ(shown.draft.imagePaths.size(), 1u);
  EXPECT_EQ(shown.draft.urls, std::vector<std::string>{"https://x.org"});
  EXPECT_TRUE(logged("Attachment www/note.txt skipped: no picture"));
  sim->social().finish(platform::kComposeResultDone);
  sim->loop().drain();
  EXPECT_EQ(answer("F1"), "1 true");

  // Cancelling a compose sheet is an error, status 9, whereas cancelling the general share sheet
  // answers success with false.
  share("T1", "shareViaTwitter", {"hi"});
  sim->social().finish(platform::kComposeResultCancelled);
  sim->loop().drain();
  EXPECT_EQ(answer("T1"), "9 \"cancelled\"");

  // The account went away while the sheet was up.
  share("T2", "shareVia", {"hi", nullptr, nullptr, nullptr, "com.apple.social.twitter"});
  // The service is asked for again when the sheet finishes, so even a Done result is answered as
  // not available once the account is gone.
  sim->social().accounts.clear();
  sim->social().finish(platform::kComposeResultDone);
  sim->loop().drain();
  EXPECT_EQ(answer("T2"), "9 \"not available\"");

  // No sheet for the type: nothing is shown.
  share("T3", "shareVia", {"hi", nullptr, nullptr, nullptr, "com.apple.social.sinaweibo"});
  EXPECT_EQ(answer("T3"), "9 \"not available\"");
  // F1, T1 and T2 make three; T3 was refused at once and added no sheet.
  EXPECT_EQ(sim->social().shown().size(), 3u);
}

TEST_F(SharingNamedAppsTest, PasteHintPutsTheMessageOnThePasteboardAndShowsTheHintForAWhile) {
  start();
  sim->social().accounts = {"com.apple.social.facebook"};
  sim->app().otherAppSchemes = {"fb"};
  share("F1", "shareViaFacebookWithPasteMessageHint", {"paste me", nullptr, nullptr, nullptr, "Paste it!"});
  EXPECT_TRUE(sim->app().pasteboardWrites.empty());
  // The write is delayed: none right after the command, one within the first second. The hint is
  // up by then and gone 2.8 seconds later, 3.8 after the start.
  sim->loop().advance(1.0);
  EXPECT_EQ(sim->app().pasteboardWrites, (std::vector<std::pair<std::string, std::string>>{{"paste me", "public.text"}}));
  ASSERT_EQ(sim->dialogs().visible().size(), 1u);
  EXPECT_EQ(sim->dialogs().visible().back()->message, "Paste it!");
  EXPECT_EQ(sim->dialogs().visible().back()->title, "");
  sim->loop().advance(2.8);
  EXPECT_TRUE(sim->dialogs().visible().empty());

  // Without a message there is nothing to paste, so the hint is not shown either. Five seconds
  // outlast the whole first run, and shown() also counts closed dialogs, so a late hint would be
  // noticed.
  share("F2", "shareViaFacebookWithPasteMessageHint", {nullptr, nullptr, nullptr, nullptr, "hint"});
  sim->loop().advance(5);
  EXPECT_EQ(sim->app().pasteboardWrites.size(), 1u);
  EXPECT_EQ(sim->dialogs().shown().size(), 1u);
}

TEST_F(SharingNamedAppsTest, WhatsAppTextIsAnsweredFromTheOpening) {
  start();
  share("W1", "shareViaWhatsApp", {"C# & C++", nullptr, nullptr, "https://x.org/?a=b"});
  EXPECT_EQ(answer("W1"), "9 \"not available\"");
  EXPECT_TRUE(sim->app().openedInOtherApps.empty());
  sim->app().otherAppSchemes = {"whatsapp"};
  // WhatsApp is another program: it starts from the user's gesture, with their leave.
  web().userGesture();
  share("W2", "shareViaWhatsApp", {"C# & C++", nullptr, nullptr, "https://x.org/?a=b"});
  ASSERT_TRUE(sim->dialogs().pressButton(1));
  sim->loop().drain();
  EXPECT_EQ(answer("W2"), "1 null");
  // Message and link are joined by a blank and then escaped as one value. Left as they are, the
  // "&" would end the text parameter and the "#" would start a fragment; "C#" therefore travels as
  // C%23.
  EXPECT_EQ(sim->app().openedInOtherApps,
            std::vector<std::string>{"whatsapp://send?text=C%23%20%26%20C%2B%2B%20https%3A%2F%2Fx.org%2F%3Fa%3Db"});
  // W2 has used up the gesture. The page gets the same error as for an absent app, so it cannot
  // tell the two apart.
  share("W3", "shareViaWhatsApp", {"again", nullptr, nullptr, nullptr});
  EXPECT_EQ(answer("W3"), "9 \"not available\"") << "no second start from the same gesture";
  EXPECT_EQ(sim->app().openedInOtherApps.size(), 1u);
}

TEST_F(SharingNamedAppsTest, WhatsAppPictureGoesThroughTheMenuAndIsAnsweredWhenItCloses) {
  startWithPicture();
  // The menu depends on an app that takes this document type. The whatsapp scheme is not
  // registered here, so on the default device a picture does not need it.
  sim->documents().applicationsForType["net.whatsapp.image"] = {"net.whatsapp.WhatsApp"};
  share("W1", "shareViaWhatsApp", {"ignored", nullptr, Array{"www/pic.png"}, "https://ignored"});
  ASSERT_TRUE(sim->documents().openInMenuShowing());
  EXPECT_EQ(lastMenu().offer.typeIdentifier, "net.whatsapp.image");
  EXPECT_EQ(fs::path(lastMenu().offer.path).filename(), "whatsAppTmp.wai");
  EXPECT_TRUE(media::probePicture(lastMenu().fileAtShowing)) << "the hand-over file is a picture";
  EXPECT_TRUE(sim->app().openedInOtherApps.empty());
  EXPECT_EQ(answer("W1"), "");
  sim->documents().closeMenu();
  sim->loop().drain();
  EXPECT_EQ(answer("W1"), "1 null");
  EXPECT_FALSE(fs::exists(lastMenu().offer.path));
}

TEST_F(SharingNamedAppsTest, InstagramHandsOverOnlyThisSharesPicture) {
  startWithPicture();
  share("I0", "shareViaInstagram", {"caption", nullptr, Array{"www/pic.png"}});
  EXPECT_EQ(answer("I0"), "9 \"not available\"") << "no app takes the picture";
  EXPECT_TRUE(tmpFiles().empty());
  sim->documents().applicationsForType["com.instagram.exclusivegram"] = {"com.burbn.instagram"};
  share("I1", "shareViaInstagram", {"caption", nullptr, Array{"www/pic.png"}});
  ASSERT_TRUE(sim->documents().openInMenuShowing());
  EXPECT_EQ(lastMenu().offer.typeIdentifier, "com.instagram.exclusivegram");
  EXPECT_EQ(fs::path(lastMenu().offer.path).filename(), "instagram.igo");
  EXPECT_EQ(lastMenu().offer.annotation, (Object{{"InstagramCaption", "caption"}}));
  EXPECT_EQ(sim->app().pasteboard, std::optional<std::string>("caption"));
  sim->documents().pickApplication("com.burbn.instagram");
  sim->loop().drain();
  EXPECT_EQ(answer("I1"), "1 null");

  share("I2", "shareViaInstagram", {nullptr, nullptr, Array{"www/note.txt"}});
  EXPECT_EQ(answer("I2"), "9 \"no valid image was passed\"");
  // The one menu is I1's: neither I0, which had no taker, nor I2, which had no picture, recorded
  // one.
  EXPECT_EQ(sim->documents().menus().size(), 1u);
  EXPECT_TRUE(tmpFiles().empty());
}

TEST_F(SharingNamedAppsTest, HandOversBeforeVersionNineNeedTheAppsProbe) {
  sim::SimDeviceFacts old;
  old.systemVersion = "8.4";
  startWithPicture(old);
  share("W1", "shareViaWhatsApp", {"x"});
  share("I1", "shareViaInstagram", {nullptr, nullptr, Array{"www/pic.png"}});
  EXPECT_EQ(answer("W1"), "9 \"not available\"");
  EXPECT_EQ(answer("I1"), "9 \"not available\"");
  // Now both conditions hold: the scheme answers the probe and the document type gives the menu an
  // app. On the default device the menu comes without the scheme.
  sim->app().otherAppSchemes = {"instagram"};
  sim->documents().applicationsForType["com.instagram.exclusivegram"] = {"com.burbn.instagram"};
  share("I2", "shareViaInstagram", {nullptr, nullptr, Array{"www/pic.png"}});
  EXPECT_TRUE(sim->documents().openInMenuShowing());
}

TEST_F(SharingNamedAppsTest, PhotoAlbumAnswersOncePerPictureAndRefusesWhenThereIsNone) {
  startWithPicture();
  // The one argument is a list: a Value, so that the braces do not copy the list itself.
  share("P1", "saveToPhotoAlbum", {Value(Array{"www/pic.png", "www/note.txt", testing::dataUrl("image/png", smallPng())})});
  ASSERT_TRUE(sim->dialogs().pressButton(1));  // the user allows it
  sim->loop().drain();
  auto saved = answers("P1");
  // Three sources leave two pictures, and each is answered separately. The first answer must keep
  // the callback open, or the page would lose the second; the last one releases it.
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].status, 1);
  EXPECT_TRUE(saved[0].keepCallback);
  EXPECT_EQ(saved[1].status, 1);
  EXPECT_FALSE(saved[1].keepCallback);
  ASSERT_EQ(sim->photos().savedPhotos().size(), 2u);
  // The second picture came from the data: URL, built from the same bytes as www/pic.png, so the
  // bundle file serves as the expected content.
  EXPECT_EQ(readText(sim->photos().savedPhotos()[1]), readText(sim->bundle().bundlePath() / "www/pic.png"));

  share("P2", "saveToPhotoAlbum", {Value(Array{"www/note.txt"})});
  share("P3", "saveToPhotoAlbum", {Value(Array{})});
  EXPECT_EQ(answer("P2"), "9 \"no valid image was passed\"");
  EXPECT_EQ(answer("P3"), "9 \"no valid image was passed\"");
  EXPECT_TRUE(tmpFiles().empty());
}

// The album is the user's folder: nothing goes in before the user allowed it, once per app;
// the answer is kept in the app's defaults, a refusal too.
TEST_F(SharingNamedAppsTest, PhotoAlbumSavesWaitForTheUsersLeaveAskedOncePerApp) {
  startWithPicture();
  share("P1", "saveToPhotoAlbum", {Value(Array{"www/pic.png"})});
  share("P2", "saveToPhotoAlbum", {Value(Array{"www/pic.png"})});
  ASSERT_EQ(sim->dialogs().visible().size(), 1u) << "one question, however many saves wait for it";
  EXPECT_EQ(sim->dialogs().visible().front()->message, "Let this app save pictures to your photo album?");
  EXPECT_TRUE(sim->photos().savedPhotos().empty());
  EXPECT_EQ(answer("P1"), "");
  ASSERT_TRUE(sim->dialogs().pressButton(0));  // Don't Allow
  sim->loop().drain();
  EXPECT_EQ(answer("P1"), "9 \"the user did not allow it\"");
  EXPECT_EQ(answer("P2"), "9 \"the user did not allow it\"");
  share("P3", "saveToPhotoAlbum", {Value(Array{"www/pic.png"})});
  EXPECT_EQ(answer("P3"), "9 \"the user did not allow it\"");
  EXPECT_TRUE(sim->dialogs().visible().empty()) << "a refusal is kept too";
  EXPECT_TRUE(sim->photos().savedPhotos().empty());
  EXPECT_EQ(sim->userDefaults().objectForKey("VYRPhotoAlbumSavesAllowed"), std::optional<Value>(false));

  // Setting the default by hand stands for leave given earlier: the save then runs without a
  // question. The single saved photo is P4's, since the three saves before it were refused.
  sim->userDefaults().setObject("VYRPhotoAlbumSavesAllowed", true);
  share("P4", "saveToPhotoAlbum", {Value(Array{"www/pic.png"})});
  EXPECT_EQ(answer("P4"), "1 null");
  EXPECT_EQ(sim->photos().savedPhotos().size(), 1u);
  EXPECT_TRUE(sim->dialogs().visible().empty());
  EXPECT_TRUE(tmpFiles().empty());
}

}  // namespace
}  // namespace vyr
