// Backups from the background (the app going to the background, again and again) while the
// page asks for backups on the main thread: they take turns, and every backup is whole.
#include <gtest/gtest.h>

#include "host/testing/WebStorageTestSupport.h"

namespace vyr {
namespace {

class WebStorageThreadsTest : public testing::WebStorageTest {};

TEST_F(WebStorageThreadsTest, BackgroundAndMainThreadBackupsTakeTurns) {
  configure();
  write(liveLocalStorage(), "0");
  write(indexedDbFile(), "0");
  launch();
  testing::SqliteTestDatabase engine(liveLocalStorage());
  for (int round = 1; round <= 20; ++round) {
    engine.set("counter", std::to_string(round));
    NotificationCenter::defaultCenter().post(notifications::kAppDidEnterBackground);
    call("LocalStorage", "B" + std::to_string(round), "backup");
  }
  sim->background().waitIdle();
  EXPECT_EQ(read(localStorageBackup()), "20");
  EXPECT_EQ(read(indexedDbBackup() / "D1" / "IndexedDB.sqlite3"), "0");
  for (int round = 1; round <= 20; ++round) {
    for (const auto& answer : answers("B" + std::to_string(round)))
      EXPECT_EQ(answer.status, 1) << (answer.message ? answer.message->asString() : "");
  }
}

}  // namespace
}  // namespace vyr
