#pragma once
// The desktop's clipboard text, for the page: feature "Clipboard", class Clipboard, page module
// veyra.clipboard (app/www/clipboard.js). The text goes through the platform's pasteboard: the
// X clipboard on the WebKitGTK platform, a field of the simulated one in the tests.
#include "host/VYRPlugin.h"

class Clipboard : public vyr::VYRPlugin {
 public:
  using vyr::VYRPlugin::VYRPlugin;
  std::string className() const override { return "Clipboard"; }
  const ActionTable& actions() const override;

  // readText(): the clipboard's text, or null when it holds none.
  void readText(const vyr::VYRInvokedUrlCommand& command);
  // writeText(text): puts the text on the clipboard; anything but a text is an error.
  void writeText(const vyr::VYRInvokedUrlCommand& command);
};
