#pragma once
// The start of a DPX or Cineon file: both keep their size in 32 bits, so each stays under 4 GiB.
#include <cstdint>
#include <string_view>
#include <vector>

#include "loom/image_codecs/image_buffer.hpp"

namespace loom::image_codecs {

// A zeroed header of `header` bytes with room reserved for `data` bytes after it; refused past
// 4 GiB in all (`name` says whose limit that is) or when the memory cannot be had.
CodecResult<std::vector<uint8_t>> film_file_start(ImageFormat format, std::string_view name, uint64_t header,
                                                  unsigned __int128 data);

}  // namespace loom::image_codecs
