// Group member frames, alternative texts and ruby alignment names.

#include "penloom/doc/inline_object_ops.hpp"

#include <algorithm>
#include <cmath>

#include "loom/base/utf8.hpp"

namespace penloom::doc {

namespace {

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

float scale(float shown, float inner) {
  return std::isfinite(inner) && inner > 0 ? finite_or_zero(shown) / inner : 1.0f;
}

std::optional<std::array<float, 2>> member_size(const InlineObject& o) {
  if (const auto* i = o.get<object::Image>()) return std::array{i->w, i->h};
  if (const auto* g = o.get<object::Graphic>()) return std::array{g->w, g->h};
  if (const auto* s = o.get<object::Shape>()) return std::array{s->w, s->h};
  return std::nullopt;
}

}  // namespace

std::vector<std::pair<Frame, const InlineObject*>> group_child_frames(const InlineObject& obj, float x, float y,
                                                                      float w, float h) {
  std::vector<std::pair<Frame, const InlineObject*>> out;
  const auto* g = obj.get<object::Group>();
  if (!g) return out;
  const float sx = scale(w, g->ch_w);
  const float sy = scale(h, g->ch_h);
  const std::size_t n = std::min(g->children.size(), kMaxGroupFrames);
  for (std::size_t i = 0; i < n; ++i) {
    const object::GroupChild& c = g->children[i];
    auto size = member_size(c.obj);
    if (!size) continue;
    const float fw = std::clamp(sx * finite_or_zero((*size)[0]), 0.0f, kMaxMemberExtent);
    const float fh = std::clamp(sy * finite_or_zero((*size)[1]), 0.0f, kMaxMemberExtent);
    out.push_back({Frame{x + sx * finite_or_zero(c.x), y + sy * finite_or_zero(c.y), fw, fh}, &c.obj});
  }
  return out;
}

bool set_alt_text(InlineObject& obj, std::string_view text) {
  std::string* slot = nullptr;
  if (auto* i = obj.get<object::Image>()) slot = &i->alt;
  else if (auto* g = obj.get<object::Graphic>()) slot = &g->alt;
  else if (auto* s = obj.get<object::Shape>()) slot = &s->float_.alt.text;
  else if (auto* gr = obj.get<object::Group>()) slot = &gr->float_.alt.text;
  if (!slot) return false;
  std::size_t end = 0, chars = 0;
  while (end < text.size() && chars < kMaxAltTextChars) {
    const std::size_t len = loom::utf8::sequence_length(text, end);
    end += len == 0 ? 1 : len;  // a stray byte counts as one character; to_valid mends it below
    ++chars;
  }
  *slot = loom::utf8::to_valid(text.substr(0, end));
  return true;
}

// The JSON names are the command's names too, compared byte for byte.
std::optional<RubyAlign> ruby_align_from_name(std::string_view name) { return loom::enum_from_name<RubyAlign>(name); }

}  // namespace penloom::doc
