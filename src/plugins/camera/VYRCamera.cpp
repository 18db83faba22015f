/*
 * Runs a picture command from the page's request to its answer. A worker checks the source, the
 * main thread shows the picker, and the picker's report takes it down and turns the chosen media
 * into a result. When a JPEG needs a position, no result is sent yet: the bytes and metadata stay
 * in the service until the location manager reports a fix or an error, and that report finishes
 * the command. The picker carries the callback id and options of its command, so a late report
 * still answers the right one. Queued tasks hold the service weakly and do nothing once it is
 * gone.
 */
#include "plugins/camera/VYRCamera.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "host/VYRJSON.h"
#include "base/Text.h"
#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "media/CropScaleOrientation.h"
#include "media/JpegProperties.h"
#include "media/PictureCodec.h"
#include "platform/Bundle.h"
#include "platform/Platform.h"
#include "platform/ThreadChecks.h"
#include "plugins/camera/CameraRules.h"
#include "plugins/pictures/PictureFiles.h"

namespace vyr {
namespace {

VYRPluginResult::Pointer failure(VYRCommandStatus status, std::string message) {
  return VYRPluginResult::messageAsString(status, std::move(message));
}

void onMain(platform::Task task) { platform::current().runLoop().post(std::move(task)); }

// The camera picker the platform reports about; each one answers its own command.
std::shared_ptr<VYRCameraPicker> cameraPickerOf(platform::ImagePickerController& picker) {
  // Null when the reporting picker is of another kind, and the callers then ignore the report. The
  // shared pointer also lets their closures keep the picker alive until the answer is sent.
  return std::dynamic_pointer_cast<VYRCameraPicker>(picker.shared_from_this());
}

}  // namespace

const VYRPlugin::ActionTable& VYRCamera::actions() const {
  // Built on the first call and shared by all instances, so the returned reference stays valid.
  static const ActionTable table = makeActions<VYRCamera>({{"takePicture", &VYRCamera::takePicture},
                                                           {"cleanup", &VYRCamera::cleanup},
                                                           {"repositionPopover", &VYRCamera::repositionPopover}});
  return table;
}

bool VYRCamera::popoverSupported() {
  auto& platform = platform::current();
  return platform.popovers().popoversAvailable() && platform.device().interfaceIdiom() == platform::InterfaceIdiom::Pad;
}

bool VYRCamera::usesGeolocation() const {
  auto delegate = commandDelegate();
  if (!delegate) return false;
  // A named local, because the pointer that find returns points into it and is read further down.
  Object settings = delegate->settings();
  const Value* value = settings.find("camerausesgeolocation");
  if (!value) return false;
  // The setting may be text or a real boolean, so text goes through its own conversion.
  return value->isString() ? textBoolValue(value->asString()) : value->asBool();
}

void VYRCamera::send(const VYRPluginResult& result, const std::optional<std::string>& callbackId) {
  // Without a delegate there is nobody to answer, and the result is dropped.
  if (auto delegate = commandDelegate()) delegate->sendPluginResult(result, callbackId);
}

void VYRCamera::takePicture(const VYRInvokedUrlCommand& command) {
  auto delegate = commandDelegate();
  if (!delegate) return;
  // Raised before any work is queued. The paths that follow must lower it again: here when the
  // source is missing, in presentPicker once the picker shows, and in the callbacks that end a
  // command.
  hasPendingOperation = true;
  std::weak_ptr<VYRCamera> self = weak_from_this();
  std::weak_ptr<VYRCommandDelegate> weakDelegate = delegate;
  bool geolocation = usesGeolocation();
  bool popover = popoverSupported();
  // The background step never holds the service: if the container lets it go meanwhile, it
  // must not end its life on a worker thread. Service state changes on the main thread. What
  // it needs of the platform is taken here, on the main thread, so the worker reaches no
  // process-wide state.
  auto& platform = platform::current();
  platform::ImageSources& sources = platform.imageSources();
  platform::RunLoop& loop = platform.runLoop();
  platform::Log& log = platform.log();
  delegate->runInBackground([self, weakDelegate, command, geolocation, popover, &sources, &loop, &log] {
    platform::assertBackgroundThread();
    // Only a shortcut that saves work. The service can still go away after this test, so each
    // posted task locks the pointer again.
    if (self.expired()) return;
    auto options = VYRPictureOptions::createFromTakePictureArguments(command);
    options.popoverSupported = popover;
    options.usesGeolocation = geolocation;
    // Fixed for this command, so retrieveImage scales these pictures to the target without
    // cropping them.
    options.cropToSize = false;
    if (!sources.isSourceTypeAvailable(static_cast<long>(options.sourceType))) {
      log.write(format("Camera.getPicture: source type %lu not available.", {static_cast<unsigned long>(options.sourceType)}));
      if (auto d = weakDelegate.lock())
        d->sendPluginResult(*failure(VYRCommandStatus::Error, "No camera available"), command.callbackId());
      // The error goes out from the worker, but the flag belongs to the main thread and is lowered
      // there.
      loop.post([self] {
        if (auto me = self.lock()) me->hasPendingOperation = false;
      });
      return;
    }
    // A refused camera does not end the command here. The picker is still queued below, and
    // alertView takes it down and sends the error when the user closes the alert.
    if (options.sourceType == platform::kImagePickerSourceCamera) {
      auto status = sources.cameraAuthorizationStatus();
      if (status == platform::kCameraAuthorizationRestricted || status == platform::kCameraAuthorizationDenied) {
        loop.post([self] {
          if (auto me = self.lock()) me->showCameraPermissionAlert();
        });
      }
    }
    // Queued after the alert, so that the picker shows behind it.
    loop.post([self, options, callbackId = command.callbackId()] {
      if (auto me = self.lock()) me->presentPicker(options, callbackId);
    });
  });
}

void VYRCamera::showCameraPermissionAlert() {
  auto& platform = platform::current();
  auto alert = std::make_shared<platform::Alert>();
  const Value* name = platform.bundle().objectForInfoDictionaryKey("CFBundleDisplayName");
  if (name && name->isString()) alert->title = name->asString();
  alert->message = platform::localizedString(
      "Access to the camera has been prohibited; please enable it in the Settings app to continue.");
  alert->cancelButtonTitle = platform::localizedString("OK");
  // Added only when there is a settings page to open. alertView expects this button at index 1, so
  // another button placed before it would open the settings by mistake.
  if (platform.application().settingsUrl()) alert->otherButtonTitles.push_back(platform::localizedString("Settings"));
  alert->delegate = weak_from_this();
  platform.alerts().showAlert(std::move(alert));
}

void VYRCamera::presentPicker(const VYRPictureOptions& options, const std::optional<std::string>& callbackId) {
  auto picker = VYRCameraPicker::createFromPictureOptions(options);
  // A replaced picker lets its popover go, which holds the picker in turn.
  if (pickerController) pickerController->pickerPopoverController.reset();
  pickerController = picker;
  picker->delegate = weak_from_this();
  // The id travels with the picker rather than the service, so each picker's closures answer the
  // command that opened it.
  picker->callbackId = callbackId;
  picker->webView = webView();
  auto& platform = platform::current();
  // A camera picker takes the full screen even where popovers are supported. The popover path
  // lowers the pending flag at once, while the screen path lowers it when the presentation has
  // completed.
  if (options.popoverSupported && options.sourceType != platform::kImagePickerSourceCamera) {
    if (!picker->pickerPopoverController) picker->pickerPopoverController = platform.popovers().createPopover(picker);
    displayPopover(options.popoverOptions);
    hasPendingOperation = false;
    return;
  }
  std::weak_ptr<VYRCamera> self = weak_from_this();
  platform.screens().presentViewController(picker, true, [self] {
    if (auto me = self.lock()) me->hasPendingOperation = false;
  });
}

void VYRCamera::displayPopover(const std::optional<Value>& popoverOptions) {
  // Makes a reposition request harmless when no popover is up: nothing is shown and nothing
  // changes.
  if (!pickerController || !pickerController->pickerPopoverController) return;
  PopoverPlacement placement = popoverPlacement(popoverOptions);
  auto& popover = *pickerController->pickerPopoverController;
  // Set before presenting, so that a dismissal by the user reaches
  // popoverControllerDidDismissPopover.
  popover.setDelegate(weak_from_this());
  popover.presentPopoverFromRect(placement.rect, webView(), placement.arrowDirections, true);
}

// Takes the same options map as the picture command. A map with only "x" set to 10 gives the
// rectangle 10, 32, 320, 480 with arrow directions 15, since missing keys do not keep their
// earlier position.
void VYRCamera::repositionPopover(const VYRInvokedUrlCommand& command) { displayPopover(command.argumentAtIndex(0)); }

void VYRCamera::dismissPicker(VYRCameraPicker& picker, platform::Task then) {
  // The option alone is not enough, as it is also set for a camera picker on a tablet, which has
  // no popover and must leave through the screen path.
  if (picker.pictureOptions.popoverSupported && picker.pickerPopoverController) {
    picker.pickerPopoverController->dismissPopoverAnimated(true);
    picker.pickerPopoverController->setDelegate({});
    // Releasing the popover breaks the cycle between it and the picker. In this branch `then` runs
    // before the method returns, whereas the screen path hands it to the platform, so callers must
    // work with either timing.
    picker.pickerPopoverController.reset();
    if (then) then();
    return;
  }
  platform::current().screens().dismissViewController(picker, true, std::move(then));
}

void VYRCamera::imagePickerController(platform::ImagePickerController& reporting, const platform::PickedMedia& info) {
  auto picker = cameraPickerOf(reporting);
  if (!picker) return;
  std::weak_ptr<VYRCamera> self = weak_from_this();
  // Picker and media are captured by value because the closure may run after this call has
  // returned and its reference arguments are gone.
  auto answer = [self, picker, info] {
    auto me = self.lock();
    if (!me) return;
    // Whatever is not marked as an image is answered as a video, including media without a type.
    bool image = info.mediaType == std::optional<std::string>(platform::kTypeImage);
    auto result = image ? me->resultForImage(picker->pictureOptions, info) : me->resultForVideo(info);
    // Null means that the location path has taken over. The picker must then stay in
    // pickerController, because imagePickerControllerReturnImageResult reads the options and
    // callback id from it.
    if (!result) return;
    me->send(*result, picker->callbackId);
    me->hasPendingOperation = false;
    me->pickerController.reset();
  };
  dismissPicker(*picker, answer);
}

VYRPluginResult::Pointer VYRCamera::resultForImage(const VYRPictureOptions& options, const platform::PickedMedia& info) {
  // A library URL is answered without decoding anything. The other two destinations share one
  // path, and answerWithData tells them apart at the end.
  switch (options.destinationType) {
    case PictureDestination::AssetUrl:
      // Nothing goes to the album: the picture is in the library already, or (a fresh camera
      // picture) the page asked for a library URL that it has none of.
      if (!info.referenceUrl) return VYRPluginResult::resultWithStatus(VYRCommandStatus::Ok);
      if (info.referenceUrl->isFileUrl()) return answerWithCopyOfChosenFile(info);
      return VYRPluginResult::messageAsString(VYRCommandStatus::Ok, urlTransformer(*info.referenceUrl).absoluteString());
    case PictureDestination::FileUrl:
    case PictureDestination::Base64Data: {
      auto picture = retrieveImage(info, options);
      // A picture that could not be read becomes an empty result, which answerWithData turns into
      // an IoError.
      ProcessedImage processed = picture ? processImage(*picture, info, options) : ProcessedImage{};
      // The location path stores the picture once, with its position, when it is answered.
      if (processed.awaitingLocation) return nullptr;
      if (picture && options.saveToPhotoAlbum) saveToPhotoAlbum(*picture);
      return answerWithData(options, processed.bytes);
    }
  }
  // Reached only with a destination value outside the three cases, for example a number from the
  // page cast to the enumeration.
  return failure(VYRCommandStatus::Error, "Invalid destinationType");
}

VYRPluginResult::Pointer VYRCamera::answerWithData(const VYRPictureOptions& options, const std::optional<Bytes>& bytes) {
  // No bytes: the chosen file was no picture, or it could not be encoded.
  if (!bytes) return VYRPluginResult::resultWithStatus(VYRCommandStatus::IoError);
  if (options.destinationType == PictureDestination::Base64Data)
    return VYRPluginResult::messageAsString(VYRCommandStatus::Ok, vyr_base64EncodedString(*bytes));
  return answerWithNewFile(options.encodingType == PictureEncoding::Png ? "png" : "jpg", *bytes);
}

VYRPluginResult::Pointer VYRCamera::answerWithNewFile(std::string_view extension, const Bytes& bytes) {
  std::string path = tempFilePath(extension);
  // The URL is built only after the write has succeeded, so the page never gets the address of a
  // file that failed to be written.
  if (auto written = writeAtomically(path, bytes); !written) return failure(VYRCommandStatus::IoError, written.error());
  return VYRPluginResult::messageAsString(VYRCommandStatus::Ok, urlTransformer(Url::fileUrlWithPath(path)).absoluteString());
}

// The caller must have checked that referenceUrl is set, as it is dereferenced here. The bytes are
// those of the original image, even when an edited one exists.
VYRPluginResult::Pointer VYRCamera::answerWithCopyOfChosenFile(const platform::PickedMedia& info) {
  if (!info.originalImage) return VYRPluginResult::resultWithStatus(VYRCommandStatus::IoError);
  // The chosen file's own extension when it is a plain one, so the engine knows its type.
  std::string extension = toLower(std::filesystem::path(info.referenceUrl->path()).extension().string());
  if (!extension.empty()) extension.erase(0, 1);
  // "Photo.JPEG" gives "jpeg" and is kept. A name without extension, one with more than five
  // characters, or one with a sign in it such as "c++" becomes "jpg". The unsigned char matters
  // because isalnum is undefined for negative values.
  bool plain = !extension.empty() && extension.size() <= 5 &&
               std::all_of(extension.begin(), extension.end(), [](unsigned char c) { return std::isalnum(c); });
  return answerWithNewFile(plain ? extension : "jpg", *info.originalImage);
}

VYRPluginResult::Pointer VYRCamera::resultForVideo(const platform::PickedMedia& info) {
  // A movie without a URL still counts as success, with no message. A movie with one is passed on
  // by its URL and not copied.
  if (!info.mediaUrl) return VYRPluginResult::resultWithStatus(VYRCommandStatus::Ok);
  return VYRPluginResult::messageAsString(VYRCommandStatus::Ok, info.mediaUrl->absoluteString());
}

std::optional<media::Picture> VYRCamera::retrieveImage(const platform::PickedMedia& info, const VYRPictureOptions& options) {
  // The edited version counts only when editing was asked for and the picker delivered one;
  // otherwise the original is used.
  const auto& file = options.allowsEditing && info.editedImage ? info.editedImage : info.originalImage;
  if (!file) return std::nullopt;
  auto decoded = media::decodePicture(*file);
  if (!decoded) return std::nullopt;
  media::Picture picture = std::move(decoded).value();
  // Turning comes before scaling, so that the target width and height apply to the upright
  // picture. A picture that cannot be turned fails as a whole.
  if (options.correctOrientation) {
    auto upright = media::imageCorrectedForCaptureOrientation(picture);
    if (!upright) return std::nullopt;
    picture = std::move(upright).value();
  }
  // Both sides must be positive. A target of 100 by 0 scales nothing here, although encodingStep
  // still counts it as processing and picks the lower JPEG quality.
  if (options.targetSize.width > 0 && options.targetSize.height > 0) {
    auto scaled = options.cropToSize ? media::imageByScalingAndCroppingForSize(picture, options.targetSize)
                                     : media::imageByScalingNotCroppingForSize(picture, options.targetSize);
    // When scaling fails the picture goes on in its present size, unlike a failed turn above.
    if (scaled) picture = std::move(*scaled);
  }
  return picture;
}

VYRCamera::ProcessedImage VYRCamera::processImage(const media::Picture& picture, const platform::PickedMedia& info,
                                                  const VYRPictureOptions& options) {
  switch (encodingStep(options, info.mediaMetadata.has_value())) {
    case EncodingStep::Png: return {media::encodePng(picture)};
    case EncodingStep::JpegAtFullQuality: return {media::encodeJpeg(picture, 1.0)};
    case EncodingStep::JpegAtQuality: return {media::encodeJpeg(picture, jpegQuality(options))};
    case EncodingStep::None: return {};
    case EncodingStep::JpegAwaitingLocation: break;
  }
  // Parked in the service until the location manager reports. If encoding fails, data stays empty
  // and the final answer becomes an IoError.
  data = media::encodeJpeg(picture, jpegQuality(options));
  metadata = Object();
  // The metadata can be dereferenced unchecked because encodingStep chooses this path only when it
  // is present. Of all its groups only the Exif one is kept; the position joins it later.
  if (const Value* exif = info.mediaMetadata->find("{Exif}"); exif && exif->isObject()) metadata->set("{Exif}", *exif);
  // Must come before the weak pointer is taken below, since this call creates the manager that
  // locationManager_ holds.
  auto& manager = locationManager();
  if (platform::systemVersionAtLeast(platform::current().device(), "8.0")) {
    // Weak, because a report may release the manager before the posted request runs.
    std::weak_ptr<platform::LocationManager> asked = locationManager_;
    onMain([asked] {
      if (auto m = asked.lock()) m->requestWhenInUseAuthorization();
    });
  }
  manager.startUpdatingLocation();
  // No bytes and a raised flag: resultForImage returns null on the flag, before the missing bytes
  // could be taken for an error.
  return {std::nullopt, true};
}

void VYRCamera::saveToPhotoAlbum(const media::Picture& picture) {
  auto delegate = commandDelegate();
  if (!delegate) return;
  // The album keeps the bitmap with its orientation tag, as the picture was retrieved.
  delegate->runInBackground([picture] {
    // Labelling the bitmap as upright makes the encoder leave the pixels as they are. The real
    // orientation is then written as a tag; turning the pixels as well would rotate the picture
    // twice in a viewer. If either step fails, nothing is written.
    auto bytes = media::encodeJpeg(media::Picture(picture.sharedBitmap(), media::ImageOrientation::Up), 1.0);
    if (bytes) bytes = media::jpegWithProperties(*bytes, {{"Orientation", media::exifFromOrientation(picture.orientation())}});
    if (bytes) platform::current().photoLibrary().writeImageDataToSavedPhotosAlbum(std::move(*bytes), nullptr);
  });
}

Url VYRCamera::urlTransformer(const Url& url) const {
  // The command delegate of this system offers no URL transform.
  return url;
}

// Creates the manager on first use and sets its delegate before any caller can start it. Both
// location callbacks release it, so the next picture that needs a position starts with a new one.
platform::LocationManager& VYRCamera::locationManager() {
  if (!locationManager_) {
    locationManager_ = platform::current().locationServices().createLocationManager();
    locationManager_->setDesiredAccuracy(platform::kLocationAccuracyNearestTenMeters);
    locationManager_->setDelegate(weak_from_this());
  }
  return *locationManager_;
}

void VYRCamera::locationManager(platform::LocationManager&, const platform::Location& newLocation,
                                const std::optional<platform::Location>&) {
  // The first report releases the manager, so a fix or error still arriving afterwards stops here
  // and the command is not answered twice.
  if (!locationManager_) return;
  locationManager_->stopUpdatingLocation();
  locationManager_.reset();
  // The position is added beside the Exif group that processImage stored, and an empty map is made
  // if there is none.
  if (!metadata) metadata = Object();
  metadata->set("{GPS}", media::gpsPropertiesForLocation(locationFix(newLocation)));
  imagePickerControllerReturnImageResult();
}

// A missing position is no failure of the picture: it is answered as usual, with only the metadata
// collected so far.
void VYRCamera::locationManager(platform::LocationManager&, const platform::Error&) {
  if (!locationManager_) return;
  locationManager_->stopUpdatingLocation();
  locationManager_.reset();
  imagePickerControllerReturnImageResult();
}

void VYRCamera::imagePickerControllerReturnImageResult() {
  // The local pointer keeps the picker, and the options referenced from it, alive through the
  // block. Without a picker only the leftover state is cleared.
  if (auto picker = pickerController) {
    if (data && metadata) {
      std::vector<std::string> skipped;
      // If merging fails, data keeps the JPEG as first encoded, and the page gets it without the
      // new metadata.
      if (auto merged = media::jpegWithProperties(*data, *metadata, &skipped)) data = std::move(merged);
      if (!skipped.empty()) {
        std::string names;
        for (const std::string& name : skipped) names += (names.empty() ? "" : ", ") + name;
        logLine("Camera: metadata fields left out of the picture: %@", {names});
      }
    }
    const VYRPictureOptions& options = picker->pictureOptions;
    if (options.destinationType == PictureDestination::Base64Data || options.destinationType == PictureDestination::FileUrl)
      send(*answerWithData(options, data), picker->callbackId);
    // The album receives the very bytes the page gets, position included, so nothing is encoded
    // again as saveToPhotoAlbum would do.
    if (options.saveToPhotoAlbum && data) platform::current().photoLibrary().writeImageDataToSavedPhotosAlbum(*data, nullptr);
  }
  hasPendingOperation = false;
  pickerController.reset();
  // Cleared so that the next command cannot send this picture or inherit its position.
  data.reset();
  metadata.reset();
}

void VYRCamera::imagePickerControllerDidCancel(platform::ImagePickerController& reporting) {
  auto picker = cameraPickerOf(reporting);
  if (!picker) return;
  std::weak_ptr<VYRCamera> self = weak_from_this();
  dismissPicker(*picker, [self, picker] {
    auto me = self.lock();
    if (!me) return;
    // The authorization is read when the closure runs. Status 3 gives "no image selected", while
    // 0, 1 and 2 give "has no access to assets".
    me->send(*failure(VYRCommandStatus::Error, cancelMessage(platform::current().photoLibrary().authorizationStatus())),
             picker->callbackId);
    me->hasPendingOperation = false;
    me->pickerController.reset();
  });
}

void VYRCamera::imagePickerController(platform::ImagePickerController& reporting, const platform::Error& error) {
  auto picker = cameraPickerOf(reporting);
  if (!picker) return;
  std::weak_ptr<VYRCamera> self = weak_from_this();
  // The text is copied into the closure, as the error reference may no longer be valid when the
  // dismissal completes.
  dismissPicker(*picker, [self, picker, message = error.localizedDescription] {
    auto me = self.lock();
    if (!me) return;
    me->send(*failure(VYRCommandStatus::Error, message), picker->callbackId);
    me->hasPendingOperation = false;
    me->pickerController.reset();
  });
}

void VYRCamera::navigationController(platform::ImagePickerController& picker, platform::ViewController& shown, bool) {
  // The title changes only for a picker that offers no pictures at all; one offering both pictures
  // and movies keeps its own.
  if (std::find(picker.mediaTypes.begin(), picker.mediaTypes.end(), platform::kTypeImage) == picker.mediaTypes.end())
    shown.setTitle(platform::localizedString("Videos"));
}

void VYRCamera::popoverControllerDidDismissPopover(platform::Popover& popover) {
  popover.dismissPopoverAnimated(true);
  popover.setDelegate({});
  // dismissPicker releases the popover when it closes one, so a report coming after that finds
  // none here and sends no second answer.
  if (pickerController && pickerController->callbackId && pickerController->pickerPopoverController) {
    pickerController->pickerPopoverController.reset();
    send(*failure(VYRCommandStatus::Error, "no image selected"), pickerController->callbackId);
  }
  hasPendingOperation = false;
}

void VYRCamera::alertView(const platform::Alert&, long buttonIndex) {
  auto& application = platform::current().application();
  // Index 1 is the settings button. Either button ends the command below, so the page has to ask
  // again after the user has changed the permission.
  if (buttonIndex == 1) {
    if (auto settings = application.settingsUrl()) application.openUrl(*settings);
  }
  if (auto picker = pickerController) {
    // Nothing is left to run after the dismissal, because the error is sent right away on the next
    // line.
    dismissPicker(*picker, nullptr);
    send(*failure(VYRCommandStatus::Error, "has no access to camera"), picker->callbackId);
  }
  hasPendingOperation = false;
  pickerController.reset();
}

void VYRCamera::cleanup(const VYRInvokedUrlCommand& command) {
  // Listed first and removed after, so that removing never disturbs the listing. Only names
  // in the folder itself can begin with the prefix; a matching folder goes as a whole.
  std::vector<std::filesystem::path> pictures;
  std::error_code ec;
  // With an error code the iterator does not throw when the folder cannot be opened. It starts at
  // its end, the list stays empty and the answer is Ok.
  for (const auto& entry : std::filesystem::directory_iterator(temporaryFolder(), ec)) {
    if (entry.path().filename().string().starts_with(kPictureFilePrefix)) pictures.push_back(entry.path());
  }
  bool failed = false;
  for (const auto& path : pictures) {
    // A fresh code for each path, so one failure is logged and remembered but the remaining
    // pictures are still removed.
    std::error_code removal;
    std::filesystem::remove_all(path, removal);
    if (removal) {
      logLine("Failed to delete: %@ (error: %@)", {path.string(), removal.message()});
      failed = true;
    }
  }
  // One answer covers the whole run: a single failed removal makes it an IoError, even if the
  // others succeeded.
  send(failed ? *failure(VYRCommandStatus::IoError, "One or more files failed to be deleted.")
              : *VYRPluginResult::resultWithStatus(VYRCommandStatus::Ok),
       command.callbackId());
}

}  // namespace vyr
