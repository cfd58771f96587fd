// Body tables through the page pass: the table laid out once at the column's width, its rows
// placed top to bottom, cut when they may be and do not fit, moved on when they may not, with
// header rows repeated at the top of every further column or page.

#include <algorithm>
#include <cmath>

#include "table_layout.hpp"

namespace penloom::layout {

namespace {

constexpr uint32_t kMaxRowAttempts = 1000;
// Header rows are repeated until the repetitions have placed this many items.
constexpr uint64_t kHeaderItemBudget = 500000;

float fin(float v) { return std::isfinite(v) ? v : 0.f; }

float column_width(const PassState& st) {
  const PageBuilder& pb = st.pb;
  if (pb.column_index < pb.columns.size()) return std::max(pb.columns[pb.column_index].second, 18.f);
  return std::max(text_width(*pb.section), 18.f);
}

bool exact_height(const doc::Row& r) {
  return r.props.heightRule == doc::HeightRule::exact && r.props.height && *r.props.height > 0;
}

class Flow {
 public:
  Flow(PassState& st, const doc::Table& t, std::size_t block) : st_(st), t_(t), block_(block), path_{static_cast<uint32_t>(block)} {}

  void run() {
    PageBuilder& pb = st_.pb;
    st_.current_block = block_;
    st_.prev_para.reset();
    if (!t_.props.float_ && !pb.endless && !at_top() && first_paragraph_breaks_page()) page_begin(st_, block_, st_.fresh_top);
    layout_ = layout_table(st_, doc::StoryRef::body(), t_, path_, column_width(st_), 1);
    x_ = layout_.x;
    if (t_.props.float_ && !pb.endless) {
      float total = 0;
      for (const TableRowLayout& r : layout_.rows) total += r.height;
      if (total <= pb.content_limit - st_.fresh_top + kFit) {
        place_floating(*t_.props.float_, total);
        return;
      }
      // Taller than an empty page: it flows like an inline table at its own horizontal place.
      x_ = float_origin_x(*t_.props.float_) - (margins().first + column_x());
    }
    if (t_.props.spaceBefore && std::isfinite(*t_.props.spaceBefore) && *t_.props.spaceBefore > 0 && !at_top())
      pb.y += std::min(*t_.props.spaceBefore, 1584.f);
    while (headers_ < layout_.rows.size() && headers_ < t_.rows.size() && t_.rows[headers_].props.header) ++headers_;
    for (std::size_t h = 0; h < headers_; ++h) {
      header_cost_ += layout_.rows[h].items.size() + 1;
      header_height_ += layout_.rows[h].height;
    }
    if (headers_ > 0 && headers_ < layout_.rows.size() && st_.doc.settings.compatMode >= 15 && !at_top() &&
        !first_body_row_fits())
      page_next_column(st_, block_, st_.fresh_top);
    build_chains();
    for (std::size_t r = 0; r < layout_.rows.size();) {
      const std::size_t last = merged_group_end(r);
      if (last == r) {
        place_row(r, nullptr);
      } else {
        const TableRowLayout group = combine(r, last);
        place_row(r, &group);
      }
      r = last + 1;
    }
    if (t_.props.spaceAfter && std::isfinite(*t_.props.spaceAfter) && *t_.props.spaceAfter > 0)
      pb.y += std::min(*t_.props.spaceAfter, 1584.f);
  }

 private:
  bool at_top() const { return st_.pb.y <= st_.pb.column_top + kFit; }

  float column_x() const {
    const PageBuilder& pb = st_.pb;
    return pb.column_index < pb.columns.size() ? pb.columns[pb.column_index].first : 0.f;
  }

  // (left edge of the text area, shift of mirrored pages).
  std::pair<float, float> margins() const {
    const doc::SectionProps& s = *st_.pb.section;
    const float left = fin(s.marginLeft) + fin(s.gutter);
    if (st_.doc.settings.mirrorMargins && st_.pb.page_number % 2 == 0) {
      const float shift = fin(s.marginRight) - left;
      if (std::isfinite(shift)) return {left, shift};
    }
    return {left, 0.f};
  }

  // The reference area a floating table's horizontal position refers to: (left edge, width).
  std::pair<float, float> float_reference(const doc::TableFloat& f) const {
    const doc::SectionProps& s = *st_.pb.section;
    const auto [left, shift] = margins();
    const float text_w = std::max(fin(s.pageW) - fin(s.marginLeft) - fin(s.marginRight) - fin(s.gutter), 18.f);
    if (f.hRel == doc::RelativeFrom::margin) return {left, text_w};
    if (f.hRel == doc::RelativeFrom::page) return {-shift, fin(s.pageW)};
    const PageBuilder& pb = st_.pb;
    if (pb.column_index < pb.columns.size()) return {left + pb.columns[pb.column_index].first, pb.columns[pb.column_index].second};
    return {left, text_w};
  }

  // x of a floating table's left edge on the page.
  float float_origin_x(const doc::TableFloat& f) const {
    const auto [edge, width] = float_reference(f);
    if (!f.hAlign)
      return edge + (std::isfinite(f.x) ? std::clamp(f.x, -31680.f, 31680.f) : 0.f) - layout_table_edge_offset(st_, t_);
    const bool odd = st_.pb.page_number % 2 == 1;
    doc::PosAlign a = *f.hAlign;
    if (a == doc::PosAlign::inside) a = odd ? doc::PosAlign::start : doc::PosAlign::end;
    else if (a == doc::PosAlign::outside) a = odd ? doc::PosAlign::end : doc::PosAlign::start;
    if (a == doc::PosAlign::center) return edge + (width - layout_.width) * 0.5f;
    if (a == doc::PosAlign::end) return edge + width - layout_.width;
    return edge;
  }

  // A floating table that fits on an empty page: placed whole at its anchors and offsets. The
  // page pass has no side wrapping yet, so the text after it resumes below it when it reaches
  // below the cursor (top-and-bottom wrapping); it never runs underneath the table.
  void place_floating(const doc::TableFloat& f, float total) {
    PageBuilder& pb = st_.pb;
    const doc::SectionProps& s = *pb.section;
    const float height = std::clamp(std::isfinite(total) ? total : 0.f, 0.f, 100000.f);
    for (int attempt = 0; attempt < 2; ++attempt) {
      float top = pb.y, area = 0;
      if (f.vRel == doc::RelativeFrom::margin) {
        top = std::fabs(fin(s.marginTop));
        area = std::max(fin(s.pageH) - top - std::fabs(fin(s.marginBottom)), 18.f);
      } else if (f.vRel == doc::RelativeFrom::page) {
        top = 0;
        area = fin(s.pageH);
      }
      float y = top + (std::isfinite(f.y) ? std::clamp(f.y, -31680.f, 31680.f) : 0.f);
      if (f.vAlign) {
        switch (*f.vAlign) {
          case doc::PosAlign::start:
          case doc::PosAlign::inside: y = top; break;
          case doc::PosAlign::center: y = top + (area - height) * 0.5f; break;
          case doc::PosAlign::end:
          case doc::PosAlign::outside: y = top + area - height; break;
        }
      }
      const float x = fin(float_origin_x(f));
      y = fin(y);
      const float bottom = f.vRel == doc::RelativeFrom::paragraph
                               ? y + height
                               : (collides(x, y, layout_.width, height) ? pb.y + height : 0.f);
      if (attempt == 0 && bottom > pb.content_limit + 0.01f && !at_top()) {
        page_next_column(st_, block_, st_.fresh_top);
        continue;
      }
      LaidOutPage& page = pb.pages.back();
      page.tables.push_back(path_);
      float row_top = y;
      for (const TableRowLayout& r : layout_.rows) {
        for (const PageItem& it : r.items) {
          PageItem moved = it;
          layout_item_translate(moved, x, row_top);
          page.items.push_back(std::move(moved));
        }
        st_.layout_count += r.items.size();
        row_top += r.height;
      }
      const float far = y + height + std::clamp(std::isfinite(f.dist[3]) ? f.dist[3] : 0.f, 0.f, 1584.f);
      if (y < pb.content_limit && far > pb.y) pb.y = std::max(pb.y, far);
      return;
    }
  }

  // Whether a rectangle overlaps an item already on the page.
  bool collides(float x, float y, float w, float h) const {
    for (const PageItem& it : st_.pb.pages.back().items) {
      const auto [top, bottom] = layout_item_vertical_span(it);
      if (!(top < y + h && bottom > y)) continue;
      float left = 0, right = 0;
      if (const auto* p = it.get<item::Paragraph>()) {
        left = p->x;
        right = p->x;
        for (uint64_t k = p->first_line; k < p->end_line && k < p->layout->lines.size(); ++k)
          right = std::max(right, p->x + p->layout->lines[k].right);
      } else if (const auto* l = it.get<item::Line>()) {
        left = std::min(l->x1, l->x2), right = std::max(l->x1, l->x2);
      } else if (const auto* r = it.get<item::Rect>()) {
        left = r->x, right = r->x + r->w;
      } else if (const auto* c = it.get<item::CellRegion>()) {
        left = c->x, right = c->x + c->w;
      }
      if (left < x + w && right > x) return true;
    }
    return false;
  }

  bool first_paragraph_breaks_page() {
    if (t_.rows.empty() || t_.rows.front().cells.empty() || t_.rows.front().cells.front().blocks.empty()) return false;
    const doc::Paragraph* p = t_.rows.front().cells.front().blocks.front()->para();
    if (!p) return false;
    return para_lines(st_.ctx, st_.doc, *p, column_width(st_), st_.fields, st_.line_options)->props.pageBreakBefore;
  }

  // Whether the first body row can start below the header rows in this column: whole, or by a
  // cut that leaves something of it here.
  bool first_body_row_fits() const {
    const PageBuilder& pb = st_.pb;
    const float room = pb.content_limit - pb.y - header_height_;
    const TableRowLayout& row = layout_.rows[headers_];
    if (row.height <= room + kFit) return true;
    if (headers_ < t_.rows.size()) {
      const doc::Row& m = t_.rows[headers_];
      if (m.props.cantSplit || exact_height(m)) return false;
      if (m.props.heightRule == doc::HeightRule::atLeast && m.props.height && *m.props.height > room + 0.01f) return false;
    }
    return room > 0 && layout_table_row_split(row, room, true).has_value();
  }

  // Rows kept with the next one (their first cell's first paragraph keeps with the next) form
  // chains: each row's chain ends at `last`, and `height` is the height of its rows before that.
  struct Chain {
    std::size_t last = 0;
    float height = 0;
  };

  bool keeps_with_next(std::size_t r) const {
    const TableRowLayout& row = layout_.rows[r];
    if (row.cells.empty()) return false;
    const TableCellLayout& c = row.cells.front();
    for (uint64_t i = c.item_first; i < c.item_end && i < row.items.size(); ++i)
      if (const auto* p = row.items[i].get<item::Paragraph>();
          p && p->path.size() == path_.size() + 3 && p->path.back() == 0 && p->first_line == 0)
        return p->layout->props.keepNext;
    return false;
  }

  void build_chains() {
    chains_.resize(layout_.rows.size());
    for (std::size_t i = 0; i < chains_.size(); ++i) chains_[i].last = i;
    for (std::size_t i = chains_.size(); i-- > headers_ + 0;) {
      if (i + 1 >= chains_.size()) continue;
      if (keeps_with_next(i)) chains_[i] = {chains_[i + 1].last, chains_[i + 1].height + layout_.rows[i].height};
    }
  }

  bool starts_chain(std::size_t r) const {
    return r >= headers_ && r < chains_.size() && chains_[r].last != r && (r == headers_ || chains_[r - 1].last < r);
  }

  // Whether row r can begin in `height`: whole, or by a cut that keeps something here.
  bool row_can_start(std::size_t r, float height, float page_room) const {
    const TableRowLayout& row = layout_.rows[r];
    if (row.height <= height + kFit) return true;
    if (r < t_.rows.size()) {
      const doc::Row& m = t_.rows[r];
      if (m.props.header || m.props.cantSplit || exact_height(m)) return false;
      if (m.props.heightRule == doc::HeightRule::atLeast && m.props.height && *m.props.height > height + 0.01f &&
          page_room + 0.01f >= *m.props.height)
        return false;
    }
    return height > 0 && layout_table_row_split(row, height, true).has_value();
  }

  // The last row of the stretch that must be placed as one piece with body row r: when cells
  // of r merge down over rows that do not fit in the room left, the rows up to the first one that
  // passes the bottom; otherwise r itself.
  std::size_t merged_group_end(std::size_t r) const {
    const PageBuilder& pb = st_.pb;
    if (r < headers_ || r >= t_.rows.size() || layout_.rows[r].continuing_merges.empty() || at_top()) return r;
    std::vector<uint32_t> columns;
    for (std::size_t c = 0; c < t_.rows[r].cells.size(); ++c)
      if (t_.rows[r].cells[c].props.vmerge == doc::VMerge::restart) columns.push_back(t_.column_of_cell(r, c));
    if (columns.empty()) return r;
    const float room = pb.content_limit - pb.y;
    float sum = layout_.rows[r].height;
    std::size_t m = r;
    while (sum <= room + kFit && m + 1 < layout_.rows.size() && m + 1 < t_.rows.size()) {
      bool goes_on = false;
      for (uint32_t g : columns) {
        auto c = t_.cell_at_column(m + 1, g);
        goes_on |= c && t_.column_of_cell(m + 1, *c) == g && t_.rows[m + 1].cells[*c].props.vmerge == doc::VMerge::continue_;
      }
      if (!goes_on) return r;  // the merge ends within the room: rows go one by one
      ++m;
      sum += layout_.rows[m].height;
    }
    return sum > room + kFit ? m : r;
  }

  // Rows a..b as one piece, so that a merged cell's content is cut with the rows it spans.
  TableRowLayout combine(std::size_t a, std::size_t b) const {
    TableRowLayout out;
    float top = 0;
    for (std::size_t i = a; i <= b; ++i) {
      const TableRowLayout& row = layout_.rows[i];
      const uint64_t base = out.items.size();
      for (const PageItem& it : row.items) {
        PageItem moved = it;
        layout_item_translate(moved, 0, top);
        out.items.push_back(std::move(moved));
      }
      for (TableCellLayout c : row.cells) {
        c.item_first += base;
        c.item_end += base;
        c.content_top += top;
        if (c.content_bottom) *c.content_bottom += top;
        if (c.alignment) c.alignment->first += base, c.alignment->end += base;
        out.cells.push_back(c);
      }
      top += row.height;
    }
    out.backgrounds = layout_.rows[a].backgrounds;
    const TableRowLayout& last = layout_.rows[b];
    out.bottom_rules = last.bottom_rules;
    for (PageItem& it : out.bottom_rules) layout_item_translate(it, 0, top - last.height);
    out.continuing_merges = last.continuing_merges;
    out.ending_merges = last.ending_merges;
    out.height = top;
    out.bottom_reserve = last.bottom_reserve;
    out.border_below = last.border_below;
    return out;
  }

  void place_row(std::size_t r, const TableRowLayout* group) {
    PageBuilder& pb = st_.pb;
    const bool header = r < headers_;
    const doc::Row* model = r < t_.rows.size() ? &t_.rows[r] : nullptr;
    bool may_split = !header;
    bool plain_or_exact = true;
    bool at_least_tall = false;  // an at-least row whose minimum exceeds the room
    if (model) {
      if (!header && (model->props.cantSplit || exact_height(*model))) may_split = false;
      if (model->props.cantSplit) plain_or_exact = exact_height(*model);
    }
    const bool first_body_at_top = at_top() && r == headers_;
    std::optional<TableRowLayout> rest;
    bool moved = false;
    for (uint32_t attempt = 0;; ++attempt) {
      const TableRowLayout& piece = rest ? *rest : group ? *group : layout_.rows[r];
      const float room = pb.content_limit - pb.y;
      if (model && model->props.heightRule == doc::HeightRule::atLeast && model->props.height)
        at_least_tall = *model->props.height > room + 0.01f;
      bool chain_moves = false;
      if (!rest && !moved && !at_top() && !pb.endless && starts_chain(r)) {
        const Chain& c = chains_[r];
        const float page_room = pb.content_limit - st_.fresh_top - header_height_;
        if (c.height <= page_room + kFit)
          chain_moves = !row_can_start(c.last, pb.content_limit - pb.y - c.height, page_room);
      }
      if (attempt >= kMaxRowAttempts || (!chain_moves && pb.y + piece.height <= pb.content_limit + kFit)) {
        commit(piece);
        return;
      }
      std::optional<std::pair<TableRowLayout, TableRowLayout>> cut;
      if (!rest && !at_top() && !moved && !first_body_at_top) {
        if (may_split && !at_least_tall && !chain_moves) {
          // A merged group is cut between its rows where it can be, so that no row but the
          // merged cell is cut through.
          float at = room;
          if (group) {
            float boundary = 0;
            for (std::size_t i = r; boundary + layout_.rows[i].height <= room + kFit; ++i) boundary += layout_.rows[i].height;
            if (boundary > 0) at = boundary;
          }
          cut = layout_table_row_split(piece, at, true);
        }
      } else if (plain_or_exact ? may_split : true) {
        cut = layout_table_row_split(piece, room, false);
      }
      if (cut) {
        commit(cut->first);
        rest = std::move(cut->second);
      } else {
        if (at_top()) moved = true;
        if (moved) {
          commit(piece);
          return;
        }
      }
      advance(header);
      moved = true;
    }
  }

  void commit(const TableRowLayout& piece) {
    PageBuilder& pb = st_.pb;
    const doc::SectionProps& s = *pb.section;
    const float col_x = pb.column_index < pb.columns.size() ? pb.columns[pb.column_index].first : 0.f;
    const float x0 = fin(s.marginLeft) + fin(s.gutter) + col_x + x_;
    LaidOutPage& page = pb.pages.back();
    if (marked_page_ != pb.pages.size() - 1) {
      page.tables.push_back(path_);
      marked_page_ = pb.pages.size() - 1;
    }
    if (!started_) {
      const std::size_t base = pb.section_item_starts.empty() ? 0 : pb.section_item_starts.back();
      pb.block_starts.push_back(page.items.size() - base);
      started_ = true;
    }
    auto put = [&](const PageItem& it) {
      PageItem moved = it;
      layout_item_translate(moved, x0, pb.y);
      page.items.push_back(std::move(moved));
    };
    if (first_in_column_)
      for (const PageItem& it : piece.backgrounds) put(it);
    for (const PageItem& it : piece.items) put(it);
    st_.layout_count += piece.items.size();
    pending_rules_.clear();
    for (const PageItem& it : piece.bottom_rules) {
      PageItem moved = it;
      layout_item_translate(moved, x0, pb.y);
      pending_rules_.push_back(std::move(moved));
    }
    pb.y += piece.height;
    first_in_column_ = false;
  }

  void advance(bool header_row) {
    PageBuilder& pb = st_.pb;
    for (PageItem& it : pending_rules_) pb.pages.back().items.push_back(std::move(it));
    pending_rules_.clear();
    page_next_column(st_, block_, st_.fresh_top);
    first_in_column_ = true;
    if (header_row || headers_ == 0) return;
    if (header_spent_ + header_cost_ >= kHeaderItemBudget) return;
    header_spent_ += header_cost_;
    for (std::size_t h = 0; h < headers_; ++h) commit(layout_.rows[h]);
  }

  PassState& st_;
  const doc::Table& t_;
  std::size_t block_;
  doc::BlockPath path_;
  TableLayout layout_;
  float x_ = 0;  // the table's left edge from the column's
  std::size_t headers_ = 0;
  uint64_t header_cost_ = 0, header_spent_ = 0;
  float header_height_ = 0;
  std::vector<Chain> chains_;
  std::size_t marked_page_ = SIZE_MAX;
  bool started_ = false, first_in_column_ = true;
  std::vector<PageItem> pending_rules_;
};

}  // namespace

void table_flow_place(PassState& st, const doc::Table& table, std::size_t block) { Flow(st, table, block).run(); }

float table_leading_height(PassState& st, const doc::Table& t, std::size_t block, float width) {
  std::size_t headers = 0;
  while (headers < t.rows.size() && t.rows[headers].props.header) ++headers;
  const bool old_headers = headers > 0 && st.doc.settings.compatMode < 15;
  std::size_t n = headers;
  if (!old_headers && headers < t.rows.size()) {
    n = headers + 1;
    const doc::Row& first = t.rows[headers];
    if (!first.props.cantSplit && !exact_height(first)) {
      // The rows its merged cells run down over come along.
      uint32_t col = std::min<uint32_t>(first.props.gridBefore, 63);
      for (const doc::Cell& c : first.cells) {
        if (c.props.vmerge == doc::VMerge::restart) {
          std::size_t r = headers + 1;
          while (r < t.rows.size()) {
            auto k = t.cell_at_column(r, col);
            if (!k || t.column_of_cell(r, *k) != col || t.rows[r].cells[*k].props.vmerge != doc::VMerge::continue_) break;
            ++r;
          }
          n = std::max(n, r);
        }
        const uint32_t span = c.props.span == 0 ? 1 : std::min<uint32_t>(c.props.span, 63);
        col = col > UINT32_MAX - span ? UINT32_MAX : col + span;
      }
    }
  }
  if (n == 0) return 0;
  const TableLayout laid = layout_table(st, doc::StoryRef::body(), t, {static_cast<uint32_t>(block)},
                                        std::max(width, 18.f), 1, RowSelection{RowSelection::Kind::first_rows, n, 0, 0});
  float result = 0;
  for (std::size_t h = 0; h < headers && h < laid.rows.size(); ++h) result += laid.rows[h].height;
  if (old_headers || headers >= t.rows.size() || headers >= laid.rows.size()) return result;
  // The least first piece of the first body row, by bisection over cut heights.
  const TableRowLayout& row = laid.rows[headers];
  const doc::Row& model = t.rows[headers];
  auto can_start = [&](float h) {
    if (row.height <= h + kFit) return true;
    if (model.props.header || model.props.cantSplit || exact_height(model)) return false;
    if (model.props.heightRule == doc::HeightRule::atLeast && model.props.height && *model.props.height > h + 0.01f)
      return false;
    return h > 0 && layout_table_row_split(row, h, true).has_value();
  };
  float lo = 0, hi = row.height;
  for (int i = 0; i < 12; ++i) {
    const float mid = (lo + hi) * 0.5f;
    (can_start(mid) ? hi : lo) = mid;
  }
  return result + hi;
}

void layout_body_table(PassState& st, const doc::Table& t, std::size_t block) { table_flow_place(st, t, block); }

}  // namespace penloom::layout
