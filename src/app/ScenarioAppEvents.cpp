/*
 * Converts keyboard and opened-URL events to scenario lines and back; a writer puts the verb
 * first, while its reader takes only the words after it.
 */
#include "app/ScenarioAppEvents.h"

#include "app/ScenarioWords.h"

namespace vyr::scenario {

std::string writeKeyboardShow(double height) { return "keyboard.show " + scenarioNumber(height); }

Expected<double> readKeyboardShow(const std::string& rest) {
  auto read = readScenarioNumbers(rest, 1);
  // Negating the comparison refuses NaN along with 0 and negatives; with `<= 0`, NaN would pass.
  if (!read || !(read->numbers[0] > 0)) return fail("keyboard.show needs the keyboard's height");
  return read->numbers[0];
}

std::string writeOpenUrl(const std::optional<Url>& url) {
  return url ? "app.open-url " + url->absoluteString() : std::string("app.open-url");
}

Expected<std::optional<Url>> readOpenUrl(const std::string& rest) {
  if (rest.empty()) return std::optional<Url>();
  auto url = Url::parse(rest);
  if (!url) return fail("not a URL: " + rest);
  return url;
}

}  // namespace vyr::scenario
