#include "backends/gtk/sharing/GtkMailPortal.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <utility>

#include "backends/gtk/GLibKit.h"
#include "backends/gtk/window/GtkMainLoop.h"
#include "backends/gtk/window/SessionBus.h"
#include "platform/Log.h"

namespace vyr::gtk {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
// A portal answers the call at once with its request (the user's dialog comes after), once it
// has started: beyond this it does not answer, and the mail is not taken.
constexpr int kCallWaitMilliseconds = 10000;

Ref<GDBusConnection> sessionBus() {
  GError* error = nullptr;
  auto bus = Ref<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  static bool told = false;
  if (!bus && !std::exchange(told, true)) {
    // GIO's words for the address that switches the bus off would only puzzle a reader.
    std::string why = sessionBusConfigured() ? (error ? error->message : "") : "none is configured";
    logLine("No session bus (%@): mail cannot go through the desktop portal, only to a mailto: handler.", {why});
  }
  g_clear_error(&error);
  return bus;
}

bool busAnswersTrue(GDBusConnection* bus, const char* method, GVariant* args) {
  auto reply = Ref<GVariant>::adopt(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                                "org.freedesktop.DBus", method, args, nullptr,
                                                                G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr));
  if (!reply) return false;
  gboolean yes = FALSE;
  if (g_variant_is_of_type(reply.get(), G_VARIANT_TYPE("(b)"))) g_variant_get(reply.get(), "(b)", &yes);
  return yes == TRUE;
}

GVariant* texts(const std::vector<std::string>& items) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
  for (const auto& item : items) g_variant_builder_add(&builder, "s", item.c_str());
  return g_variant_builder_end(&builder);
}

// Held by the subscription to the portal's answer: the unsubscription lets go of it.
struct Pending {
  GtkRunLoop* loop;
  std::function<void(bool)> done;
  Ref<GDBusConnection> bus;
  guint subscription = 0;
  bool answered = false;
  // Answers once; nothing of this is used after.
  void finish(bool handed) {
    if (answered) return;
    answered = true;
    auto callback = std::move(done);
    GtkRunLoop* host = loop;
    host->enterHost([callback, handed] { callback(handed); });
    g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
  }
};

}  // namespace

bool mailPortalAvailable() {
  auto bus = sessionBus();
  // Running, not merely startable: a portal that no desktop session serves cannot show a thing.
  return bus && busAnswersTrue(bus.get(), "NameHasOwner", g_variant_new("(s)", kPortal));
}

void composeEmailThroughPortal(GtkRunLoop& loop, const platform::MailDraft& draft, std::function<void(bool)> done) {
  auto bus = sessionBus();
  if (!bus) {
    loop.post([done] { done(false); });
    return;
  }
  static std::atomic<int> counter{0};
  std::string token = "veyra" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  std::string sender = g_dbus_connection_get_unique_name(bus.get()) + 1;  // without the leading ":"
  for (char& c : sender)
    if (c == '.') c = '_';
  std::string handle = std::string(kPortalPath) + "/request/" + sender + "/" + token;

  auto pending = std::make_shared<Pending>(Pending{&loop, std::move(done), bus});
  using Held = Boxed<std::shared_ptr<Pending>>;
  // Subscribed before the call, so that a quick answer is not missed.
  pending->subscription = g_dbus_connection_signal_subscribe(
      bus.get(), kPortal, "org.freedesktop.portal.Request", "Response", handle.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NO_MATCH_RULE,
      [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters, gpointer data) {
        guint32 response = 2;
        g_variant_get(parameters, "(u@a{sv})", &response, nullptr);
        Held::of(data)->finish(response == 0);
      },
      Held::make(pending), &Held::free);

  auto fds = Ref<GUnixFDList>::adopt(g_unix_fd_list_new());
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  if (draft.to && !draft.to->empty()) g_variant_builder_add(&options, "{sv}", "addresses", texts(*draft.to));
  if (draft.cc && !draft.cc->empty()) g_variant_builder_add(&options, "{sv}", "cc", texts(*draft.cc));
  if (draft.bcc && !draft.bcc->empty()) g_variant_builder_add(&options, "{sv}", "bcc", texts(*draft.bcc));
  if (draft.subject) g_variant_builder_add(&options, "{sv}", "subject", g_variant_new_string(draft.subject->c_str()));
  if (draft.body) g_variant_builder_add(&options, "{sv}", "body", g_variant_new_string(draft.body->c_str()));
  if (!draft.attachments.empty()) {
    GVariantBuilder handles;
    g_variant_builder_init(&handles, G_VARIANT_TYPE("ah"));
    for (const auto& attachment : draft.attachments) {
      int fd = ::open(attachment.path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      int index = g_unix_fd_list_append(fds.get(), fd, nullptr);
      ::close(fd);
      if (index >= 0) g_variant_builder_add(&handles, "h", index);
    }
    g_variant_builder_add(&options, "{sv}", "attachment_fds", g_variant_builder_end(&handles));
  }
  // An answer that came first ended the wait; the call's own reply then has nothing to do.
  auto reply = whileAlive(std::weak_ptr<Pending>(pending), [](Pending& waiting, GObject* source, GAsyncResult* result) {
    GError* error = nullptr;
    auto called = Ref<GVariant>::adopt(g_dbus_connection_call_with_unix_fd_list_finish(G_DBUS_CONNECTION(source), nullptr, result, &error));
    if (called) return;  // the Response signal answers
    logLine("The desktop portal did not take the mail: %@", {error ? error->message : ""});
    g_clear_error(&error);
    waiting.finish(false);
  });
  g_dbus_connection_call_with_unix_fd_list(bus.get(), kPortal, kPortalPath, "org.freedesktop.portal.Email", "ComposeEmail",
                                           g_variant_new("(sa{sv})", "", &options), G_VARIANT_TYPE("(o)"),
                                           G_DBUS_CALL_FLAGS_NONE, kCallWaitMilliseconds, fds.get(), nullptr, reply.callback, reply.data);
}

}  // namespace vyr::gtk
