// The writers and readers of scenario events: what a recording writes reads back the same, and
// a malformed line is refused with a reason (and, played, with its line number).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/BuiltInServices.h"
#include "app/ScenarioAppEvents.h"
#include "app/ScenarioBridgeEvents.h"
#include "app/ScenarioDeviceEvents.h"
#include "app/ScenarioPickerEvents.h"
#include "app/ScenarioRunner.h"
#include "app/ScenarioSharingEvents.h"
#include "app/ScenarioUserEvents.h"
#include "backends/sim/SimAppFolder.h"
#include "backends/sim/SimPlatform.h"

namespace vyr {
namespace {

// Drops the verb, as the readers expect. A line without a space comes back whole, because npos + 1
// is 0, so a bare verb cannot be round-tripped through this helper.
std::string restOf(const std::string& line) { return line.substr(line.find(' ') + 1); }

TEST(ScenarioEvents, DeviceEventsReadBackAsWritten) {
  // Each field differs from what readLocationFix assumes when its word is missing (altitude 0,
  // accuracies 5 and 3, course and speed -1), so a word the writer dropped or the reader misnamed
  // would show.
  platform::Location fix{52.52, 13.405, 34.5, 0, 12.25, 4, 270, 1.5};
  auto read = readLocationFix(restOf(writeLocationFix(fix)));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->latitude, 52.52);
  EXPECT_EQ(read->longitude, 13.405);
  EXPECT_EQ(read->altitude, 34.5);
  EXPECT_EQ(read->horizontalAccuracy, 12.25);
  EXPECT_EQ(read->verticalAccuracy, 4);
  EXPECT_EQ(read->course, 270);
  EXPECT_EQ(read->speed, 1.5);
  // An altitude of unknown accuracy stays known; an unknown altitude stays unknown, though a
  // line without altitude fields means 0 m.
  fix.verticalAccuracy = -1;
  // The line now says altitude=34.5 altitude-accuracy=-1, and the reader must take the altitude
  // whatever the accuracy's sign.
  EXPECT_EQ(readLocationFix(restOf(writeLocationFix(fix)))->altitude, 34.5);
  fix.altitude = NAN;
  // NaN never equals itself, so EXPECT_EQ could not check this one.
  EXPECT_TRUE(std::isnan(readLocationFix(restOf(writeLocationFix(fix)))->altitude));
  EXPECT_EQ(readLocationFix("1 2")->altitude, 0);

  auto heading = readHeading(restOf(writeHeading({91.5, 93, 2.5, 0})));
  ASSERT_TRUE(heading);
  EXPECT_EQ(std::tuple(heading->magneticHeading, heading->trueHeading, heading->headingAccuracy), std::tuple(91.5, 93.0, 2.5));
  // Exact comparison holds only if scenarioNumber writes enough digits for 0.1 and -0.98 to read
  // back as the same doubles.
  auto a = readAcceleration(restOf(writeAcceleration({0.1, -0.25, -0.98})));
  ASSERT_TRUE(a);
  EXPECT_EQ(std::tuple(a->x, a->y, a->z), std::tuple(0.1, -0.25, -0.98));
  EXPECT_EQ(*readLocationFailure(restOf(writeLocationFailure(1))), 1);
  EXPECT_EQ(*readLocationAuthorization(restOf(writeLocationAuthorization(2))), 2);
  using namespace platform::reachability;
  // The expected flags are those of the simulated route, not the ones written, because the line
  // names only wifi, cellular or none. kConnectionRequired without kReachable and unreadable flags
  // both end as 0.
  for (auto [flags, route] : std::vector<std::pair<std::optional<std::uint32_t>, std::uint32_t>>{
           {kReachable, sim::SimReachabilityServices::kWifi},
           {kReachable | kIsWWAN, sim::SimReachabilityServices::kCellular},
           {kConnectionRequired, 0},
           {std::nullopt, 0}})
    EXPECT_EQ(*readNetworkRoute(restOf(writeNetworkRoute(flags))), route);

  // The space in the model shows that the JSON map is read as a whole and not split into words.
  // Facts not set here are written too, and must not make the reader refuse the map.
  sim::SimDevice device({.model = "Desk top", .systemVersion = "7.3", .platformName = "Linux", .screen = {0, 0, 800, 600}});
  auto described = readDeviceDescription(restOf(writeDeviceDescription(device)));
  ASSERT_TRUE(described) << described.error();
  EXPECT_EQ(described->model, "Desk top");
  EXPECT_EQ(described->systemVersion, "7.3");
  EXPECT_EQ(described->platformName, "Linux");
  EXPECT_EQ(described->screen, std::pair(800.0, 600.0));
}

TEST(ScenarioEvents, AppAndBridgeEventsReadBackAsWritten) {
  EXPECT_EQ(*scenario::readKeyboardShow(restOf(scenario::writeKeyboardShow(216.5))), 216.5);
  EXPECT_EQ((*scenario::readOpenUrl(restOf(scenario::writeOpenUrl(Url::parse("myapp://item/7")))))->absoluteString(), "myapp://item/7");
  // An empty rest is given directly, since restOf would return the bare verb app.open-url itself,
  // which the reader would try to parse as a URL.
  EXPECT_EQ(*scenario::readOpenUrl(""), std::nullopt);
  EXPECT_EQ(scenario::writeOpenUrl(std::nullopt), "app.open-url");

  QueuedCommand command{"Echo1", "Echo", "echo", Array{Value("a b"), Value(Bytes{1, 2, 255}), Value(Object{})}};
  auto queued = readQueuedCommand(restOf(writeQueuedCommand(command)));
  ASSERT_TRUE(queued) << queued.error();
  EXPECT_EQ(queued->callbackId, "Echo1");
  EXPECT_EQ(std::tuple(queued->service, queued->action), std::tuple("Echo", "echo"));
  ASSERT_EQ(queued->arguments.size(), 3u);
  // Bytes go as the page sends them, which the host decodes again.
  EXPECT_EQ(queued->arguments[1].asObject().find("VYRType")->asString(), "ArrayBuffer");
  // The bytes 1, 2, 255 regroup into the 6-bit values 0, 16, 11 and 63, which base64 writes as A,
  // Q, L and /.
  EXPECT_EQ(queued->arguments[1].asObject().find("data")->asString(), "AQL/");
  // No callback id is written as the word null and must come back as none, not as the text null.
  EXPECT_EQ(readQueuedCommand(restOf(writeQueuedCommand({std::nullopt, "S", "a", {}})))->callbackId, std::nullopt);

  // The note holds a space, so the message must be taken to the end of the line. It is compared as
  // text, so its spelling must not change either.
  auto answer = readAnswer(restOf(writeAnswer({"Geo7", 1, true, R"({"latitude":1,"note":"a b"})"})));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(std::tuple(answer->callbackId, answer->status, answer->keepCallback, answer->messageJson),
            std::tuple("Geo7", 1, true, R"({"latitude":1,"note":"a b"})"));
}

TEST(ScenarioEvents, UserEventsReadBackAsWritten) {
  using scenario::NavigationGesture;
  // Runs all 18 combinations of three gestures, three navigation types and the frame flag, since
  // their words share one line and could be mistaken for each other.
  for (auto gesture : {NavigationGesture::None, NavigationGesture::New, NavigationGesture::Latest})
    for (auto type : {platform::NavigationType::LinkClicked, platform::NavigationType::FormResubmitted, platform::NavigationType::Other})
      for (bool frame : {false, true}) {
        auto read = scenario::readNavigation(restOf(scenario::writeNavigation({*Url::parse("mailto:a@example.org"), type, frame, gesture})));
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(std::tuple(read->url.absoluteString(), read->type, read->frame, read->gesture),
                  std::tuple("mailto:a@example.org", type, frame, gesture));
      }
  // Pins the exact text: a round trip alone would still pass if writer and reader changed
  // together, and recorded scenarios would stop reading.
  EXPECT_EQ(scenario::writeNavigation({*Url::parse("tel:1"), platform::NavigationType::LinkClicked, false, NavigationGesture::Latest}),
            "navigate tel:1 link gesture");
  EXPECT_EQ(*scenario::readAlertPress(restOf(scenario::writeAlertPress(2))), 2);
}

TEST(ScenarioEvents, SharingOutcomesReadBackAsWritten) {
  // Without an activity the outcome is a different verb with no words, so it is compared as text
  // instead of being read back.
  EXPECT_EQ(writeShareOutcome(std::nullopt, false), "sheet.cancel");
  EXPECT_EQ(*readShareChoice(restOf(writeShareOutcome("org.example.Mail", true))), std::pair(std::string("org.example.Mail"), true));
  EXPECT_EQ(*readShareChoice(restOf(writeShareOutcome("org.example.Mail", false))), std::pair(std::string("org.example.Mail"), false));
  for (auto result : {platform::MailResult::Cancelled, platform::MailResult::Saved, platform::MailResult::Sent, platform::MailResult::Failed})
    EXPECT_EQ(*readMailOutcome(restOf(writeMailOutcome(result))), result);
  for (auto result : {platform::MessageResult::Cancelled, platform::MessageResult::Sent, platform::MessageResult::Failed})
    EXPECT_EQ(*readMessageOutcome(restOf(writeMessageOutcome(result))), result);
  EXPECT_EQ(*readAccount("mail.account", restOf(writeMailAccount(false))), false);
  EXPECT_EQ(*readAccount("message.account", restOf(writeMessageAccount(true))), true);
}

TEST(ScenarioEvents, PickerChoiceKeepsItsFilesBesideTheScenario) {
  sim::SimAppFolder folder;
  folder.file("chosen.png", "\x89PNG-chosen");
  auto path = folder.path();
  std::vector<std::string> kept;
  // Plays the part of a recording's file store: saves the bytes beside the scenario under the next
  // number and returns the name relative to the folder, which is what the line then holds.
  auto keep = [&](const Bytes& bytes, const std::string& extension) {
    std::string name = "rec.files/" + std::to_string(kept.size() + 1) + extension;
    std::filesystem::create_directories(path / "rec.files");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // readPickerChoice opens it.
    std::ofstream(path / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    kept.push_back(name);
    return name;
  };
  platform::PickedMedia media;
  media.mediaType = platform::kTypeImage;
  media.originalImage = Bytes{0xFF, 0xD8, 0xFF, 0xE0};
  media.referenceUrl = Url::fileUrlWithPath((path / "chosen.png").string());
  media.mediaMetadata = Object{};
  media.mediaMetadata->set("Orientation", Value(6));
  std::string line = writePickerChoice(media, keep);
  // The numbers show the order of the keep calls: original, then reference, then metadata. The
  // reference is kept as well, since its URL points at a file.
  EXPECT_EQ(line, "picker.pick type=image original=rec.files/1.jpg reference=rec.files/2.png metadata=rec.files/3.json");
  std::filesystem::remove(path / "chosen.png");  // the replay has only what the recording kept
  auto read = readPickerChoice(restOf(line), path);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->mediaType, platform::kTypeImage);
  EXPECT_EQ(read->originalImage, media.originalImage);
  ASSERT_TRUE(read->referenceUrl && read->referenceUrl->isFileUrl());
  // Reads through the returned URL, so the test proves the copy's bytes and not just its name; the
  // file first chosen was removed above.
  std::ifstream copy(read->referenceUrl->path(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "\x89PNG-chosen");
  EXPECT_EQ(read->mediaMetadata->find("Orientation")->asInt(), 6);
  EXPECT_EQ(writePickerChoice({.referenceUrl = Url::parse("assets-library://asset/1")}, keep),
            "picker.pick reference=assets-library://asset/1");

  // An event has to fit on one line, so the newline in the description comes back as a space.
  auto failure = readPickerFailure(restOf(writePickerFailure({"VYRCameraDomain", 2, "The camera\nstopped", {}, {}})));
  ASSERT_TRUE(failure) << failure.error();
  EXPECT_EQ(std::tuple(failure->domain, failure->code, failure->localizedDescription),
            std::tuple("VYRCameraDomain", 2L, "The camera stopped"));
}

TEST(ScenarioEvents, MalformedLinesAreRefusedWithTheReason) {
  // The picker cases resolve names against this folder; missing.jpg must not exist in it.
  auto folder = std::filesystem::temp_directory_path();
  struct Case {
    std::string line;
    std::string reason;  // a part of the refusal
  };
  // The gps.fix rows break one thing at a time: a missing number, a name without a value, an
  // unknown name, a repeated name, a decimal comma. The same usage text answers them all, so only
  // its start is checked.
  const std::vector<Case> cases = {
      {"gps.fix 52.5", "gps.fix needs LATITUDE LONGITUDE"},
      {"gps.fix 52.5 13.4 speed", "gps.fix needs"},
      {"gps.fix 52.5 13.4 height=3", "gps.fix needs"},
      {"gps.fix 52.5 13.4 accuracy=5 accuracy=6", "gps.fix needs"},
      {"gps.fix 52,5 13.4", "gps.fix needs"},
      {"gps.fail", "gps.fail needs a CODE"},
      {"gps.authorize 7", "gps.authorize needs a STATUS (0 to 4)"},
      {"gps.authorize 1.5", "gps.authorize needs a STATUS"},
      {"compass.heading north", "compass.heading needs DEGREES"},
      {"motion.acceleration 0 0", "motion.acceleration needs X Y Z"},
      {"network.route ethernet", "network.route needs wifi, cellular or none"},
      {"device.describe model=x", "device.describe needs a JSON map"},
      {"device.describe {\"screen\":[0,1]}", "screen is [WIDTH, HEIGHT]"},
      {"device.describe {\"colour\":\"red\"}", "unknown fact colour"},
      {"keyboard.show -3", "keyboard.show needs the keyboard's height"},
      {"app.open-url ::", "not a URL"},
      {"page.queue Id Service", "page.queue needs a callback id, a service and an action"},
      {"page.queue Id Service act {}", "the arguments must be a JSON array"},
      {"page.answer Id 1 0", "page.answer needs a CALLBACK-ID, a STATUS number, KEEP 0 or 1 and the MESSAGE"},
      {"page.answer Id ok 0 {}", "page.answer needs"},
      {"page.answer Id 1 yes {}", "page.answer needs"},
      {"page.answer Id 1 0 {nope", "the MESSAGE is not JSON"},
      {"picker.pick original", "picker.pick takes NAME=VALUE words"},
      {"picker.pick original=../secret.jpg", "is not a file beside the scenario"},
      {"picker.pick original=/etc/passwd", "is not a file beside the scenario"},
      {"picker.pick original=missing.jpg", "cannot read"},
      {"picker.pick type=sound", "type is image or movie"},
      {"picker.pick colour=red", "unknown word 'colour'"},
      {"picker.fail Domain", "picker.fail needs a DOMAIN and a whole CODE"},
      {"picker.fail Domain 1.5", "picker.fail needs a DOMAIN and a whole CODE"},
      {"sheet.choose Mail done", "sheet.choose needs the ACTIVITY the user picks, and optionally incomplete"},
      {"sheet.choose Mail incomplete more", "sheet.choose needs"},
      {"mail.finish lost", "mail.finish needs cancelled, saved, sent or failed"},
      {"message.finish saved", "message.finish needs cancelled, sent or failed"},
      {"message.account maybe", "message.account needs yes or no"},
      {"navigate ::", "not a URL"},
      {"navigate tel:1 jump", "unknown navigation word 'jump'"},
      {"navigate tel:1 user gesture", "navigate takes one of user and gesture"},
      {"alert.press -1", "alert.press needs a button INDEX"},
      {"alert.press first", "alert.press needs a button INDEX"},
  };
  for (const auto& c : cases) {
    auto space = c.line.find(' ');
    std::string verb = c.line.substr(0, space), rest = c.line.substr(space + 1);
    std::optional<std::string> error;
    auto refused = [&](const auto& read) {
      if (!read) error = read.error();
    };
    // A verb without a branch ends in FAIL, so a new row cannot pass without being tested.
    if (verb == "gps.fix") refused(readLocationFix(rest));
    else if (verb == "gps.fail") refused(readLocationFailure(rest));
    else if (verb == "gps.authorize") refused(readLocationAuthorization(rest));
    else if (verb == "compass.heading") refused(readHeading(rest));
    else if (verb == "motion.acceleration") refused(readAcceleration(rest));
    else if (verb == "network.route") refused(readNetworkRoute(rest));
    else if (verb == "device.describe") refused(readDeviceDescription(rest));
    else if (verb == "keyboard.show") refused(scenario::readKeyboardShow(rest));
    else if (verb == "app.open-url") refused(scenario::readOpenUrl(rest));
    else if (verb == "navigate") refused(scenario::readNavigation(rest));
    else if (verb == "alert.press") refused(scenario::readAlertPress(rest));
    else if (verb == "page.queue") refused(readQueuedCommand(rest));
    else if (verb == "page.answer") refused(readAnswer(rest));
    else if (verb == "picker.pick") refused(readPickerChoice(rest, folder));
    else if (verb == "picker.fail") refused(readPickerFailure(rest));
    else if (verb == "sheet.choose") refused(readShareChoice(rest));
    else if (verb == "mail.finish") refused(readMailOutcome(rest));
    else if (verb == "message.finish") refused(readMessageOutcome(rest));
    else if (verb == "message.account") refused(readAccount(verb, rest));
    else FAIL() << "no reader for " << verb;
    ASSERT_TRUE(error) << c.line << " was read";
    // Searches for a part, because a refusal may add detail, such as the key at fault, around the
    // quoted reason.
    EXPECT_NE(error->find(c.reason), std::string::npos) << c.line << ": " << *error;
  }
}

TEST(ScenarioEvents, ValuesThatDifferFromRunToRunAreComparedByShape) {
  struct Case {
    const char* recorded;
    const char* now;
    bool agree;
  };
  // The timestamp rows show that such a key is loose only about its own value and still strict
  // about its kind. "A" and "B" are no UUIDs and pass by the key uuid, while the two in the array
  // pass by their form, with no key to help.
  const std::vector<Case> cases = {
      {R"({"latitude":1,"timestamp":100})", R"({"latitude":1,"timestamp":200})", true},
      {R"({"latitude":1,"timestamp":100})", R"({"latitude":2,"timestamp":100})", false},
      {R"({"timestamp":100})", R"({"timestamp":"100"})", false},
      {R"({"uuid":"A"})", R"({"uuid":"B"})", true},
      {R"(["EC3C57E3-80CC-4FC4-9D6C-A8E284D76F70"])", R"(["DA190764-FBE8-4C90-AC8C-35745ED7B98B"])", true},
      {R"("file:///home/u/tmp/photo_001.jpg")", R"("file:///sim/tmp/photo_001.jpg")", true},
      {R"("file:///home/u/tmp/photo_001.jpg")", R"("file:///sim/tmp/photo_002.jpg")", false},
      {R"({"a":1,"b":2})", R"({"b":2,"a":1})", true},
      {R"({"a":1})", R"({"a":1,"b":2})", false},
      {R"([1,2])", R"([1,2,3])", false},
      {R"(1)", R"(1.0)", true},
      {R"("wifi")", R"("none")", false},
      {"(null)", "null", true},
      {"null", R"({})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(answerMessagesAgree(c.recorded, c.now), c.agree) << c.recorded << " / " << c.now;
}

// Runs whole scenarios against a small app folder to check answers and line numbers end to end;
// gtest builds a new fixture, and so a new folder object, for each test.
class ScenarioCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    registerBuiltInServices();
    // Ties the service name the page uses, NetworkStatus, to VYRConnection; the page.queue line in
    // the test below relies on it to get an answer.
    app.config(R"(<feature name="NetworkStatus"><param name="ios-package" value="VYRConnection"/></feature>)");
    app.file("www/index.html", "<html></html>");
  }
  // Each call feeds the text to a fresh run in the same folder. The transcript is thrown away: the
  // tests judge only the returned result.
  Expected<void> play(const std::string& text, bool check = true) {
    std::istringstream scenario(text);
    std::ostringstream transcript;
    return runScenario(app.path(), scenario, transcript, {.folder = app.path(), .check = check});
  }
  sim::SimAppFolder app;
};

TEST_F(ScenarioCheck, AnAnswerAsRecordedPassesAndAChangedOneFailsNamingTheCommand) {
  // The route comes before launch, which isDeviceSetupEvent allows. The answer is the fifth line,
  // the number the refusal below has to name.
  const std::string recorded =
      "network.route cellular\nlaunch\npage.queue Net1 NetworkStatus getConnectionInfo []\npage.signal tandle\n"
      "page.answer Net1 1 1 \"cellular\"\n";
  auto passed = play(recorded);
  EXPECT_TRUE(passed) << passed.error();

  std::string changed = recorded;
  // find hits the first cellular, the one in network.route, and 8 is its length. The recorded
  // answer on the last line keeps cellular, so the device now answers wifi and the two differ.
  changed.replace(changed.find("cellular"), 8, "wifi");
  auto failed = play(changed);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            "line 5: the answer to NetworkStatus getConnectionInfo (callback Net1) differs: recorded Net1 1 1 \"cellular\", now Net1 1 1 \"wifi\"");
  EXPECT_TRUE(play(changed, false)) << "without --check the recorded answers are only shown";

  // Nothing was queued under Missing1, so there is neither a command to name nor a new answer to
  // show.
  auto none = play("launch\npage.answer Missing1 1 0 {}\n");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "line 2: the answer to an unknown command (callback Missing1) differs: recorded Missing1 1 0 {}, now none");
}

TEST_F(ScenarioCheck, AMalformedLineIsNamedByItsNumber) {
  auto played = play("# a comment\n\ngps.fix 52.5\n");
  ASSERT_FALSE(played);
  // rfind from position 0 can match only at the start, so this tests a prefix and leaves the rest
  // of the usage text free to change.
  EXPECT_EQ(played.error().rfind("line 3: gps.fix needs LATITUDE LONGITUDE", 0), 0u) << played.error();
}

}  // namespace
}  // namespace vyr
