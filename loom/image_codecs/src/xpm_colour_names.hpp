#pragma once
#include <cstdint>

namespace loom::image_codecs {

struct XpmColourName {
  const char* name;
  uint8_t r, g, b;
};
inline constexpr int kXpmColourNameCount = 657;
extern const XpmColourName kXpmColourNames[kXpmColourNameCount];

}  // namespace loom::image_codecs
