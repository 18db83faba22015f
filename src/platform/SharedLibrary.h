#pragma once
// A shared library that the program opens the first time one of its users needs it, rather
// than links: the dynamic loader's work for it, and for the libraries it needs in turn, is then
// paid only by the runs that use it, not by every start-up.
#include <array>
#include <filesystem>
#include <optional>

#include "base/Expected.h"

namespace vyr::platform {

// The libraries opened so, by their sonames. A package of the program depends on them as on
// the libraries it links.
inline constexpr const char* kCurlLibrary = "libcurl.so.4";
inline constexpr const char* kHeifLibrary = "libheif.so.1";
inline constexpr const char* kNetworkManagerLibrary = "libnm.so.0";
inline constexpr const char* kGeoClueLibrary = "libgeoclue-2.so.0";
inline constexpr std::array kLibrariesOpenedOnUse{kCurlLibrary, kHeifLibrary, kNetworkManagerLibrary, kGeoClueLibrary};

class SharedLibrary {
 public:
  // Opens the library (the dynamic loader's search, its functions bound at once); it stays
  // open for the rest of the process. Fails when it is not installed.
  static Expected<SharedLibrary> open(const char* soname);

  // Points `function` at the library's function `name`; false when it has none.
  template <class F>
  bool bind(F*& function, const char* name) const {
    function = reinterpret_cast<F*>(symbol(name));
    return function != nullptr;
  }
  // The file the dynamic loader found.
  std::optional<std::filesystem::path> file() const;

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* symbol(const char* name) const;
  void* handle_;
};

}  // namespace vyr::platform
