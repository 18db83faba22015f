// Many shares at once: their attachments load on workers, each into its own folder, and every
// flow is handed to the main thread, which answers each callback once.
#include <gtest/gtest.h>

#include <set>

#include "plugins/testing/SharingTestSupport.h"

namespace vyr {
namespace {

class SharingThreadsTest : public testing::SharingServicesTest {};

TEST_F(SharingThreadsTest, ParallelAlbumSavesAnswerEachOnceOnTheMainThreadAndLeaveNoFiles) {
  start();
  sim->userDefaults().setObject("VYRPhotoAlbumSavesAllowed", true);  // the user allowed it earlier
  int offMain = 0;
  page().onCallback = [&](const sim::PageCallback&) {
    if (!sim->loop().isMainThread()) ++offMain;
  };
  const std::string picture = testing::dataUrl("image/png", testing::smallPng());
  constexpr int kShares = 60;
  for (int i = 0; i < kShares; ++i)
    page().queueCommand(Value("P" + std::to_string(i)), "Sharing", "saveToPhotoAlbum", {Value(Array{picture, picture})});
  auto request = std::make_shared<platform::UrlRequest>();
  request->url = *Url::parse("tandle://ready");
  request->mainDocumentUrl = request->url;
  web().navigate(request, platform::NavigationType::Other);
  sim->loop().drain();
  std::set<std::string> last;
  for (const auto& callback : page().callbacks()) {
    EXPECT_EQ(callback.status, 1) << callback.callbackId;
    if (!callback.keepCallback) {
      EXPECT_TRUE(last.insert(callback.callbackId).second) << callback.callbackId;
    }
  }
  EXPECT_EQ(page().callbacks().size(), 2u * kShares);
  EXPECT_EQ(last.size(), static_cast<std::size_t>(kShares));
  EXPECT_EQ(sim->photos().savedPhotos().size(), 2u * kShares);
  EXPECT_EQ(offMain, 0);
  EXPECT_TRUE(tmpFiles().empty());
}

}  // namespace
}  // namespace vyr
