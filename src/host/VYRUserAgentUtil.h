#pragma once
// The user agent of the process's web views and the lock that orders the containers using
// it. The web views take their user agent from one process-wide registered default, so a
// container must hold the lock from setting its user agent until its page has loaded.
// Class operations only; all of them run on the main thread.
#include <cstdint>
#include <functional>
#include <string>

namespace vyr {

class VYRUserAgentUtil {
 public:
  // Receives the token when the lock is given to it.
  using LockRequest = std::function<void(std::int64_t token)>;

  VYRUserAgentUtil() = delete;

  // The platform's own user agent, computed once per device model, system version and locale
  // and kept in the user defaults across launches.
  static std::string originalUserAgent();
  // The locale is part of what the base user agent depends on: forget the one of this run.
  static void onAppLocaleDidChange();

  // Calls the request with a new token at once when the lock is free, otherwise when every
  // earlier request has had its turn.
  static void acquireLock(LockRequest request);
  // Gives the lock up and sets the caller's variable to 0; a variable holding 0 holds nothing
  // and is ignored. A token that is not the holder's is a fatal assertion.
  static void releaseLock(std::int64_t& lockToken);
  // Sets the user agent that web views send from their next load on; only the holder may.
  static void setUserAgent(const std::string& text, std::int64_t lockToken);
};

}  // namespace vyr
