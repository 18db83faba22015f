#include "plugins/file-opener/FileOpener.h"

#include <filesystem>

#include "base/Url.h"
#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"
#include "platform/Platform.h"
#include "host/AppFileConfinement.h"
#include "host/VYRViewController.h"

namespace vyr {
namespace {

VYRPluginResult::Pointer failure(const char* message) {
  return VYRPluginResult::messageAsDictionary(VYRCommandStatus::Error, Object{{"status", "9"}, {"message", message}});
}

}  // namespace

const VYRPlugin::ActionTable& FileOpener::actions() const {
  static const ActionTable table = makeActions<FileOpener>({{"open", &FileOpener::open}});
  return table;
}

std::string FileOpener::pathExtension(const std::string& urlText) {
  // The path alone: a query, a fragment or a dot in a folder's name is no extension.
  auto url = Url::parse(urlText);
  std::string path = url ? url->path() : urlText;
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  auto dot = name.rfind('.');
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}

void FileOpener::open(const VYRInvokedUrlCommand& command) {
  auto first = command.argumentAtIndex(0);
  std::string urlText = first && first->isString() ? first->asString() : "";
  auto given = command.argumentAtIndex(1);
  std::optional<std::string> typeIdentifier;
  // A type given as text wins; a missing, null or other value falls back to the extension.
  if (given && given->isString()) typeIdentifier = given->asString();
  else typeIdentifier = platform::current().contentTypes().typeIdentifierForExtension(pathExtension(urlText));
  // Held weakly, so the posted job does not keep the plugin alive and does nothing once it is
  // gone.
  std::weak_ptr<FileOpener> self = weak_from_this();
  platform::current().runLoop().post([self, urlText, typeIdentifier, callbackId = command.callbackId()] {
    if (auto me = self.lock()) me->openNow(urlText, typeIdentifier, callbackId);
  });
}

void FileOpener::openNow(const std::string& urlText, const std::optional<std::string>& typeIdentifier,
                         const std::optional<std::string>& callbackId) {
  auto delegate = commandDelegate();
  if (!delegate) return;
  auto url = Url::parse(urlText);
  // The menu takes file URLs only; and a page may offer only the app's own files.
  localFile = url && url->isFileUrl() ? url->path() : "";
  logLine("looking for file at %@", {url ? url->absoluteString() : urlText});
  std::error_code ec;
  auto container = viewController();
  auto confined = [&] { return container && container->fileConfinement && !container->fileConfinement->refuses(*url); };
  if (localFile.empty() || !std::filesystem::is_regular_file(localFile, ec) || !confined()) {
    delegate->sendPluginResult(*failure("File does not exist"), callbackId);
    return;
  }
  bool shown = platform::current().documentInteraction().presentOptionsMenu({localFile, typeIdentifier.value_or(""), {}});
  if (shown) delegate->sendPluginResult(*VYRPluginResult::messageAsString(VYRCommandStatus::Ok, ""), callbackId);
  else delegate->sendPluginResult(*failure("Could not handle UTI"), callbackId);
}

}  // namespace vyr
