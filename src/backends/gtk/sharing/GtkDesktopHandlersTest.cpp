/*
 * Checks handler lookup, content types and the composers against a made-up set of registered
 * desktop applications. The support class registers the listed types and records the URIs its
 * applications are launched with, so the tests can compare exactly what was handed over. Composer
 * results arrive through the run loop, so the tests wait for them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "backends/gtk/testing/DesktopAppsTestSupport.h"
#include "backends/gtk/testing/PrivateBusTestSupport.h"
#include "backends/gtk/sharing/GtkComposers.h"
#include "backends/gtk/sharing/GtkContentTypes.h"
#include "backends/gtk/sharing/GtkDesktopHandlers.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "base/Url.h"

namespace vyr::gtk {
namespace {

namespace fs = std::filesystem;
using testing::DesktopApps;

TEST(GtkDesktopHandlersTest, HandlersAndContentTypesComeFromTheDesktopsRegistrations) {
  DesktopApps apps({"application/pdf", "x-scheme-handler/whatsapp"});
  EXPECT_TRUE(hasSchemeHandler("whatsapp"));
  EXPECT_FALSE(hasSchemeHandler("instagram"));
  EXPECT_TRUE(hasApplicationForType("application/pdf"));
  EXPECT_FALSE(hasApplicationForType("image/x-nothing-opens-this"));
  GtkContentTypes types;
  EXPECT_EQ(types.typeIdentifierForExtension("pdf"), std::optional<std::string>("application/pdf"));
  // The extension is matched whatever its case.
  EXPECT_EQ(types.typeIdentifierForExtension("PNG"), std::optional<std::string>("image/png"));
  EXPECT_EQ(types.typeIdentifierForExtension(""), std::nullopt);
  EXPECT_EQ(types.mimeTypeForTypeIdentifier("application/pdf"), std::optional<std::string>("application/pdf"));
  // An unknown extension still has a type identifier, which is why the optional can be
  // dereferenced; it is the catch-all type, and that one yields no MIME type.
  EXPECT_EQ(types.mimeTypeForTypeIdentifier(*types.typeIdentifierForExtension("unknownext")), std::nullopt);

  EXPECT_FALSE(launchUri("instagram://app"));
  // The escapes must reach the handler untouched: decoding "%23" to "#" on the way would cut the
  // text off as a fragment.
  EXPECT_TRUE(launchUri("whatsapp://send?text=C%23%20%2B"));
  // Also shows that the failed instagram launch reached no application.
  EXPECT_EQ(apps.recorded(), std::vector<std::string>{"whatsapp://send?text=C%23%20%2B"});
}

TEST(GtkDesktopHandlersTest, MailMessagesAndPostsGoToTheirSchemeHandlers) {
  DesktopApps apps({"x-scheme-handler/mailto", "x-scheme-handler/sms", "x-scheme-handler/fb"});
  testing::PrivateBus bus;  // without a portal on it
  ASSERT_TRUE(bus.ok());
  GtkRunLoop loop;
  GtkComposers composers(loop);
  GtkComposeSheets sheets(loop);
  // With no portal on the bus, the registered mailto handler alone makes this true.
  EXPECT_TRUE(composers.canSendMail());
  EXPECT_TRUE(composers.canSendText());
  EXPECT_TRUE(sheets.isAvailableForServiceType(platform::kServiceTypeFacebook));
  EXPECT_FALSE(sheets.isAvailableForServiceType(platform::kServiceTypeTwitter));
  // An unknown service type has no scheme, so it is unavailable whatever is registered.
  EXPECT_FALSE(sheets.isAvailableForServiceType("com.other.service"));

  platform::MailDraft mail;
  mail.to = {{"a@x.org", "b@x.org"}};
  mail.cc = {{"c@x.org"}};
  // The ampersand would start a new query pair if it were not escaped, just as the "#" in the body
  // would end the query.
  mail.subject = "Hi & bye";
  mail.body = "line one\nC#";
  mail.attachments.push_back({(apps.root() / "a file.pdf").string(), "application/pdf", "a file.pdf"});
  std::vector<std::string> outcomes;
  composers.presentMail(mail, [&](platform::MailResult r) { outcomes.push_back(r == platform::MailResult::Sent ? "sent" : "not"); });
  platform::MessageDraft message;
  message.recipients = {"+123", "+456"};
  message.body = "hi there";
  composers.presentMessage(message, [&](platform::MessageResult r) {
    outcomes.push_back(r == platform::MessageResult::Sent ? "sent" : "not");
  });
  platform::ComposeDraft post;
  post.initialText = "look";
  post.urls = {"https://x.org/?a=1"};
  sheets.present(platform::kServiceTypeFacebook, post, [&](int r) { outcomes.push_back(r == platform::kComposeResultDone ? "done" : "not"); });
  // The callbacks are only posted by the present calls, so the loop has to run before any outcome
  // exists.
  ASSERT_TRUE(testing::waitUntil([&] { return outcomes.size() == 3; }));
  EXPECT_EQ(outcomes, (std::vector<std::string>{"sent", "sent", "done"}));
  // Three launches may be recorded in any order, so the lines are sorted before comparing; fb,
  // mailto and sms then follow alphabetically.
  auto lines = apps.recorded(3);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "fb://post?message=look&url=https%3A%2F%2Fx.org%2F%3Fa%3D1",
                       "mailto:a%40x.org,b%40x.org?cc=c%40x.org&subject=Hi%20%26%20bye&body=line%20one%0AC%23&attachment=" +
                           percentEscapeComponent((apps.root() / "a file.pdf").string()),
                       "sms:%2B123,%2B456?body=hi%20there",
                   }));
}

// No handlers are registered, so both questions answer no, and a message presented anyway must
// still get its callback.
TEST(GtkDesktopHandlersTest, WithoutHandlersNothingCanBeSent) {
  DesktopApps apps({});
  testing::PrivateBus bus;
  GtkRunLoop loop;
  GtkComposers composers(loop);
  EXPECT_FALSE(composers.canSendMail());
  EXPECT_FALSE(composers.canSendText());
  bool failed = false;
  // The starting value is false, so the wait succeeds only if the callback really arrives with
  // Failed.
  composers.presentMessage({}, [&](platform::MessageResult r) { failed = r == platform::MessageResult::Failed; });
  EXPECT_TRUE(testing::waitUntil([&] { return failed; }));
}

}  // namespace
}  // namespace vyr::gtk
