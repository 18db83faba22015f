/*
 * Drives the command queue and its delegate against a simulated page and web view. Commands enter
 * through the page's own queue or as batch text given to enqueueCommandBatch; the outcome is read
 * from the identifiers Echo recorded, the callbacks the page received and the log. Draining the
 * loop lets posted work finish, so a check made before a drain shows what happened synchronously,
 * and one after it also covers background parsing and continued runs.
 */
#include "host/VYRCommandQueue.h"

#include "base/Json.h"
#include "host/testing/HostTestFixture.h"
#include "host/VYRCommandDelegateImpl.h"

namespace vyr {
namespace {

using testing::ContainerTest;
using testing::kEchoFeature;

// Starts a container whose configuration holds the Echo service; the configuration has to be
// written before start().
class CommandQueueTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    app.config(kEchoFeature);
    start();
  }
  // Builds one command per identifier, [id, "Echo", action, [text]], where the text is `pad`
  // letters long; a pad above 4096 pushes the batch over the background threshold.
  static std::string batchOf(const std::vector<std::string>& ids, const std::string& action = "echo", std::size_t pad = 0) {
    Array batch;
    for (const auto& id : ids) batch.push_back(Value(Array{Value(id), Value("Echo"), Value(action), Value(Array{Value(std::string(pad, 'p'))})}));
    return *encodeJson(Value(batch));
  }
  // The identifiers in the order the page was answered, which can differ from echo().calls, the
  // order the actions ran.
  std::vector<std::string> delivered() {
    std::vector<std::string> ids;
    for (const auto& cb : page().callbacks()) ids.push_back(cb.callbackId);
    return ids;
  }
};

// Follows two commands from the page's queue to the service and back, checking the exact script of
// the first answer.
TEST_F(CommandQueueTest, OneCommandTravelsTheWholeRoad) {
  page().queueCommand(Value("Echo1"), "Echo", "echo", {Value("hi")});
  send("Echo2", "echo", {Value(42)});  // the tandle signal fetches both
  ASSERT_EQ(page().callbacks().size(), 2u);
  const auto& first = page().callbacks()[0];
  EXPECT_EQ(first.callbackId, "Echo1");
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.messageJson, "\"hi\"");
  EXPECT_FALSE(first.keepCallback);
  // The last script is Echo2's answer, so Echo1's is the one before it.
  EXPECT_EQ(web().scripts()[web().scripts().size() - 2], "veyra.require('veyra/exec').nativeCallback('Echo1',1,\"hi\",0)");
  EXPECT_EQ(page().callbacks()[1].messageJson, "42");
}

// B is queued while the page handles A's answer. Evaluating that answer returns B as a new batch,
// the nested executePending does nothing, and the run still in progress picks B up.
TEST_F(CommandQueueTest, CommandsQueuedDuringAnAnswerRunInTheSameExchange) {
  bool queuedMore = false;
  page().onCallback = [&](const sim::PageCallback& cb) {
    if (cb.callbackId == "A" && !queuedMore) {
      queuedMore = true;
      page().queueCommand(Value("B"), "Echo", "echo", {Value("second")});
    }
  };
  send("A", "echo", {Value("first")});
  EXPECT_EQ(delivered(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(echo().calls, (std::vector<std::string>{"A", "B"}));
}

// Two texts of 5000 letters send the first batch to the background, while the short second one is
// parsed at once but sits behind it in the queue.
TEST_F(CommandQueueTest, LongBatchParsedInTheBackgroundKeepsItsPlace) {
  auto queue = vc->commandQueue();
  std::string longBatch = batchOf({"L1", "L2"}, "echo", 5000);
  ASSERT_GE(longBatch.size(), 4096u);
  queue->enqueueCommandBatch(longBatch);
  queue->enqueueCommandBatch(batchOf({"S1"}));
  queue->executePending();  // the short batch waits behind the one still parsing
  // The finished parse posts the run that executes both batches.
  sim->loop().drain();
  EXPECT_EQ(echo().calls, (std::vector<std::string>{"L1", "L2", "S1"}));
}

// The threshold counts UTF-16 units: 2000 euro signs are 6000 bytes but 2000 units, and 1500 faces
// are 6000 bytes but 3000 units, so both stay below 4096.
TEST_F(CommandQueueTest, BatchUnderTheThresholdInCharactersIsParsedAtOnceWhateverItsBytes) {
  auto queue = vc->commandQueue();
  // 2000 characters of three bytes, 1500 of four (two units each): over 4096 bytes, under 4096
  // UTF-16 units.
  std::string euros, faces;
  for (int i = 0; i < 2000; ++i) euros += "\xE2\x82\xAC";
  for (int i = 0; i < 1500; ++i) faces += "\xF0\x9F\x98\x80";
  for (const std::string& text : {euros, faces}) {
    std::string batch = *encodeJson(Value(Array{Value(Array{Value("U"), Value("Echo"), Value("echo"), Value(Array{Value(text)})})}));
    ASSERT_GE(batch.size(), 4096u);
    echo().calls.clear();
    queue->enqueueCommandBatch(batch);
    queue->executePending();
    // Checked before the drain, since a batch parsed in the background would depend on a posted
    // run.
    EXPECT_EQ(echo().calls, (std::vector<std::string>{"U"})) << "parsed on the calling thread and run at once";
    sim->loop().drain();
  }
}

// A command nested too deeply is refused on its own, without losing its neighbours, on both
// parsing paths.
TEST_F(CommandQueueTest, OneUnreadableCommandIsAnsweredWithAnErrorAndTheOthersRun) {
  auto queue = vc->commandQueue();
  // 600 levels pass the limit of 512. The two copies add only 2400 characters, so without padding
  // the batch is still parsed at once.
  std::string deep = std::string(600, '[') + std::string(600, ']');
  for (std::size_t pad : {std::size_t{0}, std::size_t{5000}}) {  // parsed at once, and in the background
    auto before = page().callbacks().size();
    echo().calls.clear();
    std::string padding(pad, 'p');
    queue->enqueueCommandBatch(R"([["A","Echo","echo",["first \ud800 half"]],["Deep","Echo","echo",[)" + deep +
                               R"(]],[null,"Echo","echo",[)" + deep + R"(]],["B","Echo","echo",[")" + padding + R"("]]])");
    queue->executePending();
    sim->loop().drain();
    EXPECT_EQ(echo().calls, (std::vector<std::string>{"A", "B"}));
    // Three answers for four commands: the refused one with a null identifier has nobody to
    // answer.
    ASSERT_EQ(page().callbacks().size(), before + 3);
    const auto* answers = &page().callbacks()[before];
    // Deep comes first although A precedes it in the batch, because refusals are answered before
    // the commands run.
    EXPECT_EQ(answers[0].callbackId, "Deep");
    EXPECT_EQ(answers[0].status, 8);
    EXPECT_EQ(answers[0].messageJson, "\"the JSON text nests deeper than 512 levels\"");
    EXPECT_EQ(answers[1].messageJson, "\"first \xEF\xBF\xBD half\"");
  }
}

// One command may carry so much (a share of three 16 MiB texts took the host to 2 GB): past
// the bound it is answered with an error and never runs; the batch's other commands do, and a
// batch past its own bound is not read at all.
TEST_F(CommandQueueTest, CommandsAndBatchesPastTheirBoundAreRefused) {
  auto queue = vc->commandQueue();
  // Three of these are 3 * 5592406 = 16777218 bytes, two over the command bound, though each text
  // alone is well within it.
  const std::string third(kMaxCommandBytes / 3 + 1, 't');
  const std::string within(kMaxCommandBytes / 2, 'w');
  auto command = [](const char* id, Array arguments) { return Value(Array{Value(id), Value("Echo"), Value("echo"), Value(std::move(arguments))}); };
  // Together about 25 million bytes, below the batch bound of 33554432, so only the command bound
  // is at work here.
  queue->enqueueCommandBatch(*encodeJson(Value(Array{command("Large", {third, third, third}), command("Within", {within}),
                                                     command("Small", {"s"})})));
  queue->executePending();
  sim->loop().drain();
  EXPECT_EQ(echo().calls, (std::vector<std::string>{"Within", "Small"}));
  auto answers = page().callbacks();
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(answers[0].callbackId, "Large");
  EXPECT_EQ(answers[0].status, 8);
  EXPECT_EQ(answers[0].messageJson, "\"it carries more than 16777216 bytes\"");
  EXPECT_TRUE(logged("ERROR: command Large rejected: it carries more than 16777216 bytes"));

  echo().calls.clear();
  const std::string half(kMaxBatchBytes / 2, 'h');
  // About 50 million bytes in all. A keeps 64 bytes free for the rest of its command, yet it does
  // not run either, because the batch is refused as a whole.
  std::string batch = *encodeJson(Value(Array{command("A", {half.substr(0, kMaxCommandBytes - 64)}), command("B", {half}), command("C", {half})}));
  queue->enqueueCommandBatch(batch);
  queue->executePending();
  sim->loop().drain();
  EXPECT_TRUE(echo().calls.empty());
  EXPECT_TRUE(logged("ERROR: command batch of " + std::to_string(batch.size()) + " bytes rejected: it is longer than 33554432 bytes"));
}

// Names come from the page and can be of any length; the log keeps 200 characters and states the
// full size.
TEST_F(CommandQueueTest, UnknownNamesAreLoggedCutToABoundedLength) {
  auto queue = vc->commandQueue();
  std::string longName(1 << 20, 'n');
  queue->enqueueCommandBatch(*encodeJson(Value(Array{Value(Array{Value("x"), Value(longName), Value("echo"), Value(Array{})}),
                                                     Value(Array{Value("y"), Value("Echo"), Value(longName), Value(Array{})})})));
  queue->executePending();
  sim->loop().drain();
  std::string cut = std::string(200, 'n') + "... (1048576 bytes)";
  EXPECT_TRUE(logged("ERROR: Plugin '" + cut + "' not found, or is not a VYRPlugin. Check your plugin mapping in config.xml."));
  // One more than the 1048576 of the name, for the colon added to a method name.
  EXPECT_TRUE(logged("ERROR: Method '" + std::string(200, 'n') + "... (1048577 bytes)' not defined in Plugin 'Echo'"));
  for (const auto& line : sim->logLines()) EXPECT_LT(line.size(), 1000u);
}

// Each command takes 3 ms and the slice is 8 ms: after two commands 6 ms have passed, after the
// third 9 ms, and the run posts its continuation.
TEST_F(CommandQueueTest, RunYieldsAfterItsTimeSliceWhenMoreBatchesWait) {
  auto queue = vc->commandQueue();
  std::vector<std::string> ids;
  for (int i = 0; i < 100; ++i) ids.push_back("c" + std::to_string(i));
  Array batch;
  for (const auto& id : ids) batch.push_back(Value(Array{Value(id), Value("Echo"), Value("slow"), Value(Array{Value(0.003)})}));
  queue->enqueueCommandBatch(*encodeJson(Value(batch)));
  queue->enqueueCommandBatch(batchOf({"after"}, "slow"));
  queue->executePending();
  EXPECT_EQ(echo().calls.size(), 3u) << "more than 0.008 s of 0.003 s commands, then the run yields";
  // The drain carries the posted continuations through to the end, with nothing lost, repeated or
  // out of order, and the second batch last.
  sim->loop().drain();
  ids.push_back("after");
  EXPECT_EQ(echo().calls, ids);
}

TEST_F(CommandQueueTest, PokesOpenTheSequenceWithOneAndIgnoreStaleNumbers) {
  auto queue = vc->commandQueue();
  std::vector<std::string> fetched;
  // An ignored poke leaves its command in the page's queue, so the next accepted poke fetches it
  // too.
  for (long rc : {2, 1, 1, 3}) {
    page().queueCommand(Value("p" + std::to_string(rc)), "Echo", "echo");
    queue->processXhrExecBridgePoke(rc);
    sim->loop().drain();
  }
  // 2 is ignored; 1 fetches what 2 and 1 queued; the second 1 is ignored; 3 fetches the rest.
  EXPECT_EQ(echo().calls, (std::vector<std::string>{"p2", "p1", "p1", "p3"}));
  EXPECT_EQ(countLogged("Resetting plugins due to page load."), 1);
}

// An unknown service, an unknown method, text that is not JSON and an empty batch each have to
// leave the queue moving for "w" to run.
TEST_F(CommandQueueTest, BadCommandsAreLoggedAndTheRunGoesOn) {
  auto queue = vc->commandQueue();
  queue->enqueueCommandBatch(R"([["x","Nobody","echo",[]],["y","Echo","nope",[]],["z","Echo","echo",["ok"]]])");
  queue->enqueueCommandBatch("not json");
  queue->enqueueCommandBatch("[]");
  queue->enqueueCommandBatch(R"([["w","Echo","echo",["still runs"]]])");
  queue->executePending();
  EXPECT_TRUE(logged("ERROR: Plugin 'Nobody' not found, or is not a VYRPlugin. Check your plugin mapping in config.xml."));
  EXPECT_TRUE(logged("ERROR: Method 'nope:' not defined in Plugin 'Echo'"));
  EXPECT_EQ(echo().calls, (std::vector<std::string>{"z", "w"}));
  // Also shows that the run's guard has cleared the start time.
  EXPECT_FALSE(queue->currentlyExecuting());
}

// 0.02 s is 20 ms, over the 10 ms limit. Only the start of the number is compared, since its
// decimals may vary.
TEST_F(CommandQueueTest, SlowActionsAreReported) {
  send("s", "slow", {Value(0.02)});
  auto lines = sim->logLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with("THREAD WARNING: ['Echo'] took '20.") && l.ends_with("' ms. Plugin should use a background thread.");
  }));
}

// Covers both sides of the length limit, 100 and 101, a forbidden character, a missing identifier
// and the special "INVALID".
TEST_F(CommandQueueTest, CallbackIdentifiersAreChecked) {
  auto delegate = vc->commandDelegate();
  auto result = VYRPluginResult::messageAsString(VYRCommandStatus::Ok, "x");
  struct Row { std::optional<std::string> id; bool delivered; };
  for (const auto& row : std::initializer_list<Row>{{"Foo12.a_b-c", true},
                                                    {"it's", false},
                                                    {std::string(100, 'a'), true},
                                                    {std::string(101, 'a'), false},
                                                    {std::nullopt, false},
                                                    {"INVALID", false}}) {
    std::size_t before = page().callbacks().size();
    delegate->sendPluginResult(*result, row.id);
    sim->loop().drain();
    EXPECT_EQ(page().callbacks().size() - before, row.delivered ? 1u : 0u) << row.id.value_or("(none)");
  }
  // The three are the quote, the 101 characters and the missing identifier.
  EXPECT_EQ(countLogged("Invalid callback id received by sendPluginResult"), 3) << "INVALID is dropped silently";
}

// success and error do their own identifier check: the first call evaluates nothing and logs, the
// second adds the single new script.
TEST_F(CommandQueueTest, OlderServiceCallbacksCheckTheIdentifierToo) {
  auto result = VYRPluginResult::messageAsString(VYRCommandStatus::Ok, "x");
  std::size_t before = web().scripts().size();
  echo().success(*result, "a');alert(1);//");
  echo().error(*result, "ok_id");
  sim->loop().drain();
  EXPECT_TRUE(logged("Invalid callback id received by success"));
  ASSERT_EQ(web().scripts().size(), before + 1);
  EXPECT_NE(web().scripts().back().find("veyra.callbackError('ok_id',"), std::string::npos);
}

// The flag is written as 1 or 0 after the message; the number 7 stands there without quotes.
TEST_F(CommandQueueTest, KeepCallbackIsTheLastArgument) {
  auto result = VYRPluginResult::messageAsInt(VYRCommandStatus::Ok, 7);
  result->setKeepCallbackAsBool(true);
  vc->commandDelegate()->sendPluginResult(*result, "k");
  sim->loop().drain();
  EXPECT_EQ(web().scripts().back(), "veyra.require('veyra/exec').nativeCallback('k',1,7,1)");
}

// The two ways an answer can travel: posted to the main thread, or evaluated inside the running
// action.
TEST_F(CommandQueueTest, ResultsFromInsideAnActionComeAtOnceAndFromTheBackgroundLater) {
  send("bg", "later");
  EXPECT_EQ(delivered(), std::vector<std::string>{"bg"});
  // Sent from a background thread: evaluated on the main thread, after the event that sent it.
  page().queueCommand(Value("in"), "Echo", "echo");
  // No drain follows these two calls, so "in" can only have been delivered during the run itself.
  vc->commandQueue()->fetchCommandsFromJs();
  vc->commandQueue()->executePending();
  EXPECT_EQ(delivered(), (std::vector<std::string>{"bg", "in"})) << "an answer inside an action is evaluated before it returns";
}

// The error ends as one console line in the page, and the bridge still carries the next command.
TEST_F(CommandQueueTest, ThrowingScriptIsCaughtInThePage) {
  page().throws = [](std::string_view s) { return s == "boom();"; };
  vc->commandDelegate()->evalJs("boom();");
  sim->loop().drain();
  ASSERT_EQ(page().console().size(), 1u);
  EXPECT_TRUE(page().console()[0].starts_with("exeption nativeEvalAndFetch : "));
  send("after", "echo");
  EXPECT_EQ(delivered(), std::vector<std::string>{"after"});
}

// The folder part of a path is looked up below the content folder, and a path that climbs out of
// the bundle finds nothing.
TEST_F(CommandQueueTest, ResourcePathsAreLookedUpInTheContentFolder) {
  app.file("www/css/app.css", "body{}");
  auto delegate = vc->commandDelegate();
  EXPECT_EQ(delegate->pathForResource("css/app.css"), (app.path() / "www" / "css" / "app.css").string());
  EXPECT_EQ(delegate->pathForResource("index.html"), (app.path() / "www" / "index.html").string());
  EXPECT_EQ(delegate->pathForResource("../../../etc/passwd"), std::nullopt) << "nothing outside the bundle";
  // The tel address passes because the whitelist does not cover its scheme; the http one is
  // covered and refused.
  EXPECT_TRUE(delegate->URLIsWhitelisted(*Url::parse("tel:123")));
  EXPECT_FALSE(delegate->URLIsWhitelisted(*Url::parse("http://example.org/")));
}

// A service listens for resets sent in the name of its own web view: a post with another sender
// changes nothing.
TEST_F(CommandQueueTest, ResetsReachOnlyTheServicesOfThatWebView) {
  auto& service = echo();
  int before = service.resets;
  NotificationCenter::defaultCenter().post("VYRPluginResetNotification", nullptr, &service);
  EXPECT_EQ(service.resets, before);
  NotificationCenter::defaultCenter().post("VYRPluginResetNotification", nullptr, vc->webView.get());
  EXPECT_EQ(service.resets, before + 1);
  // Disposing a service also cuts its link to the delegate.
  service.dispose();
  EXPECT_EQ(service.commandDelegate(), nullptr);
}

}  // namespace
}  // namespace vyr
