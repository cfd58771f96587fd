#pragma once
// ExpansionBudget: the bytes that reads from archives may produce in all.
//
// An archive draws every successful read on its budget. A budget may stand inside an outer one:
// then every byte charged here is charged to the outer budget too, and a read gets at most what
// is left at every level. A package read inside another package's read (an embedded document, a
// chunk in another format) passes the outer read's budget down, so nesting cannot multiply the
// bytes a file expands to: a small file nested many levels deep gets the outer budget once, not
// once per level.
//
// Budgets are shared (`Arc`) and their counts are atomic, so readers on several threads may draw
// on one budget; a read checks what is left and charges afterwards, so two concurrent reads may
// together pass the limit by at most one read each.

#include <atomic>
#include <cstdint>
#include <optional>

#include "loom/base/arc.hpp"

namespace loom::zip {

// The expansion limit that means "no limit".
inline constexpr uint64_t kNoExpansionLimit = UINT64_MAX;

class ExpansionBudget {
 public:
  // A budget of `limit` bytes, inside `outer` when one is given.
  static loom::Arc<ExpansionBudget> make(uint64_t limit, std::optional<loom::Arc<ExpansionBudget>> outer = std::nullopt);

  explicit ExpansionBudget(uint64_t limit, std::optional<loom::Arc<ExpansionBudget>> outer = std::nullopt)
      : limit_(limit), outer_(std::move(outer)) {}
  ExpansionBudget(const ExpansionBudget&) = delete;
  ExpansionBudget& operator=(const ExpansionBudget&) = delete;

  uint64_t limit() const noexcept { return limit_; }
  // Bytes charged to this budget (saturating; from inner budgets too).
  uint64_t used() const noexcept { return used_.load(std::memory_order_relaxed); }
  // What is left here, ignoring the outer budgets.
  uint64_t own_left() const noexcept {
    const uint64_t u = used();
    return u < limit_ ? limit_ - u : 0;
  }
  // What a read may still produce: the least left here and at every outer level.
  uint64_t left() const noexcept;
  // The limit of the level that leaves the least (this one on ties): the one to name when a read
  // does not fit.
  uint64_t limit_in_force() const noexcept;
  const ExpansionBudget* outer() const noexcept { return outer_ ? &**outer_ : nullptr; }

  // Adds `bytes` here and at every outer level, saturating. Const: the counts are the budget's
  // only changing state, atomic, and shared by every holder.
  void charge(uint64_t bytes) const noexcept;
  // Counts this level (not the outer ones) as wholly used.
  void exhaust() const noexcept;

 private:
  uint64_t limit_;
  mutable std::atomic<uint64_t> used_{0};
  std::optional<loom::Arc<ExpansionBudget>> outer_;
};

}  // namespace loom::zip
