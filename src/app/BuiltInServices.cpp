#include "app/BuiltInServices.h"

#include "host/VYRDevice.h"
#include "host/VYRLogger.h"
#include "plugins/app-version/AppVersion.h"
#include "plugins/camera/VYRCamera.h"
#include "plugins/image-picker/ZephylPicker.h"

namespace vyr {

void registerBuiltInServices() {
  auto& registry = VYRServiceRegistry::shared();
  registry.add<VYRDevice>("VYRDevice");
  registry.add<VYRLogger>("VYRLogger");
  registry.add<AppVersion>("AppVersion");
  registry.add<VYRCamera>("VYRCamera");
  registry.add<ZephylPicker>("ZephylPicker");
}

}  // namespace vyr
