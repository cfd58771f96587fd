#pragma once
// What readers keep beside the model: the import notes collector (bounded, de-duplicated notes
// with a count of the rest), the kept source record (markup and files of a source format to
// write back verbatim while the content is unchanged), and the per-paragraph import extras of
// the text-flow and OpenDocument importers.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "loom/base/arc.hpp"

namespace loom::wordmodel {

using SharedText = Arc<std::string>;
using SharedBytes = Arc<std::vector<uint8_t>>;

// ---- import notes
struct ImportNote {
  std::string text, context;
  uint8_t kind = 0;
  friend bool operator==(const ImportNote&, const ImportNote&) = default;
  friend auto operator<=>(const ImportNote&, const ImportNote&) = default;
};
struct ImportNotes {
  static constexpr std::size_t kMaxNotes = 256;
  static constexpr std::size_t kMaxTextChars = 1024;
  std::vector<ImportNote> notes;
  std::set<ImportNote> seen;
  std::unordered_set<uint64_t> overflow_seen;
  std::set<std::string> merged_names;
  uint64_t total = 0;
  bool truncated = false;

  void record(ImportNote note);
  // The notes a nested collector met but did not keep, counted once per name.
  void merge_remainder(std::string_view name, uint64_t count);
};

// ---- kept source
struct KeptExtras {
  std::vector<SharedText> texts;
  uint32_t value = 0;
};
struct KeptBlockRun {
  uint64_t count = 0, run_fingerprint = 0;
  SharedText text;
};
struct PendingBlockRun {
  uint64_t count = 0;
  SharedText text;
};
struct PairHash {
  std::size_t operator()(const std::pair<uint64_t, uint64_t>& p) const noexcept {
    return std::hash<uint64_t>{}(p.first * 0x9E3779B97F4A7C15ULL ^ p.second);
  }
};

class Paragraph;
class WordDocument;

struct KeptSource {
  static constexpr uint64_t kMaxKeptBytes = 64ull << 20;
  static constexpr std::size_t kMaxParagraphPairs = 100000;

  std::optional<uint64_t> page_fingerprint;
  std::string format;  // "odt" once the OpenDocument reader has filled it
  std::vector<std::pair<uint64_t, SharedText>> pending_tables;
  std::vector<std::tuple<uint64_t, std::vector<SharedText>, uint32_t>> block_text_lists;
  std::vector<std::string> part_order;
  std::vector<std::optional<std::string>> reader_texts;
  std::unordered_map<uint64_t, SharedText> paragraph_xml, table_xml;
  std::unordered_map<uint64_t, KeptExtras> paragraph_extras, pending_paragraph_extras, further_extras;
  std::unordered_map<std::pair<uint64_t, uint64_t>, KeptExtras, PairHash> paragraph_extras_by_stamp;
  std::unordered_map<uint64_t, KeptBlockRun> block_runs;
  std::unordered_map<uint64_t, PendingBlockRun> pending_block_runs;
  std::unordered_map<uint64_t, std::pair<uint32_t, uint32_t>> paragraph_pairs, pending_paragraph_pairs;
  std::unordered_map<uint32_t, uint64_t> story_fingerprints, comment_fingerprints;
  std::unordered_map<uint64_t, SharedText> pending_paragraph_xml;
  std::map<std::string, SharedBytes> named_parts;
  uint64_t kept_bytes = 0;
  std::map<std::string, SharedText> named_texts;
  std::map<std::string, std::string> document_map, source_map;

  // Each keep first checks the 64 MiB total: what would pass it is not kept (and not counted).
  void keep_paragraph_xml(uint64_t stamp, SharedText text);
  void keep_paragraph_extras(uint64_t stamp, std::vector<SharedText> texts, uint32_t value);
  void keep_block_run(uint64_t stamp, uint64_t block_count, SharedText text);
  void keep_block_texts(uint64_t key, std::vector<SharedText> texts, uint32_t value);
  void keep_part(const std::string& name, SharedBytes bytes);  // the first file of a name wins
  void keep_text(const std::string& name, std::string text);   // the first text of a name wins
  // Inserts or replaces; the previous pair. Callers stop at kMaxParagraphPairs entries.
  std::optional<std::pair<uint32_t, uint32_t>> keep_paragraph_pair(uint64_t stamp, uint32_t first, uint32_t second);

  // Moves pending paragraph markup to paragraph fingerprints (the first paragraph of a content
  // keeps it); markup no paragraph of the sequence claims is dropped. No copy when nothing is
  // pending.
  static void settle_paragraph_xml(std::optional<Arc<KeptSource>>& kept,
                                   const std::vector<const Paragraph*>& paragraphs);

  // Writer checks: whether kept markup still describes the document.
  const KeptExtras* find_paragraph_extras(const Paragraph& p) const;
  bool page_unchanged(const WordDocument& doc) const;
  bool stories_unchanged(const WordDocument& doc, const Paragraph& p) const;
  bool annotations_unchanged(const WordDocument& doc, const Paragraph& p, std::string_view markup) const;

 private:
  bool admit(uint64_t size);
};

// ---- import extras of the text-flow and OpenDocument importers
struct ImportExtras {
  static constexpr uint64_t kMaxFragmentBytes = 64ull << 20;
  struct Run {
    uint64_t length = 0;
    SharedText data;
  };
  struct SettledRun {
    uint64_t length = 0, run_hash = 0;
    SharedText data;
  };
  // While importing: keyed by paragraph stamp or table position; after rebinding, by content hash.
  std::unordered_map<uint64_t, Run> runs;
  std::unordered_map<uint64_t, SettledRun> settled_runs;
  std::vector<std::pair<uint64_t, SharedText>> table_data;
  std::unordered_map<uint64_t, SharedText> settled_table_data;
  std::vector<std::pair<uint64_t, std::string>> table_values;
  std::unordered_map<uint64_t, std::string> settled_table_values;
  std::unordered_map<uint64_t, SharedBytes> fragments, settled_fragments;
  uint64_t fragment_bytes = 0;
  std::unordered_map<uint64_t, std::pair<uint32_t, uint32_t>> number_pairs, settled_number_pairs;
  std::unordered_map<uint64_t, std::string> values, settled_values;
  std::unordered_map<std::pair<uint64_t, uint64_t>, std::string, PairHash> settled_values_by_stamp;
  std::map<uint32_t, uint64_t> part_hashes, comment_hashes;

  // A source fragment within the 64 MiB total; false (nothing kept) past it.
  bool keep_fragment(uint64_t stamp, SharedBytes bytes);
};

}  // namespace loom::wordmodel
