/*
 * Holds the one listener behind a mutex; a reader gets its own shared_ptr copy, so replacing the
 * listener cannot destroy it while a caller still uses it.
 */
#include "host/BridgeObserver.h"

#include <mutex>

namespace vyr {
namespace {

std::mutex& observerLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<BridgeObserver>& installed() {
  static std::shared_ptr<BridgeObserver> observer;
  return observer;
}

}  // namespace

void setBridgeObserver(std::shared_ptr<BridgeObserver> observer) {
  std::lock_guard lock(observerLock());
  installed() = std::move(observer);
}

std::shared_ptr<BridgeObserver> bridgeObserver() {
  std::lock_guard lock(observerLock());
  return installed();
}

}  // namespace vyr
