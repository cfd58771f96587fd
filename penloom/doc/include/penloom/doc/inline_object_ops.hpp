#pragma once
// Operations on inline objects that layout, the engine's commands and the document core share:
// where a group's members stand, setting the alternative text, and reading a ruby alignment
// given by name.

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "penloom/doc/inline_object.hpp"

namespace penloom::doc {

// Frames and alternative texts are bounded so that hostile sizes and counts stay cheap.
inline constexpr std::size_t kMaxGroupFrames = 1000;
inline constexpr float kMaxMemberExtent = 15840;  // points: 22 inches, the largest page side
inline constexpr std::size_t kMaxAltTextChars = 10000;

// A rectangle x, y, width, height.
using Frame = std::array<float, 4>;

// The frames of a group's pictures, graphics and shapes in the space of (x, y) at the group's
// displayed size w × h, each with its member; empty for anything but a group. Only the first
// kMaxGroupFrames members are looked at; nested groups and other members give no frame.
std::vector<std::pair<Frame, const InlineObject*>> group_child_frames(const InlineObject& obj, float x, float y,
                                                                      float w, float h);

// Replaces the alternative text of a picture, graphic, shape or group with the first
// kMaxAltTextChars characters of `text` and answers true; any other object is left alone.
bool set_alt_text(InlineObject& obj, std::string_view text);

// The ruby alignment of that exact name (letter case included), or none.
std::optional<RubyAlign> ruby_align_from_name(std::string_view name);

}  // namespace penloom::doc
