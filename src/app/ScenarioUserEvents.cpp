/*
 * Writes and reads the scenario lines for navigations and alert presses. One table of type words
 * serves both directions, while the frame and gesture words are spelled out in the writer and in
 * the reader and have to be changed together. The writers' lines start with the verb; the readers
 * expect it to be taken off already.
 */
#include "app/ScenarioUserEvents.h"

#include <sstream>
#include <utility>
#include <vector>

#include "base/Text.h"

namespace vyr::scenario {
namespace {

const std::vector<std::pair<const char*, platform::NavigationType>>& typeWords() {
  static const std::vector<std::pair<const char*, platform::NavigationType>> words{
      {"link", platform::NavigationType::LinkClicked},   {"form", platform::NavigationType::FormSubmitted},
      {"back", platform::NavigationType::BackForward},   {"reload", platform::NavigationType::Reload},
      {"resubmit", platform::NavigationType::FormResubmitted}, {"other", platform::NavigationType::Other}};
  return words;
}

}  // namespace

std::string writeNavigation(const Navigation& navigation) {
  std::string line = "navigate " + navigation.url.absoluteString();
  // The type is written even when it is the default, so a user's click on a link gives `navigate
  // URL link user`.
  for (const auto& [word, type] : typeWords())
    if (type == navigation.type) line += std::string(" ") + word;
  if (navigation.frame) line += " frame";
  if (navigation.gesture == NavigationGesture::New) line += " user";
  if (navigation.gesture == NavigationGesture::Latest) line += " gesture";
  return line;
}

Expected<Navigation> readNavigation(const std::string& rest) {
  std::istringstream words(rest);
  std::string target, word;
  words >> target;
  auto url = Url::parse(target);
  if (!url) return fail("not a URL: " + target);
  // Words that are left out keep the struct's defaults: a clicked link, no frame, no gesture. The
  // words after the URL may come in any order.
  Navigation navigation{*url};
  while (words >> word) {
    bool known = true;
    if (word == "frame") navigation.frame = true;
    else if (word == "user" || word == "gesture") {
      // A second gesture word fails even when it repeats the first, whereas a second type word
      // simply replaces the one before.
      if (navigation.gesture != NavigationGesture::None) return fail("navigate takes one of user and gesture");
      navigation.gesture = word == "user" ? NavigationGesture::New : NavigationGesture::Latest;
    } else {
      known = false;
      for (const auto& [name, type] : typeWords())
        if (word == name) {
          navigation.type = type;
          known = true;
        }
    }
    if (!known) return fail("unknown navigation word '" + word + "'");
  }
  return navigation;
}

std::string writeAlertPress(long index) { return "alert.press " + std::to_string(index); }

Expected<long> readAlertPress(const std::string& rest) {
  // Only digits pass, so a sign, a space or a second word fails before the conversion.
  if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos) return fail("alert.press needs a button INDEX");
  return static_cast<long>(textLongLongValue(rest));
}

}  // namespace vyr::scenario
