/*
 * Wraps the backend's application and forwards each call to it with the same arguments and answer;
 * canOpenUrl alone also tells the recorder. Windows, views and web views are handed back as the
 * backend made them, without a wrapper of their own.
 */
#pragma once
// The application object as a recording run sees it: the backend's own, except that each scheme
// it says some other program opens is written to the session's set-up (other-app.install), so
// that a replay's device has that program from the start, before the command that asked.
#include <memory>

#include "platform/Application.h"

namespace vyr {

// A declaration is enough to hold a shared_ptr, so users of this header need not take in the
// recorder's.
class SessionRecorder;

// A method added to platform::Application needs its forwarding line here too: if the base gives it
// a body, leaving it out compiles, and the base would answer in place of the backend.
class RecordedApplication : public platform::Application {
 public:
  RecordedApplication(platform::Application& inner, std::shared_ptr<SessionRecorder> recorder)
      : inner_(inner), recorder_(std::move(recorder)) {}

  // A no leaves nothing in the recording. The same scheme asked about twice is handed to the
  // recorder twice.
  bool canOpenUrl(const Url& url) override;

  void setCookieAcceptPolicy(int policy) override { inner_.setCookieAcceptPolicy(policy); }
  void setSharedUrlCache(const platform::UrlCacheSettings& cache) override { inner_.setSharedUrlCache(cache); }
  platform::UrlCacheSettings sharedUrlCache() const override { return inner_.sharedUrlCache(); }
  void removeAllCachedResponses() override { inner_.removeAllCachedResponses(); }
  std::shared_ptr<platform::Window> createWindow(platform::Rect frame) override { return inner_.createWindow(frame); }
  std::shared_ptr<platform::View> createView(platform::Rect frame) override { return inner_.createView(frame); }
  std::shared_ptr<platform::WebView> createWebView(platform::Rect frame) override { return inner_.createWebView(frame); }
  std::shared_ptr<platform::LaunchCover> coverView(const std::shared_ptr<platform::View>& view,
                                                   std::function<void()> boundsChanged) override {
    return inner_.coverView(view, std::move(boundsChanged));
  }
  int statusBarOrientation() const override { return inner_.statusBarOrientation(); }
  platform::StatusBar& statusBar() override { return inner_.statusBar(); }
  // Opening a URL writes nothing here, even when it succeeds; only the question put through
  // canOpenUrl does.
  bool openUrl(const Url& url) override { return inner_.openUrl(url); }
  std::optional<Url> settingsUrl() const override { return inner_.settingsUrl(); }
  bool canHandleRequest(const platform::UrlRequest& request) override { return inner_.canHandleRequest(request); }
  void setNetworkActivityIndicatorVisible(bool visible) override { inner_.setNetworkActivityIndicatorVisible(visible); }
  void startPageFailed(const std::string& why, std::function<void()> retry) override { inner_.startPageFailed(why, std::move(retry)); }
  std::optional<std::string> pasteboardString() const override { return inner_.pasteboardString(); }
  void setPasteboardValue(const std::string& text, const std::string& type) override { inner_.setPasteboardValue(text, type); }

 private:
  // Held by reference and not owned, so the backend's application has to outlive this object.
  platform::Application& inner_;
  std::shared_ptr<SessionRecorder> recorder_;
};

}  // namespace vyr
