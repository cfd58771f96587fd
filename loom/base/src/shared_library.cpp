#include <loom/base/shared_library.hpp>

#include <dlfcn.h>

namespace loom {

void* open_first_library(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (void* lib = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return lib;
  return nullptr;
}

bool library_loaded(const char* name) {
  void* lib = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
  if (!lib) return false;
  dlclose(lib);  // drops only the reference RTLD_NOLOAD took
  return true;
}

void* library_symbol(void* lib, const char* name) { return lib ? dlsym(lib, name) : nullptr; }

std::string last_library_error() {
  const char* e = dlerror();
  return e ? std::string(e) : std::string();
}

}  // namespace loom
