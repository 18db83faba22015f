#pragma once
// Shares a message, a subject, files or pictures and a link: through the share sheet, the mail
// and message composers, the social compose sheets, WhatsApp and Instagram, or into the photo
// album; and answers beforehand whether a road is open. Every flow keeps its own callback and
// its own folder of attachment files, answers once (the album once per picture) and removes
// that folder when it ends. Attachments are loaded on the background queue; everything that
// shows something runs on the main thread.
#include <memory>
#include <optional>
#include <string>

#include "host/VYRPlugin.h"
#include "platform/Geometry.h"

namespace vyr {

class VYRPluginResult;
struct ShareFlow;

class Sharing : public VYRPlugin, public std::enable_shared_from_this<Sharing> {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "Sharing"; }
  const ActionTable& actions() const override;

  void available(const VYRInvokedUrlCommand& command);
  void setIPadPopupCoordinates(const VYRInvokedUrlCommand& command);
  void share(const VYRInvokedUrlCommand& command);
  void canShareViaEmail(const VYRInvokedUrlCommand& command);
  void shareViaEmail(const VYRInvokedUrlCommand& command);
  void shareViaSMS(const VYRInvokedUrlCommand& command);
  void canShareVia(const VYRInvokedUrlCommand& command);
  void shareVia(const VYRInvokedUrlCommand& command);
  void shareViaTwitter(const VYRInvokedUrlCommand& command);
  void shareViaFacebook(const VYRInvokedUrlCommand& command);
  void shareViaFacebookWithPasteMessageHint(const VYRInvokedUrlCommand& command);
  void shareViaWhatsApp(const VYRInvokedUrlCommand& command);
  void shareViaInstagram(const VYRInvokedUrlCommand& command);
  void saveToPhotoAlbum(const VYRInvokedUrlCommand& command);

  bool isEmailAvailable() const;
  bool canShareViaSMS() const;
  bool canShareViaWhatsApp() const;
  bool canShareViaInstagram() const;
  bool isAvailableForSharing(const std::string& serviceType) const;
  // Where the tablet sheet points: the page's coordinates, or the bottom centre of the container.
  platform::Rect popupRect();
  std::optional<std::string> getIPadPopupCoordinates();

 private:
  std::shared_ptr<ShareFlow> startFlow(const VYRInvokedUrlCommand& command, std::string dataStem);
  // Runs `load` on the background queue, then `present` on the main thread, with the flow.
  void loadThenPresent(std::shared_ptr<ShareFlow> flow, std::function<void(ShareFlow&)> load,
                       std::function<void(Sharing&, const std::shared_ptr<ShareFlow>&)> present);
  void shareViaInternal(const VYRInvokedUrlCommand& command, const std::string& serviceType);
  void handOverToApp(const std::shared_ptr<ShareFlow>& flow, const std::string& fileName, const std::string& typeIdentifier,
                     const std::string& scheme, Object annotation);
  void send(const VYRPluginResult& result, const std::optional<std::string>& callbackId);

  std::optional<std::string> _popupCoordinates;
};

}  // namespace vyr
