// The `veyra` command.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/AppTemplate.h"
#include "app/BuiltInServices.h"
#include "app/RunOptions.h"
#include "app/ScenarioRunner.h"
#include "backends/sim/SimPlatform.h"
#include "host/ApplicationEvents.h"
#include "host/VYRConfigParser.h"
#include "platform/Fatal.h"
#ifdef VYR_WITH_GTK
#include "backends/gtk/GtkPlatform.h"
#include "backends/gtk/window/VirtualDisplay.h"
#endif

namespace {

constexpr const char* kUsage =
    "usage: veyra run APP_DIR [options]     open the app in a window (WebKitGTK)\n"
    "         --size WIDTHxHEIGHT           window size, 390x844 by default\n"
    "         --screenshot FILE             write a PNG once the first page has loaded\n"
    "         --exit-after-load             end once the first page has loaded (after the screenshot)\n"
    "         --exit-after SECONDS          end after that many seconds\n"
    "         --inspect                     open WebKit's inspector\n"
    "         --log-file FILE               write the log there too\n"
    "       veyra create DIR                write a new app that runs at once\n"
    "       veyra config APP_DIR            print the configuration the host reads from the app folder\n"
    "       veyra sim APP_DIR SCENARIO      play a scenario on the simulated platform (docs/scenarios.md)\n";

int fail(const std::string& message) {
  std::cerr << "veyra: " << message << '\n';
  return 2;
}

int printConfiguration(const std::filesystem::path& appDir) {
  auto sim = vyr::sim::SimPlatform::install({.appDir = appDir});
  auto path = appDir / "config.xml";
  if (!std::filesystem::is_regular_file(path)) return fail("no config.xml in " + appDir.string());
  vyr::VYRConfigParser config;
  if (!config.parseFile(path.string())) return fail("cannot read " + path.string());
  std::cout << "Configuration of " << appDir.string() << "\n";
  std::cout << "start page: " << config.startPage.value_or("index.html (default)") << "\n";
  std::cout << "services:\n";
  for (const auto& [name, className] : config.pluginsDict) std::cout << "  " << name << " -> " << className << "\n";
  std::cout << "start-up services:";
  for (const auto& name : config.startupPluginNames) std::cout << ' ' << name;
  std::cout << "\naccess origins:\n";
  for (const auto& origin : config.whitelistHosts) std::cout << "  " << origin << "\n";
  std::cout << "preferences:\n";
  for (const auto& [name, value] : config.settings) std::cout << "  " << name << " = " << value << "\n";
  return 0;
}

int runApp(const std::vector<std::string>& words) {
  auto parsed = vyr::parseRunOptions(words);
  if (!parsed) return fail(parsed.error());
  const vyr::RunOptions& run = *parsed;
#ifdef VYR_WITH_GTK
  std::unique_ptr<vyr::gtk::VirtualDisplay> display;
  if (!vyr::gtk::displayNamed()) {
    auto started = vyr::gtk::VirtualDisplay::start(run.width, run.height);
    if (!started) return fail("no display, and no virtual display either: " + started.error());
    display = std::move(started).value();
    std::cerr << "veyra: no display; started a virtual display " << display->name() << " (Xvfb)\n";
  }
  vyr::gtk::GtkOptions options;
  options.appDir = run.appDir;
  options.width = run.width;
  options.height = run.height;
  options.logFile = run.logFile;
  options.inspector = run.inspect;
  options.screenshot = run.screenshot;
  options.exitAfterLoad = run.exitAfterLoad;
  options.exitAfterSeconds = run.exitAfterSeconds;
  auto installed = vyr::gtk::GtkPlatform::install(options);
  if (!installed) return fail(installed.error());
  std::shared_ptr<vyr::gtk::GtkPlatform> platform = std::move(installed).value();
  vyr::registerBuiltInServices();
  auto delegate = std::make_shared<vyr::AppDelegate>();
  vyr::ApplicationEvents events(delegate);
  return platform->run(events);
#else
  (void)run;
  return fail("this veyra was built without the WebKitGTK platform (VYR_GTK=OFF)");
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "run") return runApp(std::vector<std::string>(argv + 2, argv + argc));
    if (command == "create" && argc == 3) {
      if (auto created = vyr::createApp(argv[2]); !created) return fail(created.error());
      std::cout << "Created " << argv[2] << "; run it with: veyra run " << argv[2] << "\n";
      return 0;
    }
    if (command == "config" && argc == 3) return printConfiguration(argv[2]);
    if (command == "sim" && argc == 4) {
      std::filesystem::path appDir = argv[2];
      if (!std::filesystem::is_regular_file(appDir / "config.xml")) return fail("no config.xml in " + appDir.string());
      std::ifstream scenario(argv[3]);
      if (!scenario) return fail(std::string("cannot read the scenario ") + argv[3]);
      auto played = vyr::runScenario(appDir, scenario, std::cout);
      if (!played) return fail(played.error());
      return 0;
    }
  } catch (const vyr::platform::FatalAssertion& e) {
    std::cerr << "veyra: fatal: " << e.message() << " (" << e.where().file_name() << ':' << e.where().line() << ")\n";
    return 1;
  }
  std::cerr << kUsage;
  return 2;
}
