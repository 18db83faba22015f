/*
 * Checks the JSON and script texts that a plugin result produces, the log lines written on the
 * way, and reading one result from several threads. Results are built through the class functions
 * and their texts compared character by character. Several tests also compare the whole simulated
 * log, so a stray log line fails them just as a wrong text does. The platform is installed again
 * for each test, but the verbose switch belongs to the process, so the test that turns it on must
 * turn it off again.
 */
#include "host/VYRPluginResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "backends/sim/SimPlatform.h"
#include "base/testing/ValueTestPrinter.h"

namespace vyr {
namespace {

using Lines = std::vector<std::string>;
using S = VYRCommandStatus;

class VYRPluginResultTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so install() runs before each one and the
  // expected logs list only that test's own lines.
  std::shared_ptr<sim::SimPlatform> sim = sim::SimPlatform::install();
};

TEST_F(VYRPluginResultTest, EachConstructorSendsItsMessageForm) {
  struct Row { VYRPluginResult::Pointer result; const char* json; };
  // The rows cover the edges of each form. NaN and infinity have no JSON number and become null.
  // Dictionary keys keep the order given, so "b" stays before "a". U+2028 comes out as a
  // six-character escape, because the raw string leaves the backslash alone. The bytes FF FE give
  // the sextets 63, 63 and 56, hence "//4=". A byte that is not valid UTF-8 is replaced by U+FFFD,
  // the bytes EF BF BD.
  for (const auto& [result, json] : std::initializer_list<Row>{
           {VYRPluginResult::resultWithStatus(S::Ok), "null"},
           {VYRPluginResult::init(), "null"},
           {VYRPluginResult::messageAsString(S::Ok, "say \"hi\" \\ bye"), R"("say \"hi\" \\ bye")"},
           {VYRPluginResult::messageAsString(S::Ok, "line\u2028end"), R"("line\u2028end")"},
           {VYRPluginResult::messageAsArray(S::Ok, Array{1, "a", nullptr}), R"([1,"a",null])"},
           {VYRPluginResult::messageAsInt(S::Ok, -2147483647 - 1), "-2147483648"},
           {VYRPluginResult::messageAsDouble(S::Ok, 0.1), "0.1"},
           {VYRPluginResult::messageAsDouble(S::Ok, NAN), "null"},
           {VYRPluginResult::messageAsDouble(S::Ok, -INFINITY), "null"},
           {VYRPluginResult::messageAsBool(S::Ok, false), "false"},
           {VYRPluginResult::messageAsBool(S::Ok, true), "true"},
           {VYRPluginResult::messageAsDictionary(S::Ok, Object{{"b", 1}, {"a", Array{}}}), R"({"b":1,"a":[]})"},
           {VYRPluginResult::messageAsArrayBuffer(S::Ok, Bytes{}), R"({"VYRType":"ArrayBuffer","data":""})"},
           {VYRPluginResult::messageAsArrayBuffer(S::Ok, Bytes{0xFF, 0xFE}), R"({"VYRType":"ArrayBuffer","data":"//4="})"},
           {VYRPluginResult::messageAsMultipart(S::Ok, Array{Bytes{1, 2}, "x", 3}),
            R"({"VYRType":"MultiPart","messages":[{"VYRType":"ArrayBuffer","data":"AQI="},"x",3]})"},
           {VYRPluginResult::messageToErrorObject(S::Error, 20), R"({"code":20})"},
           {VYRPluginResult::initWithStatus(S::Ok, Value("\xFF")), "\"\xEF\xBF\xBD\""},
       }) {
    // An empty optional never equals a text, so a failed encoding fails here too.
    EXPECT_EQ(result->argumentsAsJSON(), json);
    EXPECT_FALSE(result->keepCallback());
  }
  EXPECT_EQ(sim->logLines(), Lines{});
}

TEST_F(VYRPluginResultTest, StatusValuesAndTexts) {
  struct Row { S status; int number; const char* text; };
  // The page receives these numbers, so renumbering a status would change what existing pages see.
  for (auto [status, number, text] : std::initializer_list<Row>{
           {S::NoResult, 0, "No result"}, {S::Ok, 1, "OK"}, {S::ClassNotFound, 2, "Class not found"},
           {S::IllegalAccess, 3, "Illegal access"}, {S::InstantiationError, 4, "Instantiation error"},
           {S::MalformedUrl, 5, "Malformed url"}, {S::IoError, 6, "IO error"}, {S::InvalidAction, 7, "Invalid action"},
           {S::JsonError, 8, "JSON error"}, {S::Error, 9, "Error"}}) {
    EXPECT_EQ(static_cast<int>(status), number);
    EXPECT_EQ(VYRPluginResult::statusText(status), text);
    EXPECT_EQ(VYRPluginResult::resultWithStatus(status)->status(), status);
  }
  // 10 and -1 lie just outside the range on either side. The enum has a fixed underlying type, so
  // both casts are well defined and statusText must have an answer for them.
  EXPECT_EQ(VYRPluginResult::statusText(static_cast<S>(10)), "");
  EXPECT_EQ(VYRPluginResult::statusText(static_cast<S>(-1)), "");
  EXPECT_EQ(VYRPluginResult::init()->status(), S::NoResult);
  // An absent message is nullopt here, though argumentsAsJSON writes it as "null".
  EXPECT_EQ(VYRPluginResult::init()->message(), std::nullopt);
}

TEST_F(VYRPluginResultTest, WholeResultAndCallbackScripts) {
  VYRPluginResult::Pointer result = VYRPluginResult::messageAsDictionary(S::Ok, Object{{"x", 1}});
  result->setKeepCallbackAsBool(true);
  // Two spaces per level, keys in this fixed order. The callback scripts embed the same text with
  // its line breaks.
  const char* whole = "{\n  \"status\": 1,\n  \"message\": {\n    \"x\": 1\n  },\n  \"keepCallback\": true\n}";
  EXPECT_EQ(result->toJSONString(), whole);
  EXPECT_EQ(result->toSuccessCallbackString("Geo7"), std::string("veyra.callbackSuccess('Geo7',") + whole + ");");
  EXPECT_EQ(result->toErrorCallbackString("Geo7"), std::string("veyra.callbackError('Geo7',") + whole + ");");
  // Without a message the key is still written, with null as its value.
  EXPECT_EQ(VYRPluginResult::resultWithStatus(S::NoResult)->toJSONString(),
            "{\n  \"status\": 0,\n  \"message\": null,\n  \"keepCallback\": false\n}");
  EXPECT_EQ(sim->logLines(), Lines{});
}

TEST_F(VYRPluginResultTest, CallbackIdCannotBreakOutOfItsQuotes) {
  std::shared_ptr<const VYRPluginResult> result = VYRPluginResult::resultWithStatus(S::Ok);
  // Only the id differs between the scripts below, so the rest is made once from the result
  // itself.
  std::string tail = std::string(",") + *result->toJSONString() + ");";
  // The quote in the id gets a backslash; unescaped, it would end the literal after "a" and leave
  // alert(1) as code.
  EXPECT_EQ(result->toSuccessCallbackString("a');alert(1);//"), "veyra.callbackSuccess('a\\');alert(1);//'" + tail);
  // The backslash is doubled, and the line feed and U+2029 become escapes, since a raw line break
  // may not stand inside a quoted JavaScript literal.
  EXPECT_EQ(result->toErrorCallbackString("b\\\n\u2029"), "veyra.callbackError('b\\\\\\x0a\\u2029'" + tail);
  EXPECT_EQ(result->toSuccessCallbackString("Foo12.a_b-c"), "veyra.callbackSuccess('Foo12.a_b-c'" + tail);
}

TEST_F(VYRPluginResultTest, UnencodableMessagesGiveNoneAndALogLine) {
  // initWithStatus keeps the message as given, so the bytes are not wrapped in a map as
  // messageAsArrayBuffer would do.
  VYRPluginResult::Pointer result = VYRPluginResult::initWithStatus(S::Ok, Value(Bytes{1}));
  EXPECT_EQ(result->argumentsAsJSON(), std::nullopt);
  EXPECT_EQ(result->toJSONString(), std::nullopt);
  // The script is made even when the JSON fails, with "(null)" in the place of the result.
  EXPECT_EQ(result->toSuccessCallbackString("c1"), "veyra.callbackSuccess('c1',(null));");
  // Bytes nested in a multipart member are not converted and cannot be sent.
  EXPECT_EQ(VYRPluginResult::messageAsMultipart(S::Ok, Array{Value(Array{Bytes{1}})})->argumentsAsJSON(), std::nullopt);
  // One line for each failed encoding: the second "toJSONString" line comes from the success
  // script, which encodes the whole result itself.
  EXPECT_EQ(sim->logLines(), (Lines{"NSArray JSONString error: a byte buffer has no JSON form",
                                    "toJSONString error: a byte buffer has no JSON form",
                                    "toJSONString error: a byte buffer has no JSON form",
                                    "NSArray JSONString error: a byte buffer has no JSON form"}));
}

TEST_F(VYRPluginResultTest, VerboseLogsEachTextMade) {
  EXPECT_FALSE(VYRPluginResult::isVerbose());
  VYRPluginResult::Pointer result = VYRPluginResult::messageAsInt(S::Error, 3);
  const std::string whole = "{\n  \"status\": 9,\n  \"message\": 3,\n  \"keepCallback\": false\n}";
  result->toSuccessCallbackString("c");
  EXPECT_EQ(sim->logLines(), Lines{});

  // Setting the switch on another thread and reading it here shows that it is not kept per thread.
  std::thread([] { VYRPluginResult::setVerbose(true); }).join();
  EXPECT_TRUE(VYRPluginResult::isVerbose());
  result->toJSONString();
  result->toSuccessCallbackString("c");
  result->toErrorCallbackString("c");
  result->argumentsAsJSON();
  // Four calls give five lines, because each script logs the JSON it contains before logging
  // itself, while argumentsAsJSON logs nothing.
  EXPECT_EQ(sim->logLines(), (Lines{"PluginResult:toJSONString - " + whole,
                                    "PluginResult:toJSONString - " + whole,
                                    "PluginResult toSuccessCallbackString: veyra.callbackSuccess('c'," + whole + ");",
                                    "PluginResult:toJSONString - " + whole,
                                    "PluginResult toErrorCallbackString: veyra.callbackError('c'," + whole + ");"}));
  // The switch outlives this test; left on, it would add lines to the logs that other tests
  // compare.
  VYRPluginResult::setVerbose(false);
}

TEST_F(VYRPluginResultTest, ASentResultIsReadFromSeveralThreadsAtOnce) {
  VYRPluginResult::Pointer built = VYRPluginResult::messageAsMultipart(S::Ok, Array{Bytes{1, 2, 3}, "text", 1.5});
  built->setKeepCallbackAsBool(true);
  std::shared_ptr<const VYRPluginResult> sent = built;
  // Made before the threads start, so that 4 times 200 concurrent readings have a fixed text to
  // match.
  const std::optional<std::string> expected = sent->argumentsAsJSON();
  ASSERT_TRUE(expected);
  std::vector<std::thread> readers;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      for (int i = 0; i < 200; ++i)
        if (sent->argumentsAsJSON() != expected || !sent->toJSONString()) ++mismatches;
    });
  // The threads refer to locals of this test, so they must end before the count is read and the
  // locals go.
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace vyr
