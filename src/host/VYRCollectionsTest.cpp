/*
 * Checks the collection helpers on small literal lists and maps, with no host set up around them.
 * Several tests walk a table of rows and stream the index or key into the failure message, so a
 * failing row identifies itself. The tables mix ordinary values with null, absent and wrong-kind
 * entries, because those decide when a default or a false answer is due.
 */
#include "host/VYRCollections.h"

#include <gtest/gtest.h>

#include "base/testing/ValueTestPrinter.h"

namespace vyr {
namespace {

TEST(VYRCollectionsTest, QueueTakesFromTheFrontAndAddsAtTheBack) {
  Array queue;
  EXPECT_EQ(queueHead(queue), nullptr);
  EXPECT_EQ(dequeue(queue), std::nullopt);
  EXPECT_EQ(pop(queue), std::nullopt);
  enqueue(queue, "a");
  enqueue(queue, 2);
  enqueue(queue, Array{"c"});
  ASSERT_NE(queueHead(queue), nullptr);
  EXPECT_EQ(*queueHead(queue), Value("a"));
  EXPECT_EQ(dequeue(queue), Value("a"));
  EXPECT_EQ(pop(queue), Value(2));
  // The list added last is still one element holding a list; enqueue does not splice its contents
  // into the queue.
  EXPECT_EQ(queue, (Array{Value(Array{"c"})}));
}

TEST(VYRCollectionsTest, ObjectAtIndexFallsBackOnMissingAndNull) {
  const Array list{1, nullptr, "x"};
  struct Row { std::size_t index; Value expected; };
  // Index 1 holds null and index 3 is the first one past the end, so the default is reached by
  // both routes.
  for (const auto& [index, expected] : std::initializer_list<Row>{{0, 1}, {1, "d"}, {2, "x"}, {3, "d"}, {99, "d"}}) {
    EXPECT_EQ(objectAtIndex(list, index, "d"), expected) << index;
  }
}

TEST(VYRCollectionsTest, ExistsValueComparesTextsIgnoringCase) {
  // The city needs lower-casing beyond ASCII: folding A to Z alone would leave "Ä" and "ä"
  // different.
  const Object map{{"mode", "Fast"}, {"city", "ÄRHUS"}, {"n", 1}, {"none", nullptr}};
  EXPECT_TRUE(existsValue(map, "fast", "mode"));
  EXPECT_TRUE(existsValue(map, "FAST", "mode"));
  EXPECT_TRUE(existsValue(map, "ärhus", "city"));
  EXPECT_FALSE(existsValue(map, "slow", "mode"));
  EXPECT_FALSE(existsValue(map, "fast", "Mode"));  // keys are exact
  EXPECT_FALSE(existsValue(map, "1", "n"));        // a number is no text
  // An empty text must not match a null value or an absent key, though both might be taken for
  // empty.
  EXPECT_FALSE(existsValue(map, "", "none"));
  EXPECT_FALSE(existsValue(map, "", "absent"));
}

TEST(VYRCollectionsTest, IntegerValueReadsNumbersAndTexts) {
  const Object map{{"int", 7}, {"real", -2.9}, {"yes", true}, {"text", " 42px"}, {"word", "abc"},
                   {"null", nullptr}, {"list", Array{1}}, {"huge", 1e300}};
  struct Row { const char* key; std::int64_t expected; };
  // The default -1 tells the two failures apart: "abc" is a text and reads as 0, while null, a
  // list and an absent key give -1. The real -2.9 is cut towards zero to -2, and 1e300 saturates
  // instead of overflowing.
  for (auto [key, expected] : std::initializer_list<Row>{
           {"int", 7}, {"real", -2}, {"yes", 1}, {"text", 42}, {"word", 0}, {"null", -1}, {"list", -1},
           {"absent", -1}, {"huge", INT64_MAX}}) {
    EXPECT_EQ(integerValueForKey(map, key, -1), expected) << key;
  }
}

TEST(VYRCollectionsTest, IntegerValueWithRangeRaisesThenLowers) {
  const Object map{{"low", 1}, {"mid", 5}, {"high", 50}, {"negative", -3}};
  struct Row { const char* key; IntegerRange range; std::int64_t expected; };
  // The absent row gets the default 4, which already lies within {2, 10}. The value -3 becomes 0
  // under {0, 10} but stays as it is under {-5, 10}, which shows a signed comparison.
  for (auto [key, range, expected] : std::initializer_list<Row>{
           {"low", {2, 10}, 2}, {"mid", {2, 10}, 5}, {"high", {2, 10}, 10}, {"negative", {0, 10}, 0},
           {"negative", {-5, 10}, -3}, {"absent", {2, 10}, 4}, {"mid", {8, 6}, 6}}) {
    EXPECT_EQ(integerValueForKey(map, key, 4, range), expected) << key;
  }
}

TEST(VYRCollectionsTest, TypeReadings) {
  // A boolean counts as a number in these readings, and a map matches none of the four kinds.
  const Object map{{"list", Array{}}, {"null", nullptr}, {"number", 1.5}, {"flag", false}, {"text", "t"}, {"map", Object{}}};
  struct Row { const char* key; bool isArray, isNull, isNumber, isString; };
  for (auto row : std::initializer_list<Row>{{"list", true, false, false, false},
                                             {"null", false, true, false, false},
                                             {"number", false, false, true, false},
                                             {"flag", false, false, true, false},
                                             {"text", false, false, false, true},
                                             {"map", false, false, false, false},
                                             {"absent", false, false, false, false}}) {
    EXPECT_EQ(valueForKeyIsArray(map, row.key), row.isArray) << row.key;
    EXPECT_EQ(valueForKeyIsNull(map, row.key), row.isNull) << row.key;
    EXPECT_EQ(valueForKeyIsNumber(map, row.key), row.isNumber) << row.key;
    EXPECT_EQ(valueForKeyIsString(map, row.key), row.isString) << row.key;
    if (map.contains(row.key)) {
      // Each flag starts as the opposite of its expected value, so one that is never written fails
      // the comparison.
      bool isArray = !row.isArray, isNull = !row.isNull, isNumber = !row.isNumber, isString = !row.isString;
      EXPECT_TRUE(typeValueForKey(map, row.key, &isArray, &isNull, &isNumber, &isString));
      EXPECT_EQ((std::array{isArray, isNull, isNumber, isString}),
                (std::array{row.isArray, row.isNull, row.isNumber, row.isString})) << row.key;
    }
  }
  bool untouched = true;
  EXPECT_TRUE(typeValueForKey(map, "absent", &untouched, nullptr, nullptr, nullptr));
  EXPECT_TRUE(untouched);
  // Null pointers stand for flags the caller does not want, and must be skipped even though the
  // key is present.
  EXPECT_TRUE(typeValueForKey(map, "text", nullptr, nullptr, nullptr, &untouched));
}

TEST(VYRCollectionsTest, LowercaseKeysLaterKeyWins) {
  Object lowered = dictionaryWithLowercaseKeys(Object{{"Name", 1}, {"ÜBER", 2}, {"NAME", 3}, {"x", 4}});
  EXPECT_EQ(Value(lowered), Value(Object{{"name", 3}, {"über", 2}, {"x", 4}}));
  ASSERT_EQ(lowered.size(), 3u);
  // The merged entry keeps the place of the first key, "Name", although its value comes from the
  // later "NAME".
  EXPECT_EQ(lowered.begin()->first, "name");
}

}  // namespace
}  // namespace vyr
