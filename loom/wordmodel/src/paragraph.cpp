#include "loom/wordmodel/paragraph.hpp"

#include <algorithm>
#include <atomic>
#include <limits>

#include "loom/base/utf8.hpp"

namespace loom::wordmodel {

namespace {
std::atomic<uint64_t> g_stamp_counter{1};

std::string without_markers(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t j = t.find(kObjectMarker, i);
    if (j == std::string_view::npos) {
      out.append(t.substr(i));
      break;
    }
    out.append(t.substr(i, j - i));
    i = j + kObjectMarker.size();
  }
  return out;
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

uint64_t next_paragraph_stamp() noexcept { return g_stamp_counter.fetch_add(1, std::memory_order_seq_cst); }

std::string EditError::message() const {
  switch (kind) {
    case Kind::BadOffset: return "bad offset " + std::to_string(offset);
    case Kind::NoParagraph: return "no paragraph at the position";
    case Kind::NoStory: return "no such story";
    case Kind::Message: return text;
  }
  return text;
}

Paragraph::Paragraph() : stamp(next_paragraph_stamp()) {}
Paragraph::Paragraph(const Paragraph&) = default;
Paragraph::Paragraph(Paragraph&&) noexcept = default;
Paragraph& Paragraph::operator=(const Paragraph&) = default;
Paragraph& Paragraph::operator=(Paragraph&&) noexcept = default;
Paragraph::~Paragraph() = default;

bool Paragraph::same_content(const Paragraph& o) const {
  return text == o.text && runs == o.runs && props == o.props && mark == o.mark && objects == o.objects &&
         section == o.section;
}

Paragraph Paragraph::from_text(std::string_view t, Shared<CharProps> props) {
  Paragraph p;
  p.text = t.find(kObjectMarker) == std::string_view::npos ? std::string(t) : without_markers(t);
  if (!p.text.empty()) p.runs.push_back(Run{p.text.size(), props});
  p.mark = std::move(props);
  return p;
}

bool Paragraph::valid_offset(uint64_t off) const {
  if (off > text.size()) return false;
  if (off > 0 && off < text.size() && is_continuation(text[off])) return false;
  return true;
}

std::size_t Paragraph::markers_before(uint64_t off) const {
  std::size_t n = 0;
  std::string_view t(text.data(), std::min<uint64_t>(off, text.size()));
  for (std::size_t i = t.find(kObjectMarker); i != std::string_view::npos; i = t.find(kObjectMarker, i + 3)) ++n;
  return n;
}

void Paragraph::insert_run(uint64_t off, uint64_t len, Shared<CharProps> props) {
  uint64_t start = 0;
  std::size_t k = 0;
  for (; k < runs.size(); ++k) {
    uint64_t end = start + runs[k].len;
    if (start >= off) break;
    if (start < off && off < end) {
      Run tail{end - off, runs[k].props};
      runs[k].len = off - start;
      runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(tail));
      ++k;
      break;
    }
    start = end;
  }
  runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(k), Run{len, std::move(props)});
  normalize_runs();
}

Result<uint64_t, EditError> Paragraph::insert_text(uint64_t off, std::string_view t, Shared<CharProps> props) {
  if (!valid_offset(off)) return fail(EditError::bad_offset(off));
  std::string filtered;
  if (t.find(kObjectMarker) != std::string_view::npos) {
    filtered = without_markers(t);
    t = filtered;
  }
  if (t.empty()) return uint64_t{0};
  text.insert(off, t);
  insert_run(off, t.size(), std::move(props));
  stamp = next_paragraph_stamp();
  return uint64_t{t.size()};
}

Result<void, EditError> Paragraph::insert_object(uint64_t off, InlineObject obj, Shared<CharProps> props) {
  if (!valid_offset(off)) return fail(EditError::bad_offset(off));
  std::size_t k = markers_before(off);
  text.insert(off, kObjectMarker);
  if (k > objects.size()) k = objects.size();
  objects.insert(objects.begin() + static_cast<std::ptrdiff_t>(k), std::move(obj));
  insert_run(off, kObjectMarker.size(), std::move(props));
  stamp = next_paragraph_stamp();
  return {};
}

Result<void, EditError> Paragraph::delete_range(uint64_t a, uint64_t b) {
  uint64_t lo = std::min(a, b), hi = std::max(a, b);
  if (!valid_offset(lo)) return fail(EditError::bad_offset(lo));
  if (!valid_offset(hi)) return fail(EditError::bad_offset(hi));
  if (lo == hi) return {};
  if ((lo == 0 || runs.empty()) && hi == text.size()) {
    // Deleting to the end from the start: the mark takes the formatting of the text that was
    // there, keeping its own revision marks.
    uint64_t start = 0;
    for (const Run& r : runs) {
      uint64_t end = start + r.len;
      if (end > lo) {
        CharProps m = *r.props;
        m.ins = mark->ins;
        m.del = mark->del;
        m.fmtChange = mark->fmtChange;
        mark = std::move(m);
        break;
      }
      start = end;
    }
  }
  std::size_t k1 = markers_before(lo), k2 = markers_before(hi);
  if (k1 < k2 && k2 <= objects.size())
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(k1), objects.begin() + static_cast<std::ptrdiff_t>(k2));
  text.erase(lo, hi - lo);
  uint64_t start = 0;
  for (Run& r : runs) {
    uint64_t end = start + r.len;
    uint64_t s = std::max(start, lo), e = std::min(end, hi);
    if (s < e) r.len -= std::min(r.len, e - s);
    start = end;
  }
  normalize_runs();
  stamp = next_paragraph_stamp();
  return {};
}

Result<void, EditError> Paragraph::update_runs_in_range(uint64_t a, uint64_t b,
                                                        const std::function<void(CharProps&)>& edit) {
  uint64_t lo = std::min(a, b), hi = std::max(a, b);
  if (!valid_offset(lo)) return fail(EditError::bad_offset(lo));
  if (!valid_offset(hi)) return fail(EditError::bad_offset(hi));
  if (lo == hi) return {};
  std::vector<Run> out;
  out.reserve(runs.size() + 2);
  uint64_t s = 0;
  for (Run& r : runs) {
    uint64_t e = s + r.len;
    uint64_t cuts[4] = {s, std::clamp(lo, s, e), std::clamp(hi, s, e), e};
    for (int i = 0; i < 3; ++i) {
      if (cuts[i] >= cuts[i + 1]) continue;
      Run piece{cuts[i + 1] - cuts[i], r.props};
      if (cuts[i] >= lo && cuts[i + 1] <= hi) edit(piece.props.edit());
      out.push_back(std::move(piece));
    }
    s = e;
  }
  runs = std::move(out);
  normalize_runs();
  stamp = next_paragraph_stamp();
  return {};
}

const Shared<CharProps>& Paragraph::props_at(uint64_t off) const {
  if (off == 0) return runs.empty() ? mark : runs.front().props;
  uint64_t s = 0;
  for (const Run& r : runs) {
    uint64_t e = s + r.len;
    if (s < off && e >= off) return r.props;
    s = e;
  }
  return mark;
}

Result<Paragraph, EditError> Paragraph::split_off(uint64_t off) {
  if (!valid_offset(off)) return fail(EditError::bad_offset(off));
  std::size_t k = markers_before(off);
  Paragraph tail(uint64_t{0});
  tail.text = text.substr(off);
  text.resize(off);
  if (objects.size() >= k) {
    tail.objects.assign(std::make_move_iterator(objects.begin() + static_cast<std::ptrdiff_t>(k)),
                        std::make_move_iterator(objects.end()));
    objects.resize(k);
  }
  std::vector<Run> head_runs;
  uint64_t s = 0;
  for (Run& r : runs) {
    uint64_t e = s + r.len;
    if (e <= off) {
      head_runs.push_back(std::move(r));
    } else if (s < off) {
      head_runs.push_back(Run{off - s, r.props});
      tail.runs.push_back(Run{e - off, std::move(r.props)});
    } else {
      tail.runs.push_back(std::move(r));
    }
    s = e;
  }
  runs = std::move(head_runs);
  tail.props = props;
  tail.mark = off == 0 ? mark : props_at(off);
  tail.section = std::move(section);
  section.reset();
  tail.stamp = next_paragraph_stamp();
  normalize_runs();
  tail.normalize_runs();
  stamp = next_paragraph_stamp();
  return tail;
}

void Paragraph::append(Paragraph other) {
  text += other.text;
  for (Run& r : other.runs) runs.push_back(std::move(r));
  for (InlineObject& o : other.objects) objects.push_back(std::move(o));
  if (other.section) section = std::move(other.section);
  normalize_runs();
  stamp = next_paragraph_stamp();
}

void Paragraph::normalize_runs() {
  // Compacted in place: every reader of outside JSON runs this, so no second list is built.
  const uint64_t L = text.size();
  uint64_t pos = 0;
  std::size_t w = 0;  // runs kept so far, in runs[0..w)
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Run& r = runs[i];
    uint64_t end = r.len > std::numeric_limits<uint64_t>::max() - pos ? std::numeric_limits<uint64_t>::max()
                                                                      : pos + r.len;
    end = std::min(end, L);
    while (end > 0 && end < L && is_continuation(text[end])) ++end;
    if (end == pos) continue;
    if (w > 0 && runs[w - 1].props == r.props) {
      runs[w - 1].len += end - pos;
    } else {
      r.len = end - pos;
      if (w != i) runs[w] = std::move(r);
      ++w;
    }
    pos = end;
  }
  runs.resize(w);
  if (pos < L) {
    if (!runs.empty())
      runs.back().len += L - pos;
    else
      runs.push_back(Run{L, mark});
  }
}

std::string Paragraph::plain_text() const {
  std::string out;
  out.reserve(text.size());
  std::size_t k = 0, i = 0;
  while (i < text.size()) {
    std::size_t j = text.find(kObjectMarker, i);
    if (j == std::string::npos) {
      out.append(text, i, std::string::npos);
      break;
    }
    out.append(text, i, j - i);
    if (k < objects.size()) out.append(objects[k].text());
    ++k;
    i = j + kObjectMarker.size();
  }
  return out;
}

const InlineObject* Paragraph::object_at(uint64_t off) const {
  if (!valid_offset(off) || off + 3 > text.size()) return nullptr;
  if (std::string_view(text).substr(off, 3) != kObjectMarker) return nullptr;
  std::size_t k = markers_before(off);
  return k < objects.size() ? &objects[k] : nullptr;
}

}  // namespace loom::wordmodel
