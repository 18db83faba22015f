#pragma once
// Test support for locations from GeoClue: a GPS receiver on a unix socket that GeoClue's NMEA
// source reads, the user's location agent, and GeoClue's own daemon on a private bus. Included
// by test programs only.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/gtk/testing/PrivateBusTestSupport.h"

namespace vyr::gtk::testing {

// A GPS receiver on a unix socket: every client that connects is sent the current GGA sentence
// a few times a second.
class NmeaServer {
 public:
  explicit NmeaServer(const std::string& path) : path_(path) {
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 4);
    thread_ = std::thread([this] { serve(); });
  }
  ~NmeaServer() {
    stop_ = true;
    thread_.join();
    for (int client : clients_) close(client);
    close(listener_);
  }
  // Degrees north and east; no altitude when none is given.
  void setFix(double latitude, double longitude, std::optional<double> altitude, const char* time) {
    char body[160];
    auto minutes = [](double degrees) { return (degrees - std::floor(degrees)) * 60; };
    std::snprintf(body, sizeof body, "GPGGA,%s,%02d%07.4f,N,%03d%07.4f,E,1,08,2.0,%s,M,46.9,M,,", time,
                  static_cast<int>(latitude), minutes(latitude), static_cast<int>(longitude), minutes(longitude),
                  altitude ? std::to_string(*altitude).c_str() : "");
    unsigned checksum = 0;
    for (const char* c = body; *c; ++c) checksum ^= static_cast<unsigned char>(*c);
    char sentence[200];
    std::snprintf(sentence, sizeof sentence, "$%s*%02X\r\n", body, checksum);
    std::lock_guard lock(mutex_);
    sentence_ = sentence;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (poll(&waiting, 1, 200) > 0) clients_.push_back(accept(listener_, nullptr, nullptr));
      std::string sentence;
      {
        std::lock_guard lock(mutex_);
        sentence = sentence_;
      }
      for (int client : clients_)
        if (!sentence.empty()) send(client, sentence.data(), sentence.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
  }
  std::string path_;
  int listener_ = -1;
  std::vector<int> clients_;
  std::mutex mutex_;
  std::string sentence_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The user's location agent: allows or refuses every app, registered with GeoClue's manager.
class TestAgent {
 public:
  TestAgent(GDBusConnection* bus, bool allow) : allow_(allow) {
    static const char* xml =
        "<node><interface name='org.freedesktop.GeoClue2.Agent'>"
        "<method name='AuthorizeApp'><arg name='desktop_id' type='s' direction='in'/>"
        "<arg name='req_accuracy_level' type='u' direction='in'/><arg name='authorized' type='b' direction='out'/>"
        "<arg name='allowed_accuracy_level' type='u' direction='out'/></method>"
        "<property name='MaxAccuracyLevel' type='u' access='read'/></interface></node>";
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable = {
        +[](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
            GDBusMethodInvocation* invocation, gpointer data) {
          auto* agent = static_cast<TestAgent*>(data);
          const char* app = nullptr;
          guint level = 0;
          g_variant_get(parameters, "(&su)", &app, &level);
          agent->asked = app;
          g_dbus_method_invocation_return_value(invocation, g_variant_new("(bu)", agent->allow_, agent->allow_ ? level : 0u));
        },
        +[](GDBusConnection*, const char*, const char*, const char*, const char*, GError**, gpointer data) -> GVariant* {
          return g_variant_new_uint32(static_cast<TestAgent*>(data)->allow_ ? 8u : 0u);
        },
        nullptr, {}};
    registration_ = g_dbus_connection_register_object(bus, "/org/freedesktop/GeoClue2/Agent", info->interfaces[0], &vtable, this,
                                                      nullptr, nullptr);
    g_dbus_node_info_unref(info);
    // Asynchronously: GeoClue calls back into the agent before it answers.
    g_dbus_connection_call(bus, "org.freedesktop.GeoClue2", "/org/freedesktop/GeoClue2/Manager", "org.freedesktop.GeoClue2.Manager",
                           "AddAgent", g_variant_new("(s)", "geoclue-demo-agent"), nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
                           +[](GObject* source, GAsyncResult* result, gpointer data) {
                             GError* error = nullptr;
                             GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                             static_cast<TestAgent*>(data)->registered = reply != nullptr;
                             if (error) ADD_FAILURE() << "AddAgent: " << error->message;
                             if (reply) g_variant_unref(reply);
                             g_clear_error(&error);
                           },
                           this);
  }
  bool registered = false;
  std::string asked;

 private:
  bool allow_;
  guint registration_ = 0;
};

// GeoClue's daemon on the bus, its positions from the NMEA socket; whether it came up.
inline bool startGeoClue(PrivateBus& bus, const std::string& nmeaSocket) {
  bus.spawn({"/usr/libexec/geoclue", "-t", "0", "-u", nmeaSocket});
  return bus.waitForName("org.freedesktop.GeoClue2");
}

}  // namespace vyr::gtk::testing
