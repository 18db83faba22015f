#include "host/VYRUserAgentUtil.h"

#include <deque>
#include <optional>
#include <utility>

#include "base/Format.h"
#include "host/NotificationCenter.h"
#include "platform/Fatal.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/ThreadChecks.h"

namespace vyr {
namespace {

struct UserAgentState {
  std::optional<std::string> cachedPlatformUserAgent;
  std::int64_t lastIssuedToken = 0;  // tokens are 1, 2, 3 ... and never reused
  std::int64_t lockHolderToken = 0;  // 0: the lock is free
  std::deque<VYRUserAgentUtil::LockRequest> waitingLockRequests;
};

// Process-wide, created on first use and kept until the process ends.
UserAgentState& state() {
  platform::assertMainThread();
  static UserAgentState instance;
  return instance;
}

void checkHolder(std::int64_t token, const UserAgentState& s) {
  // 0 names nobody, so it cannot pass for the holder of a free lock either; the usual text
  // would read "Got token 0, expected 0" there, which hides what went wrong.
  if (token == 0 && s.lockHolderToken == 0)
    platform::fatalAssertion("Got token 0 while nobody holds the lock: the caller has no token");
  if (token != s.lockHolderToken)
    platform::fatalAssertion(format("Got token %ld, expected %ld", {token, s.lockHolderToken}));
}

// Asked each time the cache is found empty; one subscription is kept, not one per asking.
void observeLocaleChanges() {
  static const int observer = 0;
  NotificationCenter& center = NotificationCenter::defaultCenter();
  center.removeObserver(&observer);
  center.addObserver(&observer, notifications::kLocaleDidChange, nullptr,
                     [](const Notification&) { VYRUserAgentUtil::onAppLocaleDidChange(); });
}

}  // namespace

std::string VYRUserAgentUtil::originalUserAgent() {
  UserAgentState& s = state();
  if (s.cachedPlatformUserAgent) return *s.cachedPlatformUserAgent;
  observeLocaleChanges();

  platform::Platform& p = platform::current();
  const platform::Device& device = p.device();
  std::string version = format("%@ %@ %@", {device.model(), device.systemVersion(), device.localeIdentifier()});
  platform::UserDefaults& defaults = p.userDefaults();
  auto storedVersion = defaults.stringForKey("Veyra-User-Agent-Version");
  s.cachedPlatformUserAgent = defaults.stringForKey("Veyra-User-Agent");

  // An empty text is no user agent: asking again next launch beats keeping it for good.
  if (!s.cachedPlatformUserAgent || s.cachedPlatformUserAgent->empty() || storedVersion != version) {
    auto webView = p.application().createWebView({});
    s.cachedPlatformUserAgent = webView->userAgent();
    if (!s.cachedPlatformUserAgent->empty()) {
      defaults.setObject("Veyra-User-Agent", Value(*s.cachedPlatformUserAgent));
      defaults.setObject("Veyra-User-Agent-Version", Value(version));
      defaults.synchronize();
    }
  }
  return *s.cachedPlatformUserAgent;
}

void VYRUserAgentUtil::onAppLocaleDidChange() { state().cachedPlatformUserAgent.reset(); }

void VYRUserAgentUtil::acquireLock(LockRequest request) {
  UserAgentState& s = state();
  if (s.lockHolderToken != 0) {
    s.waitingLockRequests.push_back(std::move(request));
    return;
  }
  s.lockHolderToken = ++s.lastIssuedToken;
  request(s.lockHolderToken);
}

void VYRUserAgentUtil::releaseLock(std::int64_t& lockToken) {
  if (lockToken == 0) return;
  UserAgentState& s = state();
  checkHolder(lockToken, s);
  // Cleared before the next holder runs: it may be this same owner, storing its new token in
  // this very variable, and clearing it afterwards would lose the lock for everyone.
  lockToken = 0;
  if (s.waitingLockRequests.empty()) {
    s.lockHolderToken = 0;
    return;
  }
  LockRequest next = std::move(s.waitingLockRequests.front());
  s.waitingLockRequests.pop_front();
  s.lockHolderToken = ++s.lastIssuedToken;
  logLine("Gave lock %ld", {s.lockHolderToken});
  next(s.lockHolderToken);
}

void VYRUserAgentUtil::setUserAgent(const std::string& text, std::int64_t lockToken) {
  checkHolder(lockToken, state());
  platform::current().userDefaults().registerDefaults(Object{{"UserAgent", Value(text)}});
}

}  // namespace vyr
