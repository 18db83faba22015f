#pragma once
// The `veyra` command's body, shared by the veyra program and by an app's own host (built with
// veyra_add_app_host): every command, with the built-in services and the app's own.
#include <functional>

#include "host/VYRPlugin.h"

namespace vyr {

// Enters the app's own service classes, by class name, after the built-in ones.
using AppServices = std::function<void(VYRServiceRegistry&)>;

// Runs the command line; the status to exit with (see CommandLine.h). A class name taken twice
// fails here, at start, naming the class.
int hostMain(int argc, char** argv, const AppServices& appServices = {});

}  // namespace vyr
