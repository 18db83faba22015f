/*
 * Turns the options of one command into a picker ready to show, and has the status bar read again
 * once that picker appears. The options are copied whole into the picker, so later steps can read
 * them from it.
 */
#include "plugins/camera/VYRCameraPicker.h"

#include "platform/Platform.h"
#include "plugins/camera/CameraRules.h"

namespace vyr {

std::shared_ptr<VYRCameraPicker> VYRCameraPicker::createFromPictureOptions(const VYRPictureOptions& options) {
  auto picker = std::make_shared<VYRCameraPicker>();
  picker->pictureOptions = options;
  picker->sourceType = static_cast<long>(options.sourceType);
  picker->allowsEditing = options.allowsEditing;
  bool camera = options.sourceType == platform::kImagePickerSourceCamera;
  picker->mediaTypes = pickerMediaTypes(
      options, camera ? std::vector<std::string>{}
                      : platform::current().imageSources().availableMediaTypesForSourceType(picker->sourceType));
  if (camera) picker->cameraDevice = static_cast<long>(options.cameraDirection);
  return picker;
}

void VYRCameraPicker::viewWillAppear(bool) {
  std::weak_ptr<platform::ViewController> self = weak_from_this();
  // Only a weak reference is captured, so a picker released before the next turn is skipped, not
  // kept alive.
  platform::current().runLoop().post([self] {
    if (auto me = self.lock()) me->setNeedsStatusBarAppearanceUpdate();
  });
}

}  // namespace vyr
