// A session bus whose address leads to a socket that takes the connection and answers nothing
// (a stale address, a stopped daemon): the launch does not wait for it, it runs alone.
#include "backends/gtk/window/SingleInstance.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace vyr::gtk {
namespace {

TEST(SingleInstanceTest, ASessionBusThatNeverAnswersLeavesTheLaunchAlone) {
  char folder[] = "/tmp/vyr-silent-bus-XXXXXX";
  ASSERT_TRUE(::mkdtemp(folder));
  std::string path = std::string(folder) + "/bus";
  int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  // The kernel completes the connection from the backlog; nothing ever reads or writes it.
  ASSERT_EQ(::listen(listening, 4), 0);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);

  SingleInstance instance("org.veyra.silentbus", false);
  EXPECT_EQ(instance.claim(std::nullopt), SingleInstance::Role::Alone);

  ::close(listening);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vyr::gtk
