#pragma once
// Codec libraries loaded at run time, when present, so that the program runs without them.
#include <dlfcn.h>

#include <initializer_list>

namespace loom::image_codecs {

// The first of `names` that loads (kept loaded for the process), or nullptr.
inline void* open_first_library(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (void* lib = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return lib;
  return nullptr;
}

// Sets `fn` to the library's function of that name; false when it has none.
template <class Fn>
bool load_symbol(void* lib, Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(dlsym(lib, name));
  return fn != nullptr;
}

// The OpenEXR core library under the names Debian ships it as.
inline void* open_openexr_core() {
  return open_first_library({"libOpenEXRCore-3_1.so.30", "libOpenEXRCore-3_1.so", "libOpenEXRCore.so"});
}

}  // namespace loom::image_codecs
