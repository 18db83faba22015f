#include "host/VYRInvokedUrlCommand.h"

#include <gtest/gtest.h>

#include "backends/sim/SimPlatform.h"
#include "base/Json.h"
#include "base/testing/ValueTestPrinter.h"

namespace vyr {
namespace {

using Lines = std::vector<std::string>;

class VYRInvokedUrlCommandTest : public ::testing::Test {
 protected:
  std::optional<VYRInvokedUrlCommand> fromJson(std::string_view entryText) {
    auto entry = parseJson(entryText);
    EXPECT_TRUE(entry) << entryText;
    return VYRInvokedUrlCommand::commandFromJson(entry.value_or(Value()));
  }

  std::shared_ptr<sim::SimPlatform> sim = sim::SimPlatform::install();
};

TEST_F(VYRInvokedUrlCommandTest, ReadsTheFourPositions) {
  std::optional<VYRInvokedUrlCommand> anonymous = fromJson(R"([null,"Device","getDeviceInfo",[]])");
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->callbackId(), std::nullopt);
  EXPECT_EQ(anonymous->className(), "Device");
  EXPECT_EQ(anonymous->methodName(), "getDeviceInfo");
  EXPECT_EQ(anonymous->arguments(), Array{});

  // The fifth element is extra and must be ignored without a log line.
  std::optional<VYRInvokedUrlCommand> named = fromJson(R"(["Camera12","Camera","takePicture",[50,{"a":[1]}],"extra"])");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->callbackId(), "Camera12");
  EXPECT_EQ(named->arguments(), (Array{50, Object{{"a", Array{1}}}}));
  EXPECT_EQ(sim->logLines(), Lines{});
}

TEST_F(VYRInvokedUrlCommandTest, DecodesByteBufferArgumentsOnly) {
  // Two of the seven arguments change: the second and the last. The others stay as they are: a
  // plain text, a map without data, a type in the wrong case, data that is a number, and a buffer
  // inside a list. In the last, the blank, the newline and the misplaced "=" are skipped, which
  // leaves "AAEC" and so the bytes 0, 1, 2.
  std::optional<VYRInvokedUrlCommand> command = fromJson(
      R"(["c","S","a",["x",{"VYRType":"ArrayBuffer","data":"AAEC"},{"VYRType":"ArrayBuffer"},)"
      R"({"VYRType":"arraybuffer","data":"AAEC"},{"VYRType":"ArrayBuffer","data":7},)"
      R"([{"VYRType":"ArrayBuffer","data":"AAEC"}],{"VYRType":"ArrayBuffer","data":"A A\nE=C"}]])");
  ASSERT_TRUE(command);
  EXPECT_EQ(command->arguments(),
            (Array{"x", Bytes{0, 1, 2}, Object{{"VYRType", "ArrayBuffer"}},
                   Object{{"VYRType", "arraybuffer"}, {"data", "AAEC"}},
                   Object{{"VYRType", "ArrayBuffer"}, {"data", 7}},
                   Array{Object{{"VYRType", "ArrayBuffer"}, {"data", "AAEC"}}}, Bytes{0, 1, 2}}));

  // Commands built without JSON are decoded too. "QQ" has no padding; its first 8 bits are
  // 01000001, which is 0x41.
  VYRInvokedUrlCommand built = VYRInvokedUrlCommand::initWithArguments(
      Array{Object{{"data", "QQ"}, {"VYRType", "ArrayBuffer"}}}, "id", "S", "a");
  EXPECT_EQ(built.arguments(), (Array{Bytes{0x41}}));
}

TEST_F(VYRInvokedUrlCommandTest, ArgumentAtIndexFallsBackToTheDefault) {
  auto with = [](Array arguments) { return VYRInvokedUrlCommand::initWithArguments(std::move(arguments), std::nullopt, "S", "a"); };
  // A number where text is wanted, a null and an index past the end each give the default; without
  // a default, the result is none.
  EXPECT_EQ(with({5}).argumentAtIndex(0, "d", ValueClass::Text), Value("d"));
  EXPECT_EQ(with({nullptr}).argumentAtIndex(0, "d", ValueClass::Text), Value("d"));
  EXPECT_EQ(with({1}).argumentAtIndex(3, "d"), Value("d"));
  EXPECT_EQ(with({nullptr}).argumentAtIndex(0), std::nullopt);
  EXPECT_EQ(with({}).argumentAtIndex(0), std::nullopt);
  EXPECT_EQ(with({"t"}).argumentAtIndex(0, "d", ValueClass::Text), Value("t"));
  // Booleans pass as numbers and come back as booleans, not as 1.
  EXPECT_EQ(with({true}).argumentAtIndex(0, 0, ValueClass::Number), Value(true));
  EXPECT_EQ(with({2.5}).argumentAtIndex(0, 0, ValueClass::Number), Value(2.5));
  EXPECT_EQ(with({Value(Array{1})}).argumentAtIndex(0, 0, ValueClass::Map), Value(0));
  EXPECT_EQ(with({Object{}}).argumentAtIndex(0, 0, ValueClass::Map), Value(Object{}));
  EXPECT_EQ(with({Value(Array{})}).argumentAtIndex(0, 0, ValueClass::List), Value(Array{}));
  EXPECT_EQ(with({Object{{"VYRType", "ArrayBuffer"}, {"data", ""}}}).argumentAtIndex(0, 0, ValueClass::Data),
            Value(Bytes{}));
  // Text that looks like base64 is not data: only a marked map is decoded, so the default comes
  // back.
  EXPECT_EQ(with({"AAEC"}).argumentAtIndex(0, 0, ValueClass::Data), Value(0));
  EXPECT_EQ(with({false}).argumentAtIndex(0, "d"), Value(false));  // false is a value, not an absence
}

TEST_F(VYRInvokedUrlCommandTest, MalformedEntriesAreRejectedWithTheReason) {
  struct Row { const char* entry; const char* logLine; };
  // Each row breaks one rule, and the logged reason shows which check refused the entry.
  for (auto [entry, logLine] : std::initializer_list<Row>{
           {R"({"a":1})", R"(ERROR: malformed command {"a":1} rejected: the entry is not a list)"},
           {R"("text")", R"(ERROR: malformed command "text" rejected: the entry is not a list)"},
           {R"(["cb","S","a"])", R"(ERROR: malformed command ["cb","S","a"] rejected: the entry has fewer than four elements)"},
           {R"([])", R"(ERROR: malformed command [] rejected: the entry has fewer than four elements)"},
           {R"([7,"S","a",[]])", R"(ERROR: malformed command [7,"S","a",[]] rejected: the callback id is neither text nor null)"},
           {R"([["x"],"S","a",[]])", R"(ERROR: malformed command [["x"],"S","a",[]] rejected: the callback id is neither text nor null)"},
           {R"(["cb",null,"a",[]])", R"(ERROR: malformed command ["cb",null,"a",[]] rejected: the service name is not text)"},
           {R"(["cb","S",1,[]])", R"(ERROR: malformed command ["cb","S",1,[]] rejected: the action name is not text)"},
           {R"(["cb","S","a",{}])", R"(ERROR: malformed command ["cb","S","a",{}] rejected: the arguments are not a list)"},
           {R"(["cb","S","a",null])", R"(ERROR: malformed command ["cb","S","a",null] rejected: the arguments are not a list)"},
       }) {
    // Cleared for each row, so that the comparison below sees exactly one line.
    sim->clearLog();
    EXPECT_EQ(fromJson(entry).has_value(), false) << entry;
    EXPECT_EQ(sim->logLines(), Lines{logLine});
  }
}

TEST_F(VYRInvokedUrlCommandTest, LongRejectedEntriesAreShortenedInTheLogAtACharacterBoundary) {
  // The 200th byte of the entry's JSON falls inside an "ä".
  std::string umlauts;
  for (int i = 0; i < 20; ++i) umlauts += "\xC3\xA4";
  // The text before the x's takes 15 bytes, and 184 x's bring it to 199, so the first two-byte "ä"
  // fills bytes 200 and 201. A cut at 200 would split it, so the log must stop at 199. The entry
  // is well-formed JSON but has text where the list of arguments belongs.
  std::string entry = "[\"cb\",\"S\",\"a\",\"" + std::string(184, 'x') + umlauts + "\"]";
  EXPECT_FALSE(fromJson(entry));
  ASSERT_EQ(sim->logLines().size(), 1u);
  const std::string prefix = "ERROR: malformed command ";
  // The suffix states the full size of the entry, not the size of the shortened part.
  const std::string suffix = "... (" + std::to_string(entry.size()) + " bytes) rejected: the arguments are not a list";
  const std::string line = sim->logLines()[0];
  ASSERT_GT(line.size(), prefix.size() + suffix.size());
  EXPECT_EQ(line.substr(0, prefix.size()), prefix);
  EXPECT_EQ(line.substr(line.size() - suffix.size()), suffix);
  EXPECT_EQ(line.substr(prefix.size(), line.size() - prefix.size() - suffix.size()), entry.substr(0, 199));
}

TEST_F(VYRInvokedUrlCommandTest, AnEntryThatCannotBeReadIsRejectedAloneWithItsCallback) {
  // The 520 brackets lie within the arguments list and the entry, 522 levels in all, so the entry
  // exceeds the limit of 512 even when it is parsed alone.
  const std::string deep = "[\"Deep1\",\"S\",\"x\",[" + std::string(520, '[') + std::string(520, ']') + "]]";
  struct Row {
    std::string text;
    std::vector<std::string> kept;  // callback ids of the entries kept
    std::vector<std::optional<std::string>> rejected;
    std::string reason;
  };
  // The rows cover a bad entry between two good ones, a bad one with a null callback, and a batch
  // with no good entry. A lone byte 0xE9 is not valid UTF-8, and 1e999 is beyond the largest
  // double, about 1.8e308.
  for (const auto& row : std::initializer_list<Row>{
           {"[[\"Ok1\",\"S\",\"x\",[]]," + deep + ",[\"Ok2\",\"S\",\"x\",[]]]", {"Ok1", "Ok2"}, {"Deep1"},
            "the JSON text nests deeper than 512 levels"},
           {"[[null,\"S\",\"x\",[\"\xE9\"]], [\"Ok\", \"S\", \"x\", []]]", {"Ok"}, {std::nullopt}, "the text is not valid UTF-8"},
           {"[[\"Bad\",\"S\",\"x\",[1e999]]]", {}, {"Bad"}, "invalid JSON: a number is malformed or out of range"},
       }) {
    sim->clearLog();
    std::vector<RejectedCommand> rejected;
    auto batch = commandBatchFromJson(row.text, &rejected);
    // A batch is returned even in the last row, where it is empty.
    ASSERT_TRUE(batch) << row.text.substr(0, 60);
    std::vector<std::string> kept;
    for (const Value& entry : *batch) kept.push_back(entry.asArray()[0].isString() ? entry.asArray()[0].asString() : "null");
    EXPECT_EQ(kept, row.kept);
    ASSERT_EQ(rejected.size(), row.rejected.size());
    for (std::size_t i = 0; i < rejected.size(); ++i) {
      EXPECT_EQ(rejected[i].callbackId, row.rejected[i]);
      EXPECT_EQ(rejected[i].reason, row.reason);
    }
    // One line per row: the failure to parse the batch as a whole is not logged when its entries
    // can be told apart.
    ASSERT_EQ(sim->logLines().size(), 1u);
    EXPECT_TRUE(sim->logLines()[0].starts_with("ERROR: command [")) << sim->logLines()[0];
    EXPECT_TRUE(sim->logLines()[0].ends_with("rejected: " + row.reason)) << sim->logLines()[0];
  }
}

TEST_F(VYRInvokedUrlCommandTest, BatchesMustBeNonEmptyLists) {
  std::optional<Array> batch = commandBatchFromJson(R"([["a","S","x",[]],[null,"T","y",[1]],"junk"])");
  ASSERT_TRUE(batch);
  EXPECT_EQ(batch->size(), 3u);  // a bad entry is rejected when its command is built
  EXPECT_EQ(sim->logLines(), Lines{});

  struct Row { std::string text; Lines logLines; };
  // The map logs one line and the number two, because the second look through vyr_JSONObject
  // accepts a map but refuses a bare number.
  for (const auto& [text, logLines] : std::initializer_list<Row>{
           {"[]", {"ERROR: command batch of 2 bytes rejected: it is empty"}},
           {R"({"a":[]})", {"ERROR: command batch of 8 bytes rejected: it is not a JSON list"}},
           {"5", {"NSString JSONObject error: the top-level value is neither a list nor a map",
                  "ERROR: command batch of 1 bytes rejected: it is not a JSON list"}},
       }) {
    sim->clearLog();
    EXPECT_EQ(commandBatchFromJson(text), std::nullopt) << text.substr(0, 40);
    EXPECT_EQ(sim->logLines(), logLines);
  }

  sim->clearLog();
  // The outer list is never closed, so the text cannot be split into entries, and the complete
  // first entry is lost with it.
  EXPECT_EQ(commandBatchFromJson(R"([["a","S","x",[]])"), std::nullopt);
  Lines lines = sim->logLines();
  ASSERT_EQ(lines.size(), 2u);
  // Only the start is compared, which leaves the parser free in how it words the detail.
  EXPECT_EQ(lines[0].rfind("NSString JSONObject error: invalid JSON: ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "ERROR: command batch of 17 bytes rejected: it is not a JSON list");
}

}  // namespace
}  // namespace vyr
