#pragma once
// The fixed tables of the VP8 key-frame coder (RFC 6386), and the small trees and probabilities
// that the coder's sections spell out in full.
#include <cstdint>

namespace loom::image_codecs::vp8 {

extern const uint8_t kDefaultCoeffProbs[4][8][3][11];
extern const uint8_t kCoeffUpdateProbs[4][8][3][11];
extern const uint8_t kKfBmodeProbs[10][10][9];
extern const int32_t kDcQLookup[128];
extern const int32_t kAcQLookup[128];

// Trees: an entry above 0 is the index of the next node pair, an entry of 0 or below a leaf
// -(value).
inline constexpr int8_t kYmodeTree[8] = {-4, 2, 4, 6, -0, -1, -2, -3};  // leaves: DC 0, V 1, H 2, TM 3, B 4
inline constexpr int8_t kUvModeTree[6] = {-0, 2, -1, 4, -2, -3};
inline constexpr int8_t kBmodeTree[18] = {-0, 2, -1, 4, -2, 6, 8, 12, -3, 10, -5, -6, -4, 14, -7, 16, -8, -9};
inline constexpr uint8_t kKfYmodeProbs[4] = {145, 156, 163, 128};
inline constexpr uint8_t kKfUvModeProbs[3] = {142, 114, 183};

// Coefficient tokens: 0 DCT_0, 1 to 4 the values, 5 to 10 the categories, 11 end of block.
inline constexpr int kEob = 11;
inline constexpr int8_t kCoeffTree[22] = {-kEob, 2, -0, 4, -1, 6, 8, 12, -2, 10, -3, -4, 14, 16, -5, -6, 18, 20, -7, -8, -9, -10};
inline constexpr uint8_t kBands[16] = {0, 1, 2, 3, 6, 4, 5, 6, 6, 6, 6, 6, 6, 6, 6, 7};
struct Category {
  int32_t base;
  uint8_t bits;
  uint8_t probs[11];
};
inline constexpr Category kCategories[6] = {
    {5, 1, {159}},
    {7, 2, {165, 145}},
    {11, 3, {173, 148, 140}},
    {19, 4, {176, 155, 140, 135}},
    {35, 5, {180, 157, 141, 134, 130}},
    {67, 11, {254, 254, 243, 230, 196, 177, 153, 140, 133, 130, 129}},
};

}  // namespace loom::image_codecs::vp8
