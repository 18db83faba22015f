#pragma once
// The platform seam: everything the host and the services ask of the platform. The program
// installs one backend at start (the simulated one in tests and scenarios, WebKitGTK for real
// apps); the host reaches it only through `current()`.
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/Alerts.h"
#include "platform/Application.h"
#include "platform/Bundle.h"
#include "platform/ComposeSheets.h"
#include "platform/Composers.h"
#include "platform/ContentTypes.h"
#include "platform/Device.h"
#include "platform/FileSystem.h"
#include "platform/DocumentInteraction.h"
#include "platform/Heading.h"
#include "platform/ImagePicker.h"
#include "platform/Location.h"
#include "platform/Log.h"
#include "platform/Motion.h"
#include "platform/PhotoLibrary.h"
#include "platform/Reachability.h"
#include "platform/RunLoop.h"
#include "platform/Screens.h"
#include "platform/ShareSheet.h"
#include "platform/UrlLoading.h"
#include "platform/UserDefaults.h"
#include "platform/WebView.h"

namespace vyr::platform {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual RunLoop& runLoop() = 0;
  virtual BackgroundQueue& backgroundQueue() = 0;
  virtual Clock& clock() = 0;
  virtual Log& log() = 0;
  virtual Device& device() = 0;
  virtual Application& application() = 0;
  virtual Bundle& bundle() = 0;
  virtual HomeFolders& homeFolders() = 0;
  // Folders outside the app's own that the user opened to the pages' file URLs, for
  // development only (unsafe: the pages read whatever they hold).
  virtual const std::vector<std::filesystem::path>& unsafeAllowedFolders() const = 0;
  // For a development run: a dev server's URL that replaces the app's start page, and that the
  // whitelist allows for this run only.
  virtual const std::optional<Url>& developmentServer() const = 0;
  virtual UserDefaults& userDefaults() = 0;
  // The files the host keeps for itself; this machine's own unless a backend puts others there.
  virtual FileSystem& fileSystem() { return localFileSystem(); }
  virtual UrlLoading& urlLoading() = 0;
  virtual PhotoLibrary& photoLibrary() = 0;
  virtual ImageSources& imageSources() = 0;
  virtual Screens& screens() = 0;
  virtual Alerts& alerts() = 0;
  virtual Popovers& popovers() = 0;
  virtual LocationServices& locationServices() = 0;
  virtual HeadingServices& headingServices() = 0;
  virtual MotionServices& motionServices() = 0;
  virtual ReachabilityServices& reachabilityServices() = 0;
  virtual ShareSheet& shareSheet() = 0;
  virtual Composers& composers() = 0;
  virtual ComposeSheets& composeSheets() = 0;
  virtual DocumentInteraction& documentInteraction() = 0;
  virtual ContentTypes& contentTypes() = 0;
};

// Installs the backend for the process (replacing any earlier one) and returns it.
void install(std::shared_ptr<Platform> platform);
// The installed backend. Precondition: one is installed.
Platform& current();
bool isInstalled();

}  // namespace vyr::platform
