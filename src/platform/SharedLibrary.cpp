#include "platform/SharedLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <string>

namespace vyr::platform {

Expected<SharedLibrary> SharedLibrary::open(const char* soname) {
  // Local: the library's symbols stay out of the way of those the program links.
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    return fail(std::string("cannot open ") + soname + (why ? std::string(": ") + why : std::string()));
  }
  return SharedLibrary(handle);
}

void* SharedLibrary::symbol(const char* name) const { return ::dlsym(handle_, name); }

std::optional<std::filesystem::path> SharedLibrary::file() const {
  link_map* map = nullptr;
  if (::dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name) return std::nullopt;
  return std::filesystem::path(map->l_name);
}

}  // namespace vyr::platform
