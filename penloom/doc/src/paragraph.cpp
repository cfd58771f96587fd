// Paragraph text, runs and inline objects.

#include "penloom/doc/paragraph.hpp"

#include <algorithm>
#include <atomic>
#include <limits>

#include "loom/base/utf8.hpp"
#include "loom/wordmodel/document.hpp"
#include "penloom/doc/symbol_fonts.hpp"

namespace penloom::doc {

uint64_t next_stamp() {
  static std::atomic<uint64_t> counter{1};
  return counter.fetch_add(1, std::memory_order_seq_cst);
}

std::string strip_object_marks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find(kObjectMark, i);
    if (j == std::string_view::npos) j = text.size();
    out.append(text.substr(i, j - i));
    i = j == text.size() ? j : j + kObjectMark.size();
  }
  return out;
}

Paragraph Paragraph::from_text(std::string_view text, Shared<CharProps> props) {
  Paragraph p;  // the stamp is taken first
  p.text = strip_object_marks(text);
  if (!p.text.empty()) p.runs.push_back(Run{p.text.size(), props});
  p.mark = std::move(props);
  return p;
}

Paragraph Paragraph::with_style(std::string style) && {
  props.style = std::move(style);
  return std::move(*this);
}

bool Paragraph::is_boundary(std::size_t off) const {
  return off <= text.size() && loom::utf8::is_char_boundary(text, off);
}

std::size_t Paragraph::markers_before(std::size_t off) const {
  std::size_t n = 0;
  std::string_view t = text;
  off = std::min(off, t.size());
  for (std::size_t i = t.find(kObjectMark); i != std::string_view::npos && i < off; i = t.find(kObjectMark, i + 3)) ++n;
  return n;
}

std::vector<std::size_t> Paragraph::marker_offsets() const { return loom::wordmodel::text_object_marker_offsets(text); }

namespace {

// Puts a run of `n` bytes with `props` at `off`; the bytes are already in the text.
void insert_run(Paragraph& p, std::size_t off, std::size_t n, const Shared<CharProps>& props) {
  std::size_t s = 0;
  std::size_t at = p.runs.size();
  for (std::size_t i = 0; i < p.runs.size(); ++i) {
    std::size_t e = s + p.runs[i].len;
    if (s < off && off < e) {
      Run tail{e - off, p.runs[i].props};
      p.runs[i].len = off - s;
      p.runs.insert(p.runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, Run{n, props});
      p.runs.insert(p.runs.begin() + static_cast<std::ptrdiff_t>(i) + 2, std::move(tail));
      p.normalize_runs();
      return;
    }
    if (s >= off) {
      at = i;
      break;
    }
    s = e;
  }
  p.runs.insert(p.runs.begin() + static_cast<std::ptrdiff_t>(at), Run{n, props});
  p.normalize_runs();
}

// The mark takes the first non-empty run's properties but keeps its own revision marks.
void mark_from_first_run(Paragraph& p) {
  for (const Run& r : p.runs) {
    if (r.len == 0) continue;
    if (r.props->ins == p.mark->ins && r.props->del == p.mark->del && r.props->fmtChange == p.mark->fmtChange) {
      p.mark = r.props;  // nothing of its own to keep: share the run's record
      return;
    }
    CharProps m = *r.props;
    m.ins = p.mark->ins;
    m.del = p.mark->del;
    m.fmtChange = p.mark->fmtChange;
    p.mark = std::move(m);
    return;
  }
}

// The format without its hyperlink, still shared when it has none.
Shared<CharProps> mark_without_hyperlink(const Shared<CharProps>& p) {
  if (!p->link) return p;
  return p->without_hyperlink();
}

}  // namespace

DocResult<std::size_t> Paragraph::insert_text(std::size_t off, std::string_view t, const Shared<CharProps>& props) {
  if (!is_boundary(off)) return loom::fail(DocError::bad_offset(off));
  std::string stripped;
  if (t.find(kObjectMark) != std::string_view::npos) {
    stripped = strip_object_marks(t);
    t = stripped;
  }
  if (t.empty()) return 0;
  text.insert(off, t);
  insert_run(*this, off, t.size(), props);
  renew_stamp();
  return t.size();
}

DocResult<void> Paragraph::insert_object(std::size_t off, InlineObject object, const Shared<CharProps>& props) {
  if (!is_boundary(off)) return loom::fail(DocError::bad_offset(off));
  std::size_t i = markers_before(off);
  text.insert(off, kObjectMark);
  objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(std::min(i, objects.size())), std::move(object));
  insert_run(*this, off, 3, props);
  renew_stamp();
  return {};
}

DocResult<void> Paragraph::delete_range(std::size_t a, std::size_t b) {
  std::size_t lo = std::min(a, b), hi = std::max(a, b);
  if (!is_boundary(lo)) return loom::fail(DocError::bad_offset(lo));
  if (!is_boundary(hi)) return loom::fail(DocError::bad_offset(hi));
  if (lo == hi) return {};
  if (lo == 0 && hi == text.size()) mark_from_first_run(*this);
  std::size_t c_lo = markers_before(lo), c_hi = markers_before(hi);
  if (c_lo < c_hi && objects.size() >= c_hi)
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(c_lo), objects.begin() + static_cast<std::ptrdiff_t>(c_hi));
  text.erase(lo, hi - lo);
  std::size_t s = 0;
  for (Run& r : runs) {
    std::size_t e = s + r.len;
    std::size_t shared = std::max(s, lo) < std::min(e, hi) ? std::min(e, hi) - std::max(s, lo) : 0;
    r.len -= shared;
    s = e;
  }
  normalize_runs();
  renew_stamp();
  return {};
}

DocResult<void> Paragraph::delete_range_keeping_markers(std::size_t a, std::size_t b, std::span<const std::size_t> keep) {
  std::size_t lo = std::min(a, b), hi = std::max(a, b);
  std::vector<std::size_t> ks;
  for (std::size_t k : keep)
    if (lo <= k && k + 3 <= hi && is_boundary(k) && std::string_view(text).substr(k, 3) == kObjectMark) ks.push_back(k);
  std::sort(ks.begin(), ks.end());
  ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
  if (ks.empty()) return delete_range(lo, hi);
  std::vector<std::pair<std::size_t, std::size_t>> pieces;
  std::size_t from = lo;
  for (std::size_t k : ks) {
    pieces.emplace_back(from, k);
    from = k + 3;
  }
  pieces.emplace_back(from, hi);
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    if (it->first >= it->second) continue;
    if (auto r = delete_range(it->first, it->second); !r) return r;
  }
  return {};
}

Shared<CharProps> FormatEditor::operator()(const Shared<CharProps>& from) {
  for (const auto& [src, to] : done_)
    if (ptr_eq(src, from)) return to;
  CharProps c = *from;
  edit_(c);
  Shared<CharProps> to = c == *from ? from : Shared<CharProps>(std::move(c));
  if (done_.size() < kRemembered) done_.emplace_back(from, to);
  return to;
}

DocResult<void> Paragraph::update_runs_in_range(std::size_t a, std::size_t b, const CharPropsEdit& edit) {
  FormatEditor editor(edit);
  return update_runs_in_range(a, b, editor);
}

DocResult<void> Paragraph::update_runs_in_range(std::size_t a, std::size_t b, FormatEditor& edited) {
  std::size_t lo = std::min(a, b), hi = std::max(a, b);
  if (!is_boundary(lo)) return loom::fail(DocError::bad_offset(lo));
  if (!is_boundary(hi)) return loom::fail(DocError::bad_offset(hi));
  if (lo == hi) return {};
  std::vector<Run> out;
  out.reserve(runs.size() + 2);
  std::size_t s = 0;
  for (const Run& r : runs) {
    std::size_t e = s + r.len;
    std::size_t pts[4] = {s, std::clamp(lo, s, e), std::clamp(hi, s, e), e};
    for (int k = 0; k < 3; ++k) {
      if (pts[k + 1] <= pts[k]) continue;
      Run piece{pts[k + 1] - pts[k], k == 1 ? edited(r.props) : r.props};
      out.push_back(std::move(piece));
    }
    s = e;
  }
  runs = std::move(out);
  normalize_runs();
  renew_stamp();
  return {};
}

DocResult<Paragraph> Paragraph::split_off(std::size_t off) {
  if (!is_boundary(off)) return loom::fail(DocError::bad_offset(off));
  bool was_empty = text.empty();
  Paragraph tail;  // takes a fresh stamp
  tail.text = text.substr(off);
  text.resize(off);
  std::size_t i = markers_before(off);
  // markers_before now sees only the head's text, which holds exactly the markers before off.
  if (objects.size() >= i) {
    tail.objects.assign(std::make_move_iterator(objects.begin() + static_cast<std::ptrdiff_t>(i)),
                        std::make_move_iterator(objects.end()));
    objects.resize(i);
  }
  std::vector<Run> head_runs;
  std::size_t s = 0;
  const Shared<CharProps>* before = nullptr;  // the head run that ends at off
  for (Run& r : runs) {
    std::size_t e = s + r.len;
    if (e <= off) {
      head_runs.push_back(std::move(r));
    } else if (s >= off) {
      tail.runs.push_back(std::move(r));
    } else {
      tail.runs.push_back(Run{e - off, r.props});
      head_runs.push_back(Run{off - s, std::move(r.props)});
    }
    s = e;
  }
  runs = std::move(head_runs);
  for (auto it = runs.rbegin(); it != runs.rend(); ++it)
    if (it->len > 0) {
      before = &it->props;
      break;
    }
  tail.props = props;
  if (off == 0 && !was_empty) {
    tail.mark = mark;
  } else if (off == 0) {
    const Run* first = nullptr;
    for (const Run& r : runs)
      if (r.len > 0) {
        first = &r;
        break;
      }
    tail.mark = mark_without_hyperlink(first ? first->props : mark);
  } else {
    tail.mark = mark_without_hyperlink(before ? *before : mark);
  }
  tail.section = std::move(section);
  section.reset();
  tail.normalize_runs();
  normalize_runs();
  renew_stamp();
  return tail;
}

void Paragraph::append(Paragraph f) {
  text += f.text;
  for (Run& r : f.runs) runs.push_back(std::move(r));
  for (InlineObject& o : f.objects) objects.push_back(std::move(o));
  if (f.section) section = std::move(f.section);
  normalize_runs();
  renew_stamp();
}

namespace {
// Whether the runs already tile the text on character boundaries, none empty and no two
// neighbours equal: documents read back from this system's own files always do, and checking
// costs no allocation.
bool runs_normal(const Paragraph& p) {
  std::size_t d = 0;
  for (std::size_t i = 0; i < p.runs.size(); ++i) {
    const uint64_t len = p.runs[i].len;
    if (len == 0 || len > p.text.size() - d) return false;
    d += len;
    if (!loom::utf8::is_char_boundary(p.text, d)) return false;
    if (i > 0 && p.runs[i].props == p.runs[i - 1].props) return false;
  }
  return d == p.text.size();
}
}  // namespace

void Paragraph::normalize_runs() {
  if (runs_normal(*this)) return;
  const std::size_t L = text.size();
  std::vector<Run> out;
  out.reserve(runs.size());
  std::size_t d = 0;
  for (Run& r : runs) {
    std::size_t e = r.len > std::numeric_limits<std::size_t>::max() - d ? L : std::min<std::size_t>(d + r.len, L);
    if (e > 0) e = loom::utf8::ceil_char_boundary(text, e);
    if (e <= d) continue;
    if (!out.empty() && out.back().props == r.props)
      out.back().len += e - d;
    else
      out.push_back(Run{e - d, std::move(r.props)});
    d = e;
  }
  if (d < L) {
    if (!out.empty())
      out.back().len += L - d;
    else
      out.push_back(Run{L, mark});
  }
  runs = std::move(out);
}

void Paragraph::drop_orphan_markers() {
  std::size_t n = objects.size();
  if (markers_before(text.size()) == n) return;  // every marker has its object
  std::vector<std::size_t> marks = marker_offsets();
  std::size_t m = marks.size();
  if (m < n) {
    objects.resize(m);
    renew_stamp();
  }
  if (m <= n) return;
  std::vector<std::size_t> orphans(marks.begin() + static_cast<std::ptrdiff_t>(n), marks.end());
  if (orphans.size() * 3 == text.size()) mark_from_first_run(*this);
  std::size_t s = 0;
  for (Run& r : runs) {
    std::size_t e = s + r.len;
    std::size_t cut = 0;
    for (std::size_t o : orphans)
      if (o >= s && o < e) cut += 3;
    r.len = r.len > cut ? r.len - cut : 0;
    s = e;
  }
  for (auto it = orphans.rbegin(); it != orphans.rend(); ++it) text.erase(*it, 3);
  normalize_runs();
  renew_stamp();
}

const Shared<CharProps>& Paragraph::props_at(std::size_t off) const {
  if (off == 0) return runs.empty() ? mark : runs.front().props;
  std::size_t s = 0;
  for (const Run& r : runs) {
    std::size_t e = s + r.len;
    if (r.len > 0 && s < off && e >= off) return r.props;
    s = e;
  }
  return mark;
}

const InlineObject* Paragraph::object_at(std::size_t off) const {
  if (off >= text.size() || !is_boundary(off) || std::string_view(text).substr(off, 3) != kObjectMark) return nullptr;
  std::size_t i = markers_before(off);
  return i < objects.size() ? &objects[i] : nullptr;
}

InlineObject* Paragraph::object_at_mut(std::size_t off) {
  return const_cast<InlineObject*>(std::as_const(*this).object_at(off));
}

Paragraph Paragraph::excerpt(std::size_t start, std::size_t end, bool without_section) const {
  Paragraph p = *this;
  std::size_t L = p.text.size();
  (void)p.delete_range(std::min(end, L), L);
  std::size_t L2 = p.text.size();
  (void)p.delete_range(0, std::min(start, L2));
  if (without_section) p.section.reset();
  return p;
}

namespace {

// Walks the text, giving each ordinary character's bytes and each marker's object (or null).
template <class Char, class Marker> void walk_text(const Paragraph& p, Char on_char, Marker on_marker) {
  std::string_view t = p.text;
  std::size_t obj = 0;
  std::size_t i = 0;
  while (i < t.size()) {
    if (t.compare(i, 3, kObjectMark) == 0) {
      on_marker(i, obj < p.objects.size() ? &p.objects[obj] : nullptr);
      ++obj;
      i += 3;
      continue;
    }
    std::size_t n = loom::utf8::sequence_length(t, i);
    if (n == 0) n = 1;
    on_char(i, t.substr(i, n));
    i += n;
  }
}

}  // namespace

std::string Paragraph::display_text() const {
  std::string out;
  out.reserve(text.size());
  walk_text(
      *this, [&](std::size_t, std::string_view c) { out += c; },
      [&](std::size_t, const InlineObject* o) {
        if (o) out += o->display_text();
      });
  return out;
}

std::string Paragraph::display_text_mapped() const {
  std::string out;
  out.reserve(text.size());
  walk_text(
      *this,
      [&](std::size_t off, std::string_view c) {
        // The run covering this byte decides the font.
        const CharProps* rp = nullptr;
        std::size_t s = 0;
        for (const Run& r : runs) {
          if (off >= s && off < s + r.len) {
            rp = &*r.props;
            break;
          }
          s += r.len;
        }
        const SymbolTable* table = nullptr;
        if (rp) {
          const std::string* font = nullptr;
          if (rp->symFont && rp->symFont->find_first_not_of(" \t\r\n") != std::string::npos)
            font = &*rp->symFont;
          else if (rp->font)
            font = &*rp->font;
          if (font) table = font_list_has_symbol_font(*font);
        }
        if (!table) {
          out += c;
          return;
        }
        std::size_t k = 0;
        char32_t cp = loom::utf8::decode(c, k);
        loom::utf8::append(out, map_symbol_char(*table, cp));
      },
      [&](std::size_t, const InlineObject* o) {
        if (o) out += o->display_text();
      });
  return out;
}

std::string Paragraph::display_text_without(std::vector<std::pair<std::size_t, std::size_t>> ranges) const {
  std::stable_sort(ranges.begin(), ranges.end(), [](auto& a, auto& b) { return a.first < b.first; });
  auto skipped = [&](std::size_t off) {
    for (auto& [s, e] : ranges) {
      if (s > off) break;
      if (off < e) return true;
    }
    return false;
  };
  std::string out;
  out.reserve(text.size());
  walk_text(
      *this,
      [&](std::size_t off, std::string_view c) {
        if (!skipped(off)) out += c;
      },
      [&](std::size_t off, const InlineObject* o) {
        if (o && !skipped(off)) out += o->display_text();
      });
  return out;
}

}  // namespace penloom::doc
