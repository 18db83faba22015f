#pragma once
// Test support for the desktop providers: a private D-Bus daemon, exported as both the system
// and the session bus of this test process, the services a test starts on it (ended by PID
// with the bus), calls to them, and waits that iterate the main context. Included by test
// programs only; each test case runs in its own process.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vyr::gtk::testing {

// Iterates the default main context until `done` or the time is up; whether it is done.
inline bool waitUntil(const std::function<bool()>& done, double seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class PrivateBus {
 public:
  PrivateBus() {
    char dir[] = "/tmp/vyr-bus-XXXXXX";
    scratch_ = mkdtemp(dir);
    std::string addressFile = scratch_ + "/address", pidFile = scratch_ + "/pid";
    // The desktop's programs run without a sanitizer's runtime that the test program may
    // preload into its own children (see spawn).
    std::string command = "env -u LD_PRELOAD dbus-daemon --session --fork --print-address=3 --print-pid=4 3>" + addressFile + " 4>" + pidFile;
    if (std::system(command.c_str()) != 0) return;
    std::ifstream(addressFile) >> address_;
    pid_t pid = 0;
    std::ifstream(pidFile) >> pid;
    if (pid > 0) pids_.push_back(pid);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (error) ADD_FAILURE() << error->message;
    g_clear_error(&error);
  }
  ~PrivateBus() {
    if (connection_) {
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    // The services first, the bus last.
    for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) {
      kill(*it, SIGTERM);
      waitpid(*it, nullptr, WNOHANG);
    }
    std::filesystem::remove_all(scratch_);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool ok() const { return connection_ != nullptr; }
  const std::string& scratch() const { return scratch_; }
  GDBusConnection* connection() const { return connection_; }

  // Starts a program with the bus in its environment; it ends with the bus. It is the
  // desktop's, not ours: a sanitizer's runtime preloaded into this process's children is left
  // out (GeoClue's daemon, for one, does not start with it).
  void spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    GPid pid = 0;
    GError* error = nullptr;
    gchar** environment = g_environ_unsetenv(g_get_environ(), "LD_PRELOAD");
    bool started = g_spawn_async(nullptr, args.data(), environment, GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL),
                                 nullptr, nullptr, &pid, &error);
    g_strfreev(environment);
    if (!started)
      ADD_FAILURE() << "cannot start " << argv.front() << ": " << error->message;
    g_clear_error(&error);
    if (pid > 0) pids_.push_back(pid);
  }
  // Owns `name` and answers nothing sent to this connection, as a service that hangs does.
  void ownSilently(const std::string& name) {
    g_dbus_connection_add_filter(
        connection_,
        [](GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) -> GDBusMessage* {
          if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return message;
          g_object_unref(message);
          return nullptr;
        },
        nullptr, nullptr);
    GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                           g_variant_new("(su)", name.c_str(), 4u), true);
    if (reply) g_variant_unref(reply);
  }
  // Whether some connection owns the name within the time.
  bool waitForName(const std::string& name, double seconds = 10) {
    return waitUntil([&] {
      GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                             g_variant_new("(s)", name.c_str()));
      gboolean owned = FALSE;  // "(b)" writes a gboolean: a bool here would overflow
      if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
      }
      if (!owned) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return owned;
    }, seconds);
  }
  // A method call; the reply, or nullptr (with the test failed when `mustSucceed`).
  GVariant* call(const std::string& destination, const std::string& path, const std::string& interface,
                 const std::string& method, GVariant* parameters, bool mustSucceed = false) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(connection_, destination.c_str(), path.c_str(), interface.c_str(),
                                                  method.c_str(), parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (error && mustSucceed) ADD_FAILURE() << method << ": " << error->message;
    g_clear_error(&error);
    return reply;
  }
  // A call whose reply is one text (an object path the mock made, say).
  std::string callForText(const std::string& destination, const std::string& path, const std::string& interface,
                          const std::string& method, GVariant* parameters) {
    GVariant* reply = call(destination, path, interface, method, parameters, true);
    std::string text;
    if (reply) {
      GVariant* first = g_variant_get_child_value(reply, 0);
      if (g_variant_is_of_type(first, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(first, G_VARIANT_TYPE_OBJECT_PATH))
        text = g_variant_get_string(first, nullptr);
      g_variant_unref(first);
      g_variant_unref(reply);
    }
    return text;
  }
  // Debian's own interpreter, which has the mock module (another may come first on PATH).
  static constexpr const char* kPython = "/usr/bin/python3";

 private:
  std::string scratch_;
  std::string address_;
  std::vector<pid_t> pids_;
  GDBusConnection* connection_ = nullptr;
};

}  // namespace vyr::gtk::testing
