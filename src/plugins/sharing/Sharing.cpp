/*
 * Carries out the page's share requests through the platform's share sheet, composers, service
 * sheets and open-in menu, or by saving to the photo album. A sharing action builds a ShareFlow
 * and gives loadThenPresent two steps: one reads arguments and loads attachments on a worker, the
 * other opens the platform's interface on the main thread. The platform's callback captures the
 * flow and answers through it, which keeps the share's files in place until then. Questions about
 * availability, and refusals before a flow exists, are answered at once through send.
 */
#include "plugins/sharing/Sharing.h"

#include <fstream>
#include <iterator>

#include "base/Text.h"

#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "base/Json.h"
#include "host/VYRPluginResult.h"
#include "host/UserConsent.h"
#include "host/VYRViewController.h"
#include "media/PictureCodec.h"
#include "platform/Platform.h"
#include "plugins/sharing/ShareFlow.h"
#include "plugins/sharing/SharingRules.h"

namespace vyr {
namespace {

constexpr const char* kNotAvailable = "not available";
constexpr const char* kNoValidImage = "no valid image was passed";

VYRPluginResult::Pointer ok() { return VYRPluginResult::resultWithStatus(VYRCommandStatus::Ok); }
VYRPluginResult::Pointer failure(const std::string& text) { return VYRPluginResult::messageAsString(VYRCommandStatus::Error, text); }

// A text, or the JSON text of another value; none for null.
std::optional<std::string> asText(const Value& value) {
  if (value.isNull()) return std::nullopt;
  if (value.isString()) return value.asString();
  return encodeJson(value).asOptional();
}

// A missing argument and a JSON null both give none; a number or an object arrives as its JSON
// text.
std::optional<std::string> textArgument(const VYRInvokedUrlCommand& command, std::size_t index) {
  auto value = command.argumentAtIndex(index);
  return value ? asText(*value) : std::nullopt;
}

// Anything but an array counts as empty, so callers can loop over the result without a test.
Array arrayArgument(const VYRInvokedUrlCommand& command, std::size_t index) {
  auto value = command.argumentAtIndex(index);
  return value && value->isArray() ? value->asArray() : Array{};
}

// None means that no list was given, unlike an empty list. Entries that are not texts are dropped:
// ["x", 5] gives ["x"].
std::optional<std::vector<std::string>> textsArgument(const VYRInvokedUrlCommand& command, std::size_t index) {
  auto value = command.argumentAtIndex(index);
  if (!value || !value->isArray()) return std::nullopt;
  std::vector<std::string> texts;
  for (const auto& item : value->asArray())
    if (item.isString()) texts.push_back(item.asString());
  return texts;
}

// Only the first text is lowered, so the second must be written in lower case.
bool equalsIgnoringCase(const std::string& a, const char* b) { return toLower(a) == b; }

// The parsed URL is used without a test, so pass only constant addresses that are known to parse.
bool canOpen(const char* url) { return platform::current().application().canOpenUrl(*Url::parse(url)); }

// Where the app's defaults keep whether the user lets it save to the photo album.
constexpr const char* kPhotoAlbumConsentKey = "VYRPhotoAlbumSavesAllowed";
constexpr const char* kNotAllowed = "the user did not allow it";

// Needs at least one picture: the answers come only from the callbacks, so an empty list would
// leave the page without one.
void writeToPhotoAlbum(const std::shared_ptr<ShareFlow>& f) {
  // Counts the saves still open, shared by the callbacks. With three pictures it goes 3, 2, 1, 0:
  // the first two results keep the page's callback, and the one that reaches 0 ends the flow,
  // whichever picture it belongs to.
  auto remaining = std::make_shared<std::size_t>(f->pictures.size());
  for (const auto& picture : f->pictures) {
    std::ifstream in(picture.path, std::ios::binary);
    Bytes content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::current().photoLibrary().writeImageDataToSavedPhotosAlbum(
        std::move(content), [f, remaining](std::optional<Url>, std::optional<platform::Error> error) {
          bool last = --*remaining == 0;
          f->answerPart(error ? *failure(error->localizedDescription) : *ok(), last);
        });
  }
}

// The named apps take one picture: the first of the list in argument 2.
void loadFirstPictureOfArgument2(ShareFlow& f) {
  // Only the first entry is tried. When it is no picture, later entries are not looked at and
  // pictures stays empty, which the present steps test for.
  auto sources = arrayArgument(f.command, 2);
  if (sources.empty()) return;
  if (auto picture = f.loader->loadPicture(sources.front())) f.pictures.push_back(*picture);
}

}  // namespace

const VYRPlugin::ActionTable& Sharing::actions() const {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const ActionTable table = makeActions<Sharing>({
      {"available", &Sharing::available},
      {"setIPadPopupCoordinates", &Sharing::setIPadPopupCoordinates},
      {"share", &Sharing::share},
      {"canShareViaEmail", &Sharing::canShareViaEmail},
      {"shareViaEmail", &Sharing::shareViaEmail},
      {"shareViaSMS", &Sharing::shareViaSMS},
      {"canShareVia", &Sharing::canShareVia},
      {"shareVia", &Sharing::shareVia},
      {"shareViaTwitter", &Sharing::shareViaTwitter},
      {"shareViaFacebook", &Sharing::shareViaFacebook},
      {"shareViaFacebookWithPasteMessageHint", &Sharing::shareViaFacebookWithPasteMessageHint},
      {"shareViaWhatsApp", &Sharing::shareViaWhatsApp},
      {"shareViaInstagram", &Sharing::shareViaInstagram},
      {"saveToPhotoAlbum", &Sharing::saveToPhotoAlbum},
  });
  return table;
}

// For answers outside a flow; nothing is sent once the delegate is gone.
void Sharing::send(const VYRPluginResult& result, const std::optional<std::string>& callbackId) {
  if (auto delegate = commandDelegate()) delegate->sendPluginResult(result, callbackId);
}

// The raw container pointer is used only while the flow is constructed. The flow keeps shared
// pointers to the confinement and the whitelist, so the worker never touches the view controller.
std::shared_ptr<ShareFlow> Sharing::startFlow(const VYRInvokedUrlCommand& command, std::string dataStem) {
  auto container = viewController();
  return std::make_shared<ShareFlow>(command, commandDelegate(), container.get(), std::move(dataStem));
}

// Runs load on a worker, then present on the main thread. load is given the flow alone, not the
// plugin, so whatever it needs must be in the flow or captured by value. present must see to it
// that the flow is answered on every path, since nothing here answers for it.
void Sharing::loadThenPresent(std::shared_ptr<ShareFlow> flow, std::function<void(ShareFlow&)> load,
                              std::function<void(Sharing&, const std::shared_ptr<ShareFlow>&)> present) {
  auto delegate = commandDelegate();
  if (!delegate) return;
  // Weak, so that a slow download does not keep the plugin alive. If the plugin has gone by the
  // time loading is done, the flow is ended without an answer and its files are removed.
  std::weak_ptr<Sharing> self = weak_from_this();
  // The flow belongs to one thread at a time: the worker while it loads, then the main thread.
  delegate->runInBackground([self, flow, load = std::move(load), present = std::move(present)]() mutable {
    load(*flow);
    platform::current().runLoop().post([self, flow, present = std::move(present)] {
      if (auto me = self.lock()) present(*me, flow);
      else flow->end();
    });
  });
}

// --- share sheet ---

void Sharing::available(const VYRInvokedUrlCommand& command) {
  send(*VYRPluginResult::messageAsInt(VYRCommandStatus::Ok, platform::current().shareSheet().available() ? 1 : 0),
       command.callbackId());
}

// The value stays for later shares until it is set again; a null argument clears it, and the page
// is asked once more. No answer is sent.
void Sharing::setIPadPopupCoordinates(const VYRInvokedUrlCommand& command) { _popupCoordinates = textArgument(command, 0); }

// A value set by the action wins; otherwise the page's own function is evaluated each time.
std::optional<std::string> Sharing::getIPadPopupCoordinates() {
  if (_popupCoordinates) return _popupCoordinates;
  auto web = webView();
  if (!web) return std::nullopt;
  return web->evaluateScript("window.plugins.sharing.iPadPopupCoordinates();");
}

platform::Rect Sharing::popupRect() {
  auto coordinates = getIPadPopupCoordinates();
  // Four times -1 is the page's way of saying that it has no position. Then, as when nothing is
  // known at all, the rectangle is derived from the view's bounds, or from an empty one without a
  // view controller.
  if (!coordinates || *coordinates == "-1,-1,-1,-1") {
    auto container = viewController();
    return defaultPopupRect(container ? container->view()->bounds() : platform::Rect{});
  }
  return popupRectFromCoordinates(splitAtCommas(*coordinates));
}

// Arguments: 0 text, 1 subject, 2 list of attachment sources, 3 URL. The items reach the sheet in
// the order text, attachments, URL.
void Sharing::share(const VYRInvokedUrlCommand& command) {
  auto& platform = platform::current();
  if (!platform.shareSheet().available()) {
    send(*failure(kNotAvailable), command.callbackId());
    return;
  }
  auto flow = startFlow(command, "file");
  loadThenPresent(
      flow,
      [](ShareFlow& f) {
        // The first item always stands for the text; a Null item holds that place when there is
        // none.
        if (auto text = textArgument(f.command, 0)) f.items.push_back({platform::ShareItem::Kind::Text, *text});
        else f.items.push_back({platform::ShareItem::Kind::Null, ""});
        for (const auto& source : arrayArgument(f.command, 2)) {
          auto attachment = f.loader->load(source);
          // One unusable source does not stop the share; the loader has already logged the reason
          // unless it was null.
          if (!attachment) continue;
          f.items.push_back({attachment->isPicture ? platform::ShareItem::Kind::Picture : platform::ShareItem::Kind::File,
                             attachment->path});
        }
        if (auto url = textArgument(f.command, 3)) {
          if (Url::parse(*url)) f.items.push_back({platform::ShareItem::Kind::Url, *url});
          else logLine("Sharing: %@ is no URL, left out", {*url});
        }
      },
      [](Sharing& me, const std::shared_ptr<ShareFlow>& f) {
        auto& p = platform::current();
        platform::ShareRequest request;
        request.items = std::move(f->items);
        request.subject = textArgument(f->command, 1);
        // The app's Info dictionary may list activity types to leave out of the sheet; entries
        // that are not texts are passed over.
        if (const Value* excluded = p.bundle().objectForInfoDictionaryKey("SharingExcludeActivities");
            excluded && excluded->isArray()) {
          for (const auto& type : excluded->asArray())
            if (type.isString()) request.excludedActivityTypes.push_back(type.asString());
        }
        // Only the tablet layout is given an anchor. Finding it may evaluate script in the page,
        // so it happens in this step and not on the worker.
        if (p.device().interfaceIdiom() == platform::InterfaceIdiom::Pad) request.anchor = me.popupRect();
        p.shareSheet().present(std::move(request), [f](std::optional<std::string> activityType, bool completed) {
          logLine("Sharing app selected: %@", {activityType});
          // A sheet closed without sharing is still an Ok result, with false as its message.
          f->answer(*VYRPluginResult::messageAsBool(VYRCommandStatus::Ok, completed));
        });
      });
}

// --- mail and text messages ---

bool Sharing::isEmailAvailable() const { return platform::current().composers().canSendMail(); }

bool Sharing::canShareViaSMS() const { return platform::current().composers().canSendText(); }

void Sharing::canShareViaEmail(const VYRInvokedUrlCommand& command) {
  send(isEmailAvailable() ? *ok() : *failure(kNotAvailable), command.callbackId());
}

// Arguments: 0 body, 1 subject, 2 to, 3 cc, 4 bcc, 5 attachment sources. The recipient lists are
// arrays here, whereas shareViaSMS takes one text with commas.
void Sharing::shareViaEmail(const VYRInvokedUrlCommand& command) {
  if (!isEmailAvailable()) {
    send(*failure(kNotAvailable), command.callbackId());
    return;
  }
  loadThenPresent(
      startFlow(command, "attachment"),
      [](ShareFlow& f) {
        auto& draft = f.mail;
        draft.body = textArgument(f.command, 0);
        // Decided by the look of the body, as the page passes no flag; a missing body is not HTML.
        draft.bodyIsHtml = draft.body && looksLikeHtml(*draft.body);
        draft.subject = textArgument(f.command, 1);
        draft.to = textsArgument(f.command, 2);
        draft.cc = textsArgument(f.command, 3);
        draft.bcc = textsArgument(f.command, 4);
        // A source without readable content is left out (the loader logs it): no empty attachment.
        for (const auto& source : arrayArgument(f.command, 5))
          if (auto attachment = f.loader->load(source))
            draft.attachments.push_back({attachment->path, attachment->mimeType, attachment->fileName});
      },
      [](Sharing&, const std::shared_ptr<ShareFlow>& f) {
        // The draft is moved out, but its attachments are only paths. The captured flow keeps the
        // files behind them until the composer reports back. Every result other than Sent answers
        // Ok with false.
        platform::current().composers().presentMail(std::move(f->mail), [f](platform::MailResult result) {
          f->answer(*VYRPluginResult::messageAsBool(VYRCommandStatus::Ok, result == platform::MailResult::Sent));
        });
      });
}

// Arguments: 0 an object with "message", "subject" and "image", 1 the recipients as one text
// separated by commas.
void Sharing::shareViaSMS(const VYRInvokedUrlCommand& command) {
  if (!canShareViaSMS()) {
    send(*failure(kNotAvailable), command.callbackId());
    return;
  }
  // Asked before the worker starts and captured by value. When messages take no attachments, the
  // image is not loaded at all and the text still goes out.
  bool attachments = platform::current().composers().messagesTakeAttachments();
  loadThenPresent(
      startFlow(command, "file"),
      [attachments](ShareFlow& f) {
        auto options = f.command.argumentAtIndex(0);
        // Returns a pointer into options, valid only inside this step; null when argument 0 is no
        // object or lacks the key.
        auto field = [&](const char* key) -> const Value* {
          return options && options->isObject() ? options->get(key) : nullptr;
        };
        auto& draft = f.message;
        if (const Value* body = field("message")) draft.body = asText(*body);
        if (const Value* subject = field("subject")) draft.subject = asText(*subject);
        if (const Value* image = field("image"); image && !image->isNull() && attachments)
          if (auto attachment = f.loader->load(*image)) draft.attachmentPaths.push_back(attachment->path);
        if (auto recipients = textArgument(f.command, 1)) draft.recipients = splitAtCommas(*recipients);
      },
      [](Sharing&, const std::shared_ptr<ShareFlow>& f) {
        platform::current().composers().presentMessage(std::move(f->message), [f](platform::MessageResult result) {
          f->answer(*VYRPluginResult::messageAsBool(VYRCommandStatus::Ok, result == platform::MessageResult::Sent));
        });
      });
}

// --- named apps ---

bool Sharing::canShareViaWhatsApp() const { return canOpen("whatsapp://app"); }

bool Sharing::canShareViaInstagram() const { return canOpen("instagram://app"); }

// A name outside these four is unavailable without the platform being asked. The match is exact,
// including case.
bool Sharing::isAvailableForSharing(const std::string& serviceType) const {
  for (const char* known : {platform::kServiceTypeFacebook, platform::kServiceTypeTwitter, platform::kServiceTypeTencentWeibo,
                            platform::kServiceTypeSinaWeibo})
    if (serviceType == known) return platform::current().composeSheets().isAvailableForServiceType(serviceType);
  return false;
}

// Argument 4 names the target. The four short names are compared without regard to case; anything
// else has to be one of the service types that isAvailableForSharing knows.
void Sharing::canShareVia(const VYRInvokedUrlCommand& command) {
  std::string target = textArgument(command, 4).value_or("");
  bool available = (equalsIgnoringCase(target, "sms") && canShareViaSMS()) ||
                   (equalsIgnoringCase(target, "email") && isEmailAvailable()) ||
                   (equalsIgnoringCase(target, "whatsapp") && canShareViaWhatsApp()) ||
                   (equalsIgnoringCase(target, "instagram") && canShareViaInstagram()) || isAvailableForSharing(target);
  send(available ? *ok() : *failure(kNotAvailable), command.callbackId());
}

void Sharing::shareVia(const VYRInvokedUrlCommand& command) { shareViaInternal(command, textArgument(command, 4).value_or("")); }

void Sharing::shareViaTwitter(const VYRInvokedUrlCommand& command) { shareViaInternal(command, platform::kServiceTypeTwitter); }

void Sharing::shareViaFacebook(const VYRInvokedUrlCommand& command) { shareViaInternal(command, platform::kServiceTypeFacebook); }

void Sharing::shareViaFacebookWithPasteMessageHint(const VYRInvokedUrlCommand& command) {
  auto message = textArgument(command, 0);
  if (message) {
    std::weak_ptr<Sharing> self = weak_from_this();
    auto hint = textArgument(command, 4).value_or("");
    auto& loop = platform::current().runLoop();
    loop.postAfter(1.0, [self, message, hint] {
      auto me = self.lock();
      auto& p = platform::current();
      // Checked when the timer fires, not when it is set: the plugin may have gone in the
      // meantime, and without the app neither pasteboard nor alert is touched.
      if (!me || !canOpen("fb://")) return;
      p.application().setPasteboardValue(*message, "public.text");
      // No buttons and no delegate: the hint goes by itself.
      auto alert = std::make_shared<platform::Alert>();
      alert->message = hint;
      p.alerts().showAlert(alert);
      // The timer's copy of the pointer keeps the alert alive until it is dismissed.
      p.runLoop().postAfter(2.8, [alert] { platform::current().alerts().dismissAlert(*alert, -1, true); });
    });
  }
  shareViaInternal(command, platform::kServiceTypeFacebook);
}

// Common path of the service sheets. Arguments: 0 initial text, 2 picture sources, 3 URL. Sources
// that are no pictures and texts that are no URL are logged and left out, and the sheet opens with
// what remains.
void Sharing::shareViaInternal(const VYRInvokedUrlCommand& command, const std::string& serviceType) {
  if (!platform::current().composeSheets().isAvailableForServiceType(serviceType)) {
    // Nothing can be shown for a service without a sheet.
    send(*failure(kNotAvailable), command.callbackId());
    return;
  }
  loadThenPresent(
      startFlow(command, "file"),
      [](ShareFlow& f) {
        f.compose.initialText = textArgument(f.command, 0);
        for (const auto& source : arrayArgument(f.command, 2))
          if (auto picture = f.loader->loadPicture(source)) f.compose.imagePaths.push_back(picture->path);
        if (auto url = textArgument(f.command, 3)) {
          if (Url::parse(*url)) f.compose.urls.push_back(*url);
          else logLine("Sharing: %@ is no URL, left out", {*url});
        }
      },
      [serviceType](Sharing& me, const std::shared_ptr<ShareFlow>& f) {
        // The sheet's callback holds the plugin weakly but the flow strongly: the picture files
        // must outlast the sheet, the plugin need not.
        std::weak_ptr<Sharing> self = me.weak_from_this();
        platform::current().composeSheets().present(serviceType, std::move(f->compose), [self, f, serviceType](int result) {
          auto sharing = self.lock();
          // Cancelling is tested first and answers with an error, unlike the share sheet's Ok with
          // false. Otherwise the service is checked again: if it is still available, the page gets
          // true for done and false for any other result; if not, or if the plugin has gone, it
          // hears "not available".
          if (result == platform::kComposeResultCancelled) f->answer(*failure("cancelled"));
          else if (sharing && sharing->isAvailableForSharing(serviceType))
            f->answer(*VYRPluginResult::messageAsBool(VYRCommandStatus::Ok, result == platform::kComposeResultDone));
          else f->answer(*failure(kNotAvailable));
        });
      });
}

// Re-encodes the flow's first picture, stores it under the given file name and offers it in the
// open-in menu for the scheme. The flow must hold at least one picture, since front() is taken
// without a test; both callers check that first.
void Sharing::handOverToApp(const std::shared_ptr<ShareFlow>& flow, const std::string& fileName,
                            const std::string& typeIdentifier, const std::string& scheme, Object annotation) {
  // The picture goes as a JPEG of best quality into this share's own folder.
  auto picture = media::decodePictureFile(flow->pictures.front().path);
  std::optional<Bytes> jpeg = picture ? media::encodeJpeg(*picture, 1.0) : std::nullopt;
  // Whatever stopped it, the page hears that there was no picture to hand over.
  auto path = jpeg ? flow->folder->store(fileName, *jpeg).asOptional() : std::nullopt;
  // Undecodable, unencodable and unstorable pictures all end here, with one answer for the three
  // cases.
  if (!path) {
    flow->answer(*failure(kNoValidImage));
    return;
  }
  // The last callback owns the flow, so the JPEG stays on disk until the menu calls it. The
  // callback before it only logs the chosen app and answers nothing.
  bool shown = platform::current().documentInteraction().presentOpenInMenu(
      {*path, typeIdentifier, std::move(annotation), scheme},
      [](const std::string& application) { logLine("Sharing app selected: %@", {application}); },
      [flow] { flow->answer(*ok()); });
  // No app takes the picture: nothing was handed over.
  if (!shown) flow->answer(*failure(kNotAvailable));
}

void Sharing::shareViaWhatsApp(const VYRInvokedUrlCommand& command) {
  // Below system version 9.0 a missing app is reported before anything is loaded. From 9.0 on this
  // early check is skipped, and the present step finds out whether an app takes the share.
  if (!platform::systemVersionAtLeast(platform::current().device(), "9.0") && !canShareViaWhatsApp()) {
    send(*failure(kNotAvailable), command.callbackId());
    return;
  }
  loadThenPresent(
      startFlow(command, "file"),
      loadFirstPictureOfArgument2,
      [](Sharing& me, const std::shared_ptr<ShareFlow>& f) {
        // A picture takes precedence: the text and the URL of arguments 0 and 3 are used only when
        // no picture was loaded.
        if (!f->pictures.empty()) {
          me.handOverToApp(f, "whatsAppTmp.wai", "net.whatsapp.image", "whatsapp", {});
          return;
        }
        auto text = whatsAppText(textArgument(f->command, 0), textArgument(f->command, 3));
        auto container = me.viewController();
        auto web = me.webView();
        auto url = *Url::parse(whatsAppSendUrl(text));
        // The web view is needed for the user's latest gesture and the container for the handover,
        // so without either the page hears "not available".
        if (!container || !web || !platform::current().application().canOpenUrl(url)) {
          f->answer(*failure(kNotAvailable));
          return;
        }
        // Another program starts: as the user wants it, like any URL handed over.
        container->handOverToOtherApp(url, web->latestUserGesture(),
                                      [f](bool opened) { f->answer(opened ? *ok() : *failure(kNotAvailable)); });
      });
}

void Sharing::shareViaInstagram(const VYRInvokedUrlCommand& command) {
  // The same rule as for WhatsApp: the app is looked for up front only below version 9.0.
  if (!platform::systemVersionAtLeast(platform::current().device(), "9.0") && !canShareViaInstagram()) {
    send(*failure(kNotAvailable), command.callbackId());
    return;
  }
  loadThenPresent(
      startFlow(command, "file"),
      loadFirstPictureOfArgument2,
      [](Sharing& me, const std::shared_ptr<ShareFlow>& f) {
        // Without a picture of its own the share hands over nothing (never an earlier share's).
        if (f->pictures.empty()) {
          f->answer(*failure(kNoValidImage));
          return;
        }
        Object annotation;
        // The caption travels twice, in the annotation for the receiving app and on the
        // pasteboard. Without a caption the pasteboard keeps what it had.
        if (auto caption = textArgument(f->command, 0)) {
          annotation.set("InstagramCaption", *caption);
          platform::current().application().setPasteboardValue(*caption, "public.text");
        }
        me.handOverToApp(f, "instagram.igo", "com.instagram.exclusivegram", "instagram", std::move(annotation));
      });
}

// --- photo album ---

void Sharing::saveToPhotoAlbum(const VYRInvokedUrlCommand& command) {
  // Argument 0 is the list of sources here, not argument 2 as in the other picture actions.
  // Sources that are no pictures are skipped, and the rest are still saved.
  loadThenPresent(
      startFlow(command, "file"),
      [](ShareFlow& f) {
        for (const auto& source : arrayArgument(f.command, 0))
          if (auto picture = f.loader->loadPicture(source)) f.pictures.push_back(*picture);
      },
      [](Sharing&, const std::shared_ptr<ShareFlow>& f) {
        // Comes before the question, so that the user is not asked when there is nothing to save;
        // it also meets writeToPhotoAlbum's need for at least one picture.
        if (f->pictures.empty()) {
          f->answer(*failure(kNoValidImage));
          return;
        }
        // The album is the user's own folder: the app fills it only once the user allowed it.
        UserConsent::ask({kPhotoAlbumConsentKey, platform::localizedString("Let this app save pictures to your photo album?"),
                          platform::localizedString("Allow")},
                         [f](bool allowed) {
                           // The captured flow keeps the loaded files while the user decides. A
                           // refusal answers with an error, which ends the flow and lets the files
                           // go.
                           if (allowed) writeToPhotoAlbum(f);
                           else f->answer(*failure(kNotAllowed));
                         });
      });
}

}  // namespace vyr
