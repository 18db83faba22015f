#include "app/BuiltInServices.h"

#include "host/VYRDevice.h"
#include "host/VYRLogger.h"
#include "plugins/app-launcher/AppAvailability.h"
#include "plugins/app-launcher/AppLauncher.h"
#include "plugins/app-version/AppVersion.h"
#include "plugins/camera/VYRCamera.h"
#include "plugins/file-opener/FileOpener.h"
#include "plugins/image-picker/ZephylPicker.h"
#include "plugins/sharing/Sharing.h"

namespace vyr {

void registerBuiltInServices() {
  auto& registry = VYRServiceRegistry::shared();
  registry.add<VYRDevice>("VYRDevice");
  registry.add<VYRLogger>("VYRLogger");
  registry.add<AppVersion>("AppVersion");
  registry.add<VYRCamera>("VYRCamera");
  registry.add<ZephylPicker>("ZephylPicker");
  registry.add<Sharing>("Sharing");
  registry.add<FileOpener>("FileOpener");
  registry.add<AppAvailability>("AppAvailability");
  registry.add<AppLauncher>("AppLauncher");
}

}  // namespace vyr
