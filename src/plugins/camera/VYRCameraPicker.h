#pragma once
// The platform's image picker as the camera configures it for one command, with what the
// camera needs to answer that command when the user has chosen.
#include <memory>
#include <optional>
#include <string>

#include "platform/Alerts.h"
#include "platform/ImagePicker.h"
#include "platform/WebView.h"
#include "plugins/camera/VYRPictureOptions.h"

namespace vyr {

class VYRCameraPicker : public platform::ImagePickerController {
 public:
  // Source and editing from the options; the camera offers pictures only and uses the asked
  // camera device; the library offers what the media kind asks for.
  static std::shared_ptr<VYRCameraPicker> createFromPictureOptions(const VYRPictureOptions& options);

  VYRPictureOptions pictureOptions;
  std::optional<std::string> callbackId;
  // The popover that shows this picker on a tablet, or none.
  std::shared_ptr<platform::Popover> pickerPopoverController;
  std::weak_ptr<platform::WebView> webView;

  // The status bar is hidden while the picker shows.
  bool prefersStatusBarHidden() const override { return true; }
  // The picker itself decides, whatever screen it shows inside.
  std::shared_ptr<const platform::ViewController> childViewControllerForStatusBarHidden() const override {
    return nullptr;
  }
  // The platform reads the status bar preference again on the next turn of the run loop, once
  // the picker is the screen it asks.
  void viewWillAppear(bool animated) override;
};

}  // namespace vyr
