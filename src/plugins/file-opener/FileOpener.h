#pragma once
// Offers a local file of the app to other apps through the system's options menu, and answers
// as soon as the menu is shown or refused; what the user then picks is not reported.
#include <optional>
#include <string>

#include "host/VYRPlugin.h"

namespace vyr {

class FileOpener : public VYRPlugin, public std::enable_shared_from_this<FileOpener> {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "FileOpener"; }
  const ActionTable& actions() const override;

  void open(const VYRInvokedUrlCommand& command);

  // The extension of the last component of a URL text's path: "" when it has none.
  static std::string pathExtension(const std::string& urlText);

  // The file last asked for.
  std::string localFile;

 private:
  void openNow(const std::string& urlText, const std::optional<std::string>& typeIdentifier,
               const std::optional<std::string>& callbackId);
};

}  // namespace vyr
