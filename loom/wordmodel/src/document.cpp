#include "loom/wordmodel/document.hpp"

#include <algorithm>
#include <limits>

#include "loom/base/utf8.hpp"

namespace loom::wordmodel {

WordDocument::WordDocument(const WordDocument&) = default;
WordDocument::WordDocument(WordDocument&&) noexcept = default;
WordDocument& WordDocument::operator=(const WordDocument&) = default;
WordDocument& WordDocument::operator=(WordDocument&&) noexcept = default;
WordDocument::~WordDocument() = default;

StyleSheet& WordDocument::styles_mut() { return styles.make_mut(); }
Numbering& WordDocument::numbering_mut() { return numbering.make_mut(); }

WordDocument::WordDocument()
    : styles(Arc<StyleSheet>::make(default_style_sheet())), numbering(Arc<Numbering>::make()) {
  body.push_back(make_block(Paragraph()));
}

namespace {
bool ends_with_paragraph(const BlockList& blocks) { return !blocks.empty() && blocks.back()->para() != nullptr; }
}  // namespace

void WordDocument::ensure_trailing_paragraphs() {
  if (!ends_with_paragraph(body)) body.push_back(make_block(Paragraph()));
  for (std::size_t i = 0; i < body.size(); ++i) {
    const Table* t = body[i]->table();
    if (!t) continue;
    bool needs = false;
    for (const Row& r : t->rows)
      for (const Cell& c : r.cells)
        if (!ends_with_paragraph(c.blocks)) needs = true;
    if (!needs) continue;
    Table& mt = *body.make_mut(i).table();
    for (Row& r : mt.rows)
      for (Cell& c : r.cells)
        if (!ends_with_paragraph(c.blocks)) c.blocks.push_back(make_block(Paragraph()));
  }
  for (auto& [id, part] : parts)
    if (part.blocks.empty()) part.blocks.push_back(make_block(Paragraph()));
}

Result<uint32_t, EditError> WordDocument::add_part(PartKind kind, BlockList blocks) {
  constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
  uint32_t id = 1;
  if (!parts.empty()) {
    uint32_t m = parts.rbegin()->first;
    if (m < kMax) {
      id = std::max<uint32_t>(1, m + 1);
    } else {
      // Every id above the largest is taken: find the first gap from 1.
      uint32_t want = 1;
      bool found = false;
      for (auto& [used, _] : parts) {
        if (used < want) continue;
        if (used > want) {
          found = true;
          break;
        }
        if (want == kMax) break;
        ++want;
      }
      if (!found && parts.count(want)) return fail(EditError::message_of("no free part id"));
      id = want;
    }
  }
  if (blocks.empty()) blocks.push_back(make_block(Paragraph()));
  parts.emplace(id, Part{kind, std::move(blocks), TextBody{}});
  return id;
}

uint32_t WordDocument::add_part_id(PartKind kind, BlockList blocks) {
  auto r = add_part(kind, std::move(blocks));
  return r ? *r : 0;
}

std::vector<std::pair<std::size_t, const SectionProps*>> WordDocument::sections() const {
  std::vector<std::pair<std::size_t, const SectionProps*>> out;
  for (std::size_t i = 0; i < body.size(); ++i)
    if (const Paragraph* p = body[i]->para(); p && p->section) out.emplace_back(i, p->section.get());
  out.emplace_back(body.empty() ? 0 : body.size() - 1, &last_section);
  return out;
}

std::vector<StoryRef> WordDocument::story_refs() const {
  std::vector<StoryRef> out{StoryRef::body()};
  for (auto& [id, _] : parts) out.push_back(StoryRef::of_part(id));
  return out;
}

const BlockList* WordDocument::story(const StoryRef& ref) const {
  if (!ref.part) return &body;
  auto it = parts.find(*ref.part);
  return it == parts.end() ? nullptr : &it->second.blocks;
}

BlockList* WordDocument::story_mut(const StoryRef& ref) {
  if (!ref.part) return &body;
  auto it = parts.find(*ref.part);
  return it == parts.end() ? nullptr : &it->second.blocks;
}

void ImportReport::add(std::string kind, std::string text, std::string detail) {
  if (total < std::numeric_limits<uint64_t>::max()) ++total;
  for (const auto& w : warnings)
    if (w.kind == kind && w.text == text && w.detail == detail) return;
  if (warnings.size() >= kMaxWarnings) return;
  auto cut = [](std::string& s) {
    if (s.size() > kMaxText) s.resize(utf8::floor_char_boundary(s, kMaxText));
  };
  cut(text);
  cut(detail);
  warnings.push_back(ImportWarning{std::move(kind), std::move(text), std::move(detail)});
}

void ImportReport::merge(const ImportReport& nested) {
  uint64_t before = total;
  for (const auto& w : nested.warnings) add(w.kind, w.text, w.detail);
  // The nested total already counted its own warnings.
  uint64_t extra = nested.total;
  total = before > std::numeric_limits<uint64_t>::max() - extra ? std::numeric_limits<uint64_t>::max()
                                                                  : before + extra;
  for (auto& [k, v] : nested.counts) {
    uint64_t& c = counts[k];
    c = c > std::numeric_limits<uint64_t>::max() - v ? std::numeric_limits<uint64_t>::max() : c + v;
  }
}

void for_each_paragraph(const Block& root, const std::function<void(const Paragraph&)>& visit) {
  if (const Paragraph* p = root.para()) {
    visit(*p);
    return;
  }
  std::vector<const Block*> stack{&root};
  while (!stack.empty()) {
    const Block* b = stack.back();
    stack.pop_back();
    if (const Paragraph* p = b->para()) {
      visit(*p);
      continue;
    }
    const Table& t = *b->table();
    for (auto r = t.rows.rbegin(); r != t.rows.rend(); ++r)
      for (auto c = r->cells.rbegin(); c != r->cells.rend(); ++c)
        for (std::size_t k = c->blocks.size(); k-- > 0;) stack.push_back(c->blocks[k].get());
  }
}

void for_each_paragraph_mut(Block& root, const std::function<void(Paragraph&)>& visit) {
  if (Paragraph* p = root.para()) {
    visit(*p);
    return;
  }
  std::vector<Block*> stack{&root};
  while (!stack.empty()) {
    Block* b = stack.back();
    stack.pop_back();
    if (Paragraph* p = b->para()) {
      visit(*p);
      continue;
    }
    Table& t = *b->table();
    for (auto r = t.rows.rbegin(); r != t.rows.rend(); ++r)
      for (auto c = r->cells.rbegin(); c != r->cells.rend(); ++c)
        for (std::size_t k = c->blocks.size(); k-- > 0;) stack.push_back(&c->blocks.make_mut(k));
  }
}

std::vector<const Table*> block_list_tables(const BlockList& blocks) {
  std::vector<const Table*> out;
  for (auto& b : blocks)
    if (auto* t = b->table()) out.push_back(t);
  return out;
}

std::vector<const SectionProps*> block_list_sections(const BlockList& blocks) {
  std::vector<const SectionProps*> out;
  for (auto& b : blocks)
    if (auto* p = b->para(); p && p->section) out.push_back(p->section.get());
  return out;
}

std::vector<std::pair<uint32_t, const Part*>> header_footer_parts(const std::map<uint32_t, Part>& parts) {
  std::vector<std::pair<uint32_t, const Part*>> out;
  for (auto& [id, p] : parts)
    if (p.kind == PartKind::Header || p.kind == PartKind::Footer) out.emplace_back(id, &p);
  return out;
}

std::map<uint32_t, Part> text_box_parts(const std::map<uint32_t, Part>& parts) {
  std::map<uint32_t, Part> out;
  for (auto& [id, p] : parts)
    if (p.kind == PartKind::TextBox) out.emplace(id, p);
  return out;
}

std::vector<uint32_t> part_ids_from(const std::map<uint32_t, Part>& parts, uint32_t start) {
  std::vector<uint32_t> out;
  for (auto it = parts.lower_bound(start); it != parts.end(); ++it) out.push_back(it->first);
  return out;
}

std::vector<std::size_t> text_object_marker_offsets(std::string_view text) {
  std::vector<std::size_t> out;
  for (std::size_t i = text.find(kObjectMarker); i != std::string_view::npos; i = text.find(kObjectMarker, i + 3))
    out.push_back(i);
  return out;
}

InlineObject note_separator(bool continuation) {
  return InlineObject(ObjOpaque{"docx",
                                continuation ? "<w:r><w:continuationSeparator/></w:r>" : "<w:r><w:separator/></w:r>",
                                ""});
}

}  // namespace loom::wordmodel

namespace loom::wordmodel {

void WordDocument::rebuild_media_index() {
  media_index.clear();
  for (const auto& [name, bytes] : media)
    media_index.insert_or_assign(std::string(bytes->begin(), bytes->end()), name);
  media_index_len = media.size();
}

std::string WordDocument::intern_media(std::vector<uint8_t> bytes, std::string_view ext) {
  if (media_index_len != media.size()) rebuild_media_index();
  std::string key(bytes.begin(), bytes.end());
  // A hit counts only while its name still holds those bytes; otherwise the index is stale.
  auto lookup = [&]() -> std::optional<std::string> {
    auto it = media_index.find(key);
    if (it == media_index.end()) return std::nullopt;
    auto m = media.find(it->second);
    if (m != media.end() && *m->second == bytes) return it->second;
    return std::string();
  };
  auto hit = lookup();
  if (hit && hit->empty()) {
    rebuild_media_index();
    hit = lookup();
  }
  if (hit && !hit->empty()) return *hit;
  uint64_t n = std::max(next_media_number, media.size() == std::numeric_limits<uint64_t>::max()
                                               ? media.size()
                                               : static_cast<uint64_t>(media.size()) + 1);
  std::string name;
  for (;; ++n) {
    name = "image" + std::to_string(n) + "." + std::string(ext);
    if (!media.contains(name) || n == std::numeric_limits<uint64_t>::max()) break;
  }
  media.insert_or_assign(name, SharedBytes::make(std::move(bytes)));
  media_index.insert_or_assign(std::move(key), name);
  media_index_len = media.size();
  next_media_number = n == std::numeric_limits<uint64_t>::max() ? n : n + 1;
  return name;
}

}  // namespace loom::wordmodel
