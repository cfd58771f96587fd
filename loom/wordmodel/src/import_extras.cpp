// Re-keying the import extras of a finished import from stamps and positions to content hashes.

#include <map>
#include <set>
#include <utility>

#include "loom/json/record.hpp"
#include "loom/wordmodel/document.hpp"
#include "loom/wordmodel/fingerprint.hpp"
#include "loom/wordmodel/json/content.hpp"

namespace loom::wordmodel {

namespace {
uint64_t part_content_hash(const Part& p) {
  std::string text = loom::json::to_compact(p.blocks);
  std::string bytes(8, '\0');
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((text.size() >> (8 * i)) & 0xFF);
  return siphash13(bytes + text);
}
}  // namespace

void WordDocument::rebind_import_extras() {
  if (!import_extras) return;
  ImportExtras& x = import_extras->make_mut();

  // Runs of top-level body paragraphs, by the first paragraph's stamp.
  auto runs = std::exchange(x.runs, {});
  for (std::size_t i = 0; i < body.size(); ++i) {
    const Paragraph* p = body[i]->para();
    if (!p) continue;
    auto it = runs.find(p->stamp);
    if (it == runs.end()) continue;
    uint64_t w = it->second.length;
    if (w > body.size() - i) continue;
    std::vector<const Paragraph*> run;
    for (uint64_t k = 0; k < w; ++k)
      if (const Paragraph* q = body[i + k]->para()) run.push_back(q);
    if (run.size() != w) continue;
    x.settled_runs.try_emplace(paragraph_content_hash(*p),
                               ImportExtras::SettledRun{w, blocks_fingerprint(run), it->second.data});
  }

  auto tables = block_list_tables(body);
  for (auto& [pos, data] : std::exchange(x.table_data, {}))
    if (pos < tables.size()) x.settled_table_data.try_emplace(table_fingerprint(*tables[pos]), std::move(data));
  auto values = std::exchange(x.table_values, {});
  if (!values.empty()) {
    std::vector<uint64_t> hashes;
    std::map<uint64_t, std::size_t> counts;
    for (const Table* t : tables) ++counts[hashes.emplace_back(table_fingerprint(*t))];
    for (auto& [pos, value] : values)
      if (pos < hashes.size() && counts[hashes[pos]] == 1) x.settled_table_values.insert_or_assign(hashes[pos], value);
  }

  if (!x.fragments.empty()) {
    x.part_hashes.clear();
    for (const auto& [id, part] : parts)
      if (part.kind == PartKind::Footnote || part.kind == PartKind::Endnote || part.kind == PartKind::TextBox)
        x.part_hashes[id] = part_content_hash(part);
    x.comment_hashes.clear();
    for (const auto& [id, c] : comments)
      if (!c.parent) x.comment_hashes[id] = comment_thread_fingerprint(*this, id).first;
  }
  if (x.fragments.empty() && x.values.empty()) return;

  std::vector<const Paragraph*> paras;
  collect_paragraphs(body, 0, paras);
  for (const auto& [id, part] : parts) collect_paragraphs(part.blocks, 0, paras);
  auto prints = paragraph_fingerprints(paras);
  std::map<uint64_t, std::size_t> counts;
  for (const auto& [stamp, hash] : prints) ++counts[hash];

  if (!x.number_pairs.empty()) {
    auto pairs = std::exchange(x.number_pairs, {});
    struct Noted {
      uint64_t stamp, hash;
      std::pair<uint32_t, uint32_t> pair;
    };
    std::vector<Noted> noted;
    std::set<uint32_t> ambiguous;
    for (const auto& [stamp, hash] : prints) {
      auto it = pairs.find(stamp);
      if (it == pairs.end()) continue;
      noted.push_back({stamp, hash, it->second});
      if (counts[hash] > 1) ambiguous.insert(it->second.first);
    }
    for (const auto& n : noted) {
      if (ambiguous.contains(n.pair.first))
        x.fragments.erase(n.stamp);
      else
        x.settled_number_pairs.insert_or_assign(n.hash, n.pair);
    }
  }
  if (!x.values.empty()) {
    for (const auto& [stamp, hash] : prints) {
      auto node = x.values.extract(stamp);
      if (node.empty()) continue;
      if (counts[hash] == 1)
        x.settled_values.insert_or_assign(hash, std::move(node.mapped()));
      else
        x.settled_values_by_stamp.insert_or_assign({hash, stamp}, std::move(node.mapped()));
    }
    x.values.clear();
  }
  if (!x.fragments.empty()) {
    for (const auto& [stamp, hash] : prints) {
      auto node = x.fragments.extract(stamp);
      if (!node.empty()) x.settled_fragments.try_emplace(hash, std::move(node.mapped()));
    }
    x.fragments.clear();
  }
}

}  // namespace loom::wordmodel
