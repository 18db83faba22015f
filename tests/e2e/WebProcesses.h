#pragma once
// The engine's web processes that this test program started, itself or through a program it ran.
#include <sys/types.h>

#include <vector>

namespace vyr::e2e {

// The processes named WebKitWebProcess that descend from this program.
std::vector<pid_t> webProcesses();

}  // namespace vyr::e2e
