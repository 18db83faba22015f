#pragma once
// Takes a picture with the camera or lets the user choose a picture or movie from the photo
// library, and answers with a temporary file URL, base64 text or the library URL, the picture
// turned upright, scaled and encoded as the page asked. A JPEG still may wait for one location
// fix whose position goes into its metadata. Also removes the temporary picture files and
// moves the popover of a tablet.
#include <memory>
#include <optional>
#include <string>

#include "base/Value.h"
#include "host/VYRPlugin.h"
#include "host/VYRPluginResult.h"
#include "media/Picture.h"
#include "platform/Alerts.h"
#include "platform/ImagePicker.h"
#include "platform/Location.h"
#include "plugins/camera/VYRCameraPicker.h"
#include "plugins/camera/VYRPictureOptions.h"

namespace vyr {

class VYRCamera : public VYRPlugin,
                  public platform::ImagePickerControllerDelegate,
                  public platform::PopoverDelegate,
                  public platform::AlertDelegate,
                  public platform::LocationManagerDelegate,
                  public std::enable_shared_from_this<VYRCamera> {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "VYRCamera"; }
  const ActionTable& actions() const override;

  void takePicture(const VYRInvokedUrlCommand& command);
  void cleanup(const VYRInvokedUrlCommand& command);
  void repositionPopover(const VYRInvokedUrlCommand& command);

  // Whether library pickers show in a popover: the platform has popovers and this is a tablet.
  static bool popoverSupported();
  // The preference "CameraUsesGeolocation"; false when absent.
  bool usesGeolocation() const;
  void displayPopover(const std::optional<Value>& popoverOptions);
  // The edited or unedited picture, upright and scaled as asked; none when it is no picture.
  std::optional<media::Picture> retrieveImage(const platform::PickedMedia& info, const VYRPictureOptions& options);
  struct ProcessedImage {
    std::optional<Bytes> bytes;
    bool awaitingLocation = false;  // the answer waits for a location fix
  };
  ProcessedImage processImage(const media::Picture& picture, const platform::PickedMedia& info,
                              const VYRPictureOptions& options);
  // Null when the answer waits for a location fix.
  VYRPluginResult::Pointer resultForImage(const VYRPictureOptions& options, const platform::PickedMedia& info);
  VYRPluginResult::Pointer resultForVideo(const platform::PickedMedia& info);
  Url urlTransformer(const Url& url) const;
  platform::LocationManager& locationManager();
  // The end of the location path: the position into the picture, the answer, the album.
  void imagePickerControllerReturnImageResult();

  // The picker, popover, alert and location manager report here, on the main thread.
  void imagePickerController(platform::ImagePickerController& picker,
                             const platform::PickedMedia& didFinishPickingMediaWithInfo) override;
  void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override;
  void imagePickerController(platform::ImagePickerController& picker, const platform::Error& didFailWithError) override;
  void navigationController(platform::ImagePickerController& navigationController,
                            platform::ViewController& willShowViewController, bool animated) override;
  void popoverControllerDidDismissPopover(platform::Popover& popover) override;
  void alertView(const platform::Alert& alertView, long clickedButtonAtIndex) override;
  void locationManager(platform::LocationManager& manager, const platform::Location& didUpdateToLocation,
                       const std::optional<platform::Location>& fromLocation) override;
  void locationManager(platform::LocationManager& manager, const platform::Error& didFailWithError) override;

  // The picker of the command in progress.
  std::shared_ptr<VYRCameraPicker> pickerController;
  // The location path's picture and the metadata waiting to be merged into it.
  std::optional<Bytes> data;
  std::optional<Object> metadata;

 private:
  void showCameraPermissionAlert();
  void presentPicker(const VYRPictureOptions& options, const std::optional<std::string>& callbackId);
  // Takes the picker off the screen, wherever it shows, and then runs `then`.
  void dismissPicker(VYRCameraPicker& picker, platform::Task then);
  // The file or base64 answer for encoded bytes; IoError without message when there are none.
  VYRPluginResult::Pointer answerWithData(const VYRPictureOptions& options, const std::optional<Bytes>& bytes);
  // The file URL of a new picture file in the app's tmp folder holding the bytes.
  VYRPluginResult::Pointer answerWithNewFile(std::string_view extension, const Bytes& bytes);
  // A library of files on the desktop: the page gets a copy of the chosen file in the app's
  // tmp folder, never the user's own path, which it may not read.
  VYRPluginResult::Pointer answerWithCopyOfChosenFile(const platform::PickedMedia& info);
  void saveToPhotoAlbum(const media::Picture& picture);
  void send(const VYRPluginResult& result, const std::optional<std::string>& callbackId);
  std::shared_ptr<platform::LocationManager> locationManager_;
};

}  // namespace vyr
