#pragma once
// The structure templates and built-in equations that the equation commands insert by id.
// Texts are in the linear notation; U+2B1A marks an empty slot and U+2061 joins a function
// name to its argument.

#include <cstdint>
#include <optional>
#include <string_view>

namespace penloom::engine {

// Where a template puts the limits of its top-level operators: as parsing gives them, under and
// over, or as sub- and superscripts.
enum class GalleryLimits : uint8_t { Keep, UnderOver, SubSup };

struct GalleryStructure {
  std::string_view id;  // "frac.stacked"
  std::string_view linear;
  GalleryLimits limits = GalleryLimits::Keep;
};

// The template with exactly this id, or null.
const GalleryStructure* gallery_structure(std::string_view id);
// The linear text of the built-in equation with exactly this id ("pythagoras").
std::optional<std::string_view> builtin_equation(std::string_view id);

}  // namespace penloom::engine
