/*
 * Sends page calls to the plugin on the simulated platform, then checks the answers by callback id
 * and the state of the simulated pasteboard.
 */
#include "Clipboard.h"

#include <gtest/gtest.h>

#include "host/testing/HostTestFixture.h"

namespace {

using vyr::Value;
using vyr::VYRCommandStatus;

class ClipboardTest : public vyr::testing::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // The declaration comes before declaredFeatures() is put into the config, and both before
    // start().
    declareService<Clipboard>("Clipboard", "Clipboard");
    app.config(declaredFeatures());
    start();
  }
  // The one answer for the callback.
  vyr::sim::PageCallback answer(const std::string& id) {
    auto got = answers(id);
    EXPECT_EQ(got.size(), 1u) << id;
    // A failed EXPECT_EQ does not end the test, so an empty list gives a blank callback instead of
    // an out-of-range read.
    return got.empty() ? vyr::sim::PageCallback{} : got[0];
  }
};

TEST_F(ClipboardTest, ReadsTheTextOrNullWhenThereIsNone) {
  call("Clipboard", "read1", "readText");
  EXPECT_EQ(answer("read1").status, static_cast<int>(VYRCommandStatus::Ok));
  EXPECT_EQ(answer("read1").message, Value()) << "an empty clipboard reads as null";
  sim->app().pasteboard = "copied elsewhere";
  call("Clipboard", "read2", "readText");
  EXPECT_EQ(answer("read2").message, Value("copied elsewhere"));
}

TEST_F(ClipboardTest, WritesTextAndRefusesAnythingElse) {
  call("Clipboard", "write1", "writeText", {Value("from the page")});
  EXPECT_EQ(answer("write1").status, static_cast<int>(VYRCommandStatus::Ok));
  // ASSERT rather than EXPECT, because the next line indexes the first write.
  ASSERT_EQ(sim->app().pasteboardWrites.size(), 1u);
  EXPECT_EQ(sim->app().pasteboardWrites[0].first, "from the page");
  for (const Value& bad : {Value(42), Value(), Value(vyr::Array{Value("a")})}) {
    call("Clipboard", "write2", "writeText", {bad});
    // All three rounds reuse the id write2, so back() takes the latest answer; answer() expects
    // exactly one.
    auto refused = answers("write2").back();
    EXPECT_EQ(refused.status, static_cast<int>(VYRCommandStatus::Error));
    EXPECT_EQ(refused.message, Value("writeText takes a text"));
  }
  EXPECT_EQ(sim->app().pasteboardWrites.size(), 1u) << "a refused write leaves the clipboard alone";
}

}  // namespace
