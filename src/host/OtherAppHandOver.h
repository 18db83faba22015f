#pragma once
// Handing URLs to other programs (a telephone link, a mail address, an app's own scheme): only
// as the user wants it. A hand-over needs a gesture of the user that no hand-over used yet, so
// one click starts one program however many URLs the page then tries; and the first hand-over
// of each scheme asks the user (the answer kept per app and scheme, UserConsent). A mailto: URL
// keeps only the fields a mail composer takes, never a file to attach. One per container;
// main thread only.
#include <cstdint>
#include <functional>
#include <optional>

#include "base/Url.h"

namespace vyr {

class OtherAppHandOver {
 public:
  // Hands `url` to the program that opens it, when `gesture` (the user's gesture it comes from,
  // numbered as the web view numbers them) is one no hand-over used, and the user allows the
  // scheme. `done`, when given, hears whether it was handed over, now or once the user answered.
  void handOver(const Url& url, std::optional<std::uint64_t> gesture, std::function<void(bool handed)> done = {});

  // The URL as a mail composer takes it: to (the path), cc, bcc, subject and body, the other
  // fields of the query left out. Other URLs are unchanged.
  static Url composerFieldsOnly(const Url& url);

 private:
  std::optional<std::uint64_t> usedGesture_;
};

}  // namespace vyr
