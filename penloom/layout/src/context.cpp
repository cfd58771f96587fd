// The layout context: paragraph tables valid under one fingerprint stamp, pruning by used keys,
// and the trial journal.

#include <penloom/layout/context.hpp>

#include <algorithm>
#include <bit>
#include <cstring>
#include <random>
#include <variant>

#include <penloom/fonts/font_database.hpp>

namespace penloom::layout {

namespace {

// Per-thread random hash key, so that nothing outside can aim inputs at one bucket.
uint64_t thread_hash_key() {
  thread_local uint64_t key = [] {
    std::random_device rd;
    return (uint64_t(rd()) << 32) ^ rd() ^ 0x9E3779B97F4A7C15ull;
  }();
  return key;
}

inline uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 31);
}

}  // namespace

size_t LayoutMeasureKeyHash::operator()(const LayoutMeasureKey& k) const noexcept {
  uint64_t h = thread_hash_key();
  h = mix(h, k.para_stamp);
  h = mix(h, (uint64_t(k.typing_hint) << 40) ^ k.hint_a ^ (k.hint_b << 1));
  h = mix(h, (uint64_t(k.width_bits) << 32) | k.start_bits);
  if (k.label_key) h = mix(h, std::hash<std::string>{}(*k.label_key));
  h = mix(h, k.cell_text_fp);
  h = mix(h, k.exclusions_fp);
  h = mix(h, k.object_sizes_fp);
  h = mix(h, k.float_list_fp ^ (uint64_t(k.float_list_mode) << 56));
  h = mix(h, k.field_value);
  h = mix(h, k.note_value);
  h = mix(h, (uint64_t(k.equation_number) << 32) | (k.web_width_bits ? *k.web_width_bits : 0xFFFFFFFFu));
  h = mix(h, (uint64_t(k.frame_height_bits) << 32) | (uint64_t(k.frame_state) << 24) |
                 (uint64_t(k.hide_insertions) << 16) | (uint64_t(k.hide_deletions) << 12) |
                 (uint64_t(k.no_cache) << 8) | (uint64_t(k.section_break) << 4) | k.kind);
  return size_t(h);
}

// One undoable change of a trial.
struct LayoutContext::JournalEntry {
  enum class What : uint8_t { layout, widths, used, counters };
  What what = What::layout;
  LayoutMeasureKey key;
  std::optional<SharedParaLayout> old_layout;         // for `layout`: none when the key was new
  std::optional<std::pair<float, float>> old_widths;  // for `widths`
  uint64_t hits = 0, misses = 0;                      // for `counters`

  static JournalEntry counters(uint64_t h, uint64_t m) {
    JournalEntry e;
    e.what = What::counters;
    e.hits = h;
    e.misses = m;
    return e;
  }
  static JournalEntry used(const LayoutMeasureKey& k) {
    JournalEntry e;
    e.what = What::used;
    e.key = k;
    return e;
  }
  static JournalEntry table(What w, const LayoutMeasureKey& k) {
    JournalEntry e;
    e.what = w;
    e.key = k;
    return e;
  }
};

LayoutContext::LayoutContext() = default;
LayoutContext::~LayoutContext() = default;
LayoutContext::LayoutContext(LayoutContext&&) noexcept = default;
LayoutContext& LayoutContext::operator=(LayoutContext&&) noexcept = default;

LayoutContext layout_context_new() { return LayoutContext(); }

fonts::FontDatabase& LayoutContext::fonts() const { return fonts_ ? *fonts_ : fonts::fontdb_global(); }

void LayoutContext::journal(JournalEntry entry) {
  if (open_trials_ > 0) journal_->push_back(std::move(entry));
}

void LayoutContext::begin_pass(uint64_t fingerprint) {
  if (fingerprint != stamp_) {
    para_layouts_.clear();
    para_widths_.clear();
    stamp_ = fingerprint;
  }
  used_keys_.clear();
}

void LayoutContext::end_pass() {
  size_t used = used_keys_.size();
  size_t cached = para_layouts_.size() + para_widths_.size();
  size_t slack = std::min<size_t>(std::max<size_t>(used, 512), 1024);
  if (cached <= used + slack) return;
  std::unordered_set<LayoutMeasureKey, LayoutMeasureKeyHash> taken;
  taken.swap(used_keys_);
  std::erase_if(para_layouts_, [&](const auto& e) { return !taken.contains(e.first); });
  std::erase_if(para_widths_, [&](const auto& e) { return !taken.contains(e.first); });
  used_keys_.swap(taken);
  if (para_layouts_.bucket_count() > 4 * std::max<size_t>(para_layouts_.size(), 512))
    para_layouts_.rehash(2 * para_layouts_.size());
  if (para_widths_.bucket_count() > 4 * std::max<size_t>(para_widths_.size(), 256))
    para_widths_.rehash(2 * para_widths_.size());
}

void LayoutContext::reset() {
  para_layouts_.clear();
  para_widths_.clear();
  fp_ = FingerprintCache{};
}

std::optional<SharedParaLayout> LayoutContext::find_layout(const LayoutMeasureKey& key) {
  if (open_trials_ > 0) {
    journal(JournalEntry::counters(hits_, misses_));
    if (!used_keys_.contains(key)) journal(JournalEntry::used(key));
  }
  used_keys_.insert(key);
  auto it = para_layouts_.find(key);
  if (it == para_layouts_.end()) {
    ++misses_;
    return std::nullopt;
  }
  ++hits_;
  return it->second;
}

std::optional<std::pair<float, float>> LayoutContext::find_widths(const LayoutMeasureKey& key) {
  if (open_trials_ > 0) {
    journal(JournalEntry::counters(hits_, misses_));
    if (!used_keys_.contains(key)) journal(JournalEntry::used(key));
  }
  used_keys_.insert(key);
  auto it = para_widths_.find(key);
  if (it == para_widths_.end()) {
    ++misses_;
    return std::nullopt;
  }
  ++hits_;
  return it->second;
}

void LayoutContext::insert_layout(const LayoutMeasureKey& key, SharedParaLayout layout) {
  auto it = para_layouts_.find(key);
  if (open_trials_ > 0) {
    JournalEntry e = JournalEntry::table(JournalEntry::What::layout, key);
    if (it != para_layouts_.end()) e.old_layout = it->second;
    journal(std::move(e));
  }
  if (it != para_layouts_.end()) it->second = std::move(layout);
  else para_layouts_.emplace(key, std::move(layout));
}

void LayoutContext::insert_widths(const LayoutMeasureKey& key, std::pair<float, float> widths) {
  auto it = para_widths_.find(key);
  if (open_trials_ > 0) {
    JournalEntry e = JournalEntry::table(JournalEntry::What::widths, key);
    if (it != para_widths_.end()) e.old_widths = it->second;
    journal(std::move(e));
  }
  if (it != para_widths_.end()) it->second = widths;
  else para_widths_.emplace(key, widths);
}

size_t LayoutContext::begin_trial() {
  if (!journal_) journal_ = std::make_unique<std::vector<JournalEntry>>();
  ++open_trials_;
  // The counters are journalled once at the mark so a rollback restores them exactly.
  journal_->push_back(JournalEntry::counters(hits_, misses_));
  return journal_->size() - 1;
}

void LayoutContext::commit_trial(size_t mark) {
  if (open_trials_ == 0) return;
  --open_trials_;
  // An inner trial's changes stay journalled for an outer trial's rollback.
  if (open_trials_ == 0) journal_->clear();
  (void)mark;
}

void LayoutContext::rollback_trial(size_t mark) {
  if (open_trials_ == 0 || !journal_ || mark >= journal_->size()) return;
  auto& j = *journal_;
  for (size_t i = j.size(); i-- > mark;) {
    auto& e = j[i];
    switch (e.what) {
      case JournalEntry::What::layout:
        if (e.old_layout) para_layouts_.insert_or_assign(e.key, std::move(*e.old_layout));
        else para_layouts_.erase(e.key);
        break;
      case JournalEntry::What::widths:
        if (e.old_widths) para_widths_.insert_or_assign(e.key, *e.old_widths);
        else para_widths_.erase(e.key);
        break;
      case JournalEntry::What::used: used_keys_.erase(e.key); break;
      case JournalEntry::What::counters:
        hits_ = e.hits;
        misses_ = e.misses;
        break;
    }
  }
  j.resize(mark);
  --open_trials_;
  if (open_trials_ == 0) j.clear();
}

std::vector<CacheEntrySnapshot> LayoutContext::snapshot() const {
  std::vector<CacheEntrySnapshot> out;
  out.reserve(para_layouts_.size() + para_widths_.size());
  for (const auto& [k, v] : para_layouts_) out.push_back({k, v.get(), 0, 0});
  for (const auto& [k, v] : para_widths_) out.push_back({k, nullptr, v.first, v.second});
  std::sort(out.begin(), out.end(), [](const CacheEntrySnapshot& a, const CacheEntrySnapshot& b) {
    if (a.key.kind != b.key.kind) return a.key.kind < b.key.kind;
    if (a.key.para_stamp != b.key.para_stamp) return a.key.para_stamp < b.key.para_stamp;
    if (a.key.width_bits != b.key.width_bits) return a.key.width_bits < b.key.width_bits;
    return std::less<const void*>{}(a.layout, b.layout);
  });
  return out;
}

}  // namespace penloom::layout
