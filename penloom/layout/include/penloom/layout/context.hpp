#pragma once
// The layout context: what layout keeps from one layout of a document to the next.
//
// Laid-out paragraphs and width measurements are cached under a `LayoutMeasureKey`, the value
// record of everything a paragraph's layout depends on (its stamp, which the document renews on
// every edit, the width, the label, the exclusions and the pass state it reads). The whole cache
// is valid under one fingerprint stamp of the styles, numbering, settings and options; a page pass
// that starts under another stamp empties it. A pass records the keys it used; `end_pass` drops the
// rest once the tables outgrow the pass by more than the slack.
//
// Trials (a keep-with-next probe, a paragraph tried on a page) open a journal with `begin_trial`:
// every change to the tables and counters from then on is recorded, and `rollback_trial` undoes
// them in reverse order, so a rejected trial leaves no trace and nothing is ever copied to try
// something. Nested trials roll back to their own mark.
//
// A context is used by one thread at a time and takes no locks; the layouts it hands out are
// shared and immutable.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <loom/base/arc.hpp>
#include <penloom/doc/document.hpp>
#include <penloom/layout/para_layout.hpp>

namespace penloom::fonts {
class FontDatabase;
}

namespace penloom::layout {

// Everything a paragraph's layout depends on besides the shared styles (which the stamp covers).
struct LayoutMeasureKey {
  uint64_t para_stamp = 0;
  bool typing_hint = false;       // this paragraph is the one the typing hint names
  uint64_t hint_a = 0, hint_b = 0;
  uint32_t width_bits = 0;
  std::optional<std::string> label_key;
  uint64_t cell_text_fp = 0;
  uint64_t exclusions_fp = 0;
  uint32_t start_bits = 0;
  uint64_t object_sizes_fp = 0;
  uint64_t float_list_fp = 0;
  uint8_t float_list_mode = 255;
  uint64_t field_value = 0;
  uint64_t note_value = 0;
  uint32_t equation_number = 0;
  std::optional<uint32_t> web_width_bits;
  uint32_t frame_height_bits = 0;
  uint8_t frame_state = 2;
  uint8_t hide_insertions = 0, hide_deletions = 0, no_cache = 0, section_break = 0;
  uint8_t kind = 0;  // 0 lines, 1 widths

  bool operator==(const LayoutMeasureKey&) const = default;
};

struct LayoutMeasureKeyHash {
  size_t operator()(const LayoutMeasureKey& k) const noexcept;
};

// View options of a layout that the line builder reads.
struct LayoutOptions {
  bool show_hidden = false;
  bool hide_insertions = false;
  bool hide_deletions = false;
  bool fit_pictures = false;
  bool show_field_codes = false;
  uint8_t numerals = 0;  // 0 arabic, 1 hindi, 2 context, 3 system
  // The paragraph (stamp) and the two values the editor's typing hint names, when it names one.
  std::optional<std::pair<uint64_t, std::pair<uint64_t, uint64_t>>> typing_hint;
  // What the page pass reads.
  // 0 print layout, 1 web layout, 2 draft, 3 reading layout, 4 outline.
  uint8_t view = 0;
  float page_width = 800;   // continuous and reading views
  float page_height = 500;  // reading view
  // Outline view: the deepest heading level shown (none: all) and the collapsed headings.
  std::optional<uint8_t> outline_levels;
  std::vector<std::vector<uint32_t>> outline_collapsed;
  bool outline_filter_off = false;
  std::optional<std::string> file_name, file_path, bookmark_error;
  bool markup_balloons = false;
  bool page_references = true;
};

// A statistics snapshot of the paragraph tables, used to compare a context with itself.
struct CacheEntrySnapshot {
  LayoutMeasureKey key;
  const void* layout = nullptr;  // identity of the shared layout (or of the width pair)
  float min_width = 0, pref_width = 0;
  bool operator==(const CacheEntrySnapshot&) const = default;
};

class LayoutContext {
 public:
  LayoutContext();
  ~LayoutContext();
  LayoutContext(LayoutContext&&) noexcept;
  LayoutContext& operator=(LayoutContext&&) noexcept;

  // The database faces come from; the process-wide one unless a test sets another.
  fonts::FontDatabase& fonts() const;
  void set_fonts(fonts::FontDatabase* db) { fonts_ = db; }

  // Start of a page pass under this fingerprint: a new fingerprint empties the paragraph tables.
  void begin_pass(uint64_t fingerprint);
  // End of a page pass: prune the tables to the keys the pass used once they outgrow it.
  void end_pass();
  // Empties every table and the fingerprint cache; keeps the stamp and counters.
  void reset();

  // Lookups count a hit or a miss and record the key as used.
  std::optional<SharedParaLayout> find_layout(const LayoutMeasureKey& key);
  std::optional<std::pair<float, float>> find_widths(const LayoutMeasureKey& key);
  void insert_layout(const LayoutMeasureKey& key, SharedParaLayout layout);
  void insert_widths(const LayoutMeasureKey& key, std::pair<float, float> widths);

  // Trials: changes after `begin_trial` are journalled until the matching commit or rollback.
  size_t begin_trial();
  void commit_trial(size_t mark);
  void rollback_trial(size_t mark);

  uint64_t stamp() const { return stamp_; }
  uint64_t hits() const { return hits_; }
  uint64_t misses() const { return misses_; }
  size_t layouts_cached() const { return para_layouts_.size(); }
  size_t widths_cached() const { return para_widths_.size(); }
  size_t keys_used() const { return used_keys_.size(); }
  size_t layouts_capacity() const { return para_layouts_.bucket_count(); }
  // Every entry of both tables, sorted, for comparisons in tests and checks.
  std::vector<CacheEntrySnapshot> snapshot() const;

  // The styles fingerprint cache (weak identities of the shared style sheet and numbering).
  struct FingerprintCache {
    loom::Weak<doc::StyleSheet> styles;
    loom::Weak<doc::Numbering> numbering;
    uint64_t value = 0;
    uint32_t size = 0;
    uint8_t tag = 255;
  };
  FingerprintCache& fingerprint_cache() { return fp_; }

 private:
  struct JournalEntry;
  void journal(JournalEntry entry);

  std::unordered_map<LayoutMeasureKey, SharedParaLayout, LayoutMeasureKeyHash> para_layouts_;
  std::unordered_map<LayoutMeasureKey, std::pair<float, float>, LayoutMeasureKeyHash> para_widths_;
  std::unordered_set<LayoutMeasureKey, LayoutMeasureKeyHash> used_keys_;
  uint64_t stamp_ = 0;
  uint64_t hits_ = 0;
  uint64_t misses_ = 0;
  FingerprintCache fp_;
  fonts::FontDatabase* fonts_ = nullptr;
  std::unique_ptr<std::vector<JournalEntry>> journal_;
  size_t open_trials_ = 0;
};

LayoutContext layout_context_new();

// The layout fingerprint of the document under these options: styles and numbering (cached in
// the context by the identity of the shared objects), settings that change layout, and options.
uint64_t layout_styles_fingerprint(const doc::Document& doc, LayoutContext& ctx, const LayoutOptions& options);

}  // namespace penloom::layout
