#pragma once
// One share in progress: the command's callback, the loader of its attachments with the folder
// they are stored in, and what was loaded for the platform's composer or sheet. A flow
// answers its own callback once; ending it removes its folder.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/VYRInvokedUrlCommand.h"
#include "platform/ComposeSheets.h"
#include "platform/Composers.h"
#include "platform/ShareSheet.h"
#include "plugins/sharing/AttachmentLoader.h"

namespace vyr {

class VYRCommandDelegate;
class VYRPluginResult;
class VYRViewController;

struct ShareFlow {
  // `container`: whose file confinement and whitelist the attachments pass (none: only
  // attachments of content the page gives, no file and nothing fetched).
  ShareFlow(const VYRInvokedUrlCommand& command, std::weak_ptr<VYRCommandDelegate> delegate, const VYRViewController* container,
            std::string dataStem);

  // Sends the answer unless one was sent; then the flow ends.
  void answer(const VYRPluginResult& result);
  // Sends one of several answers (the last one ends the flow).
  void answerPart(const VYRPluginResult& result, bool last);
  // Removes the share's folder and what is in it.
  void end();

  VYRInvokedUrlCommand command;
  std::weak_ptr<VYRCommandDelegate> delegate;
  std::shared_ptr<ShareFolder> folder;
  std::unique_ptr<AttachmentLoader> loader;

  // What the background load produced.
  std::vector<platform::ShareItem> items;
  platform::MailDraft mail;
  platform::MessageDraft message;
  platform::ComposeDraft compose;
  std::vector<Attachment> pictures;
  bool answered = false;
};

}  // namespace vyr
