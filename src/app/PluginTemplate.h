#pragma once
// `veyra plugin new NAME`: a service built outside this tree, in a new folder NAME: the C++
// class NAME with one action, its test on the simulated platform, a CMakeLists.txt that builds
// an app host with it against the installed kit (veyra_add_app_host), and app/, an app whose
// page reaches the service through its page module (www/<module>.js, types/<module>.d.ts).
#include <filesystem>
#include <string>

#include "base/Expected.h"

namespace vyr {

// NAME is the class name, the feature name and the folder's name: a C++ identifier starting
// with a capital letter. Fails with one line saying why, writing nothing, when NAME is no such
// name or the folder exists.
Expected<void> createPlugin(const std::string& name, const std::filesystem::path& parent = ".");

}  // namespace vyr
