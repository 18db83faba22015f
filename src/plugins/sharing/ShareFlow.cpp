/*
 * Ties the answer to a share's command to the life of its files. The constructor sets up one
 * folder, shared by the flow and its loader, and takes the file limits from the container, which
 * it does not keep. answer and answerPart send results until the last one, which also ends the
 * flow; later answers are ignored.
 */
#include "plugins/sharing/ShareFlow.h"

#include "host/VYRCommandDelegate.h"
#include "host/VYRPluginResult.h"
#include "host/VYRViewController.h"
#include "platform/Platform.h"

namespace vyr {
namespace {

// An empty list of folders stands in when there is no confinement, so that no file is reachable.
std::shared_ptr<const AppFileConfinement> confinementOf(const VYRViewController* container) {
  if (container && container->fileConfinement) return container->fileConfinement;
  return std::make_shared<const AppFileConfinement>(std::vector<std::filesystem::path>{});
}

}  // namespace

ShareFlow::ShareFlow(const VYRInvokedUrlCommand& c, std::weak_ptr<VYRCommandDelegate> d, const VYRViewController* container,
                     std::string dataStem)
    : command(c),
      delegate(std::move(d)),
      folder(std::make_shared<ShareFolder>(platform::current().homeFolders().tmp())),
      loader(std::make_unique<AttachmentLoader>(folder, confinementOf(container), container ? container->whitelist : nullptr,
                                                std::move(dataStem))) {}

void ShareFlow::answer(const VYRPluginResult& result) { answerPart(result, true); }

void ShareFlow::answerPart(const VYRPluginResult& result, bool last) {
  if (answered) return;
  if (auto d = delegate.lock()) {
    if (last) {
      d->sendPluginResult(result, command.callbackId());
    } else {
      // Earlier answers keep the callback, so that the page hears every one.
      auto kept = VYRPluginResult::initWithStatus(result.status(), result.message());
      kept->setKeepCallbackAsBool(true);
      d->sendPluginResult(*kept, command.callbackId());
    }
  }
  // Runs even when the delegate is gone, so the files are still removed.
  if (last) {
    answered = true;
    end();
  }
}

// The loader co-owns the folder, so both pointers must go before its destructor can delete the
// files. Nothing can be loaded or stored afterwards.
void ShareFlow::end() {
  loader.reset();
  folder.reset();
}

}  // namespace vyr
