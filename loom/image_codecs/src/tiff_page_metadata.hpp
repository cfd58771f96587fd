// What a decoded TIFF page carries besides pixels: ICC profile, XMP, resolution, descriptive
// texts, Photoshop blocks and, for the first page, the carried Exif block.
#pragma once
#include <span>

#include <tiffio.h>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

// `first_directory`: the page is the file's first directory, whose Photoshop blocks are found by
// our own directory reading (libtiff may have dropped a damaged one).
void tiff_read_page_metadata(TIFF* tif, std::span<const uint8_t> file, bool first_directory, ImageBuffer& image);

}  // namespace loom::image_codecs
