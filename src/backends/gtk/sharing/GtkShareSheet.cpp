/*
 * Shows a dialog with a button for each thing that can be done with the shared items, and reports
 * how it ended through a completion callback. present builds one shared Sheet and gives it to the
 * response handler; answered then destroys the dialog and passes the Sheet on to the clipboard,
 * the mail composer, a folder chooser or an application chooser. Each later callback holds its own
 * reference, so the request outlives the dialog that started it.
 */
#include "backends/gtk/sharing/GtkShareSheet.h"

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/sharing/GtkComposers.h"
#include "backends/gtk/sharing/GtkDocumentMenus.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/window/GtkScreens.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace {

namespace fs = std::filesystem;
using Completion = std::function<void(std::optional<std::string>, bool)>;

// Loop and mail are borrowed pointers and must outlive any open dialog. Each path has to end in
// one call of finish or completion, since nothing here guards against a second.
struct Sheet {
  GtkRunLoop* loop;
  GtkComposers* mail;
  platform::ShareRequest request;
  Completion completion;

  std::string text() const {
    std::string joined;
    for (const auto& item : request.items)
      if (item.kind == platform::ShareItem::Kind::Text || item.kind == platform::ShareItem::Kind::Url)
        joined += (joined.empty() ? "" : "\n") + item.value;
    return joined;
  }
  std::vector<std::string> files() const {
    std::vector<std::string> paths;
    for (const auto& item : request.items)
      if (item.kind == platform::ShareItem::Kind::Picture || item.kind == platform::ShareItem::Kind::File) paths.push_back(item.value);
    return paths;
  }
  void finish(std::optional<std::string> activity, bool completed) {
    loop->enterHost([done = completion, activity, completed] { done(activity, completed); });
  }
};

// Guesses from the name alone, as no data is passed; the file is not read.
std::string contentTypeOf(const std::string& path) {
  gboolean uncertain = FALSE;
  gchar* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
  std::string found = type ? type : "";
  g_free(type);
  return found;
}

// Copies each file into the folder under a name no file there has.
bool saveInto(const fs::path& folder, const std::vector<std::string>& files) {
  for (const auto& file : files) {
    fs::path source(file);
    fs::path target = folder / source.filename();
    // Counts up from 2 until a name is free: with report.pdf present the copy becomes
    // report-2.pdf, then report-3.pdf. Two shared files of the same name are kept apart likewise,
    // since the first copy exists by the time the second is placed.
    for (int n = 2; fs::exists(target); ++n)
      target = folder / (source.stem().string() + "-" + std::to_string(n) + source.extension().string());
    std::error_code ec;
    // With copy_options::none an existing target is an error, so a file that appears after the
    // check above is not overwritten. The first failure stops the loop, and copies already made
    // stay.
    if (!fs::copy_file(source, target, fs::copy_options::none, ec)) {
      logLine("Could not save %@: %@", {target.string(), ec.message()});
      return false;
    }
  }
  return true;
}

void chooseFolder(const std::shared_ptr<Sheet>& forSheet) {
  GtkWidget* chooser = gtk_file_chooser_dialog_new("Save to Folder", GtkScreens::appWindow(), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                                   "_Cancel", GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
  connectSignal<void(GtkDialog*, int)>(chooser, "response", [forSheet](GtkDialog* dialog, int response) {
    auto sheet = forSheet;  // destroying the dialog frees this handler
    // Stays empty on cancel, on closing, and when the choice has no local path.
    std::optional<fs::path> folder;
    if (response == GTK_RESPONSE_ACCEPT) {
      if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
        folder = chosen;
        g_free(chosen);
      }
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (!folder) sheet->finish(std::nullopt, false);
    else sheet->finish("save", saveInto(*folder, sheet->files()));
  });
  gtk_widget_show(chooser);
}

void sendByMail(const std::shared_ptr<Sheet>& sheet) {
  platform::MailDraft draft;
  std::string body = sheet->text();
  if (!body.empty()) draft.body = body;
  draft.subject = sheet->request.subject;
  for (const auto& file : sheet->files()) {
    std::string type = contentTypeOf(file);
    gchar* mime = g_content_type_get_mime_type(type.c_str());
    draft.attachments.push_back({file, mime ? mime : "", fs::path(file).filename().string()});
    g_free(mime);
  }
  sheet->mail->presentMail(std::move(draft), [sheet](platform::MailResult result) {
    sheet->completion("email", result == platform::MailResult::Sent);
  });
}

// Needs at least one file, which holds because the button is added only when there are files. The
// first file's type decides which applications are offered for all of them.
void openWith(const std::shared_ptr<Sheet>& sheet) {
  auto files = sheet->files();
  bool shown = chooseApplicationFor(*sheet->loop, contentTypeOf(files.front()), files, [sheet](const std::string& application) {
    if (application.empty()) sheet->completion(std::nullopt, false);
    else sheet->completion(application, true);
  });
  if (!shown) sheet->finish(std::nullopt, false);
}

void answered(GtkDialog* dialog, int response, std::shared_ptr<Sheet> sheet) {
  gtk_widget_destroy(GTK_WIDGET(dialog));  // frees the handler, not this copy of the sheet
  // ShareTarget values are positive while GTK's own responses, such as cancel and delete-event,
  // are negative, so these match no case and reach the last line.
  switch (static_cast<ShareTarget>(response)) {
    case ShareTarget::Copy:
      gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), sheet->text().c_str(), -1);
      sheet->finish("copy", true);
      return;
    case ShareTarget::Email:
      sendByMail(sheet);
      return;
    case ShareTarget::Save:
      chooseFolder(sheet);
      return;
    case ShareTarget::OpenWith:
      openWith(sheet);
      return;
  }
  sheet->finish(std::nullopt, false);  // cancelled or closed
}

}  // namespace

void GtkShareSheet::present(platform::ShareRequest request, Completion completion) {
  auto sheet = std::make_shared<Sheet>(Sheet{&loop_, &mail_, std::move(request), std::move(completion)});
  GtkWidget* dialog = gtk_dialog_new_with_buttons("Share", GtkScreens::appWindow(), GTK_DIALOG_DESTROY_WITH_PARENT, nullptr, nullptr);
  // Decides the buttons: text alone offers no Save or Open With, files alone no Copy, and an empty
  // request leaves just Cancel.
  bool hasText = !sheet->text().empty(), hasFiles = !sheet->files().empty();
  if (hasText) gtk_dialog_add_button(GTK_DIALOG(dialog), "_Copy", static_cast<int>(ShareTarget::Copy));
  if ((hasText || hasFiles) && mail_.canSendMail())
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_E-mail", static_cast<int>(ShareTarget::Email));
  if (hasFiles) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Save to Folder…", static_cast<int>(ShareTarget::Save));
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Open With…", static_cast<int>(ShareTarget::OpenWith));
  }
  gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CANCEL);
  if (sheet->request.subject) {
    GtkWidget* label = gtk_label_new(sheet->request.subject->c_str());
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), label);
    gtk_widget_show(label);
  }
  connectSignal<void(GtkDialog*, int)>(dialog, "response", [sheet](GtkDialog* shown, int response) { answered(shown, response, sheet); });
  gtk_widget_show(dialog);
}

}  // namespace vyr::gtk
