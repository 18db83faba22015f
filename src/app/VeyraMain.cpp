// The `veyra` command.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "app/ScenarioRunner.h"
#include "backends/sim/SimPlatform.h"
#include "host/VYRConfigParser.h"
#include "platform/Fatal.h"

namespace {

constexpr const char* kUsage =
    "usage: veyra config APP_DIR            print the configuration the host reads from the app folder\n"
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

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "config" && argc == 3) return printConfiguration(argv[2]);
    if (command == "sim" && argc == 4) {
      std::filesystem::path appDir = argv[2];
      if (!std::filesystem::is_regular_file(appDir / "config.xml")) return fail("no config.xml in " + appDir.string());
      std::ifstream scenario(argv[3]);
      if (!scenario) return fail(std::string("cannot read the scenario ") + argv[3]);
      auto result = vyr::runScenario(appDir, scenario, std::cout);
      if (!result.ok) return fail(result.error);
      return 0;
    }
  } catch (const vyr::platform::FatalAssertion& e) {
    std::cerr << "veyra: fatal: " << e.message() << " (" << e.where().file_name() << ':' << e.where().line() << ")\n";
    return 1;
  }
  std::cerr << kUsage;
  return 2;
}
