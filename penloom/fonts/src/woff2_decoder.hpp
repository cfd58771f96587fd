#pragma once
// WOFF2 unpacking: our own checks of the directory, the compressed stream and the glyph points,
// then libwoff2's table reconstruction, loaded with dlopen on first use.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <loom/base/result.hpp>

namespace woff2 {
class WOFF2Out;
}

namespace penloom::fonts {

// libwoff2's converter: the whole file in, the sfnt bytes written to the output.
using Woff2Convert = bool (*)(const uint8_t*, size_t, woff2::WOFF2Out*);

// The converter of the installed libwoff2, or null when it cannot be loaded.
Woff2Convert woff2_decoder();

// The sfnt bytes of a WOFF2 file, made by `convert` once the file passes our checks; the error
// is the detail of the web font failure.
loom::Result<std::vector<uint8_t>, std::string> woff2_unpack(std::span<const uint8_t> data, Woff2Convert convert);

}  // namespace penloom::fonts
