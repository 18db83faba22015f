#pragma once
// Lets the page have the user choose several photos from the library at once, within a
// maximum, and answers with JPEG copies in the temporary folder, full size or fit into a box.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/VYRPlugin.h"
#include "host/VYRPluginResult.h"
#include "plugins/image-picker/LumoDelegates.h"

namespace vyr {

class ZephylPicker : public VYRPlugin,
                     public LumoImagePickerControllerDelegate,
                     public std::enable_shared_from_this<ZephylPicker> {
 public:
  using VYRPlugin::VYRPlugin;
  std::string className() const override { return "ZephylPicker"; }
  const ActionTable& actions() const override;

  void getPictures(const VYRInvokedUrlCommand& command);

  // Writes every chosen photo, in order, and answers with their file URLs; a photo that can no
  // longer be read (removed since it was listed, or no picture) is left out with a log line, the
  // first photo that cannot be written ends it with that failure.
  void lumoImagePickerController(LumoImagePickerController& picker,
                                 const std::vector<LumoAssetInfo>& didFinishPickingMediaWithInfo) override;
  void lumoImagePickerControllerDidCancel(LumoImagePickerController& picker) override;

  std::optional<std::string> callbackId;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t quality = 0;

 private:
  // The file URL of the photo written (none when the photo cannot be read), or the failure answer.
  VYRPluginResult::Pointer writePhoto(const LumoImagePickerController& picker, const platform::LibraryAsset& asset,
                                      std::string& fileUrl) const;
};

}  // namespace vyr
