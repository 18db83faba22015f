/*
 * Runs the share sheet, mail and message flows, and the attachment loading they have in common
 * with the other services, against a simulated device and local HTTP servers. A test places its
 * files and config, calls start, sends commands and inspects the request that the simulated sheet
 * or composer recorded. Where something is shown, the answer is read after the simulated user has
 * finished it and the loop was drained. A source that cannot be attached is skipped with a log
 * line, and the share sheet and the mail go ahead without it.
 */
#include "plugins/sharing/Sharing.h"

#include <gtest/gtest.h>

#include "platform/testing/HostileHttpServer.h"
#include "plugins/testing/SharingTestSupport.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;
using platform::ShareItem;
using testing::dataUrl;
using testing::readText;
using testing::smallPng;

class SharingTest : public testing::SharingServicesTest {
 protected:
  void startWithFiles() {
    app.file("www/img/pic.png", testing::asText(smallPng()));
    app.file("www/doc/report.pdf", "%PDF-1.4 report");
    start();
  }
  // Expected value for a bundle picture, which is handed over under its own path rather than as a
  // copy.
  std::string picPath() const { return (sim->bundle().bundlePath() / "www/img/pic.png").string(); }
};

TEST_F(SharingTest, ShareSheetGetsTextPicturesFilesAndLinkThenAnswersTheCompletedFlag) {
  startWithFiles();
  share("S1", "share", {"hello", "subject", Array{"www/img/pic.png", "www/doc/report.pdf", dataUrl("application/pdf", {'%', 'P'}),
                                                   "www/missing.png"},
                        "https://example.org/x"});
  ASSERT_TRUE(sim->sheet().isShowing());
  const auto& request = sim->sheet().presented().back();
  // The five items are the text, three usable attachments and the link, 1 + 3 + 1, with
  // www/missing.png left out.
  ASSERT_EQ(request.items.size(), 5u);
  EXPECT_EQ(request.items[0], (ShareItem{ShareItem::Kind::Text, "hello"}));
  EXPECT_EQ(request.items[1], (ShareItem{ShareItem::Kind::Picture, picPath()}));
  EXPECT_EQ(request.items[2].kind, ShareItem::Kind::File);
  EXPECT_EQ(fs::path(request.items[2].value).filename(), "report.pdf");
  // A data: PDF is written under the name file.pdf, in a folder of this share.
  const std::string stored = request.items[3].value;
  EXPECT_EQ(fs::path(stored).filename(), "file.pdf");
  EXPECT_EQ(readText(stored), "%P");
  EXPECT_EQ(fs::path(stored).parent_path().parent_path(), sim->homeFolders().tmp());
  EXPECT_EQ(request.items[4], (ShareItem{ShareItem::Kind::Url, "https://example.org/x"}));
  EXPECT_EQ(request.subject, std::optional<std::string>("subject"));
  EXPECT_FALSE(request.anchor);
  EXPECT_TRUE(logged("Attachment www/missing.png skipped: no such file in the bundle"));
  EXPECT_EQ(answer("S1"), "");

  ASSERT_TRUE(sim->sheet().chooseTarget("com.apple.UIKit.activity.Mail"));
  sim->loop().drain();
  EXPECT_EQ(answer("S1"), "1 true");
  EXPECT_TRUE(logged("Sharing app selected: com.apple.UIKit.activity.Mail"));
  // The file stays on disk while the sheet is up, and goes with its folder once the choice has
  // been answered.
  EXPECT_FALSE(fs::exists(stored));
  EXPECT_TRUE(tmpFiles().empty());
}

TEST_F(SharingTest, ShareWithNothingStillShowsTheSheetAndCancellingAnswersFalse) {
  app.info(R"(<key>SharingExcludeActivities</key><array><string>com.apple.UIKit.activity.Print</string></array>)");
  start();
  share("S1", "share", {nullptr, nullptr, nullptr, nullptr});
  ASSERT_TRUE(sim->sheet().isShowing());
  const auto& request = sim->sheet().presented().back();
  // The message keeps its place in the list even when null, so an empty share still carries one
  // default item. Tests that count or index the items have to allow for it.
  EXPECT_EQ(request.items, std::vector<ShareItem>{ShareItem{}});
  EXPECT_FALSE(request.subject);
  EXPECT_EQ(request.excludedActivityTypes, std::vector<std::string>{"com.apple.UIKit.activity.Print"});
  ASSERT_TRUE(sim->sheet().cancel());
  sim->loop().drain();
  // Cancelling is a successful answer with false, not an error.
  EXPECT_EQ(answer("S1"), "1 false");
}

TEST_F(SharingTest, WithoutAShareSheetShareAndAvailableSayNotAvailable) {
  start();
  share("A1", "available");
  // The sheet is looked for at each command, not once at start: the same running app answers 1 and
  // then 0. The probe reports both as success, while share turns the lack into an error.
  sim->sheet().hasShareSheet = false;
  share("A2", "available");
  share("S1", "share", {"x"});
  EXPECT_EQ(answer("A1"), "1 1");
  EXPECT_EQ(answer("A2"), "1 0");
  EXPECT_EQ(answer("S1"), "9 \"not available\"");
}

TEST_F(SharingTest, TabletSheetPointsAtTheGivenOrTheDefaultRectangle) {
  sim::SimDeviceFacts tablet;
  tablet.idiom = platform::InterfaceIdiom::Pad;
  tablet.screen = {0, 0, 768, 1024};
  start(tablet);
  struct Row {
    std::optional<std::string> coordinates;
    platform::Rect anchor;
  };
  // On a 768 by 1024 screen the default is x = 768 / 2 - 200 = 184 and y = 1024, the bottom edge.
  // Four times -1 selects it, while three parts give the zero rectangle. The plugin keeps the
  // coordinates between commands, so each row sets its own.
  for (const auto& row : {Row{"100,200,50,50", {100, 200, 50, 50}}, Row{"-1,-1,-1,-1", {184, 1024, 400, 400}}, Row{"1,2,3", {}}}) {
    share("C", "setIPadPopupCoordinates", {*row.coordinates});
    share("S", "share", {"x"});
    ASSERT_TRUE(sim->sheet().isShowing());
    EXPECT_EQ(sim->sheet().presented().back().anchor, std::optional<platform::Rect>(row.anchor)) << *row.coordinates;
    sim->sheet().cancel();
    sim->loop().drain();
  }
}

TEST_F(SharingTest, FilesOutsideTheAppAndNamesClimbingOutOfTheBundleAreNotAttached) {
  startWithFiles();
  fs::path outside = fs::temp_directory_path() / ("sharing-outside-" + std::to_string(::getpid()));
  std::ofstream(outside) << "secret";
  // The link's own name is inside the app's documents while its target is not; the refusal logged
  // below shows that the target decides.
  fs::create_symlink(outside, documents() / "link.txt");
  std::ofstream(documents() / "own.txt") << "mine";
  share("S1", "share", {nullptr, nullptr,
                        Array{"www/../../" + outside.filename().string(), "www/img/../../www/img/pic.png", outside.string(),
                              "file://" + outside.string(), (documents() / "link.txt").string(), (documents() / "own.txt").string(),
                              "file://" + (documents() / "own.txt").string()},
                        nullptr});
  ASSERT_TRUE(sim->sheet().isShowing());
  std::vector<std::string> attached;
  for (const auto& item : sim->sheet().presented().back().items)
    if (item.kind != ShareItem::Kind::Null) attached.push_back(item.value);
  // Three of seven sources survive. The second climbs out of www but lands inside the bundle
  // again, so it resolves to the plain picture path. The file own.txt is accepted as a path and as
  // a file URL, and naming it twice attaches it twice.
  EXPECT_EQ(attached, (std::vector<std::string>{picPath(), (documents() / "own.txt").string(), (documents() / "own.txt").string()}));
  EXPECT_TRUE(logged("Attachment " + outside.string() + " skipped: outside the app's folders"));
  EXPECT_TRUE(logged("Attachment " + (documents() / "link.txt").string() + " skipped: outside the app's folders"));
  fs::remove(outside);
}

TEST_F(SharingTest, RemoteSourcesAreFetchedOnceOffTheMainThreadAndFailuresLeaveNothing) {
  testing::HostileServer server;
  // The server comes first because the config needs its address, and the origin has to be declared
  // or the whitelist would refuse the sources.
  app.config(declaredFeatures() + R"(<access origin=")" + server.url("") + R"("/>)");
  start();
  share("S1", "share", {nullptr, nullptr, Array{server.url("/ok"), server.url("/missing"), server.url("/to-file"), server.url("/ok")}, nullptr});
  ASSERT_TRUE(sim->sheet().isShowing());
  EXPECT_EQ(server.requests("/ok"), 1) << "a source is fetched once per share";
  const auto& items = sim->sheet().presented().back().items;
  // Item 0 is the place of the absent message, then come the two entries for /ok: fetched once,
  // attached twice. The other two sources are dropped.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].kind, ShareItem::Kind::File);
  EXPECT_EQ(fs::path(items[1].value).filename(), "ok");
  EXPECT_EQ(readText(items[1].value), "hello");
  EXPECT_TRUE(logged("Attachment " + server.url("/missing") + " skipped: HTTP status 404"));
  EXPECT_TRUE(logged("Attachment " + server.url("/to-file") + " skipped: Unsupported protocol"));
  sim->sheet().chooseTarget("x");
  sim->loop().drain();
  EXPECT_TRUE(tmpFiles().empty());
}

// Every service that fetches attachments asks the whitelist first, of the URL and of each
// redirect's target, as the page's own requests are asked: a refused server hears nothing.
TEST_F(SharingTest, RemoteSourcesPassTheWhitelistAtEveryRedirect) {
  testing::HostileServer allowed;
  testing::HostileServer refused;
  app.config(declaredFeatures() + R"(<access origin=")" + allowed.url("") + R"("/>)");
  start();
  // Leave for the album and the app's scheme are granted up front, so that neither can be the
  // reason for a refusal below.
  sim->userDefaults().setObject("VYRPhotoAlbumSavesAllowed", true);
  sim->app().otherAppSchemes = {"whatsapp"};
  const std::string direct = refused.url("/ok?secret=123");
  std::string localhost = refused.url("/ok?localhost");
  localhost.replace(localhost.find("127.0.0.1"), 9, "localhost");
  const std::string target = refused.url("/ok?redirected");
  const std::string redirect = allowed.url("/to?" + target);
  const Array sources{direct, localhost, redirect};
  struct Row {
    std::string action;
    Array args;
  };
  // The sources stand where each action expects files: third for share and WhatsApp, sixth for
  // mail, the sole argument for the album. WhatsApp is given one source per row, so direct and
  // redirected refusals are seen apart.
  const Row rows[] = {
      {"share", {nullptr, nullptr, sources, nullptr}},
      {"shareViaEmail", {nullptr, nullptr, nullptr, nullptr, nullptr, sources}},
      {"saveToPhotoAlbum", Array{Value(sources)}},
      {"shareViaWhatsApp", {nullptr, nullptr, Array{direct}}},
      {"shareViaWhatsApp", {nullptr, nullptr, Array{redirect}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.action);
    sim->clearLog();
    share("R", row.action, row.args);
    for (const auto& [source, refusedUrl] : {std::pair{direct, direct}, {localhost, localhost}, {redirect, target}}) {
      if (row.action == "shareViaWhatsApp" && source != row.args[2].asArray().front().asString()) continue;
      // For a redirect the two lines differ: the rejection names the target that was refused, the
      // skip line names the source the page gave.
      EXPECT_TRUE(logged("ERROR whitelist rejection: url='" + refusedUrl + "'")) << source;
      EXPECT_TRUE(logged("Attachment " + source + " skipped: refused by the whitelist")) << source;
    }
  }
  EXPECT_EQ(refused.requests("/ok?secret=123") + refused.requests("/ok?localhost") + refused.requests("/ok?redirected"), 0);
  // Four is the share, mail and album rows plus the second WhatsApp row; the first WhatsApp row
  // names the direct URL alone.
  EXPECT_EQ(allowed.requests("/to?" + target), 4) << "the allowed origin is asked, once per share that names it";
  EXPECT_TRUE(sim->photos().savedPhotos().empty());
}

// The user's pictures reach the page only as the picker and the camera hand them over (copies
// in the app's tmp folder): a file of the photo library's folder is no attachment.
TEST_F(SharingTest, FilesOfThePhotoLibrarysFolderAreNotAttached) {
  start();
  // This folder lies below the home folder, so being under home is not enough for a file to be
  // attachable.
  fs::path album = sim->homeFolders().home() / "Media" / "DCIM";
  fs::create_directories(album);
  std::ofstream(album / "private-notes.txt") << "private";
  const std::string url = Url::fileUrlWithPath((album / "private-notes.txt").string()).absoluteString();
  share("M1", "shareViaEmail", {nullptr, nullptr, nullptr, nullptr, nullptr, Array{url, (album / "private-notes.txt").string()}});
  ASSERT_EQ(sim->composer().mails().size(), 1u);
  EXPECT_TRUE(sim->composer().mails().back().attachments.empty());
  EXPECT_TRUE(logged("Attachment " + url + " skipped: outside the app's folders"));
}

TEST_F(SharingTest, RemoteNamesDropTheQueryAndStayUniqueAndOnlyUrlsAreFetched) {
  testing::HostileServer server;
  app.config(declaredFeatures() + R"(<access origin=")" + server.url("") + R"("/>)");
  start();
  share("M1", "shareViaEmail",
        {nullptr, nullptr, nullptr, nullptr, nullptr, Array{server.url("/hops/0?id=7"), server.url("/hops/0?id=8"), "httpdocs/a.png"}});
  ASSERT_EQ(sim->composer().mails().size(), 1u);
  const auto& attachments = sim->composer().mails().back().attachments;
  ASSERT_EQ(attachments.size(), 2u);
  // Both URLs end in 0 once the query is dropped, but they count as two sources. The second name
  // gets -2, in the mail and on disk, so neither file overwrites the other.
  EXPECT_EQ(attachments[0].fileName, "0");
  EXPECT_EQ(attachments[1].fileName, "0-2");
  EXPECT_EQ(fs::path(attachments[1].path).filename(), "0-2");
  EXPECT_EQ(readText(attachments[1].path), "last");
  EXPECT_TRUE(logged("Attachment httpdocs/a.png skipped: no such file")) << "a relative name is a file, not a URL";
}

TEST_F(SharingTest, MailCarriesBodyRecipientsAndReadableAttachmentsAndAnswersSent) {
  startWithFiles();
  // The arguments in order are body, subject, to, cc, bcc and files. Of the six files the last two
  // cannot be read, which leaves four.
  share("M1", "shareViaEmail",
        {"a <b>bold</b> word", "Hi", Array{"to@x.org"}, nullptr, Array{"bcc@x.org"},
         Array{dataUrl("image/png", smallPng()), dataUrl("image/png", {'2'}), "www/doc/report.pdf", "base64:notes.txt//aGVsbG8=",
               "base64:bad.txt//not base64!", "/no/such/file.pdf"}});
  ASSERT_EQ(sim->composer().mails().size(), 1u);
  const auto& mail = sim->composer().mails().back();
  EXPECT_EQ(mail.body, std::optional<std::string>("a <b>bold</b> word"));
  // The b tag gives a "<", one character and a ">", which is enough for the body to count as HTML.
  EXPECT_TRUE(mail.bodyIsHtml);
  EXPECT_EQ(mail.subject, std::optional<std::string>("Hi"));
  EXPECT_EQ(mail.to, std::optional<std::vector<std::string>>({"to@x.org"}));
  EXPECT_FALSE(mail.cc);
  EXPECT_EQ(mail.bcc, std::optional<std::vector<std::string>>({"bcc@x.org"}));
  ASSERT_EQ(mail.attachments.size(), 4u);
  struct Row {
    std::string fileName, mimeType, content;
  };
  const std::string png = testing::asText(smallPng());
  // A data: URL brings no file name, so mail calls it attachment plus the extension of its type,
  // and a repeat gets -2 before the extension. The second one holds the single byte "2", no
  // picture, yet is mailed under its declared type. The base64: form carries its own name, and
  // aGVsbG8= decodes to hello.
  const Row expected[] = {{"attachment.png", "image/png", png},
                          {"attachment-2.png", "image/png", "2"},
                          {"report.pdf", "application/pdf", "%PDF-1.4 report"},
                          {"notes.txt", "text/plain", "hello"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(mail.attachments[i].fileName, expected[i].fileName);
    EXPECT_EQ(mail.attachments[i].mimeType, expected[i].mimeType);
    EXPECT_EQ(readText(mail.attachments[i].path), expected[i].content) << expected[i].fileName;
  }
  EXPECT_TRUE(logged("Attachment base64:bad.txt//not base64! skipped: undecodable content"));
  EXPECT_TRUE(logged("Attachment /no/such/file.pdf skipped: no such file"));
  ASSERT_TRUE(sim->composer().finishMail(platform::MailResult::Sent));
  sim->loop().drain();
  EXPECT_EQ(answer("M1"), "1 true");
  EXPECT_TRUE(tmpFiles().empty());
}

TEST_F(SharingTest, MailOutcomesOtherThanSentAnswerFalseAndNoAccountIsNotAvailable) {
  start();
  for (auto result : {platform::MailResult::Cancelled, platform::MailResult::Saved, platform::MailResult::Failed}) {
    page().forgetHistory();
    share("M", "shareViaEmail", {"plain text", nullptr, nullptr, nullptr, nullptr, nullptr});
    EXPECT_FALSE(sim->composer().mails().back().bodyIsHtml);
    sim->composer().finishMail(result);
    sim->loop().drain();
    EXPECT_EQ(answer("M"), "1 false");
  }
  share("C1", "canShareViaEmail");
  // The account is asked for at each command, so C2 and M2 are refused though C1 was not. The
  // probe answers null on success, the mail itself a boolean.
  sim->composer().mailAccount = false;
  share("C2", "canShareViaEmail");
  share("M2", "shareViaEmail", {"x"});
  EXPECT_EQ(answer("C1"), "1 null");
  EXPECT_EQ(answer("C2"), "9 \"not available\"");
  EXPECT_EQ(answer("M2"), "9 \"not available\"");
}

TEST_F(SharingTest, MessagesSplitRecipientsAttachThePictureAndAnswerSent) {
  startWithFiles();
  // Text, subject and picture travel in one object; the second argument is a list of numbers split
  // at commas.
  share("T1", "shareViaSMS", {Object{{"message", "hi"}, {"subject", nullptr}, {"image", "www/img/pic.png"}}, "+123,+456"});
  ASSERT_EQ(sim->composer().messages().size(), 1u);
  const auto& message = sim->composer().messages().back();
  EXPECT_EQ(message.body, std::optional<std::string>("hi"));
  EXPECT_FALSE(message.subject);
  EXPECT_EQ(message.recipients, (std::vector<std::string>{"+123", "+456"}));
  EXPECT_EQ(message.attachmentPaths, std::vector<std::string>{picPath()});
  sim->composer().finishMessage(platform::MessageResult::Sent);
  sim->loop().drain();
  EXPECT_EQ(answer("T1"), "1 true");

  // A device that takes no attachments in messages still shows the composer, just without the
  // picture, and null recipients become an empty list.
  sim->composer().messageAttachments = false;
  share("T2", "shareViaSMS", {Object{{"image", "www/img/pic.png"}}, nullptr});
  EXPECT_TRUE(sim->composer().messages().back().attachmentPaths.empty());
  EXPECT_TRUE(sim->composer().messages().back().recipients.empty());
  sim->composer().finishMessage(platform::MessageResult::Failed);
  sim->loop().drain();
  EXPECT_EQ(answer("T2"), "1 false");

  sim->composer().textMessages = false;
  share("T3", "shareViaSMS", {Object{}, nullptr});
  EXPECT_EQ(answer("T3"), "9 \"not available\"");
}

TEST_F(SharingTest, OverlappingFlowsAnswerTheirOwnCallbacksOnce) {
  startWithFiles();
  sim->documents().applicationsForType["net.whatsapp.image"] = {"net.whatsapp.WhatsApp"};
  // Three flows are open together, and each outcome has to find its own callback: mixed up, sent
  // and cancelled would swap the true and false below.
  share("M1", "shareViaEmail", {"mail"});
  share("T1", "shareViaSMS", {Object{{"message", "text"}}, nullptr});
  share("W1", "shareViaWhatsApp", {nullptr, nullptr, Array{"www/img/pic.png"}});
  ASSERT_TRUE(sim->documents().openInMenuShowing());
  sim->composer().finishMail(platform::MailResult::Sent);
  sim->composer().finishMessage(platform::MessageResult::Cancelled);
  sim->documents().closeMenu();
  sim->loop().drain();
  EXPECT_EQ(answer("M1"), "1 true");
  EXPECT_EQ(answer("T1"), "1 false");
  EXPECT_EQ(answer("W1"), "1 null");
  // A later menu of another share answers only that share.
  share("W2", "shareViaWhatsApp", {nullptr, nullptr, Array{"www/img/pic.png"}});
  sim->documents().pickApplication("net.whatsapp.WhatsApp");
  sim->loop().drain();
  // Were W1's flow still listening, picking an app in W2's menu would add a second answer here.
  EXPECT_EQ(answers("W1").size(), 1u);
  EXPECT_EQ(answer("W2"), "1 null");
  EXPECT_TRUE(logged("Sharing app selected: net.whatsapp.WhatsApp"));
}

}  // namespace
}  // namespace vyr
