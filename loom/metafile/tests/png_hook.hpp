#pragma once
// A PNG-only raster decoder over libpng, standing in for the picture layer in tests.
#include "loom/metafile/metafile.hpp"

namespace mftest {
const loom::metafile::RasterDecoder* png_raster_decoder();
}
