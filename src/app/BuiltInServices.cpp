#include "app/BuiltInServices.h"

#include "host/VYRDevice.h"
#include "host/VYRLogger.h"
#include "plugins/app-version/AppVersion.h"
#include "plugins/camera/VYRCamera.h"

namespace vyr {

void registerBuiltInServices() {
  auto& registry = VYRServiceRegistry::shared();
  registry.add<VYRDevice>("VYRDevice");
  registry.add<VYRLogger>("VYRLogger");
  registry.add<AppVersion>("AppVersion");
  registry.add<VYRCamera>("VYRCamera");
}

}  // namespace vyr
