// Content fingerprints over the compact JSON form.

#include "penloom/doc/fingerprint.hpp"

#include <set>
#include <string>

#include "loom/json/writer.hpp"
#include "loom/wordmodel/fingerprint.hpp"
#include "penloom/doc/content_json.hpp"

namespace penloom::doc {

namespace {
// One item of the hashed stream: the text's length (8 bytes, little-endian), then its bytes.
void feed(std::string& stream, std::string_view json) {
  uint64_t n = json.size();
  for (int i = 0; i < 8; ++i) stream.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  stream.append(json);
}
}  // namespace

uint64_t paragraph_fingerprint(const Paragraph& p) {
  std::string s;
  feed(s, loom::json::to_compact(p));
  return loom::wordmodel::siphash13(s);
}

uint64_t table_fingerprint(const Table& t) {
  std::string s;
  feed(s, loom::json::to_compact(t));
  return loom::wordmodel::siphash13(s);
}

void collect_paragraphs(const Blocks& blocks, uint32_t depth, std::vector<const Paragraph*>& out) {
  for (const SharedBlock& b : blocks) {
    if (const Paragraph* p = b->para()) {
      out.push_back(p);
    } else if (depth < 16) {
      for (const Row& r : b->table()->rows)
        for (const Cell& c : r.cells) collect_paragraphs(c.blocks, depth + 1, out);
    }
  }
}

uint64_t story_fingerprint(const Document& d, uint32_t root) {
  std::string stream;
  std::vector<std::pair<uint32_t, uint32_t>> stack{{root, 0}};
  std::set<uint32_t> seen;
  while (!stack.empty()) {
    auto [id, depth] = stack.back();
    stack.pop_back();
    if (!seen.insert(id).second) continue;
    auto it = d.parts.find(id);
    std::string item = "[" + std::to_string(id) + ",";
    item += it == d.parts.end() ? std::string("null") : loom::json::to_compact(it->second.blocks);
    item += "]";
    feed(stream, item);
    if (it == d.parts.end() || depth > 7) continue;
    std::vector<const Paragraph*> paras;
    collect_paragraphs(it->second.blocks, 0, paras);
    for (const Paragraph* p : paras)
      for (const InlineObject& o : p->objects) {
        for (uint32_t s : o.story_ids()) stack.emplace_back(s, depth + 1);
        if (auto* n = o.get<object::NoteRef>()) stack.emplace_back(n->id, depth + 1);
      }
  }
  return loom::wordmodel::siphash13(stream);
}

}  // namespace penloom::doc
