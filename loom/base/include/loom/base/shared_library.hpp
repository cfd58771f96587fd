#pragma once
// Shared libraries opened at run time, on first use. Libraries that Debian ships shared only
// (HarfBuzz with glib, OpenEXR, libjxl, libwoff2) are loaded this way, so that the program
// starts without them and commands that never need them pay nothing.
//
// A library once opened stays loaded for the process: the function pointers taken from it are
// kept in process-wide tables. Callers resolve their table once (a function-local static) and
// treat a missing library or symbol as "this facility is not available".

#include <initializer_list>
#include <string>

namespace loom {

// The first of `names` that loads (kept loaded for the process), or nullptr.
void* open_first_library(std::initializer_list<const char*> names);

// Whether the library of this name is already loaded in the process; loads nothing.
bool library_loaded(const char* name);

// The address of the library's symbol of that name, or nullptr.
void* library_symbol(void* lib, const char* name);

// The loader's description of the last failure on this thread ("" when there is none).
std::string last_library_error();

// Sets `fn` to the library's function of that name; false when it has none.
template <class Fn>
bool load_symbol(void* lib, Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(library_symbol(lib, name));
  return fn != nullptr;
}

}  // namespace loom
