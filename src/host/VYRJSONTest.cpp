/*
 * Runs the bridge's JSON and base64 functions against a simulated platform and compares both their
 * results and the lines they log. The fixture installs a SimPlatform for each test, and the log
 * grows until the test ends, so an expected list covers the calls made so far, in order. An empty
 * list therefore proves that the successful calls before it logged nothing.
 */
#include "host/VYRJSON.h"

#include <gtest/gtest.h>

#include "backends/sim/SimPlatform.h"
#include "base/testing/ValueTestPrinter.h"

namespace vyr {
namespace {

using Lines = std::vector<std::string>;

class VYRJSONTest : public ::testing::Test {
 protected:
  std::shared_ptr<sim::SimPlatform> sim = sim::SimPlatform::install();
};

TEST_F(VYRJSONTest, ListsAreCompactAndMapsPretty) {
  EXPECT_EQ(vyr_JSONString(Array{1, "a", Object{{"k", true}}}), R"([1,"a",{"k":true}])");
  EXPECT_EQ(vyr_JSONString(Object{{"k", Array{1}}}), "{\n  \"k\": [\n    1\n  ]\n}");
  EXPECT_EQ(sim->logLines(), Lines{});
}

TEST_F(VYRJSONTest, EncodingFailuresAreLoggedAndGiveNone) {
  // A byte buffer fails wherever it stands, as a list member here and as a map value below. The
  // one below is empty, so the kind of the value decides and not its content.
  EXPECT_EQ(vyr_JSONString(Array{Bytes{1}}), std::nullopt);
  EXPECT_EQ(vyr_JSONString(Object{{"b", Bytes{}}}), std::nullopt);
  EXPECT_EQ(sim->logLines(), (Lines{"NSArray JSONString error: a byte buffer has no JSON form",
                                    "NSDictionary JSONString error: a byte buffer has no JSON form"}));
}

TEST_F(VYRJSONTest, ObjectNeedsAListOrAMapAtTheTopWhileFragmentTakesAnyValue) {
  EXPECT_EQ(vyr_JSONObject(R"([1,{"a":null}])"), Value(Array{1, Object{{"a", nullptr}}}));
  EXPECT_EQ(vyr_JSONObject(R"({"a":[]})"), Value(Object{{"a", Array{}}}));
  EXPECT_EQ(vyr_JSONFragment("\"x\""), Value("x"));
  EXPECT_EQ(vyr_JSONFragment("5"), Value(5));
  EXPECT_EQ(vyr_JSONFragment("null"), Value());
  EXPECT_EQ(sim->logLines(), Lines{});

  // The same kinds of value that the fragment reader took above are refused here, one log line for
  // each of the four texts.
  for (const char* bare : {"\"x\"", "5", "null", "true"}) EXPECT_EQ(vyr_JSONObject(bare), std::nullopt) << bare;
  EXPECT_EQ(sim->logLines(), Lines(4, "NSString JSONObject error: the top-level value is neither a list nor a map"));
}

TEST_F(VYRJSONTest, ParseFailuresOfBothReadersLogTheSameLine) {
  // The byte FF cannot occur in UTF-8. In the next case C3 opens a two-byte sequence, but a
  // closing quote follows where the second byte must stand.
  EXPECT_EQ(vyr_JSONObject("[\"\xFF\"]"), std::nullopt);
  EXPECT_EQ(vyr_JSONFragment("\"\xC3\""), std::nullopt);
  // The 600 brackets are balanced, so the depth beyond 512 is the one reason to refuse this text.
  EXPECT_EQ(vyr_JSONObject(std::string(600, '[') + std::string(600, ']')), std::nullopt);
  EXPECT_EQ(vyr_JSONFragment(""), std::nullopt);
  EXPECT_EQ(sim->logLines(), (Lines{"NSString JSONObject error: the text is not valid UTF-8",
                                    "NSString JSONObject error: the text is not valid UTF-8",
                                    "NSString JSONObject error: the JSON text nests deeper than 512 levels",
                                    "NSString JSONObject error: the text holds no JSON value"}));
}

TEST_F(VYRJSONTest, Base64UnderTheBridgeNames) {
  EXPECT_EQ(vyr_base64EncodedString(Bytes{0, 1, 2, 0xFF}), "AAEC/w==");
  // AAEC decodes to 0, 1, 2. The line break is skipped, and the padding left over adds no byte.
  EXPECT_EQ(vyr_dataFromBase64String("AAEC\n=="), (Bytes{0, 1, 2}));
}

TEST_F(VYRJSONTest, SecondNamesAnswerAsTheFirst) {
  Array list{1, "a"};
  EXPECT_EQ(JSONString(list), "[1,\"a\"]");
  EXPECT_EQ(JSONString(Object{{"k", 1}}), vyr_JSONString(Object{{"k", 1}}));
  EXPECT_EQ(JSONObject("[true]"), vyr_JSONObject("[true]"));
  EXPECT_EQ(JSONObject("7"), std::nullopt);
  EXPECT_EQ(JSONFragment("7"), std::optional<Value>(Value(7)));
  EXPECT_EQ(base64EncodedString(Bytes{0xFF}), "/w==");
  EXPECT_EQ(dataFromBase64String("/w=="), (Bytes{0xFF}));
}

}  // namespace
}  // namespace vyr
