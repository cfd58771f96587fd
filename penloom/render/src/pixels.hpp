#pragma once
// Conversions between the picture gate's decoded layouts and the canvas's pixmaps.

#include <optional>

#include "penloom/page_setup/picture.hpp"
#include "penloom/render/canvas.hpp"

namespace penloom::render {

// Straight 8-bit RGBA of any 8- or 16-bit layout; nothing for float layouts or short buffers.
std::optional<std::vector<uint8_t>> decoded_to_rgba8(const page_setup::DecodedPicture& picture);

}  // namespace penloom::render

namespace penloom::render {
void media_caches_clear_pictures();
}  // namespace penloom::render
