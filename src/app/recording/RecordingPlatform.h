/*
 * Stands in for the backend's platform and splits its services in two. Accessors for wrapped
 * sources return members of this object, while the others return what the backend gives. Callers
 * use both kinds through one interface, and what the wrapped ones write goes to the single
 * recorder given at construction.
 */
#pragma once
// The platform as a recording run sees it: the backend's own, with its event sources wrapped
// so that what they report is written to the session's scenario (see RecordedSources.h).
#include <memory>

#include "app/recording/RecordedApplication.h"
#include "app/recording/RecordedSources.h"
#include "platform/Platform.h"

namespace vyr {

class RecordingPlatform : public platform::Platform {
 public:
  // `startRoute` is the network route the recording began with (its network.route line).
  RecordingPlatform(std::shared_ptr<platform::Platform> inner, std::shared_ptr<SessionRecorder> recorder, std::string startRoute);

  // Belongs to the backend, like the other services forwarded here, and is handed out without a
  // wrapper.
  platform::RunLoop& runLoop() override { return inner_->runLoop(); }
  platform::BackgroundQueue& backgroundQueue() override { return inner_->backgroundQueue(); }
  platform::Clock& clock() override { return inner_->clock(); }
  platform::Log& log() override { return inner_->log(); }
  platform::Device& device() override { return inner_->device(); }
  platform::Application& application() override { return application_; }
  platform::Bundle& bundle() override { return inner_->bundle(); }
  platform::HomeFolders& homeFolders() override { return inner_->homeFolders(); }
  const std::vector<std::filesystem::path>& unsafeAllowedFolders() const override { return inner_->unsafeAllowedFolders(); }
  const std::optional<Url>& developmentServer() const override { return inner_->developmentServer(); }
  platform::UserDefaults& userDefaults() override { return inner_->userDefaults(); }
  platform::FileSystem& fileSystem() override { return inner_->fileSystem(); }
  platform::UrlLoading& urlLoading() override { return inner_->urlLoading(); }
  platform::PhotoLibrary& photoLibrary() override { return inner_->photoLibrary(); }
  platform::ImageSources& imageSources() override { return inner_->imageSources(); }
  platform::Screens& screens() override { return screens_; }
  platform::Alerts& alerts() override { return alerts_; }
  // The same object as screens(): RecordedScreens implements both interfaces, so a picker is
  // recorded whether it is shown as a screen or in a popover.
  platform::Popovers& popovers() override { return screens_; }
  platform::LocationServices& locationServices() override { return location_; }
  platform::HeadingServices& headingServices() override { return heading_; }
  platform::MotionServices& motionServices() override { return motion_; }
  platform::ReachabilityServices& reachabilityServices() override { return reachability_; }
  platform::ShareSheet& shareSheet() override { return shareSheet_; }
  platform::Composers& composers() override { return composers_; }
  // Unlike composers(), this goes straight to the backend, so its use leaves no line through this
  // class.
  platform::ComposeSheets& composeSheets() override { return inner_->composeSheets(); }
  platform::DocumentInteraction& documentInteraction() override { return inner_->documentInteraction(); }
  platform::ContentTypes& contentTypes() override { return inner_->contentTypes(); }

 private:
  // Must stay ahead of the wrappers. They are initialized from its services, and the recorded
  // sources keep references to them; members are built in declaration order and destroyed in
  // reverse, so this share of the backend outlasts them.
  std::shared_ptr<platform::Platform> inner_;
  RecordedApplication application_;
  RecordedLocationServices location_;
  RecordedHeadingServices heading_;
  RecordedMotionServices motion_;
  RecordedReachabilityServices reachability_;
  RecordedScreens screens_;
  RecordedShareSheet shareSheet_;
  RecordedComposers composers_;
  RecordedAlerts alerts_;
};

}  // namespace vyr
