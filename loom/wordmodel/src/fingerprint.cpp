// Content hashes of paragraphs: SipHash-1-3 with both keys zero over the paragraph's compact
// JSON text, fed as its byte length (8 bytes, least significant first) and then its bytes.
#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "loom/wordmodel/document.hpp"
#include "loom/wordmodel/fingerprint.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"

namespace loom::wordmodel {

namespace js = loom::json;

namespace {

inline uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipHash13 {
  uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL, v2 = 0x6c7967656e657261ULL,
           v3 = 0x7465646279746573ULL;  // keys 0 and 0
  uint64_t tail = 0;
  std::size_t ntail = 0;
  uint64_t length = 0;

  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
  void block(uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
  void write(const uint8_t* p, std::size_t n) {
    length += n;
    while (n > 0) {
      tail |= static_cast<uint64_t>(*p++) << (8 * ntail);
      --n;
      if (++ntail == 8) {
        block(tail);
        tail = 0;
        ntail = 0;
      }
    }
  }
  void write_u64(uint64_t v) {
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    write(b, 8);
  }
  uint64_t finish() {
    uint64_t b = (length & 0xFF) << 56 | tail;
    block(b);
    v2 ^= 0xFF;
    round();
    round();
    round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

}  // namespace

uint64_t siphash13(std::string_view bytes) {
  SipHash13 h;
  h.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return h.finish();
}

uint64_t paragraph_content_hash(const Paragraph& p) {
  std::string text = js::to_compact(p);
  SipHash13 h;
  h.write_u64(text.size());
  h.write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return h.finish();
}

std::vector<std::pair<uint64_t, uint64_t>> paragraph_fingerprints(const std::vector<const Paragraph*>& paragraphs) {
  std::vector<std::pair<uint64_t, uint64_t>> out;
  out.reserve(paragraphs.size());
  for (const Paragraph* p : paragraphs) out.emplace_back(p->stamp, paragraph_content_hash(*p));
  return out;
}

}  // namespace loom::wordmodel


namespace loom::wordmodel {

namespace {

// Items fed to one hasher: a value as its 8 bytes, a JSON text as its length and then its bytes.
struct ItemHasher {
  SipHash13 h;
  void value(uint64_t v) { h.write_u64(v); }
  void text(std::string_view t) {
    h.write_u64(t.size());
    h.write(reinterpret_cast<const uint8_t*>(t.data()), t.size());
  }
  uint64_t finish() { return h.finish(); }
};

void object_story_ids(const InlineObject& obj, std::vector<uint32_t>& out, int& budget) {
  if (--budget < 0) return;
  if (auto* s = obj.get_if<ObjShape>()) {
    if (s->story) out.push_back(*s->story);
  } else if (auto* g = obj.get_if<ObjGroup>()) {
    for (const auto& c : g->children) object_story_ids(c.obj, out, budget);
  }
}

std::string id_and(uint32_t id, const std::string& json) { return "[" + std::to_string(id) + "," + json + "]"; }

thread_local FingerprintMemo g_memo;

}  // namespace

void collect_paragraphs(const BlockList& blocks, uint32_t depth, std::vector<const Paragraph*>& out) {
  for (const auto& b : blocks) {
    if (const Paragraph* p = b->para()) {
      out.push_back(p);
    } else if (depth <= 15) {
      for (const auto& row : b->table()->rows)
        for (const auto& cell : row.cells) collect_paragraphs(cell.blocks, depth + 1, out);
    }
  }
}

uint64_t paragraph_fingerprint(const Paragraph& p) { return paragraph_content_hash(p); }

uint64_t blocks_fingerprint(const std::vector<const Paragraph*>& paragraphs) {
  ItemHasher h;
  for (const Paragraph* p : paragraphs) h.value(paragraph_fingerprint(*p));
  return h.finish();
}

uint64_t table_fingerprint(const Table& table) {
  ItemHasher h;
  h.text(js::to_compact(table));
  return h.finish();
}

uint64_t page_fingerprint(const WordDocument& doc) {
  std::string s = "[[";
  bool first = true;
  auto sep = [&] {
    if (!first) s += ',';
    first = false;
  };
  for (const auto& b : doc.body)
    if (const Paragraph* p = b->para(); p && p->section) {
      sep();
      js::to_compact(*p->section, s);
    }
  sep();
  js::to_compact(doc.last_section, s);
  s += "],[";
  first = true;
  for (const auto& [id, part] : doc.parts)
    if (part.kind == PartKind::Header || part.kind == PartKind::Footer) {
      sep();
      s += id_and(id, js::to_compact(part));
    }
  s += "],";
  s += doc.settings.evenOddHeaders ? "true" : "false";
  s += ',';
  s += doc.settings.pageColor ? js::to_compact(*doc.settings.pageColor) : "null";
  s += ',';
  s += doc.settings.pagePicture ? js::to_compact(*doc.settings.pagePicture) : "null";
  s += ',';
  const auto& wmk = doc.settings.watermark;
  bool blank = !wmk || std::all_of(wmk->text.begin(), wmk->text.end(),
                                   [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
  s += blank ? "null" : js::to_compact(*wmk);
  s += ",[\"";
  s += enum_name(doc.settings.footnoteFormat);
  s += "\",\"";
  s += enum_name(doc.settings.endnoteFormat);
  s += "\",";
  js::to_compact(doc.settings.footnotePr, s);
  s += ',';
  js::to_compact(doc.settings.endnotePr, s);
  s += "],[";
  js::to_compact(doc.footnote_separators, s);
  s += ',';
  js::to_compact(doc.endnote_separators, s);
  s += "]]";
  ItemHasher h;
  h.text(s);
  return h.finish();
}

uint64_t story_fingerprint(const WordDocument& doc, uint32_t part_id) {
  ItemHasher h;
  std::vector<std::pair<uint32_t, uint32_t>> stack{{part_id, 0}};
  std::set<uint32_t> visited;
  while (!stack.empty()) {
    auto [id, depth] = stack.back();
    stack.pop_back();
    if (!visited.insert(id).second) continue;
    auto it = doc.parts.find(id);
    h.text(id_and(id, it == doc.parts.end() ? std::string("null") : js::to_compact(it->second.blocks)));
    if (it == doc.parts.end() || depth > 7) continue;
    std::vector<const Paragraph*> paras;
    collect_paragraphs(it->second.blocks, 0, paras);
    for (const Paragraph* p : paras)
      for (const auto& obj : p->objects) {
        std::vector<uint32_t> ids;
        int budget = 1000;
        object_story_ids(obj, ids, budget);
        for (uint32_t s : ids) stack.emplace_back(s, depth + 1);
        if (auto* n = obj.get_if<ObjNoteRef>()) stack.emplace_back(n->id, depth + 1);
      }
  }
  return h.finish();
}

std::map<uint32_t, std::vector<uint32_t>> comment_reply_index(const WordDocument& doc) {
  std::map<uint32_t, std::vector<uint32_t>> index;
  for (const auto& [id, c] : doc.comments)
    if (c.parent) index[*c.parent].push_back(id);
  return index;
}

namespace {
std::pair<uint64_t, uint64_t> thread_fingerprint(const WordDocument& doc, uint32_t id,
                                                 const std::map<uint32_t, std::vector<uint32_t>>& replies) {
  constexpr std::size_t kMaxThread = 10000;
  std::vector<uint32_t> list{id};
  std::set<uint32_t> seen{id};
  for (std::size_t i = 0; i < list.size() && list.size() < kMaxThread; ++i) {
    auto it = replies.find(list[i]);
    if (it == replies.end()) continue;
    for (uint32_t r : it->second) {
      if (list.size() >= kMaxThread) break;
      if (seen.insert(r).second) list.push_back(r);
    }
  }
  ItemHasher h;
  for (uint32_t c : list) {
    auto it = doc.comments.find(c);
    std::string s = "[";
    if (it == doc.comments.end()) {
      s += "null,null]";
    } else {
      js::to_compact(it->second, s);
      auto part = doc.parts.find(it->second.part);
      s += ',';
      s += part == doc.parts.end() ? std::string("null") : js::to_compact(part->second.blocks);
      s += ']';
    }
    h.text(s);
  }
  return {h.finish(), list.size()};
}
}  // namespace

std::pair<uint64_t, uint64_t> comment_thread_fingerprint(const WordDocument& doc, uint32_t id) {
  return thread_fingerprint(doc, id, comment_reply_index(doc));
}

void set_fingerprint_memo(FingerprintMemo memo) { g_memo = std::move(memo); }
FingerprintMemo take_fingerprint_memo() { return std::exchange(g_memo, FingerprintMemo{}); }

uint64_t memo_page_fingerprint(const WordDocument& doc) {
  if (g_memo.doc != &doc || g_memo.state == FingerprintMemoState::Empty) return page_fingerprint(doc);
  if (g_memo.state == FingerprintMemoState::Armed) {
    g_memo.page = page_fingerprint(doc);
    g_memo.state = FingerprintMemoState::Computed;
  }
  return g_memo.page;
}

std::pair<uint64_t, uint64_t> memo_comment_thread_fingerprint(const WordDocument& doc, uint32_t id) {
  if (g_memo.doc != &doc || g_memo.state == FingerprintMemoState::Empty) return comment_thread_fingerprint(doc, id);
  if (!g_memo.replies)
    g_memo.replies = std::make_shared<const std::map<uint32_t, std::vector<uint32_t>>>(comment_reply_index(doc));
  return thread_fingerprint(doc, id, *g_memo.replies);
}

}  // namespace loom::wordmodel
