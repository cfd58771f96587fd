#pragma once
// The writers take a picture in the layout they asked for, converting only when it differs.
#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

// `source` itself when it already has `model` and `type`; otherwise its conversion, kept in `scratch`.
const ImageBuffer& in_layout(const ImageBuffer& source, ColorModel model, SampleType type, ImageBuffer& scratch);

}  // namespace loom::image_codecs
