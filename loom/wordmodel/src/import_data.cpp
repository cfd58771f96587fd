// The import notes collector and the keep operations of the kept source record.

#include <algorithm>
#include <limits>

#include "loom/base/utf8.hpp"
#include "loom/wordmodel/document.hpp"
#include "loom/wordmodel/fingerprint.hpp"
#include "loom/wordmodel/import_data.hpp"

namespace loom::wordmodel {

namespace {

constexpr uint64_t kMax64 = std::numeric_limits<uint64_t>::max();
uint64_t add_sat(uint64_t a, uint64_t b) { return a > kMax64 - b ? kMax64 : a + b; }

// The first `chars` characters of a text longer than that many bytes.
void cut_chars(std::string& s, std::size_t chars) {
  if (s.size() <= chars) return;
  std::size_t i = 0, n = 0;
  while (i < s.size() && n < chars) {
    i += utf8::sequence_length(s, i);
    ++n;
  }
  s.resize(std::min(i, s.size()));
}

uint64_t note_hash(const ImportNote& n) {
  std::string bytes = n.text;
  bytes.push_back('\xFF');
  bytes += n.context;
  bytes.push_back('\xFF');
  uint64_t k = n.kind;
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((k >> (8 * i)) & 0xFF));
  return siphash13(bytes);
}

uint64_t texts_size(const std::vector<SharedText>& texts) {
  uint64_t s = 0;
  for (const auto& t : texts) s = add_sat(s, t->size());
  return s;
}

}  // namespace

void ImportNotes::record(ImportNote note) {
  cut_chars(note.text, kMaxTextChars);
  cut_chars(note.context, kMaxTextChars);
  if (seen.contains(note)) return;
  if (notes.size() < kMaxNotes) {
    total = add_sat(total, 1);
    seen.insert(note);
    notes.push_back(std::move(note));
    return;
  }
  truncated = true;
  if (overflow_seen.insert(note_hash(note)).second) total = add_sat(total, 1);
}

void ImportNotes::merge_remainder(std::string_view name, uint64_t count) {
  if (count == 0) return;
  if (merged_names.emplace(name).second) total = add_sat(total, count);
}

bool KeptSource::admit(uint64_t size) {
  uint64_t next = add_sat(kept_bytes, size);
  if (next > kMaxKeptBytes) return false;
  kept_bytes = next;
  return true;
}

void KeptSource::keep_paragraph_xml(uint64_t stamp, SharedText text) {
  if (!admit(text->size())) return;
  pending_paragraph_xml.insert_or_assign(stamp, std::move(text));
}

void KeptSource::keep_paragraph_extras(uint64_t stamp, std::vector<SharedText> texts, uint32_t value) {
  if (!admit(texts_size(texts))) return;
  pending_paragraph_extras.insert_or_assign(stamp, KeptExtras{std::move(texts), value});
}

void KeptSource::keep_block_run(uint64_t stamp, uint64_t block_count, SharedText text) {
  if (!admit(text->size())) return;
  pending_block_runs.insert_or_assign(stamp, PendingBlockRun{block_count, std::move(text)});
}

void KeptSource::keep_block_texts(uint64_t key, std::vector<SharedText> texts, uint32_t value) {
  if (!admit(texts_size(texts))) return;
  block_text_lists.emplace_back(key, std::move(texts), value);
}

void KeptSource::keep_part(const std::string& name, SharedBytes bytes) {
  if (named_parts.contains(name)) return;
  if (!admit(bytes->size())) return;
  part_order.push_back(name);
  named_parts.emplace(name, std::move(bytes));
}

void KeptSource::keep_text(const std::string& name, std::string text) {
  if (named_texts.contains(name)) return;
  if (!admit(text.size())) return;
  named_texts.emplace(name, SharedText::make(std::move(text)));
}

std::optional<std::pair<uint32_t, uint32_t>> KeptSource::keep_paragraph_pair(uint64_t stamp, uint32_t first,
                                                                             uint32_t second) {
  std::optional<std::pair<uint32_t, uint32_t>> old;
  auto [it, inserted] = pending_paragraph_pairs.try_emplace(stamp, first, second);
  if (!inserted) {
    old = it->second;
    it->second = {first, second};
  }
  return old;
}

bool ImportExtras::keep_fragment(uint64_t stamp, SharedBytes bytes) {
  uint64_t next = add_sat(fragment_bytes, bytes->size());
  if (next > kMaxFragmentBytes) return false;
  fragment_bytes = next;
  fragments.insert_or_assign(stamp, std::move(bytes));
  return true;
}

void KeptSource::settle_paragraph_xml(std::optional<Arc<KeptSource>>& kept,
                                      const std::vector<const Paragraph*>& paragraphs) {
  if (!kept || (*kept)->pending_paragraph_xml.empty()) return;
  KeptSource& k = kept->make_mut();
  for (const Paragraph* p : paragraphs) {
    auto it = k.pending_paragraph_xml.find(p->stamp);
    if (it == k.pending_paragraph_xml.end()) continue;
    SharedText text = std::move(it->second);
    k.pending_paragraph_xml.erase(it);
    k.paragraph_xml.try_emplace(paragraph_fingerprint(*p), std::move(text));
  }
  k.pending_paragraph_xml.clear();
}

const KeptExtras* KeptSource::find_paragraph_extras(const Paragraph& p) const {
  if (paragraph_extras.empty() && paragraph_extras_by_stamp.empty()) return nullptr;
  uint64_t fp = paragraph_fingerprint(p);
  if (auto it = paragraph_extras.find(fp); it != paragraph_extras.end()) return &it->second;
  if (auto it = paragraph_extras_by_stamp.find({fp, p.stamp}); it != paragraph_extras_by_stamp.end())
    return &it->second;
  return nullptr;
}

bool KeptSource::page_unchanged(const WordDocument& doc) const {
  return page_fingerprint && *page_fingerprint == memo_page_fingerprint(doc);
}

bool KeptSource::stories_unchanged(const WordDocument& doc, const Paragraph& p) const {
  bool page_checked = false;
  for (const auto& obj : p.objects) {
    std::vector<uint32_t> ids;
    if (auto* n = obj.get_if<ObjNoteRef>()) {
      // Note numbering and separators belong to the page fingerprint.
      if (!page_checked && !page_unchanged(doc)) return false;
      page_checked = true;
      ids.push_back(n->id);
    } else {
      int budget = 1000;
      std::vector<const InlineObject*> stack{&obj};
      while (!stack.empty() && budget-- > 0) {
        const InlineObject* o = stack.back();
        stack.pop_back();
        if (auto* s = o->get_if<ObjShape>(); s && s->story) ids.push_back(*s->story);
        if (auto* g = o->get_if<ObjGroup>())
          for (auto c = g->children.rbegin(); c != g->children.rend(); ++c) stack.push_back(&c->obj);
      }
    }
    for (uint32_t id : ids) {
      auto it = story_fingerprints.find(id);
      if (it == story_fingerprints.end() || it->second != story_fingerprint(doc, id)) return false;
    }
  }
  return true;
}

namespace {
std::size_t count_occurrences(std::string_view hay, std::string_view needle) {
  std::size_t n = 0;
  for (std::size_t at = hay.find(needle); at != std::string_view::npos; at = hay.find(needle, at + needle.size()))
    ++n;
  return n;
}
}  // namespace

bool KeptSource::annotations_unchanged(const WordDocument& doc, const Paragraph& p, std::string_view markup) const {
  uint64_t tags = count_occurrences(markup, "<office:annotation ") + count_occurrences(markup, "<office:annotation>");
  if (p.objects.empty()) return tags == 0;
  bool has_comment = std::any_of(p.objects.begin(), p.objects.end(),
                                 [](const InlineObject& o) { return o.get_if<ObjCommentStart>() != nullptr; });
  if (comment_fingerprints.empty()) return !has_comment && tags == 0;
  uint64_t total = 0;
  for (const auto& o : p.objects) {
    auto* c = o.get_if<ObjCommentStart>();
    if (!c) continue;
    auto [fp, size] = memo_comment_thread_fingerprint(doc, c->id);
    auto it = comment_fingerprints.find(c->id);
    if (it == comment_fingerprints.end() || it->second != fp) return false;
    total = add_sat(total, size);
  }
  return total == tags;
}

}  // namespace loom::wordmodel
