// What the page's script throws and nobody catches reaches the host's log, as the console's
// errors do: uncaught errors and unhandled promise rejections, each with where it came from.
#include <algorithm>

#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

TEST_F(HostStory, UncaughtErrorsAndUnhandledRejectionsAreLoggedWithTheirOrigin) {
  writeApp("", R"(<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body>
<script>
document.addEventListener('deviceready', function () {
  setTimeout(function () { window.thrown = true; missingFunction(); }, 0);
  Promise.reject(new Error('nobody listens'));
  Promise.reject('a plain reason');
});
</script></body></html>)");
  start();
  std::string page = eval("location.href");
  auto find = [&](const std::string& prefix) {
    auto lines = logLines();
    auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    return it == lines.end() ? std::string() : *it;
  };
  ASSERT_TRUE(waitUntil([&] { return !find("ERROR: Unhandled promise rejection: a plain reason").empty(); }))
      << "the rejections are logged";
  EXPECT_EQ(find("ERROR: Unhandled promise rejection: Error: nobody listens"),
            "ERROR: Unhandled promise rejection: Error: nobody listens (" + page + ":5)");
  ASSERT_TRUE(waitUntil([&] { return !find("ERROR: ReferenceError").empty(); })) << "the uncaught error is logged";
  std::string thrown = find("ERROR: ReferenceError");
  EXPECT_NE(thrown.find("missingFunction"), std::string::npos) << thrown;
  EXPECT_TRUE(thrown.ends_with(" (" + page + ":4)")) << thrown;
}

}  // namespace
}  // namespace vyr::e2e
