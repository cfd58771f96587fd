#pragma once
// `ChunkedList<T>`: a sequence kept as chunks of at most `kMaxChunk` elements, so that inserting
// or erasing in the middle of a story of 100,000 blocks moves at most one chunk's elements
// instead of half the story. Index lookup is a binary search over the chunks' first indices;
// iteration walks the chunks in order.
//
// The list is copy-on-write at two levels: the spine (the chunk table) and each chunk are
// shared, so copying a list of any length costs one shared-pointer copy, and the first change
// after a copy copies the spine (one pointer per chunk) and the one chunk it touches. Mutable
// access (non-const `operator[]`, `front`, `back`, non-const iteration) unshares the chunks it
// reaches; read-only code should use the list as const.
//
// Chunk facts: each chunk caches the union of `ChunkFacts<T>::of` over its elements, computed on
// first asking and forgotten when mutable access reaches the chunk. A shared chunk cannot change,
// so its facts serve every copy holding it, and a whole-list question ("is there a table?") after
// an edit rescans only the chunk the edit touched. A mutable reference taken from the list must
// not be written through after the facts of its chunk were asked for since.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "loom/base/arc.hpp"

namespace penloom::doc {

// What a chunk knows of its elements: bits or'ed over them. No facts unless specialised.
template <class T> struct ChunkFacts {
  static uint32_t of(const T&) { return 0; }
};

template <class T> class ChunkedList {
  using Items = std::vector<T>;
  static constexpr uint32_t kFactsUnknown = 0x80000000u;
  struct Chunk {
    Items items;
    mutable std::atomic<uint32_t> facts{kFactsUnknown};
    Chunk() = default;
    explicit Chunk(Items v) : items(std::move(v)) {}
    // A copy is made only to be changed: its facts are asked anew, and it has room for the one
    // element an insert adds.
    Chunk(const Chunk& o) {
      items.reserve(o.items.size() + 1);
      items.assign(o.items.begin(), o.items.end());
    }
    Chunk& operator=(const Chunk&) = delete;
  };
  using SharedChunk = loom::Arc<Chunk>;
  struct Spine {
    std::vector<SharedChunk> chunks;
    std::vector<std::size_t> starts;  // index of each chunk's first element
    std::size_t size = 0;
  };

 public:
  // A chunk splits in two when it grows past this; a middle insert moves at most this many.
  static constexpr std::size_t kMaxChunk = 1024;

  template <bool Const> class Iter {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const T*, T*>;
    using reference = std::conditional_t<Const, const T&, T&>;
    using List = std::conditional_t<Const, const ChunkedList, ChunkedList>;

    Iter() = default;
    Iter(List* l, std::size_t c, std::size_t o) : l_(l), c_(c), o_(o) {}
    operator Iter<true>() const { return Iter<true>(l_, c_, o_); }

    reference operator*() const {
      if constexpr (Const)
        return l_->sp().chunks[c_]->items[o_];
      else
        return l_->chunk_mut(c_)[o_];
    }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }
    Iter& operator++() {
      if (++o_ == l_->sp().chunks[c_]->items.size()) {
        ++c_;
        o_ = 0;
      }
      return *this;
    }
    Iter operator++(int) {
      Iter t = *this;
      ++*this;
      return t;
    }
    Iter& operator--() {
      if (o_ == 0) {
        --c_;
        o_ = l_->sp().chunks[c_]->items.size() - 1;
      } else {
        --o_;
      }
      return *this;
    }
    Iter operator--(int) {
      Iter t = *this;
      --*this;
      return t;
    }
    std::size_t index() const {
      const Spine& s = l_->sp();
      return c_ < s.starts.size() ? s.starts[c_] + o_ : s.size;
    }
    Iter& operator+=(difference_type n) {
      auto [c, o] = l_->locate_end(index() + n);
      c_ = c;
      o_ = o;
      return *this;
    }
    Iter& operator-=(difference_type n) { return *this += -n; }
    friend Iter operator+(Iter it, difference_type n) { return it += n; }
    friend Iter operator+(difference_type n, Iter it) { return it += n; }
    friend Iter operator-(Iter it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iter& a, const Iter& b) {
      return static_cast<difference_type>(a.index()) - static_cast<difference_type>(b.index());
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.c_ == b.c_ && a.o_ == b.o_; }
    friend auto operator<=>(const Iter& a, const Iter& b) { return a.index() <=> b.index(); }

   private:
    friend class ChunkedList;
    List* l_ = nullptr;
    std::size_t c_ = 0, o_ = 0;
  };
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  using value_type = T;
  using size_type = std::size_t;
  using reference = T&;
  using const_reference = const T&;

  ChunkedList() : spine_(empty_spine()) {}
  ChunkedList(std::initializer_list<T> init) : ChunkedList() {
    for (const T& x : init) push_back(x);
  }
  template <class It> ChunkedList(It first, It last) : ChunkedList() {
    for (; first != last; ++first) push_back(*first);
  }

  std::size_t size() const { return sp().size; }
  bool empty() const { return sp().size == 0; }
  void reserve(std::size_t) {}
  void clear() { spine_ = empty_spine(); }
  // True when both lists are the same shared list (a copy not changed since).
  bool same_storage(const ChunkedList& o) const { return ptr_eq(spine_, o.spine_); }
  // True when element i of both lists lives in the same shared chunk (and so is the same element).
  bool shares_chunk_at(const ChunkedList& o, std::size_t i) const {
    if (i >= size() || i >= o.size()) return false;
    auto [c, oi] = locate(i);
    auto [d, oj] = o.locate(i);
    return oi == oj && ptr_eq(sp().chunks[c], o.sp().chunks[d]);
  }
  // How many elements from i on both lists hold in one shared chunk (0 when element i is not in
  // a chunk they share): comparisons pass over such a run whole.
  std::size_t shared_run_at(const ChunkedList& o, std::size_t i) const {
    if (!shares_chunk_at(o, i)) return 0;
    auto [c, oi] = locate(i);
    return sp().chunks[c]->items.size() - oi;
  }

  // The chunks, for walks that skip whole chunks by their facts.
  std::size_t chunk_count() const { return sp().chunks.size(); }
  std::size_t chunk_start(std::size_t c) const { return sp().starts[c]; }
  std::size_t chunk_size(std::size_t c) const { return sp().chunks[c]->items.size(); }
  std::span<const T> chunk_items(std::size_t c) const { return sp().chunks[c]->items; }
  uint32_t chunk_facts(std::size_t c) const {
    const Chunk& ch = *sp().chunks[c];
    uint32_t f = ch.facts.load(std::memory_order_relaxed);
    if (f != kFactsUnknown) return f;
    f = 0;
    for (const T& x : ch.items) f |= ChunkFacts<T>::of(x);
    ch.facts.store(f & ~kFactsUnknown, std::memory_order_relaxed);
    return f & ~kFactsUnknown;
  }
  // The facts of the whole list.
  uint32_t facts() const {
    uint32_t f = 0;
    for (std::size_t c = 0; c < chunk_count(); ++c) f |= chunk_facts(c);
    return f;
  }
  // Element-wise equality that passes over chunks both lists share and walks the rest without
  // a lookup per element.
  template <class Eq> bool equal(const ChunkedList& o, Eq&& eq) const {
    if (same_storage(o)) return true;
    if (size() != o.size()) return false;
    const Spine& a = sp();
    const Spine& b = o.sp();
    std::size_t ca = 0, cb = 0, ia = 0, ib = 0;
    while (ca < a.chunks.size()) {
      const Items& xa = a.chunks[ca]->items;
      const Items& xb = b.chunks[cb]->items;
      if (ia == 0 && ib == 0 && ptr_eq(a.chunks[ca], b.chunks[cb])) {
        ++ca, ++cb;
        continue;
      }
      std::size_t n = std::min(xa.size() - ia, xb.size() - ib);
      for (std::size_t k = 0; k < n; ++k)
        if (!eq(xa[ia + k], xb[ib + k])) return false;
      ia += n, ib += n;
      if (ia == xa.size()) ++ca, ia = 0;
      if (ib == xb.size()) ++cb, ib = 0;
    }
    return true;
  }

  T& operator[](std::size_t i) {
    auto [c, o] = locate(i);
    return chunk_mut(c)[o];
  }
  const T& operator[](std::size_t i) const {
    auto [c, o] = locate(i);
    return sp().chunks[c]->items[o];
  }
  T& front() { return chunk_mut(0).front(); }
  const T& front() const { return sp().chunks.front()->items.front(); }
  T& back() { return chunk_mut(sp().chunks.size() - 1).back(); }
  const T& back() const { return sp().chunks.back()->items.back(); }

  iterator begin() { return iterator(this, 0, 0); }
  iterator end() { return iterator(this, sp().chunks.size(), 0); }
  const_iterator begin() const { return const_iterator(this, 0, 0); }
  const_iterator end() const { return const_iterator(this, sp().chunks.size(), 0); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  void push_back(T x) {
    Spine& s = spine_mut();
    if (s.chunks.empty() || s.chunks.back()->items.size() >= kMaxChunk) {
      s.starts.push_back(s.size);
      Items fresh;
      fresh.reserve(16);
      s.chunks.push_back(SharedChunk::make(std::move(fresh)));
    }
    unique(s.chunks.back()).push_back(std::move(x));
    ++s.size;
  }

  iterator insert(const_iterator pos, T x) {
    std::size_t i = pos.index();
    if (i >= size()) {
      push_back(std::move(x));
      return iter_at(size() - 1);
    }
    auto [c, o] = locate(i);
    Spine& s = spine_mut();
    Items& chunk = unique(s.chunks[c]);
    chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(o), std::move(x));
    ++s.size;
    for (std::size_t k = c + 1; k < s.starts.size(); ++k) ++s.starts[k];
    if (chunk.size() > kMaxChunk) split(c);
    return iter_at(i);
  }

  // Inserts [first, last) before pos: whole chunks are built for long runs, so the cost grows
  // with the inserted length and the number of chunks, not with the list's length times it.
  template <class It> iterator insert(const_iterator pos, It first, It last) {
    std::size_t i = pos.index();
    std::vector<T> items(first, last);
    if (items.empty()) return iter_at(i);
    if (items.size() < 64) {
      for (std::size_t k = 0; k < items.size(); ++k) insert(iter_at_end(i + k), std::move(items[k]));
      return iter_at(i);
    }
    // Split the chunk at i, then place the new elements as chunks of their own between the halves.
    std::size_t at = split_before(i);
    Spine& s = spine_mut();
    std::vector<SharedChunk> fresh;
    for (std::size_t k = 0; k < items.size(); k += kMaxChunk / 2) {
      std::size_t e = std::min(items.size(), k + kMaxChunk / 2);
      fresh.push_back(SharedChunk::make(Items(std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(k)),
                                              std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(e)))));
    }
    s.chunks.insert(s.chunks.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(fresh.begin()),
                    std::make_move_iterator(fresh.end()));
    s.size += items.size();
    renumber(s);
    return iter_at(i);
  }

  iterator erase(const_iterator pos) {
    std::size_t i = pos.index();
    auto [c, o] = locate(i);
    Spine& s = spine_mut();
    Items& chunk = unique(s.chunks[c]);
    chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(o));
    --s.size;
    for (std::size_t k = c + 1; k < s.starts.size(); ++k) --s.starts[k];
    if (chunk.empty()) {
      s.chunks.erase(s.chunks.begin() + static_cast<std::ptrdiff_t>(c));
      s.starts.erase(s.starts.begin() + static_cast<std::ptrdiff_t>(c));
    }
    return iter_at(i);
  }
  // Erases [first, last): whole chunks inside the range are dropped without being copied.
  iterator erase(const_iterator first, const_iterator last) {
    std::size_t a = first.index(), b = last.index();
    if (a >= b) return iter_at(a);
    if (b - a < 64) {
      for (std::size_t n = b; n > a; --n) erase(iter_at(n - 1));
      return iter_at(a);
    }
    std::size_t ca = split_before(a);
    std::size_t cb = split_before(b);
    Spine& s = spine_mut();
    s.chunks.erase(s.chunks.begin() + static_cast<std::ptrdiff_t>(ca), s.chunks.begin() + static_cast<std::ptrdiff_t>(cb));
    s.size -= b - a;
    renumber(s);
    return iter_at(a);
  }

 private:
  static const loom::Arc<Spine>& empty_spine() {
    static const loom::Arc<Spine> empty = loom::Arc<Spine>::make();
    return empty;
  }
  const Spine& sp() const { return *spine_; }
  Spine& spine_mut() {
    if (spine_.strong_count() == 1) return const_cast<Spine&>(*spine_);  // sole holder; never weakly held
    return spine_.make_mut();
  }
  static Items& unique(SharedChunk& c) {
    Chunk& ch = c.strong_count() == 1 ? const_cast<Chunk&>(*c)  // sole holder; never weakly held
                                      : c.make_mut();
    ch.facts.store(kFactsUnknown, std::memory_order_relaxed);
    return ch.items;
  }
  Items& chunk_mut(std::size_t c) { return unique(spine_mut().chunks[c]); }

  std::pair<std::size_t, std::size_t> locate(std::size_t i) const {
    const Spine& s = sp();
    std::size_t c = static_cast<std::size_t>(std::upper_bound(s.starts.begin(), s.starts.end(), i) - s.starts.begin()) - 1;
    return {c, i - s.starts[c]};
  }
  // Like `locate`, but an index at or past the end gives the end position.
  std::pair<std::size_t, std::size_t> locate_end(std::size_t i) const {
    if (i >= size()) return {sp().chunks.size(), 0};
    return locate(i);
  }
  iterator iter_at(std::size_t i) {
    auto [c, o] = locate_end(i);
    return iterator(this, c, o);
  }
  const_iterator iter_at_end(std::size_t i) const {
    auto [c, o] = locate_end(i);
    return const_iterator(this, c, o);
  }
  static void renumber(Spine& s) {
    s.starts.resize(s.chunks.size());
    std::size_t n = 0;
    for (std::size_t k = 0; k < s.chunks.size(); ++k) {
      s.starts[k] = n;
      n += s.chunks[k]->items.size();
    }
  }
  // Makes index i the first element of a chunk (or the end) and returns that chunk's number.
  std::size_t split_before(std::size_t i) {
    if (i >= size()) return sp().chunks.size();
    auto [c, o] = locate(i);
    if (o == 0) return c;
    Spine& s = spine_mut();
    const Items& chunk = s.chunks[c]->items;
    Items head(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(o));
    Items tail(chunk.begin() + static_cast<std::ptrdiff_t>(o), chunk.end());
    s.chunks[c] = SharedChunk::make(std::move(head));
    s.chunks.insert(s.chunks.begin() + static_cast<std::ptrdiff_t>(c) + 1, SharedChunk::make(std::move(tail)));
    s.starts.insert(s.starts.begin() + static_cast<std::ptrdiff_t>(c) + 1, s.starts[c] + o);
    return c + 1;
  }
  void split(std::size_t c) {
    Spine& s = spine_mut();
    Items& chunk = unique(s.chunks[c]);
    std::size_t half = chunk.size() / 2;
    Items tail(std::make_move_iterator(chunk.begin() + static_cast<std::ptrdiff_t>(half)),
               std::make_move_iterator(chunk.end()));
    chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(half), chunk.end());
    std::size_t start = s.starts[c] + half;
    s.chunks.insert(s.chunks.begin() + static_cast<std::ptrdiff_t>(c) + 1, SharedChunk::make(std::move(tail)));
    s.starts.insert(s.starts.begin() + static_cast<std::ptrdiff_t>(c) + 1, start);
  }

  loom::Arc<Spine> spine_;
};

}  // namespace penloom::doc
