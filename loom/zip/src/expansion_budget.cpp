#include "loom/zip/expansion_budget.hpp"

#include <algorithm>

namespace loom::zip {

loom::Arc<ExpansionBudget> ExpansionBudget::make(uint64_t limit, std::optional<loom::Arc<ExpansionBudget>> outer) {
  return loom::Arc<ExpansionBudget>::make(limit, std::move(outer));
}

uint64_t ExpansionBudget::left() const noexcept {
  uint64_t least = own_left();
  for (const ExpansionBudget* b = outer(); b; b = b->outer()) least = std::min(least, b->own_left());
  return least;
}

uint64_t ExpansionBudget::limit_in_force() const noexcept {
  uint64_t least = own_left();
  uint64_t limit = limit_;
  for (const ExpansionBudget* b = outer(); b; b = b->outer()) {
    if (b->own_left() < least) {
      least = b->own_left();
      limit = b->limit_;
    }
  }
  return limit;
}

void ExpansionBudget::charge(uint64_t bytes) const noexcept {
  for (const ExpansionBudget* b = this; b; b = b->outer()) {
    uint64_t seen = b->used_.load(std::memory_order_relaxed);
    uint64_t next;
    do {
      next = seen > UINT64_MAX - bytes ? UINT64_MAX : seen + bytes;
    } while (!b->used_.compare_exchange_weak(seen, next, std::memory_order_relaxed));
  }
}

void ExpansionBudget::exhaust() const noexcept {
  uint64_t seen = used_.load(std::memory_order_relaxed);
  while (seen < limit_ && !used_.compare_exchange_weak(seen, limit_, std::memory_order_relaxed)) {
  }
}

}  // namespace loom::zip
