/*
 * Checks the sharing rules as tables of inputs and expected results, with no device or plugin
 * started. The helpers are chained as pairs, splitting before reading the rectangle and joining
 * before escaping, so a row covers both steps.
 */
#include "plugins/sharing/SharingRules.h"

#include <gtest/gtest.h>

namespace vyr {
namespace {

TEST(SharingRulesTest, PopupRectangleTakesExactlyFourIntegers) {
  struct Row {
    std::string coordinates;
    platform::Rect expected;
  };
  // Any count but four gives the zero rectangle. In the last row the leading blank and the plus
  // sign are accepted, "x" reads as 0 and 12.9 loses its fraction.
  for (const auto& row : {Row{"100,200,50,50", {100, 200, 50, 50}}, Row{"1,2,3", {}}, Row{"1,2,3,4,5", {}}, Row{"", {}},
                          Row{" -5, +7,x,12.9", {-5, 7, 0, 12}}}) {
    EXPECT_EQ(popupRectFromCoordinates(splitAtCommas(row.coordinates)), row.expected) << row.coordinates;
  }
  // The bottom centre of a 768 by 1024 view.
  EXPECT_EQ(defaultPopupRect({0, 0, 768, 1024}), (platform::Rect{184, 1024, 400, 400}));
  // 401 * 0.5 - 200 is 0.5, cut to 0.
  EXPECT_EQ(defaultPopupRect({0, 0, 401, 1000.7}), (platform::Rect{0, 1000, 400, 400}));
}

TEST(SharingRulesTest, BodyIsHtmlWhenATagLikeRunAppears) {
  struct Row {
    std::string body;
    bool html;
  };
  // The rule is loose: "a < b and c > d" passes as HTML, while "1 > 0 < 2" has no ">" after its
  // "<".
  for (const auto& row : {Row{"a <b>bold</b> word", true}, Row{"a < b and c > d", true}, Row{"no tags here", false},
                          Row{"<>", false}, Row{"1 > 0 < 2", false}, Row{"<<>", true}, Row{"x <", false}}) {
    EXPECT_EQ(looksLikeHtml(row.body), row.html) << row.body;
  }
}

TEST(SharingRulesTest, WhatsAppTextKeepsEveryCharacterAsText) {
  struct Row {
    std::optional<std::string> message, url;
    std::string expected;
  };
  // An empty message behaves like a missing one and leaves no leading blank; letters beyond ASCII
  // are escaped byte by byte.
  for (const auto& row : {
           Row{"C# and C++ = fun & games", std::nullopt, "whatsapp://send?text=C%23%20and%20C%2B%2B%20%3D%20fun%20%26%20games"},
           Row{"look", "https://x.org/?a=1&b=2", "whatsapp://send?text=look%20https%3A%2F%2Fx.org%2F%3Fa%3D1%26b%3D2"},
           Row{std::nullopt, "https://x.org", "whatsapp://send?text=https%3A%2F%2Fx.org"},
           Row{"", "https://x.org", "whatsapp://send?text=https%3A%2F%2Fx.org"},
           Row{std::nullopt, std::nullopt, "whatsapp://send?text="},
           Row{"gr\xC3\xBC\xC3\x9F", std::nullopt, "whatsapp://send?text=gr%C3%BC%C3%9F"},
       }) {
    EXPECT_EQ(whatsAppSendUrl(whatsAppText(row.message, row.url)), row.expected);
  }
}

}  // namespace
}  // namespace vyr
