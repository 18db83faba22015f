/*
 * Drives the share sheet, the document menus and the mail composer through real GTK dialogs and
 * checks which files and mailto: addresses reach a recorder script. Most steps present something,
 * find its dialog among the toplevel windows, answer it with gtk_dialog_response, then wait for a
 * callback or for recorded lines. The record file only grows within a test, so a later launch has
 * to be awaited with a higher line count.
 */
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "backends/gtk/testing/DesktopAppsTestSupport.h"
#include "backends/gtk/testing/PrivateBusTestSupport.h"
#include "backends/gtk/sharing/GtkComposers.h"
#include "backends/gtk/sharing/GtkDocumentMenus.h"
#include "backends/gtk/sharing/GtkMailPortal.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/sharing/GtkShareSheet.h"
#include "backends/gtk/window/VirtualDisplay.h"
#include "base/Url.h"

namespace vyr::gtk {
namespace {

namespace fs = std::filesystem;
using testing::DesktopApps;
using testing::waitUntil;

// The dialogs the user sees, driven from the test as the user would: a virtual display of the
// test's own, the recorder as the desktop's application, a private bus without portal.
class GtkShareDialogsTest : public ::testing::Test {
 protected:
  // The ASSERTs matter here: after a fatal failure in SetUp, GoogleTest skips the test body, which
  // would otherwise use a null display or loop.
  void SetUp() override {
    // Comes first because it points HOME and the XDG variables at scratch folders, which GTK and
    // GIO read later. The entries let the recorder open PDFs, whatsapp links and mailto:
    // addresses.
    apps = std::make_unique<DesktopApps>(
        std::vector<std::string>{"application/pdf", "x-scheme-handler/whatsapp", "x-scheme-handler/mailto"});
    bus = std::make_unique<testing::PrivateBus>();
    auto started = VirtualDisplay::start(800, 600);
    ASSERT_TRUE(started) << started.error();
    display = std::move(started).value();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    loop = std::make_unique<GtkRunLoop>();
    pdf = (apps->root() / "report.pdf").string();
    std::ofstream(pdf) << "%PDF-1.4";
  }
  // The visible dialog the predicate picks, once it shows.
  GtkDialog* dialogWhere(const std::function<bool(GtkWidget*)>& pick) {
    // Looks through the toplevels again on each poll, for up to 5 seconds, and returns null when
    // nothing matched, so callers should assert on the result. If several dialogs match, the last
    // in GTK's list wins.
    GtkDialog* found = nullptr;
    waitUntil([&] {
      GList* windows = gtk_window_list_toplevels();
      for (GList* w = windows; w; w = w->next)
        if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)) && pick(GTK_WIDGET(w->data)))
          found = GTK_DIALOG(w->data);
      // Frees the list only; the windows belong to GTK, so the dialog found stays usable.
      g_list_free(windows);
      return found != nullptr;
    }, 5);
    return found;
  }
  GtkDialog* appChooser() { return dialogWhere([](GtkWidget* w) { return GTK_IS_APP_CHOOSER_DIALOG(w); }); }
  GtkDialog* shareSheet() {
    return dialogWhere([](GtkWidget* w) { return std::string(gtk_window_get_title(GTK_WINDOW(w)) ? gtk_window_get_title(GTK_WINDOW(w)) : "") == "Share"; });
  }
  std::string fileUri(const std::string& path) { return Url::fileUrlWithPath(path).absoluteString(); }

  // The display goes last: the toolkit ends the process when its display goes away.
  std::unique_ptr<VirtualDisplay> display;
  std::unique_ptr<DesktopApps> apps;
  std::unique_ptr<testing::PrivateBus> bus;
  std::unique_ptr<GtkRunLoop> loop;
  std::string pdf;
};

TEST_F(GtkShareDialogsTest, OptionsMenuHandsTheFileOnlyToTheApplicationTheUserPicks) {
  GtkDocumentInteraction documents(*loop);
  EXPECT_FALSE(documents.presentOptionsMenu({pdf, "image/x-nothing-opens-this", {}, ""}));
  ASSERT_TRUE(documents.presentOptionsMenu({pdf, "application/pdf", {}, ""}));
  GtkDialog* chooser = appChooser();
  ASSERT_TRUE(chooser);
  gtk_dialog_response(chooser, GTK_RESPONSE_CANCEL);
  // The predicate never holds, so this spends the full 0.3 seconds, giving a wrongly started
  // application time to show up in the record.
  waitUntil([] { return false; }, 0.3);
  EXPECT_TRUE(apps->recorded(1, 0.2).empty()) << "nothing starts without a pick";

  ASSERT_TRUE(documents.presentOptionsMenu({pdf, "application/pdf", {}, ""}));
  chooser = appChooser();
  ASSERT_TRUE(chooser);
  GAppInfo* selected = gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(chooser));
  ASSERT_TRUE(selected) << "the registered application is offered first";
  EXPECT_STREQ(g_app_info_get_id(selected), "recorder.desktop");
  g_object_unref(selected);
  gtk_dialog_response(chooser, GTK_RESPONSE_OK);
  EXPECT_EQ(apps->recorded(), std::vector<std::string>{pdf});
}

TEST_F(GtkShareDialogsTest, OpenInMenuForAnAppGoesToItsSchemeHandlers) {
  GtkDocumentInteraction documents(*loop);
  std::vector<std::string> heard;
  // The last field names the app whose URL scheme is looked up: SetUp registered a handler for
  // whatsapp but none for instagram, so only the second call can show a chooser.
  EXPECT_FALSE(documents.presentOpenInMenu({pdf, "com.instagram.exclusivegram", {}, "instagram"}, nullptr, nullptr));
  ASSERT_TRUE(documents.presentOpenInMenu(
      {pdf, "net.whatsapp.image", {}, "whatsapp"}, [&](const std::string& app) { heard.push_back("picked " + app); },
      [&] { heard.push_back("dismissed"); }));
  GtkDialog* chooser = appChooser();
  ASSERT_TRUE(chooser);
  gtk_dialog_response(chooser, GTK_RESPONSE_OK);
  ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard, (std::vector<std::string>{"picked recorder.desktop", "dismissed"}));
  EXPECT_EQ(apps->recorded(), std::vector<std::string>{pdf});
}

TEST_F(GtkShareDialogsTest, ShareSheetTargetsTakeTheItems) {
  GtkComposers mail(*loop);
  GtkShareSheet sheet(*loop, mail);
  using Kind = platform::ShareItem::Kind;
  platform::ShareRequest request;
  request.items = {{Kind::Text, "hello"}, {Kind::File, pdf}, {Kind::Url, "https://x.org"}};
  std::vector<std::pair<std::optional<std::string>, bool>> completions;
  auto record = [&](std::optional<std::string> activity, bool completed) { completions.emplace_back(activity, completed); };
  // The count must match exactly, and the vector runs on through the whole test, so each step
  // waits for one more completion than the step before.
  auto next = [&](std::size_t count) { return waitUntil([&] { return completions.size() == count; }); };

  sheet.present(request, record);
  ASSERT_TRUE(shareSheet());
  gtk_dialog_response(shareSheet(), static_cast<int>(ShareTarget::Copy));
  ASSERT_TRUE(next(1));
  EXPECT_EQ(completions.back(), std::make_pair(std::optional<std::string>("copy"), true));
  gchar* copied = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  EXPECT_STREQ(copied, "hello\nhttps://x.org");
  g_free(copied);

  sheet.present(request, record);
  gtk_dialog_response(shareSheet(), static_cast<int>(ShareTarget::OpenWith));
  GtkDialog* chooser = appChooser();
  ASSERT_TRUE(chooser);
  gtk_dialog_response(chooser, GTK_RESPONSE_OK);
  ASSERT_TRUE(next(2));
  EXPECT_EQ(completions.back(), std::make_pair(std::optional<std::string>("recorder.desktop"), true));
  EXPECT_EQ(apps->recorded(), std::vector<std::string>{pdf});

  auto folder = apps->root() / "saved";
  fs::create_directories(folder);
  // A file of the same name already lies in the folder, so the save has to pick report-2.pdf and
  // leave the earlier content alone.
  std::ofstream(folder / "report.pdf") << "earlier";
  sheet.present(request, record);
  gtk_dialog_response(shareSheet(), static_cast<int>(ShareTarget::Save));
  GtkDialog* saving = dialogWhere([](GtkWidget* w) { return GTK_IS_FILE_CHOOSER_DIALOG(w); });
  ASSERT_TRUE(saving);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(saving), folder.c_str());
  // The chooser loads a folder asynchronously; accepting straight away could hand the response
  // handler the previous selection.
  waitUntil([] { return false; }, 0.3);
  gtk_dialog_response(saving, GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(next(3));
  EXPECT_EQ(completions.back(), std::make_pair(std::optional<std::string>("save"), true));
  std::ifstream copy(folder / "report-2.pdf"), earlier(folder / "report.pdf");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "%PDF-1.4");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier");

  sheet.present(request, record);
  gtk_dialog_response(shareSheet(), static_cast<int>(ShareTarget::Email));
  ASSERT_TRUE(next(4));
  EXPECT_EQ(completions.back(), std::make_pair(std::optional<std::string>("email"), true));
  // The Open With step already wrote the first line, so this waits for two and checks the second.
  // In it the newline between the joined texts appears as %0A.
  auto lines = apps->recorded(2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "mailto:?body=hello%0Ahttps%3A%2F%2Fx.org&attachment=" + percentEscapeComponent(pdf));

  sheet.present(request, record);
  gtk_dialog_response(shareSheet(), GTK_RESPONSE_DELETE_EVENT);
  ASSERT_TRUE(next(5));
  EXPECT_EQ(completions.back(), std::make_pair(std::optional<std::string>(), false));
}

TEST_F(GtkShareDialogsTest, MailGoesThroughTheDesktopPortalWhenOneRuns) {
  // The portal's helpers that would outlive the test (the document store mounts a file
  // system) are kept from starting: this bus reads its own service files first.
  auto services = apps->root() / "data" / "dbus-1" / "services";
  fs::create_directories(services);
  // /bin/false exits at once without claiming the name, so activating either service fails instead
  // of starting the real one.
  for (const char* name : {"org.freedesktop.portal.Documents", "org.freedesktop.impl.portal.PermissionStore"})
    std::ofstream(services / (std::string(name) + ".service")) << "[D-BUS Service]\nName=" << name << "\nExec=/bin/false\n";
  // The bus has been running since SetUp, before these service files existed, so it has to be told
  // to read its configuration again.
  bus->call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReloadConfig", nullptr, true);
  setenv("XDG_CURRENT_DESKTOP", "gnome", 1);
  // Services the bus starts get their environment from the bus, not from this process; copying
  // these variables over lets them find the test's display and the registered recorder.
  std::string update = "dbus-update-activation-environment DISPLAY XDG_CURRENT_DESKTOP XDG_DATA_DIRS XDG_DATA_HOME "
                       "XDG_CONFIG_HOME HOME";
  ASSERT_EQ(std::system(update.c_str()), 0);
  bus->spawn({"/usr/libexec/xdg-desktop-portal", "-r"});
  // mailPortalAvailable asks only whether the name has an owner at that moment, so the portal must
  // have claimed it first.
  ASSERT_TRUE(bus->waitForName("org.freedesktop.portal.Desktop"));
  ASSERT_TRUE(mailPortalAvailable());
  GtkComposers composers(*loop);
  platform::MailDraft draft;
  draft.to = {{"a@x.org"}};
  draft.subject = "Report";
  draft.body = "see attached";
  draft.attachments.push_back({pdf, "application/pdf", "report.pdf"});
  std::optional<platform::MailResult> outcome;
  composers.presentMail(draft, [&](platform::MailResult result) { outcome = result; });
  ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }, 20));
  EXPECT_EQ(*outcome, platform::MailResult::Sent);
  auto lines = apps->recorded();
  ASSERT_EQ(lines.size(), 1u);
  // rfind at position 0 can match only at the start, which makes this a prefix test. The checks
  // after it look for fragments and leave the order of the parameters open.
  EXPECT_EQ(lines[0].rfind("mailto:a@x.org?", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("subject=Report"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("attach"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace vyr::gtk
