// Floating objects of body paragraphs in the page pass.

#include "float_place.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "loom/base/log.hpp"

namespace penloom::layout {

namespace {

constexpr std::string_view kObjectMark = "\xEF\xBF\xBC";

float fin(float v) { return std::isfinite(v) ? v : 0.f; }

FloatContext float_context(const PassState& st, float column_x, float column_w) {
  const doc::SectionProps& s = *st.pb.section;
  FloatContext c;
  const bool has_page = !st.pb.pages.empty();
  c.geometry = {has_page ? st.pb.pages.back().width : fin(s.pageW), has_page ? st.pb.pages.back().height : fin(s.pageH),
                fin(s.marginTop), fin(s.marginBottom), fin(s.marginLeft), fin(s.marginRight), fin(s.gutter)};
  c.page_index = st.pb.pages.empty() ? 0 : static_cast<uint32_t>(st.pb.pages.size() - 1);
  c.mirror = st.doc.settings.mirrorMargins;
  c.column_x = column_x;
  c.column_w = column_w;
  return c;
}

// The index of the line that holds byte `offset` (the last line when past the end).
std::size_t line_of(const ParaLines& L, uint64_t offset) {
  for (std::size_t i = 0; i < L.lines.size(); ++i)
    if (offset < L.lines[i].end) return i;
  return L.lines.empty() ? 0 : L.lines.size() - 1;
}

}  // namespace

std::vector<ParaFloat> paragraph_floats(const PassState& st, const doc::Paragraph& para) {
  std::vector<ParaFloat> out;
  if (para.objects.empty() || st.pb.endless) return out;
  // Anchor characters in order, each with the hidden state of its run.
  std::vector<std::pair<uint64_t, bool>> anchors;
  std::size_t off = 0;
  for (const doc::Run& run : para.runs) {
    const std::size_t end = std::min<std::size_t>(para.text.size(), off + run.len);
    const bool hidden = !st.options.show_hidden && run.props->hidden.value_or(false);
    for (std::size_t at = para.text.find(kObjectMark, off); at != std::string::npos && at < end;
         at = para.text.find(kObjectMark, at + kObjectMark.size()))
      anchors.emplace_back(at, hidden);
    off = end;
  }
  for (std::size_t i = 0; i < para.objects.size() && i < anchors.size(); ++i) {
    if (anchors[i].second) continue;
    std::optional<FloatingObject> fo = layout_floating_object(para.objects[i]);
    if (!fo || fo->fl->hidden) continue;
    if (out.size() == kMaxParagraphFloats) {
      loom::log::warn_once("penloom_layout::floats::paragraph", "penloom_layout::floats",
                           fmt::format("a paragraph anchors more than {} floating objects; the rest are not placed",
                                       kMaxParagraphFloats));
      break;
    }
    out.push_back({i, anchors[i].first, *fo});
  }
  return out;
}

bool floats_in_reach(const PassState& st, const std::vector<ParaFloat>& floats) {
  const PageBuilder& pb = st.pb;
  if (pb.endless) return false;
  if (!floats.empty() || !pb.exclusions.empty()) return true;
  if (!st.float_memory || pb.pages.empty()) return false;
  auto it = st.float_memory->find(pb.pages.size() - 1);
  return it != st.float_memory->end() && !it->second.empty();
}

FloatPiece float_piece(const PassState& st, const std::vector<ParaFloat>& floats, const std::vector<bool>& placed,
                       std::size_t block, const loom::Arc<ParaLines>& lines, std::size_t first, float x0,
                       float piece_y, bool drop_own, const RelayoutFn& relayout) {
  FloatPiece piece(lines);
  piece.first = first;
  if (first >= lines->lines.size()) return piece;
  const uint64_t piece_start = lines->lines[first].start;
  piece.top = piece_y;
  // Work from the lines without exclusions: those of an earlier page may have been pushed down.
  loom::Arc<ParaLines> base = relayout({});
  std::size_t bf = base->lines.size();
  for (std::size_t k = 0; k < base->lines.size(); ++k)
    if (base->lines[k].start == piece_start) bf = k;
  if (bf == base->lines.size()) return piece;
  piece.lines = base;
  piece.first = bf;
  const ParaLines& L = *base;
  first = bf;
  const PageBuilder& pb = st.pb;
  const float origin_y = piece_y - L.lines[first].top;
  const FloatContext ctx = float_context(st, x0, L.width);
  for (std::size_t k = 0; k < floats.size(); ++k) {
    if (placed[k] || floats[k].anchor_offset < piece_start) continue;
    const ParaFloat& f = floats[k];
    const doc::Float& fl = *f.fo.fl;
    const PageLine& line = L.lines[line_of(L, f.anchor_offset)];
    FloatAnchor anchor{piece_y, origin_y + line.top, line.height, x0 + line.left};
    auto [w, h] = layout_float_rel_size(ctx, fl, f.fo.w, f.fo.h);
    const LayoutRect r = layout_float_position(ctx, anchor, fl, w, h);
    item::Object it;
    it.path = {static_cast<uint32_t>(block)};
    it.story = doc::StoryRef::body();
    it.object = f.object;
    it.anchor_offset = f.anchor_offset;
    it.x = r.x, it.y = r.y, it.w = r.w, it.h = r.h;
    it.rotation = layout_normalise_rotation(fl.rot);
    it.flip = (fl.flipH ? 1u : 0u) | (fl.flipV ? 0x100u : 0u);
    it.z = fl.z;
    it.wrap = fl.wrap;
    piece.own.push_back(k);
    piece.items.push_back(std::move(it));
    piece.exclusions.push_back(drop_own ? std::nullopt
                                        : layout_float_wrap_exclusion(r, fl, layout_stored_wrap_outline(fl, r)));
  }
  // The exclusions in reach: those that end below where the piece starts, cut at it so that the
  // lines before the piece keep their places.
  std::vector<WrapArea> areas;
  auto take = [&](const WrapExclusion& e) {
    if (e.rect.y + e.rect.h <= piece_y) return;
    WrapArea a = layout_exclusion_to_para(e, x0, origin_y);
    a.top = std::max(a.top, piece_y - origin_y);
    areas.push_back(a);
  };
  for (const WrapExclusion& e : pb.exclusions) take(e);
  // Floats an earlier pass placed on this page further down count from the page's start, except
  // this paragraph's own, which are placed again here.
  if (st.float_memory && !pb.pages.empty())
    if (auto it = st.float_memory->find(pb.pages.size() - 1); it != st.float_memory->end())
      for (const RecordedExclusion& r : it->second)
        if (r.paragraph != block) take(r.exclusion);
  for (const auto& e : piece.exclusions)
    if (e) take(*e);
  if (areas.empty()) return piece;
  loom::Arc<ParaLines> again = relayout(areas);
  const ParaLines& A = *again;
  for (std::size_t k = 0; k < A.lines.size(); ++k)
    if (A.lines[k].start == piece_start) {
      piece.push = std::max(0.f, A.lines[k].top - L.lines[first].top);
      piece.lines = again;
      piece.first = k;
      break;
    }
  return piece;
}

void commit_float_piece(PassState& st, const FloatPiece& piece, std::size_t end, const std::vector<ParaFloat>& floats,
                        std::vector<bool>& placed, std::size_t behind_at) {
  const ParaLines& L = *piece.lines;
  const uint64_t limit = end >= L.lines.size() ? UINT64_MAX : L.lines[end].start;
  PageBuilder& pb = st.pb;
  for (std::size_t i = 0; i < piece.own.size(); ++i) {
    const std::size_t k = piece.own[i];
    if (floats[k].anchor_offset >= limit) continue;
    placed[k] = true;
    std::vector<PageItem>& items = pb.pages.back().items;
    if (piece.items[i].wrap == doc::WrapKind::behindText && behind_at <= items.size())
      items.insert(items.begin() + static_cast<std::ptrdiff_t>(behind_at++), PageItem{piece.items[i]});
    else
      items.push_back(PageItem{piece.items[i]});
    if (piece.exclusions[i] && pb.exclusions.size() < kMaxPageExclusions) {
      pb.exclusions.push_back(*piece.exclusions[i]);
      const uint64_t page = pb.pages.size() - 1, para = piece.items[i].path.front();
      const WrapExclusion& e = *piece.exclusions[i];
      if (e.rect.y < piece.top - 0.5f && !st.floats_reach_back) {
        bool remembered = false;
        if (st.float_memory)
          if (auto it = st.float_memory->find(page); it != st.float_memory->end())
            for (const RecordedExclusion& r : it->second)
              remembered |= r.paragraph == para && r.object == floats[k].object && wrap_exclusion_matches(r.exclusion, e);
        st.floats_reach_back = !remembered;
      }
      st.float_report[page].push_back({para, floats[k].object, e});
    }
  }
}

}  // namespace penloom::layout
