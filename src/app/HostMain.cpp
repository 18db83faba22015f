/*
 * Runs the host's command line from start to exit status. hostMain sets the program name,
 * registers the services and hands the parsed words to runCommand, which prints help or passes the
 * arguments to one function per command. Those functions check their arguments first, then the app
 * folder where they need one, and only then do the work. Errors go to standard error through fail
 * or usageError, whose return value is the exit status, so callers can report and return in one
 * statement.
 */
#include "app/HostMain.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/AppFolderCheck.h"
#include "app/AppTemplate.h"
#include "app/BuiltInServices.h"
#include "app/CommandLine.h"
#include "app/DebPackage.h"
#include "app/LargeBlocks.h"
#include "app/PluginTemplate.h"
#include "app/RunOptions.h"
#include "app/ScenarioRunner.h"
#include "app/recording/SessionRecording.h"
#include "app/ScratchHome.h"
#include "app/WebDriverCommand.h"
#include "backends/sim/SimPlatform.h"
#include "host/ApplicationEvents.h"
#include "host/VYRConfigParser.h"
#include "platform/Fatal.h"
#ifdef VYR_WITH_GTK
#include "backends/gtk/GtkPlatform.h"
#include "backends/gtk/window/VirtualDisplay.h"
#endif

namespace {

// Prints under the name the program was started as. The status is 1 unless the caller gives
// another.
int fail(const std::string& message, int status = vyr::kExitFailed) {
  std::cerr << vyr::programName() << ": " << message << '\n';
  return status;
}

int usageError(const std::string& message) { return fail(message, vyr::kExitUsage); }

// The command's usage line, when its arguments do not fit it.
int wrongArguments(const std::string& name) {
  // The name must be one the command table holds, since the entry is used without a test for null.
  const auto* command = vyr::findCommand(name);
  const std::string& program = vyr::programName();
  return usageError("usage: " + program + " " + name + " " + command->arguments + " (" + program + " help " + name +
                    " says more)");
}

// The command's status when the folder is no app folder (2) or one of its files is broken (1).
std::optional<int> appFolderRefused(const std::filesystem::path& dir) {
  if (auto found = vyr::findAppFolder(dir); !found) return usageError(found.error());
  if (auto checked = vyr::checkAppFiles(dir); !checked) return fail(checked.error());
  return std::nullopt;
}

// Reads config.xml with the same parser type the host code provides and prints what it holds, so
// the output shows the parsed result and not the file's text.
int printConfiguration(const std::filesystem::path& appDir) {
  if (auto refused = appFolderRefused(appDir)) return *refused;
  auto sim = vyr::sim::SimPlatform::install({.appDir = appDir});
  auto path = appDir / "config.xml";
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

// Takes the parse result unopened, so that run and dev share one place that reports bad options
// with status 2. Broken app files give 1.
int runApp(const vyr::Expected<vyr::RunOptions>& parsed) {
  if (!parsed) return usageError(parsed.error());
  const vyr::RunOptions& run = *parsed;
  if (auto checked = vyr::checkAppFiles(run.appDir); !checked) return fail(checked.error());
#ifdef VYR_WITH_GTK
  // Declared before the platform, and therefore destroyed after it: the virtual display stays up
  // until the platform is gone.
  std::unique_ptr<vyr::gtk::VirtualDisplay> display;
  // A virtual display is started only when no display is named, and before install, because GTK
  // needs one to open. It takes the run's width and height.
  if (!vyr::gtk::displayNamed()) {
    auto started = vyr::gtk::VirtualDisplay::start(run.width, run.height);
    if (!started) return fail("no display, and no virtual display either: " + started.error());
    display = std::move(started).value();
    std::cerr << vyr::programName() << ": no display; started a virtual display " << display->name() << " (Xvfb)\n";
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
  options.sizeGiven = run.sizeGiven;
  options.open = run.open;
  options.newInstance = run.newInstance;
  options.unsafeAllowedFolders = run.unsafeAllowedFolders;
  options.development = run.development;
  options.developmentServer = run.developmentServer;
  options.homeDir = run.home;
  // Kept outside the block below so that the home folder's object lives until the run is over. It
  // stays empty without automation, or when the user named a home.
  std::optional<vyr::ScratchHome> scratchHome;
  if (run.automation) {
    options.automation = true;
    // The run belongs to its driver: never handed to an instance of the app the user has open.
    options.newInstance = true;
    if (!run.home) {
      auto made = vyr::ScratchHome::make();
      if (!made) return fail(made.error());
      scratchHome.emplace(std::move(made).value());
      options.homeDir = scratchHome->path();
    }
  }
  // The options must be complete by now, the automation changes included, as nothing is passed to
  // the platform's set-up afterwards.
  auto installed = vyr::gtk::GtkPlatform::install(options);
  if (!installed) return fail(installed.error());
  std::shared_ptr<vyr::gtk::GtkPlatform> platform = std::move(installed).value();
  auto delegate = std::make_shared<vyr::AppDelegate>();
  vyr::ApplicationEvents events(delegate);
  // Without recording, the platform drives the app's events directly. With it, the platform gets
  // the recording's own events object, made from the original one, and the recording stays alive
  // until run returns.
  if (!run.record) return platform->run(events);
  auto recording = vyr::SessionRecording::start(*run.record, platform, events);
  if (!recording) return fail(recording.error());
  return platform->run((*recording)->applicationEvents());
#else
  (void)run;
  return fail("this veyra was built without the WebKitGTK platform (VYR_GTK=OFF)");
#endif
}

// Options and the folder may come in any order, and a repeated option's last value counts. An
// option without its value at the end, an unknown option or a second folder falls to the third
// branch and gives the usage line.
int packageCommand(const std::vector<std::string>& words) {
  std::optional<std::string> appDir, format;
  std::filesystem::path out = ".";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "--format" && i + 1 < words.size()) {
      format = words[++i];
    } else if (words[i] == "--out" && i + 1 < words.size()) {
      out = words[++i];
    } else if (words[i].starts_with("--") || appDir) {
      return wrongArguments("package");
    } else {
      appDir = words[i];
    }
  }
  if (!appDir || !format) return wrongArguments("package");
  if (*format != "deb") return usageError("unknown package format " + *format + " (deb is the one there is)");
  // The format is settled first, so "--format rpm" is refused without touching the app folder.
  if (auto refused = appFolderRefused(*appDir)) return *refused;
  std::error_code ec;
  // The running program's own file, not argv[0], which may be a bare name found through PATH.
  // buildDebPackage looks for the extension relative to this path.
  auto host = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fail("cannot find this program's own file");
  auto built = vyr::buildDebPackage(*appDir, out, host);
  if (!built) return fail(built.error());
  std::cout << "Wrote " << built->string() << "\n";
  return vyr::kExitOk;
}

// The folder name goes through shellWord in the suggested command, so it can be pasted back even
// with spaces in it.
int createCommand(const std::vector<std::string>& words) {
  if (words.size() != 1) return wrongArguments("create");
  if (auto created = vyr::createApp(words[0]); !created) return fail(created.error());
  std::cout << "Created " << words[0] << "; run it with: " << vyr::programName() << " run " << vyr::shellWord(words[0]) << "\n";
  return vyr::kExitOk;
}

// Accepts exactly "new" and a folder, and then prints the two CMake steps that configure and build
// in the folder's own build directory.
int pluginCommand(const std::vector<std::string>& words) {
  if (words.size() != 2 || words[0] != "new") return wrongArguments("plugin");
  if (auto created = vyr::createPlugin(words[1]); !created) return fail(created.error());
  std::cout << "Created " << words[1] << "; build it with: cmake -S " << words[1] << " -B " << words[1]
            << "/build -DCMAKE_PREFIX_PATH=" << vyr::kitPrefixText() << " && cmake --build " << words[1] << "/build\n";
  return vyr::kExitOk;
}

int configCommand(const std::vector<std::string>& words) {
  if (words.size() != 1) return wrongArguments("config");
  return printConfiguration(std::filesystem::path(words[0]));
}

// Takes the words by copy because it removes --check from them. The option may thus stand
// anywhere, and exactly the app folder and the scenario must remain.
int simCommand(std::vector<std::string> words) {
  vyr::ScenarioOptions options;
  options.check = std::erase(words, "--check") > 0;
  if (words.size() != 2) return wrongArguments("sim");
  std::filesystem::path appDir = words[0];
  if (auto refused = appFolderRefused(appDir)) return *refused;
  std::ifstream scenario(words[1]);
  // A scenario that cannot be opened is a wrong argument, status 2; one that fails while playing
  // gives 1.
  if (!scenario) return usageError("cannot read the scenario " + words[1]);
  // "tests/tap.txt" gives "tests". A bare "tap.txt" has no parent path, so the current folder is
  // named outright.
  options.folder = std::filesystem::path(words[1]).parent_path();
  if (options.folder.empty()) options.folder = ".";
  auto played = vyr::runScenario(appDir, scenario, std::cout, options);
  if (!played) return fail(played.error());
  return vyr::kExitOk;
}

// Help that was asked for goes to standard output with status 0. With no command at all the same
// text goes to standard error with status 2, so a script sees the mistake.
int runCommand(const vyr::CommandLine& line) {
  using Kind = vyr::CommandLine::Kind;
  switch (line.kind) {
    case Kind::Help:
      std::cout << (line.command ? vyr::commandHelp(*line.command) : vyr::generalHelp());
      return vyr::kExitOk;
    case Kind::Version:
      std::cout << vyr::versionText();
      return vyr::kExitOk;
    case Kind::Unknown:
      return usageError("unknown command " + line.word + " (" + vyr::programName() + " --help lists the commands)");
    case Kind::Missing:
      std::cerr << vyr::generalHelp();
      return vyr::kExitUsage;
    case Kind::Run:
      break;
  }
  // Only Kind::Run gets past the switch, and it comes with its command set, which this line relies
  // on.
  const std::string& name = line.command->name;
  if (name == "run") return runApp(vyr::parseRunOptions(line.arguments));
  if (name == "dev") return runApp(vyr::parseDevOptions(line.arguments));
  if (name == "create") return createCommand(line.arguments);
  if (name == "package") return packageCommand(line.arguments);
  if (name == "plugin") return pluginCommand(line.arguments);
  if (name == "config") return configCommand(line.arguments);
  if (name == "sim") return simCommand(line.arguments);
  if (name == "webdriver") return vyr::webDriverCommand(line.arguments);
  // Reached when a command is in the table but has no branch above: a new command needs both.
  return usageError("unknown command " + name);
}

}  // namespace

// The name is set first because every message begins with it; "/usr/bin/veyra" becomes "veyra".
// Both registrations come before the command runs, the built-in services ahead of the app's own,
// and appServices may be empty.
int vyr::hostMain(int argc, char** argv, const AppServices& appServices) {
  if (argc > 0) setProgramName(std::filesystem::path(argv[0]).filename().string());
  returnLargeBlocksToTheSystem();
  try {
    registerBuiltInServices();
    if (appServices) appServices(VYRServiceRegistry::shared());
    return runCommand(parseCommandLine(std::vector<std::string>(argv + 1, argv + argc)));
  } catch (const platform::FatalAssertion& e) {
    // A fatal assertion from registration or from the command ends as a message and status 1.
    // Exceptions of other types are not caught here.
    std::cerr << programName() << ": fatal: " << e.message() << '\n';
    return kExitFailed;
  }
}
