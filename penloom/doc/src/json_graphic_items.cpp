// The document's tables of the drawing items and their path segments.

#include "json_graphic_items.hpp"

#include <fmt/format.h>

#include "json_color.hpp"
#include "loom/json/record.hpp"
#include "loom/json/value.hpp"
#include "loom/wordmodel/json/content.hpp"

namespace penloom::doc {
namespace lj = loom::json;
namespace wm = loom::wordmodel;

namespace {

// ---- path segments: a one-key object naming the segment, or the bare text "close"

template <std::size_t N> bool read_tuple(lj::In& in, std::array<float, N>& out, std::string_view name) {
  lj::SeqCursor c;
  if (!lj::seq_begin(in, c, "tuple variant")) return false;
  for (std::size_t i = 0; i < N; ++i) {
    lj::In e = in;
    bool has = false;
    if (!lj::seq_next(c, e, has)) return false;
    if (!has) return in.fail(lj::invalid_length(i, fmt::format("tuple variant PathSeg::{} with {} elements", name, N)));
    if (!lj::Codec<float>::read(e, out[i])) return lj::seq_fail(c);
  }
  return lj::seq_end(c, N);
}
bool read_move(void* p, lj::In& in) { return read_tuple(in, *static_cast<std::array<float, 2>*>(p), "Move"); }
bool read_line(void* p, lj::In& in) { return read_tuple(in, *static_cast<std::array<float, 2>*>(p), "Line"); }
bool read_cubic(void* p, lj::In& in) { return read_tuple(in, *static_cast<std::array<float, 6>*>(p), "Cubic"); }

template <std::size_t I, auto M> constexpr lj::Alt tuple_alt(std::string_view name, bool (*read)(void*, lj::In&)) {
  lj::Alt a = lj::newtype_alt<wm::PathSeg, I, M>(name);
  a.read = read;
  return a;
}
inline constexpr lj::Alt seg_alts[] = {tuple_alt<0, &wm::PathMove::pt>("move", &read_move),
                                       tuple_alt<1, &wm::PathLine::pt>("line", &read_line),
                                       tuple_alt<2, &wm::PathCubic::pts>("cubic", &read_cubic),
                                       lj::alt<wm::PathSeg, 3>("close")};
constexpr lj::UnionDesc kSeg = lj::external<wm::PathSeg>("PathSeg", seg_alts);

bool read_seg(lj::In& in, wm::PathSeg& s) {
  // A segment that carries numbers, named by its bare text, lacks its tuple.
  if (const lj::Value* v = lj::buffered_value(in);
      v && v->kind() == lj::Kind::string && v->as_string() != "close") {
    const std::string_view t = v->as_string();
    if (t == "move" || t == "line" || t == "cubic") return in.fail("invalid type: unit variant, expected tuple variant");
  }
  return lj::read_union(in, &s, kSeg);
}
struct SegsCodec {
  static bool read(lj::In& in, std::vector<wm::PathSeg>& v) {
    lj::SeqCursor c;
    if (!lj::seq_begin(in, c, "a sequence")) return false;
    v.clear();
    for (;;) {
      lj::In e = in;
      bool has = false;
      if (!lj::seq_next(c, e, has)) return false;
      if (!has) break;
      if (!read_seg(e, v.emplace_back())) return lj::seq_fail(c);
    }
    return lj::seq_end(c, v.size());
  }
  static void write(lj::Writer& w, const std::vector<wm::PathSeg>& v) { lj::Codec<std::vector<wm::PathSeg>>::write(w, v); }
};

// ---- the items

// The shape's opacity, kept from the source drawing, stands last and only when it is not whole.
bool opaque(const wm::ItemShape& s) { return s.alpha == 1; }
inline constexpr lj::Field shape_json[] = {
    LOOM_JSON_KEY(wm::ItemShape, rect, "rect", req) LOOM_JSON_KEY(wm::ItemShape, kind, "kind", req)
    LOOM_JSON_KEY(wm::ItemShape, fill, "fill", optional_) LOOM_JSON_KEY(wm::ItemShape, stroke, "stroke", optional_)
    LOOM_JSON_KEY(wm::ItemShape, stroke_width, "stroke_width", dflt)
    lj::field_if<&wm::ItemShape::alpha, &opaque>("alpha")};
inline constexpr lj::Field path_json[] = {
    lj::field<&wm::ItemPath::segs, SegsCodec>("segs", lj::req), LOOM_JSON_KEY(wm::ItemPath, fill, "fill", optional_)
    LOOM_JSON_KEY(wm::ItemPath, stroke, "stroke", optional_) LOOM_JSON_KEY(wm::ItemPath, stroke_width, "stroke_width", dflt)};
inline constexpr lj::Field text_json[] = {
    LOOM_JSON_KEY(wm::ItemText, rect, "rect", req) LOOM_JSON_KEY(wm::ItemText, text, "text", req)
    LOOM_JSON_KEY(wm::ItemText, size, "size", req) LOOM_JSON_KEY(wm::ItemText, color, "color", req)
    LOOM_JSON_KEY(wm::ItemText, bold, "bold", dflt) LOOM_JSON_KEY(wm::ItemText, align, "align", dflt)
    LOOM_JSON_KEY(wm::ItemText, font, "font", dflt) LOOM_JSON_KEY(wm::ItemText, angle, "angle", dflt)};
inline constexpr lj::Field image_json[] = {LOOM_JSON_KEY(wm::ItemImage, rect, "rect", req)
                                           LOOM_JSON_KEY(wm::ItemImage, media, "media", req)};

const lj::RecordDesc* shape_desc() {
  static const lj::RecordDesc d = lj::with_key_table(lj::record("shape", shape_json));
  return &d;
}
const lj::RecordDesc* path_desc() {
  static const lj::RecordDesc d = lj::with_key_table(lj::record("path", path_json));
  return &d;
}
const lj::RecordDesc* text_desc() {
  static const lj::RecordDesc d = lj::with_key_table(lj::record("text", text_json));
  return &d;
}
const lj::RecordDesc* image_desc() {
  static const lj::RecordDesc d = lj::with_key_table(lj::record("image", image_json));
  return &d;
}

template <std::size_t I> lj::Alt item_alt(std::string_view name, const lj::RecordDesc* (*desc)()) {
  lj::Alt a;
  a.name = name;
  a.kind = lj::Alt::Kind::record;
  a.desc = desc;
  a.emplace = &lj::detail::alt_emplace<wm::GraphicItem, I>;
  a.payload = &lj::detail::alt_payload<wm::GraphicItem, I>;
  return a;
}
const lj::UnionDesc& item_union() {
  static const lj::Alt alts[] = {item_alt<0>("shape", &shape_desc), item_alt<1>("path", &path_desc),
                                 item_alt<2>("text", &text_desc), item_alt<3>("image", &image_desc)};
  static const lj::UnionDesc d = lj::capital_names(lj::internal<wm::GraphicItem>("GraphicItem", "type", alts));
  return d;
}

}  // namespace

bool GraphicItemsCodec::read(lj::In& in, std::vector<wm::GraphicItem>& v) {
  lj::SeqCursor c;
  if (!lj::seq_begin(in, c, "a sequence")) return false;
  v.clear();
  for (;;) {
    lj::In e = in;
    bool has = false;
    if (!lj::seq_next(c, e, has)) return false;
    if (!has) break;
    if (!lj::read_union(e, &v.emplace_back(), item_union())) return lj::seq_fail(c);
  }
  return lj::seq_end(c, v.size());
}

void GraphicItemsCodec::write(lj::Writer& w, const std::vector<wm::GraphicItem>& v) {
  w.begin_array();
  for (const wm::GraphicItem& i : v) lj::write_union(w, &i, item_union());
  w.end_array();
}

}  // namespace penloom::doc
