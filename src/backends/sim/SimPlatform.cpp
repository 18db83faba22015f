/*
 * Builds a simulated device from its options and gives tests the state behind it. Construction
 * prepares the folders first, then the bundle and home objects, and last the user defaults, whose
 * file name comes from the bundle. The application records what the program creates, opens or
 * copies, so a test can read it back, and it shares the device's facts by reference, so a turn of
 * the device shows everywhere at once.
 */
#include "backends/sim/SimPlatform.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>

#include "base/Value.h"
#include "platform/Fatal.h"

namespace vyr::sim {
namespace {

std::filesystem::path makeScratch() {
  // The process id keeps processes apart and the counter keeps platforms within one process apart:
  // process 4711 gets veyra-sim-4711-0, then veyra-sim-4711-1.
  static std::atomic<int> counter{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("veyra-sim-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace

void SimLog::write(std::string_view line) {
  std::lock_guard lock(mutex_);
  lines_.emplace_back(line);
  // Printing under the lock keeps the echo in the order of the stored lines. The explicit length
  // is needed because a string_view need not end in a null character.
  if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

std::vector<std::string> SimLog::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void SimLog::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

std::shared_ptr<platform::Window> SimApplication::createWindow(platform::Rect frame) {
  auto w = std::make_shared<SimWindow>(frame);
  // Windows are held strongly and live as long as the application; views and web views are held
  // weakly, so the program's own release ends them.
  windows.push_back(w);
  return w;
}

std::shared_ptr<platform::View> SimApplication::createView(platform::Rect frame) {
  auto view = std::make_shared<SimView>(frame);
  views.push_back(view);
  return view;
}

std::shared_ptr<platform::LaunchCover> SimApplication::coverView(const std::shared_ptr<platform::View>& view,
                                                                 std::function<void()> boundsChanged) {
  // Covering is done by SimView itself, so a null view or one of another class ends in the fatal
  // assertion.
  auto plain = std::dynamic_pointer_cast<SimView>(view);
  if (!plain) platform::fatalAssertion("a launch cover needs a plain view");
  return plain->cover(std::move(boundsChanged));
}

void SimApplication::tapStatusBar() {
  std::vector<platform::ScrollView*> scrolls;
  for (const auto& weak : webViews)
    if (auto web = weak.lock())
      if (auto* scroll = web->scrollView()) scrolls.push_back(scroll);
  bar.tap(scrolls);
}

std::shared_ptr<platform::WebView> SimApplication::createWebView(platform::Rect frame) {
  auto w = std::make_shared<SimWebView>(frame, device_.baseUserAgent);
  webViews.push_back(w);
  ++webViewsCreated;
  return w;
}

namespace {
std::string lowerScheme(const Url& url) {
  std::string scheme = url.scheme();
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}
}  // namespace

// Schemes compare without regard to case, as the system's app lookup does.
bool SimApplication::canOpenUrl(const Url& url) {
  // Before system version 8.0 settingsUrl() is empty and equals no URL, so only the listed schemes
  // count.
  return otherAppSchemes.count(lowerScheme(url)) > 0 || url == settingsUrl();
}

std::optional<Url> SimApplication::settingsUrl() const {
  if (platform::compareVersions(device_.systemVersion, "8.0") < 0) return std::nullopt;
  return Url::parse("app-settings:");
}

bool SimApplication::openUrl(const Url& url) {
  // A failing scheme can pass canOpenUrl and still return false here, and then nothing is
  // recorded.
  if (!canOpenUrl(url) || failingSchemes.count(lowerScheme(url))) return false;
  openedInOtherApps.push_back(url.absoluteString());
  return true;
}

bool SimApplication::canHandleRequest(const platform::UrlRequest& request) {
  // Schemes compare without regard to case.
  return loadableSchemes.count(lowerScheme(request.url)) > 0;
}

void SimApplication::setPasteboardValue(const std::string& text, const std::string& type) {
  pasteboardWrites.emplace_back(text, type);
  pasteboard = text;
}

SimPlatform::SimPlatform(SimOptions options)
    : background_(options.backgroundThreads),
      runLoop_(clock_, background_),
      log_(options.echoLog),
      device_(options.device),
      application_(device_.facts),
      display_(application_.bar) {
  // One missing folder is enough to need the scratch folder; a folder given by the caller is used
  // in place and never removed.
  if (!options.appDir || !options.homeDir) scratch_ = makeScratch();
  auto appDir = options.appDir.value_or(scratch_ / "bundle");
  std::filesystem::create_directories(appDir);
  bundle_ = std::make_unique<platform::Bundle>(appDir);
  home_ = std::make_unique<platform::HomeFolders>(options.homeDir.value_or(scratch_ / "home"));
  unsafeAllowedFolders_ = std::move(options.unsafeAllowedFolders);
  developmentServer_ = std::move(options.developmentServer);
  auto homeName = bundle_->homeName();
  if (!homeName) throw platform::FatalAssertion(homeName.error(), platform::SourceLocation::current());
  defaults_ = std::make_unique<platform::UserDefaults>(home_->preferences() / (homeName->name + ".plist"));
  photos_.setAlbumFolder(home_->home() / "Media" / "DCIM");
}

SimPlatform::~SimPlatform() {
  // Background tasks may still use the members and the scratch files, so they must finish before
  // either goes away.
  background_.waitIdle();
  if (!scratch_.empty()) {
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
  }
}

std::shared_ptr<SimPlatform> SimPlatform::install(SimOptions options) {
  auto sim = std::make_shared<SimPlatform>(std::move(options));
  platform::install(sim);
  return sim;
}

std::shared_ptr<SimWebView> SimPlatform::lastWebView() const {
  for (auto it = application_.webViews.rbegin(); it != application_.webViews.rend(); ++it)
    if (auto w = it->lock()) return w;
  return nullptr;
}

void SimPlatform::turnDevice(int orientation) {
  int from = application_.orientation;
  // Taken before the swap, to recognise the views that filled the old screen. From portrait to
  // landscape, 375 x 667 becomes 667 x 375; a full-screen view follows, while one of 375 x 300
  // keeps its frame.
  platform::Rect before = device_.facts.screen;
  auto landscape = [](int o) { return o == platform::kInterfaceOrientationLandscapeRight || o == platform::kInterfaceOrientationLandscapeLeft; };
  if (landscape(from) != landscape(orientation)) std::swap(device_.facts.screen.width, device_.facts.screen.height);
  application_.orientation = orientation;
  for (const auto& weak : application_.views)
    if (auto view = weak.lock(); view && view->frame() == before) view->setFrame(device_.facts.screen);
  // Comes last, so that the screens find the new bounds and orientation already in place; only the
  // old orientation has to be passed.
  display_.rotate(from);
}

void SimPlatform::relaunchUserDefaults() {
  // The new object is built from the old one's path before the old one is destroyed; references
  // from userDefaults() must be fetched again afterwards.
  defaults_ = std::make_unique<platform::UserDefaults>(defaults_->file());
}

}  // namespace vyr::sim
