// Stories of the showcase's Sharing section in the real engine: the page asks through its
// modules, the desktop's registered application (a recorder) receives what the user chose.
#include <gtk/gtk.h>

#include <filesystem>

#include "backends/gtk/testing/DesktopAppsTestSupport.h"
#include "base/Url.h"
#include "tests/e2e/E2eFixture.h"

namespace vyr::e2e {
namespace {

// The page reports in one outcome line and the recorder appends what it is handed, so the steps of
// a story depend on their order: each one expects one more recorded line than the last.
class SharingStory : public HostStory {
 protected:
  void startShowcase() {
    const char* source = std::getenv("VYR_SOURCE_DIR");
    ASSERT_TRUE(source) << "VYR_SOURCE_DIR names the source folder";
    recorder = scratch() / "recorder";
    std::filesystem::create_directories(recorder);
    // The recorder is registered before the app starts, because the page looks for a mail program
    // while it loads and the story expects "yes" there.
    gtk::testing::registerRecorder(recorder, std::getenv("XDG_DATA_HOME"), std::getenv("XDG_CONFIG_HOME"),
                                   {"x-scheme-handler/mailto", "application/pdf"});
    appDir = scratch() / "showcase";
    std::filesystem::copy(std::filesystem::path(source) / "examples" / "showcase", appDir, std::filesystem::copy_options::recursive);
    start();
    ASSERT_TRUE(waitFor("document.body.getAttribute('data-done') === 'true'", 15)) << eval("document.body.innerText");
  }
  // The user presses a button of the page; the outcome line once it shows.
  std::string press(const std::string& button) {
    // The old outcome is cleared before the click, or the wait would end at once on the text of
    // the button pressed before. If nothing arrives in ten seconds, the empty line is returned and
    // the caller's comparison fails.
    eval("document.getElementById('sharing-outcome').textContent = ''; document.getElementById('" + button + "').click(); 'ok'");
    waitFor("document.getElementById('sharing-outcome').textContent !== ''", 10);
    return eval("document.getElementById('sharing-outcome').textContent");
  }
  // Looks through the program's top-level windows until an application chooser is visible, and
  // gives null when none shows in time.
  GtkDialog* appChooser() {
    GtkDialog* found = nullptr;
    waitUntil([&] {
      GList* windows = gtk_window_list_toplevels();
      for (GList* w = windows; w; w = w->next)
        if (GTK_IS_APP_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) found = GTK_DIALOG(w->data);
      // Frees the list alone; the windows in it still belong to GTK.
      g_list_free(windows);
      return found != nullptr;
    });
    return found;
  }
  // The folder where the registered application writes down what it receives, one line for each
  // launch; recordedIn reads it back.
  std::filesystem::path recorder;
};

TEST_F(SharingStory, ShowcaseChecksLaunchesMailsAndOpensThePdfWithTheDesktopsApplication) {
  startShowcase();
  EXPECT_EQ(eval("document.getElementById('share-available').textContent"), "yes");
  EXPECT_EQ(eval("document.getElementById('mail-available').textContent"), "yes");
  EXPECT_EQ(eval("document.getElementById('mailto-app').textContent"), "yes");

  // Starting another program takes the user's own click, and their leave for the scheme.
  eval("document.getElementById('sharing-outcome').textContent = ''; 'ok'");
  // A click made by script, as press() does, would not count as the user's own, so this button is
  // clicked through the window.
  userClicks("launch-button");
  EXPECT_EQ(answerAlert(1), "Let this app open mailto: links with another program?");
  waitFor("document.getElementById('sharing-outcome').textContent !== ''", 10);
  EXPECT_EQ(eval("document.getElementById('sharing-outcome').textContent"), "launch: true");
  EXPECT_EQ(gtk::testing::recordedIn(recorder, 1), std::vector<std::string>{"mailto:someone@example.org"});

  EXPECT_EQ(press("mail-button"), "e-mail: true");
  auto lines = gtk::testing::recordedIn(recorder, 2);
  ASSERT_EQ(lines.size(), 2u);
  // The body decodes to "Attached: <b>sample.pdf</b>": the tags travel as text, escaped so that
  // they cannot break the URL. The attachment is the file's full path in the staged copy.
  EXPECT_EQ(lines[1], "mailto:?subject=The%20showcase%20PDF&body=Attached%3A%20%3Cb%3Esample.pdf%3C%2Fb%3E&attachment=" +
                          percentEscapeComponent((appDir / "www" / "sample.pdf").string()));

  // press() is not used because the chooser must be found while it is open. The outcome line still
  // reads "e-mail: true" here, so the wait below is for the exact new text, not for any text.
  eval("document.getElementById('open-pdf-button').click(); 'ok'");
  GtkDialog* chooser = appChooser();
  ASSERT_TRUE(chooser) << "the application chooser shows";
  EXPECT_TRUE(waitFor("document.getElementById('sharing-outcome').textContent === 'open: undefined'", 5))
      << "answered once the menu shows: " << eval("document.getElementById('sharing-outcome').textContent");
  // Asks for a third line and lets the half second run out; finding still two shows that the open
  // chooser has launched nothing.
  EXPECT_EQ(gtk::testing::recordedIn(recorder, 3, 0.5).size(), 2u) << "nothing is opened before the user picks";
  // Stands for the user's OK, which accepts the application selected in the dialog. The recorder
  // then gets the plain path, not a file URL.
  gtk_dialog_response(chooser, GTK_RESPONSE_OK);
  lines = gtk::testing::recordedIn(recorder, 3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], (appDir / "www" / "sample.pdf").string());
}

}  // namespace
}  // namespace vyr::e2e
