#include "plugins/image-picker/ZephylPicker.h"

#include "host/VYRCollections.h"
#include "host/VYRCommandDelegate.h"
#include "host/VYRInvokedUrlCommand.h"
#include "media/CropScaleOrientation.h"
#include "media/PictureCodec.h"
#include "media/ZephylPickerScaling.h"
#include "platform/Log.h"
#include "platform/Platform.h"
#include "plugins/image-picker/LumoAlbumPickerController.h"
#include "plugins/image-picker/LumoImagePickerController.h"
#include "plugins/pictures/PictureFiles.h"

namespace vyr {
namespace {

// The platform's full-screen representation: upright, and no larger than the screen.
std::optional<media::Picture> fullScreenPicture(const media::Picture& picture) {
  // Turned upright first, because a quarter turn swaps width and height and the comparison with
  // the screen needs the sides as they will be shown.
  auto corrected = media::imageCorrectedForCaptureOrientation(picture);
  if (!corrected) return std::nullopt;
  const media::Picture& upright = *corrected;
  auto screen = platform::current().device().screenBounds();
  media::Size shown = upright.size();
  if (shown.width <= screen.width && shown.height <= screen.height) return upright;
  return media::imageByScalingNotCroppingForSize(upright, {screen.width, screen.height});
}

}  // namespace

const VYRPlugin::ActionTable& ZephylPicker::actions() const {
  static const ActionTable table = makeActions<ZephylPicker>({{"getPictures", &ZephylPicker::getPictures}});
  return table;
}

void ZephylPicker::getPictures(const VYRInvokedUrlCommand& command) {
  auto argument = command.argumentAtIndex(0);
  // Answered at once, before any member is changed or a screen is shown.
  if (!argument || !argument->isObject()) {
    if (auto delegate = commandDelegate())
      delegate->sendPluginResult(*VYRPluginResult::messageAsString(VYRCommandStatus::Error, "options must be a map"),
                                 command.callbackId());
    return;
  }
  const Object& options = argument->asObject();
  // A missing maximum becomes 0, with which the picker refuses every photo.
  std::int64_t maximum = integerValueForKey(options, "maximumImagesCount", 0);
  width = integerValueForKey(options, "width", 0);
  height = integerValueForKey(options, "height", 0);
  quality = integerValueForKey(options, "quality", 0);

  auto albums = std::make_shared<LumoAlbumPickerController>();
  // Exactly one photo means that a tap finishes the choice, with no Done button.
  albums->immediateReturn = albums->singleSelection = maximum == 1;
  auto picker = LumoImagePickerController::initWithRootViewController(albums);
  picker->maximumImagesCount = maximum;
  picker->returnsOriginalImage = true;
  // Needs the plugin to be owned by a shared pointer; otherwise this is empty and the picker has
  // nobody to report to.
  picker->imagePickerDelegate = weak_from_this();
  albums->parent = picker;
  // Kept because the answer is sent from the delegate methods, after this call has returned.
  callbackId = command.callbackId();
  platform::current().screens().presentViewController(picker, true, nullptr);
}

VYRPluginResult::Pointer ZephylPicker::writePhoto(const LumoImagePickerController& picker,
                                                  const platform::LibraryAsset& asset, std::string& fileUrl) const {
  std::string path = tempFilePath("jpg");
  // Everything read for this photo is let go when it returns, before the next is read.
  std::optional<Bytes> bytes;
  {
    std::optional<media::Picture> picture;
    auto file = asset.fullResolutionImageData();
    auto decoded = file ? media::decodePicture(*file) : Expected<media::Picture>(fail("the photo cannot be read"));
    // Gone since it was listed, or no picture after all: that photo alone is left out.
    if (!decoded) return nullptr;
    picture = picker.returnsOriginalImage ? std::move(decoded).value() : fullScreenPicture(*decoded);
    if (picture && (width != 0 || height != 0)) {
      picture = media::imageByScalingNotCroppingForSizeToSize(
          *picture, {static_cast<double>(width), static_cast<double>(height)});
    }
    if (picture) bytes = media::encodeJpeg(*picture, static_cast<float>(quality) / 100.0f);
  }
  // No bytes (no picture, or none that could be encoded) write nothing: a failure without
  // description.
  if (!bytes) return VYRPluginResult::resultWithStatus(VYRCommandStatus::IoError);
  if (auto written = writeAtomically(path, *bytes); !written)
    return VYRPluginResult::messageAsString(VYRCommandStatus::IoError, written.error());
  fileUrl = Url::fileUrlWithPath(path).absoluteString();
  return nullptr;
}

void ZephylPicker::lumoImagePickerController(LumoImagePickerController& picker, const std::vector<LumoAssetInfo>& infos) {
  Array files;
  VYRPluginResult::Pointer failure;
  for (const auto& info : infos) {
    std::string fileUrl;
    failure = info.asset ? writePhoto(picker, *info.asset, fileUrl) : VYRPluginResult::resultWithStatus(VYRCommandStatus::IoError);
    if (failure) break;
    if (fileUrl.empty()) {
      logLine("The picker leaves out a chosen photo it cannot read: %@",
              {info.referenceUrl ? info.referenceUrl->absoluteString() : std::string("(no URL)")});
      continue;
    }
    files.emplace_back(std::move(fileUrl));
  }
  // Photos that could not be read are left out; when none could, that is the answer.
  if (!failure && files.empty() && !infos.empty())
    failure = VYRPluginResult::messageAsString(VYRCommandStatus::IoError, "None of the chosen photos can be read");
  auto answer = failure ? failure : VYRPluginResult::messageAsArray(VYRCommandStatus::Ok, std::move(files));
  platform::current().screens().dismissViewController(picker, true, nullptr);
  if (auto delegate = commandDelegate()) delegate->sendPluginResult(*answer, callbackId);
}

// To the caller, cancelling looks the same as choosing nothing: status Ok and no files.
void ZephylPicker::lumoImagePickerControllerDidCancel(LumoImagePickerController& picker) {
  platform::current().screens().dismissViewController(picker, true, nullptr);
  if (auto delegate = commandDelegate())
    delegate->sendPluginResult(*VYRPluginResult::messageAsArray(VYRCommandStatus::Ok, {}), callbackId);
}

}  // namespace vyr
