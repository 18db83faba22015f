#pragma once
// Questions only the user answers: whether the app may do something the page asked for that
// reaches beyond the app (fill the user's folders, start another program). The user is asked
// once, in an alert; the answer is kept in the app's defaults under the question's key and
// given at once on later asks. While a question is up, further asks of it wait for its answer
// rather than stacking alerts. Main thread only.
#include <functional>
#include <string>

namespace vyr {

struct ConsentQuestion {
  std::string key;      // the app's defaults key that keeps the answer
  std::string message;  // what the app wants to do, as the user reads it
  std::string allowTitle;
};

class UserConsent {
 public:
  // Calls `answer` with true when the user allows it (now, when the answer is kept, else once
  // the user pressed a button; no answer, an alert taken away, refuses without being kept).
  static void ask(const ConsentQuestion& question, std::function<void(bool allowed)> answer);
};

}  // namespace vyr
