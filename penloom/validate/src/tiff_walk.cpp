// The walk over a TIFF picture's image file directories: which directories form the page chain,
// how far the structure reaches, and whether it is malformed or cyclic. Every structure read is
// charged to the alternate image budget, and fixed bounds stop hostile chains.

#include <limits>

#include "picture_probes.hpp"

namespace penloom::validate {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kDirectoryCharge = 512;
constexpr std::uint64_t kEntryCharge = 160;
constexpr std::uint64_t kValueByteCharge = 8;
constexpr std::uint64_t kExtraSampleCharge = 16;
constexpr std::uint64_t kPairCharge = 8;
constexpr std::uint64_t kPointerCharge = 8;
constexpr char kBudgetText[] = "alternate image decode budget";

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a > kMax - b ? kMax : a + b; }
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) { return b != 0 && a > kMax / b ? kMax : a * b; }

bool within(PictureBytes data, std::uint64_t pos, std::uint64_t size) {
  return pos <= data.size() && size <= data.size() - pos;
}

std::uint64_t read_uint(PictureBytes data, std::uint64_t pos, unsigned bytes, bool big_endian) {
  std::uint64_t v = 0;
  for (unsigned i = 0; i < bytes; ++i) {
    const std::uint64_t b = data[pos + i];
    v |= big_endian ? b << (8 * (bytes - 1 - i)) : b << (8 * i);
  }
  return v;
}

unsigned type_size(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
    default: return 0;
  }
}

std::string bound_text(std::string_view name) { return "TIFF directory " + std::string(name) + " bound"; }

void set_stop(TiffWalk& walk, std::string text) {
  if (!walk.stop_reason) walk.stop_reason = std::move(text);
}

enum class Step { Next, Skipped, End };

// Parses one directory not seen before (steps 8 to 11); End means the walk stops.
Step parse_directory(TiffWalk& w, std::uint64_t offset, AlternateImageBudget& budget, TiffDirectory& out) {
  const auto fail_budget = [&] {
    set_stop(w, kBudgetText);
    return Step::End;
  };
  const auto malformed = [&] {
    w.failures[offset] = std::nullopt;
    w.malformed = true;
    return Step::Skipped;
  };
  if (w.parsed.size() >= w.limits.max_directories) {
    set_stop(w, bound_text("count"));
    return Step::End;
  }
  w.parsed.insert(offset);
  if (!budget.charge(kDirectoryCharge)) return fail_budget();
  const unsigned count_size = w.big_tiff ? 8 : 2;
  const std::uint64_t entry_size = w.big_tiff ? 20 : 12;
  if (!within(w.data, offset, count_size)) return malformed();
  const std::uint64_t count = read_uint(w.data, offset, count_size, w.big_endian);
  if (count == 0) return malformed();
  const std::uint64_t first = offset + count_size;
  const std::uint64_t room = (w.data.size() - first) / entry_size;
  const std::uint64_t fit = std::min(count, room);
  const std::uint64_t kept = std::min(fit, w.limits.max_entries_per_directory);
  if (kept == 0) return malformed();
  w.total_entries = sat_add(w.total_entries, kept);
  if (w.total_entries > w.limits.max_total_entries) {
    set_stop(w, bound_text("entrycount"));
    return Step::End;
  }
  if (kept < count) {
    if (fit >= w.limits.max_entries_per_directory) {
      w.failures[offset] = bound_text("entrycount");
      set_stop(w, bound_text("entrycount"));
      return Step::Skipped;
    }
    return malformed();
  }
  if (!budget.charge(sat_mul(kEntryCharge, count))) return fail_budget();
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto entry = read_tiff_entry(w.data, first + i * entry_size, w.big_endian, w.big_tiff);
    if (!entry || out.entries.contains(entry->tag)) return malformed();
    out.entries.emplace(entry->tag, *entry);
    std::uint64_t& charged = w.value_coverage[entry->value_position];
    if (entry->value_size > charged) {
      if (!budget.charge(sat_mul(kValueByteCharge, entry->value_size - charged))) return fail_budget();
      charged = entry->value_size;
    }
    w.extent = std::max(w.extent, sat_add(entry->value_position, entry->value_size));
  }
  if (const auto extra = out.entries.find(338); extra != out.entries.end()) {
    std::uint64_t samples = 1;
    if (const auto spp = out.entries.find(277); spp != out.entries.end()) {
      if (const auto v = tiff_entry_value(w.data, w.big_endian, spp->second.value_position, spp->second.type, 0)) {
        samples = std::min<std::uint64_t>(*v, 65535);
      }
    }
    if (!budget.charge(sat_mul(kExtraSampleCharge, std::min(extra->second.count, samples)))) return fail_budget();
  }
  const std::uint64_t next_at = first + count * entry_size;
  if (!within(w.data, next_at, w.big_tiff ? 8 : 4)) return malformed();
  out.next = read_uint(w.data, next_at, w.big_tiff ? 8 : 4, w.big_endian);
  w.extent = std::max(w.extent, next_at + (w.big_tiff ? 8 : 4));
  return Step::Next;
}

// Steps 14 to 16: data areas and child directories. End means the budget ran out.
Step read_children(TiffWalk& w, const WalkItem& item, const TiffDirectory& dir, AlternateImageBudget& budget) {
  static constexpr std::pair<std::uint16_t, std::uint16_t> kAreas[] = {{273, 279}, {324, 325}, {513, 514}, {288, 289}};
  for (const auto& [offset_tag, length_tag] : kAreas) {
    const auto o = dir.entries.find(offset_tag), l = dir.entries.find(length_tag);
    if (o == dir.entries.end() || l == dir.entries.end()) continue;
    const std::uint64_t k = std::min(o->second.count, l->second.count);
    if (!budget.charge(sat_mul(kPairCharge, k))) {
      w.child_lists[item.offset];
      set_stop(w, kBudgetText);
      return Step::End;
    }
    for (std::uint64_t j = 0; j < k; ++j) {
      const auto off = tiff_entry_value(w.data, w.big_endian, o->second.value_position, o->second.type, j);
      const auto len = tiff_entry_value(w.data, w.big_endian, l->second.value_position, l->second.type, j);
      if (off && len && *len != 0) w.extent = std::max(w.extent, sat_add(*off, *len));
    }
  }
  std::vector<std::pair<std::uint64_t, bool>> children;
  bool children_malformed = false;
  bool budget_failed = false;
  for (const std::uint16_t tag : {std::uint16_t{330}, std::uint16_t{34665}, std::uint16_t{34853}, std::uint16_t{40965}}) {
    const auto it = dir.entries.find(tag);
    if (it == dir.entries.end()) continue;
    const TiffEntry& e = it->second;
    if (tag != 330 && e.count != 1) {
      children_malformed = true;
      break;
    }
    if (!budget.charge(tag == 330 ? sat_mul(kPointerCharge, e.count) : kPointerCharge)) {
      budget_failed = true;
      break;
    }
    for (std::uint64_t j = 0; j < e.count; ++j) {
      const auto v = tiff_entry_value(w.data, w.big_endian, e.value_position, e.type, j);
      if (!v) {
        children_malformed = true;
        break;
      }
      if (*v != 0) children.emplace_back(*v, tag == 330);
    }
    if (children_malformed) break;
  }
  auto& list = w.child_lists[item.offset];
  for (const auto& [child, from_sub] : children) list.push_back(child);
  for (const auto& [child, from_sub] : children) {
    if (from_sub) tiff_link_chain(w, child);
  }
  if (budget_failed) {
    set_stop(w, kBudgetText);
    return Step::End;
  }
  if (children_malformed) {
    w.malformed = true;
    return Step::Skipped;
  }
  for (const auto& [child, from_sub] : children) w.queue.push_back({child, from_sub, sat_add(item.depth, 1)});
  return Step::Next;
}

// The loop over the queue, in the first pass (which suspends at the first skipped directory)
// or in the resumed pass.
TiffWalkOutcome run(TiffWalk w, AlternateImageBudget& budget, bool first_pass) {
  while (!w.queue.empty()) {
    const WalkItem item = w.queue.front();
    w.queue.pop_front();
    if (!w.visited.insert({item.offset, item.chain}).second) continue;
    bool skipped = false;
    const std::uint64_t depth = w.depths.try_emplace(item.offset, item.depth).first->second;
    const TiffDirectory* dir = nullptr;
    if (depth > w.limits.max_depth) {
      set_stop(w, bound_text("depth"));
      skipped = true;
    } else if (const auto cached = w.directory_cache.find(item.offset); cached != w.directory_cache.end()) {
      dir = &cached->second;
    } else if (const auto failed = w.failures.find(item.offset); failed != w.failures.end()) {
      if (!failed->second) w.malformed = true;
      else set_stop(w, *failed->second);
      skipped = true;
    } else {
      TiffDirectory parsed;
      const Step step = parse_directory(w, item.offset, budget, parsed);
      if (step == Step::End) return tiff_walk_finish(std::move(w));
      if (step == Step::Skipped) {
        skipped = true;
      } else {
        dir = &w.directory_cache.emplace(item.offset, std::move(parsed)).first->second;
      }
    }
    if (dir) {
      if (item.chain) {
        tiff_link_chain(w, item.offset);
        if (dir->next != 0) w.queue.push_front({dir->next, true, item.depth});
      } else if (w.pending_chains.erase(item.offset) != 0) {
        tiff_link_chain(w, item.offset);
      }
      if (!w.child_lists.contains(item.offset)) {
        const Step step = read_children(w, item, *dir, budget);
        if (step == Step::End) return tiff_walk_finish(std::move(w));
        skipped = step == Step::Skipped;
      }
    }
    if (skipped && first_pass && !w.queue.empty()) return TiffWalkSuspended{std::move(w)};
  }
  return tiff_walk_finish(std::move(w));
}

}  // namespace

std::optional<TiffHeader> read_tiff_header(PictureBytes data, bool extended) {
  if (data.size() < 8 || data[0] != data[1] || (data[0] != 'I' && data[0] != 'M')) return std::nullopt;
  const bool big_endian = data[0] == 'M';
  const auto version = read_uint(data, 2, 2, big_endian);
  if (version == 42 || (extended && (version == 85 || version == 0x4F52 || version == 0x5352))) {
    return TiffHeader{big_endian, false, read_uint(data, 4, 4, big_endian)};
  }
  if (version == 43) {
    if (data.size() < 16 || read_uint(data, 4, 2, big_endian) != 8 || read_uint(data, 6, 2, big_endian) != 0) {
      return std::nullopt;
    }
    return TiffHeader{big_endian, true, read_uint(data, 8, 8, big_endian)};
  }
  return std::nullopt;
}

std::optional<TiffEntry> read_tiff_entry(PictureBytes data, std::uint64_t position, bool big_endian, bool big_tiff) {
  const std::uint64_t size = big_tiff ? 20 : 12;
  if (!within(data, position, size)) return std::nullopt;
  TiffEntry e;
  e.tag = static_cast<std::uint16_t>(read_uint(data, position, 2, big_endian));
  e.type = static_cast<std::uint16_t>(read_uint(data, position + 2, 2, big_endian));
  const unsigned ts = type_size(e.type);
  if (ts == 0) return std::nullopt;
  e.count = read_uint(data, position + 4, big_tiff ? 8 : 4, big_endian);
  if (e.count > kMax / ts) return std::nullopt;
  e.value_size = e.count * ts;
  const std::uint64_t field = position + (big_tiff ? 12 : 8);
  const unsigned inline_capacity = big_tiff ? 8 : 4;
  e.value_position = e.value_size > inline_capacity ? read_uint(data, field, inline_capacity, big_endian) : field;
  if (!within(data, e.value_position, e.value_size)) return std::nullopt;
  return e;
}

std::optional<std::uint64_t> tiff_entry_value(PictureBytes data, bool big_endian, std::uint64_t value_position,
                                              std::uint16_t type, std::uint64_t index) {
  unsigned size = 0;
  switch (type) {
    case 1: size = 1; break;
    case 3: size = 2; break;
    case 4: case 13: size = 4; break;
    case 16: case 18: size = 8; break;
    default: return std::nullopt;
  }
  if (index > (kMax - value_position) / size) return std::nullopt;
  const std::uint64_t pos = value_position + index * size;
  if (!within(data, pos, size)) return std::nullopt;
  return read_uint(data, pos, size, big_endian);
}

void tiff_link_chain(TiffWalk& walk, std::uint64_t offset) {
  std::uint64_t a = offset;
  for (;;) {
    const auto it = walk.directory_cache.find(a);
    if (it == walk.directory_cache.end()) {
      walk.pending_chains.insert(a);
      return;
    }
    walk.pending_chains.erase(a);
    const std::uint64_t next = it->second.next;
    if (next == 0) return;
    if (!walk.next_links.try_emplace(a, next).second) return;
    a = next;
  }
}

std::vector<std::uint64_t> tiff_directory_children(const TiffWalk& walk, std::uint64_t offset) {
  std::vector<std::uint64_t> out;
  if (const auto it = walk.child_lists.find(offset); it != walk.child_lists.end()) out = it->second;
  if (const auto it = walk.next_links.find(offset); it != walk.next_links.end()) out.push_back(it->second);
  return out;
}

TiffWalkOutcome tiff_walk_start(PictureBytes data, AlternateImageBudget& budget) {
  const auto header = read_tiff_header(data, true);
  if (!header) return TiffWalkRejected{"not a TIFF or BigTIFF header"};
  const unsigned count_size = header->big_tiff ? 8 : 2;
  const std::uint64_t entry_size = header->big_tiff ? 20 : 12;
  const std::uint64_t first = header->first_directory;
  bool present = first != 0 && within(data, first, count_size);
  if (present) {
    const std::uint64_t count = read_uint(data, first, count_size, header->big_endian);
    present = count != 0 && within(data, first + count_size, entry_size);
  }
  if (!present) return TiffWalkRejected{"the first TIFF directory is missing or cut off"};
  TiffWalk walk;
  walk.data = data;
  walk.big_endian = header->big_endian;
  walk.big_tiff = header->big_tiff;
  walk.first_directory = first;
  walk.queue.push_back({first, true, 0});
  return run(std::move(walk), budget, true);
}

TiffWalkOutcome tiff_walk_resume(TiffWalk walk, AlternateImageBudget& budget) {
  return run(std::move(walk), budget, false);
}

TiffWalkOutcome tiff_walk_finish(TiffWalk walk) {
  // Depth-first search for a cycle; an explicit stack so that a long chain cannot exhaust it.
  enum : std::uint8_t { kInProgress = 1, kDone = 2 };
  std::unordered_map<std::uint64_t, std::uint8_t> marks;
  struct Frame {
    std::uint64_t offset;
    std::vector<std::uint64_t> successors;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  marks[walk.first_directory] = kInProgress;
  stack.push_back({walk.first_directory, tiff_directory_children(walk, walk.first_directory)});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.successors.size()) {
      marks[top.offset] = kDone;
      stack.pop_back();
      continue;
    }
    const std::uint64_t s = top.successors[top.next++];
    const auto mark = marks.find(s);
    if (mark != marks.end()) {
      if (mark->second == kInProgress) return TiffWalkMalformedOrCyclic{walk.stop_reason};
      continue;
    }
    marks[s] = kInProgress;
    stack.push_back({s, tiff_directory_children(walk, s)});
  }
  if (walk.malformed) return TiffWalkMalformedOrCyclic{walk.stop_reason};
  if (walk.stop_reason) return TiffWalkBounded{*walk.stop_reason};
  TiffWalkCompleted done;
  done.data = walk.data;
  done.extent = std::min<std::uint64_t>(walk.extent, walk.data.size());
  std::uint64_t at = walk.first_directory;
  done.pages.push_back(at);
  while (done.pages.size() < walk.directory_cache.size() + 1) {
    const auto it = walk.next_links.find(at);
    if (it == walk.next_links.end()) break;
    at = it->second;
    done.pages.push_back(at);
  }
  return done;
}

}  // namespace penloom::validate
