/*
 * Ties the name of each built-in service class to its C++ type in the shared registry, which is
 * how the class names given as ios-package in an app's config.xml can lead to code. The call
 * belongs before a container loads its configuration.
 */
#include "app/BuiltInServices.h"

#include "host/VYRDevice.h"
#include "host/VYRLogger.h"
#include "plugins/accelerometer/VYRAccelerometer.h"
#include "plugins/app-launcher/AppAvailability.h"
#include "plugins/app-launcher/AppLauncher.h"
#include "plugins/app-version/AppVersion.h"
#include "plugins/keyboard/KivraKeyboard.h"
#include "plugins/camera/VYRCamera.h"
#include "plugins/compass/VYRCompass.h"
#include "plugins/file-opener/FileOpener.h"
#include "plugins/geolocation/VYRLocation.h"
#include "plugins/image-picker/ZephylPicker.h"
#include "plugins/network-information/VYRConnection.h"
#include "plugins/sharing/Sharing.h"
#include "plugins/splash-screen/VYRSplashScreen.h"
#include "plugins/status-bar/VYRStatusBar.h"

namespace vyr {

// The string is what config.xml has to spell exactly, so changing one breaks the apps that name
// it. A new built-in service needs its header above and a line here; a feature's own name, such as
// "Device", plays no part.
void registerBuiltInServices() {
  auto& registry = VYRServiceRegistry::shared();
  registry.add<VYRDevice>("VYRDevice");
  registry.add<VYRLogger>("VYRLogger");
  registry.add<AppVersion>("AppVersion");
  registry.add<KivraKeyboard>("KivraKeyboard");
  registry.add<VYRCamera>("VYRCamera");
  registry.add<ZephylPicker>("ZephylPicker");
  registry.add<VYRLocation>("VYRLocation");
  registry.add<VYRCompass>("VYRCompass");
  registry.add<VYRAccelerometer>("VYRAccelerometer");
  registry.add<VYRConnection>("VYRConnection");
  registry.add<Sharing>("Sharing");
  registry.add<FileOpener>("FileOpener");
  registry.add<AppAvailability>("AppAvailability");
  registry.add<AppLauncher>("AppLauncher");
  registry.add<VYRSplashScreen>("VYRSplashScreen");
  registry.add<VYRStatusBar>("VYRStatusBar");
}

}  // namespace vyr
