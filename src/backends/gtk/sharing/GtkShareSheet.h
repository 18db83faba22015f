#pragma once
// The share sheet as a dialog over the app offering what this desktop can do with the items:
// copy the texts and links to the clipboard, send everything by e-mail, save the files to a
// folder the user picks, or open them with another application. The sheet completes when the
// user chose a target and it took the items; the activity type names the target ("copy",
// "email", "save", or the id of the application the files went to).
#include "platform/ShareSheet.h"

namespace vyr::gtk {

class GtkRunLoop;
class GtkComposers;

// The dialog's responses, one per target.
enum class ShareTarget { Copy = 1, Email = 2, Save = 3, OpenWith = 4 };

class GtkShareSheet : public platform::ShareSheet {
 public:
  GtkShareSheet(GtkRunLoop& loop, GtkComposers& mail) : loop_(loop), mail_(mail) {}
  bool available() const override { return true; }
  void present(platform::ShareRequest request, std::function<void(std::optional<std::string>, bool)> completion) override;

 private:
  GtkRunLoop& loop_;
  GtkComposers& mail_;
};

}  // namespace vyr::gtk
