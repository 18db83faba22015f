#include "backends/gtk/web/WebProcessSandbox.h"

#include <webkit2/webkit2.h>

#include <cstdlib>
#include <memory>

#include "platform/Log.h"

namespace vyr::gtk {
namespace {

// The engine starts its web processes through this program.
constexpr const char* kBubblewrap = "bwrap";

// The namespace of the kind that a process lives in, as the kernel names it; empty when the
// process is gone.
std::string namespaceOf(const std::string& process, const char* kind) {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/" + process + "/ns/" + kind, ec).string();
}

// The question the launch asked early, until an engine takes its answer.
std::future<Expected<void>>& earlyQuestion() {
  static std::future<Expected<void>> asked;
  return asked;
}

}  // namespace

Expected<void> WebProcessSandbox::canRun() { return askInBackground().get(); }

std::future<Expected<void>> WebProcessSandbox::askInBackground() {
  auto answered = [](Expected<void> answer) {
    std::promise<Expected<void>> given;
    given.set_value(std::move(answer));
    return given.get_future();
  };
  // The engine's own switch: with it set, the engine starts no sandbox whatever it is told.
  if (const char* off = std::getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"); off && *off)
    return answered(fail("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS is set"));
  std::unique_ptr<gchar, decltype(&g_free)> program(g_find_program_in_path(kBubblewrap), g_free);
  if (!program) return answered(fail("bubblewrap (bwrap) is not installed"));
  // The child gets a copy of this moment's environment: the toolkit may change the process's
  // own while the trial runs.
  std::unique_ptr<gchar*, decltype(&g_strfreev)> environment(g_get_environ(), g_strfreev);
  return std::async(std::launch::async, [program = std::move(program), environment = std::move(environment)] {
    // The namespaces the engine asks for, tried once with a program that does nothing.
    const gchar* argv[] = {program.get(), "--unshare-all", "--die-with-parent", "--ro-bind", "/", "/", "--dev", "/dev",
                           "--proc", "/proc", "--tmpfs", "/tmp", "true", nullptr};
    gchar* errors = nullptr;
    gint status = 0;
    GError* error = nullptr;
    bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), environment.get(), G_SPAWN_STDOUT_TO_DEV_NULL, nullptr,
                            nullptr, nullptr, &errors, &status, &error);
    Expected<void> runs;
    if (!ran) {
      runs = fail(std::string("bwrap cannot be started: ") + error->message);
    } else if (!g_spawn_check_wait_status(status, nullptr)) {
      std::string said = errors ? g_strstrip(errors) : "";
      runs = fail("bwrap cannot make the namespaces" + (said.empty() ? std::string() : ": " + said));
    }
    if (error) g_error_free(error);
    g_free(errors);
    return runs;
  });
}

void WebProcessSandbox::askEarly() {
  if (!earlyQuestion().valid()) earlyQuestion() = askInBackground();
}

Expected<void> WebProcessSandbox::earlyAnswer() {
  if (!earlyQuestion().valid()) return canRun();
  return earlyQuestion().get();
}

void WebProcessSandbox::apply(WebKitWebContext* context, const SandboxFolders& folders) {
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  std::error_code ec;
  auto add = [&](const std::filesystem::path& folder, bool readOnly) {
    // The engine ignores a path that does not exist yet; the root it refuses.
    if (folder.empty() || folder == folder.root_path() || !std::filesystem::exists(folder, ec)) return;
    webkit_web_context_add_path_to_sandbox(context, folder.c_str(), readOnly);
  };
  for (const auto& folder : folders.readOnly) add(folder, true);
  for (const auto& folder : folders.readWrite) add(folder, false);
}

Expected<void> WebProcessSandbox::confines(pid_t pid) {
  const std::string process = std::to_string(pid);
  // The user namespace is left out: the engine's sandbox makes none for a host that runs as root.
  std::vector<std::string> shared;
  for (const auto& [kind, name] : {std::pair{"mnt", "mount"}, {"pid", "pid"}, {"net", "network"}}) {
    std::string its = namespaceOf(process, kind);
    if (its.empty()) return fail("web process " + process + " cannot be inspected");
    if (its == namespaceOf("self", kind)) shared.push_back(name);
  }
  if (shared.empty()) return {};
  std::string named = shared.front();
  for (std::size_t i = 1; i < shared.size(); ++i) named += (i + 1 == shared.size() ? " and " : ", ") + shared[i];
  return fail("web process " + process + " shares the host's " + named + (shared.size() > 1 ? " namespaces" : " namespace"));
}

void WebProcessSandbox::warnUnconfined(const std::string& why) {
  logLine("WARNING: the web processes run without their sandbox (%@): only the host's checks keep the pages' file "
          "URLs inside the app's folders.",
          {why});
}

}  // namespace vyr::gtk
