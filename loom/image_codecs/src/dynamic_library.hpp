#pragma once
// Codec libraries loaded at run time, when present, so that the program runs without them
// (loom/base's shared-library helper opens them and resolves their functions).

#include <loom/base/shared_library.hpp>

namespace loom::image_codecs {

// The OpenEXR core library under the names Debian ships it as.
inline void* open_openexr_core() {
  return open_first_library({"libOpenEXRCore-3_1.so.30", "libOpenEXRCore-3_1.so", "libOpenEXRCore.so"});
}

}  // namespace loom::image_codecs
