#pragma once
// `ChunkedList<T>`: a sequence kept as chunks of at most `kMaxChunk` elements, grouped in groups
// of at most `kMaxGroup` chunks under a spine, so that inserting or erasing in the middle of a
// story of 100,000 blocks moves at most one chunk's elements instead of half the story. Index
// lookup is two binary searches (the groups' first indices, then the group's chunks' first
// indices); iteration walks the groups and their chunks in order.
//
// The list is copy-on-write at three levels: the spine (the group table), each group (its chunk
// table) and each chunk are shared, so copying a list of any length costs one shared-pointer
// copy, and the first change after a copy copies the spine (one pointer per group), the one group
// and the one chunk it touches: about 64 pointers each whatever the list's length. That copy is
// what an undoable edit pays before changing a document, so it is kept small. Mutable access
// (non-const `operator[]`, `front`, `back`, non-const iteration) unshares the chunks it reaches;
// read-only code should use the list as const.
//
// Chunk facts: each chunk caches the union of `ChunkFacts<T>::of` over its elements, and each
// group the union of its chunks', computed on first asking and forgotten when mutable access
// reaches them. A shared chunk or group cannot change, so its facts serve every copy holding it,
// and a whole-list question ("is there a table?") after an edit rescans only the chunk the edit
// touched and reads one cached word per group. A mutable reference taken from the list must not
// be written through after the facts of its chunk were asked for since.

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
  struct Group {
    std::vector<SharedChunk> chunks;
    std::vector<std::size_t> starts;  // index of each chunk's first element within the group
    std::size_t size = 0;
    mutable std::atomic<uint32_t> facts{kFactsUnknown};
    Group() = default;
    // Like a chunk's, a group's copy is made only to be changed.
    Group(const Group& o) : chunks(o.chunks), starts(o.starts), size(o.size) {}
    Group& operator=(const Group&) = delete;
  };
  using SharedGroup = loom::Arc<Group>;
  struct Spine {
    std::vector<SharedGroup> groups;
    std::vector<std::size_t> starts;  // index of each group's first element
    std::vector<std::size_t> bases;   // number of each group's first chunk
    std::size_t size = 0;
    std::size_t chunks = 0;
  };
  struct At {
    std::size_t g = 0, k = 0, o = 0;  // group, chunk within it, element within that
  };

 public:
  // A chunk splits in two when it grows past this; a middle insert moves at most this many, and
  // the copy before changing a shared list copies at most this many elements.
  static constexpr std::size_t kMaxChunk = 64;
  // A group splits in two when it holds more chunks than this; with `kMaxChunk` it bounds the
  // pointers copied before a change to a few hundred for lists of millions.
  static constexpr std::size_t kMaxGroup = 64;

  template <bool Const> class Iter {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const T*, T*>;
    using reference = std::conditional_t<Const, const T&, T&>;
    using List = std::conditional_t<Const, const ChunkedList, ChunkedList>;

    Iter() = default;
    Iter(List* l, At at) : l_(l), at_(at) { sizes(); }
    operator Iter<true>() const { return Iter<true>(l_, at_); }

    reference operator*() const {
      if constexpr (Const)
        return l_->sp().groups[at_.g]->chunks[at_.k]->items[at_.o];
      else
        return l_->chunk_mut(at_.g, at_.k)[at_.o];
    }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }
    Iter& operator++() {
      if (++at_.o < chunk_len_) return *this;
      at_.o = 0;
      if (++at_.k == group_len_) {
        at_.k = 0;
        ++at_.g;
      }
      sizes();
      return *this;
    }
    Iter operator++(int) {
      Iter t = *this;
      ++*this;
      return t;
    }
    Iter& operator--() {
      if (at_.o == 0) {
        if (at_.k == 0) {
          --at_.g;
          at_.k = l_->sp().groups[at_.g]->chunks.size();
        }
        --at_.k;
        sizes();
        at_.o = chunk_len_ - 1;
      } else {
        --at_.o;
      }
      return *this;
    }
    Iter operator--(int) {
      Iter t = *this;
      --*this;
      return t;
    }
    std::size_t index() const { return l_->index_of(at_); }
    Iter& operator+=(difference_type n) {
      at_ = l_->locate_end(index() + n);
      sizes();
      return *this;
    }
    Iter& operator-=(difference_type n) { return *this += -n; }
    friend Iter operator+(Iter it, difference_type n) { return it += n; }
    friend Iter operator+(difference_type n, Iter it) { return it += n; }
    friend Iter operator-(Iter it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iter& a, const Iter& b) {
      return static_cast<difference_type>(a.index()) - static_cast<difference_type>(b.index());
    }
    friend bool operator==(const Iter& a, const Iter& b) {
      return a.at_.g == b.at_.g && a.at_.k == b.at_.k && a.at_.o == b.at_.o;
    }
    friend auto operator<=>(const Iter& a, const Iter& b) { return a.index() <=> b.index(); }

   private:
    friend class ChunkedList;
    // The lengths of the current chunk and group, so that stepping inside a chunk reads nothing
    // of the list; changing an element never changes them.
    void sizes() {
      const Spine& s = l_->sp();
      if (at_.g < s.groups.size()) {
        const Group& grp = *s.groups[at_.g];
        group_len_ = grp.chunks.size();
        chunk_len_ = grp.chunks[at_.k]->items.size();
      } else {
        group_len_ = chunk_len_ = 0;
      }
    }
    List* l_ = nullptr;
    At at_;
    std::size_t chunk_len_ = 0, group_len_ = 0;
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
    At a = locate(i), b = o.locate(i);
    return a.o == b.o && ptr_eq(chunk_at(a), o.chunk_at(b));
  }
  // How many elements from i on both lists hold in one shared chunk (0 when element i is not in
  // a chunk they share): comparisons pass over such a run whole.
  std::size_t shared_run_at(const ChunkedList& o, std::size_t i) const {
    if (!shares_chunk_at(o, i)) return 0;
    At a = locate(i);
    return chunk_at(a)->items.size() - a.o;
  }

  // The chunks, numbered across groups, for walks that skip whole chunks by their facts.
  std::size_t chunk_count() const { return sp().chunks; }
  std::size_t chunk_start(std::size_t c) const {
    auto [g, k] = chunk_no(c);
    return sp().starts[g] + sp().groups[g]->starts[k];
  }
  std::size_t chunk_size(std::size_t c) const { return chunk_of(c).items.size(); }
  std::span<const T> chunk_items(std::size_t c) const { return chunk_of(c).items; }
  uint32_t chunk_facts(std::size_t c) const { return facts_of(chunk_of(c)); }
  // The facts of the whole list.
  uint32_t facts() const {
    uint32_t f = 0;
    for (const SharedGroup& g : sp().groups) f |= facts_of(*g);
    return f;
  }
  // Element-wise equality that passes over groups and chunks both lists share and walks the rest
  // without a lookup per element.
  template <class Eq> bool equal(const ChunkedList& o, Eq&& eq) const {
    if (same_storage(o)) return true;
    if (size() != o.size()) return false;
    const Spine& a = sp();
    const Spine& b = o.sp();
    At pa, pb;
    while (pa.g < a.groups.size()) {
      if (pa.k == 0 && pa.o == 0 && pb.k == 0 && pb.o == 0 && ptr_eq(a.groups[pa.g], b.groups[pb.g])) {
        ++pa.g, ++pb.g;
        continue;
      }
      const Group& ga = *a.groups[pa.g];
      const Group& gb = *b.groups[pb.g];
      const Items& xa = ga.chunks[pa.k]->items;
      const Items& xb = gb.chunks[pb.k]->items;
      std::size_t n = std::min(xa.size() - pa.o, xb.size() - pb.o);
      if (!(pa.o == 0 && pb.o == 0 && ptr_eq(ga.chunks[pa.k], gb.chunks[pb.k])))
        for (std::size_t j = 0; j < n; ++j)
          if (!eq(xa[pa.o + j], xb[pb.o + j])) return false;
      step(ga, xa, pa, n);
      step(gb, xb, pb, n);
    }
    return true;
  }

  T& operator[](std::size_t i) {
    At a = locate(i);
    return chunk_mut(a.g, a.k)[a.o];
  }
  const T& operator[](std::size_t i) const {
    At a = locate(i);
    return chunk_at(a)->items[a.o];
  }
  T& front() { return chunk_mut(0, 0).front(); }
  const T& front() const { return sp().groups.front()->chunks.front()->items.front(); }
  T& back() {
    const std::size_t g = sp().groups.size() - 1;
    return chunk_mut(g, sp().groups[g]->chunks.size() - 1).back();
  }
  const T& back() const { return sp().groups.back()->chunks.back()->items.back(); }

  iterator begin() { return iterator(this, At{}); }
  iterator end() { return iterator(this, At{sp().groups.size(), 0, 0}); }
  const_iterator begin() const { return const_iterator(this, At{}); }
  const_iterator end() const { return const_iterator(this, At{sp().groups.size(), 0, 0}); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  void push_back(T x) {
    Spine& s = spine_mut();
    if (s.groups.empty() || (s.groups.back()->chunks.back()->items.size() >= kMaxChunk &&
                             s.groups.back()->chunks.size() >= kMaxGroup)) {
      s.starts.push_back(s.size);
      s.bases.push_back(s.chunks);
      s.groups.push_back(SharedGroup::make());
    }
    Group& grp = group_mut(s, s.groups.size() - 1);
    if (grp.chunks.empty() || grp.chunks.back()->items.size() >= kMaxChunk) {
      grp.starts.push_back(grp.size);
      // A list's first chunk starts small (most lists, a table cell's blocks, stay short); a
      // list that filled one chunk is being built long, and its later chunks are allocated once.
      Items fresh;
      fresh.reserve(s.size == 0 ? 16 : kMaxChunk);
      grp.chunks.push_back(SharedChunk::make(std::move(fresh)));
      ++s.chunks;
    }
    unique(grp.chunks.back()).push_back(std::move(x));
    ++grp.size;
    ++s.size;
  }

  iterator insert(const_iterator pos, T x) {
    std::size_t i = pos.index();
    if (i >= size()) {
      push_back(std::move(x));
      return iter_at(size() - 1);
    }
    At a = locate(i);
    Spine& s = spine_mut();
    Group& grp = group_mut(s, a.g);
    Items& chunk = unique(grp.chunks[a.k]);
    chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(a.o), std::move(x));
    ++grp.size;
    for (std::size_t k = a.k + 1; k < grp.starts.size(); ++k) ++grp.starts[k];
    ++s.size;
    for (std::size_t g = a.g + 1; g < s.starts.size(); ++g) ++s.starts[g];
    if (chunk.size() > kMaxChunk) split_chunk(s, a.g, a.k, chunk.size() / 2);
    if (grp.chunks.size() > kMaxGroup) split_group(s, a.g, grp.chunks.size() / 2);
    return iter_at(i);
  }

  // Inserts [first, last) before pos: whole chunks are built for long runs, so the cost grows
  // with the inserted length and the number of groups, not with the list's length times it.
  template <class It> iterator insert(const_iterator pos, It first, It last) {
    std::size_t i = pos.index();
    std::vector<T> items(first, last);
    if (items.empty()) return iter_at(i);
    if (items.size() < kMaxChunk) {
      for (std::size_t k = 0; k < items.size(); ++k) insert(iter_at_end(i + k), std::move(items[k]));
      return iter_at(i);
    }
    // Split the group at i, then place the new elements as groups of their own between the
    // halves, in half-full chunks and groups so that later inserts find room.
    std::size_t at = split_before(i);
    Spine& s = spine_mut();
    std::vector<SharedGroup> fresh;
    for (std::size_t k = 0; k < items.size(); k += kMaxChunk / 2) {
      if (fresh.empty() || fresh.back()->chunks.size() >= kMaxGroup / 2) fresh.push_back(SharedGroup::make());
      Group& grp = fresh.back().make_mut();
      std::size_t e = std::min(items.size(), k + kMaxChunk / 2);
      grp.starts.push_back(grp.size);
      grp.chunks.push_back(SharedChunk::make(Items(std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(k)),
                                                   std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(e)))));
      grp.size += e - k;
    }
    s.groups.insert(s.groups.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(fresh.begin()),
                    std::make_move_iterator(fresh.end()));
    s.size += items.size();
    renumber(s);
    return iter_at(i);
  }

  iterator erase(const_iterator pos) {
    std::size_t i = pos.index();
    At a = locate(i);
    Spine& s = spine_mut();
    Group& grp = group_mut(s, a.g);
    Items& chunk = unique(grp.chunks[a.k]);
    chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(a.o));
    --grp.size;
    for (std::size_t k = a.k + 1; k < grp.starts.size(); ++k) --grp.starts[k];
    --s.size;
    for (std::size_t g = a.g + 1; g < s.starts.size(); ++g) --s.starts[g];
    if (chunk.empty()) {
      grp.chunks.erase(grp.chunks.begin() + static_cast<std::ptrdiff_t>(a.k));
      grp.starts.erase(grp.starts.begin() + static_cast<std::ptrdiff_t>(a.k));
      --s.chunks;
      for (std::size_t g = a.g + 1; g < s.bases.size(); ++g) --s.bases[g];
      if (grp.chunks.empty()) {
        s.groups.erase(s.groups.begin() + static_cast<std::ptrdiff_t>(a.g));
        s.starts.erase(s.starts.begin() + static_cast<std::ptrdiff_t>(a.g));
        s.bases.erase(s.bases.begin() + static_cast<std::ptrdiff_t>(a.g));
      }
    }
    return iter_at(i);
  }
  // Erases [first, last): whole chunks and groups inside the range are dropped without being
  // copied.
  iterator erase(const_iterator first, const_iterator last) {
    std::size_t a = first.index(), b = last.index();
    if (a >= b) return iter_at(a);
    if (b - a < kMaxChunk) {
      for (std::size_t n = b; n > a; --n) erase(iter_at(n - 1));
      return iter_at(a);
    }
    std::size_t ga = split_before(a);
    std::size_t gb = split_before(b);
    Spine& s = spine_mut();
    s.groups.erase(s.groups.begin() + static_cast<std::ptrdiff_t>(ga), s.groups.begin() + static_cast<std::ptrdiff_t>(gb));
    s.size -= b - a;
    // The two halves left at the seam join again when they fit one group, so that repeated
    // range edits do not leave the spine full of small groups.
    if (ga > 0 && ga < s.groups.size() &&
        s.groups[ga - 1]->chunks.size() + s.groups[ga]->chunks.size() <= kMaxGroup) {
      Group& head = group_mut(s, ga - 1);
      const Group& tail = *s.groups[ga];
      for (std::size_t k = 0; k < tail.chunks.size(); ++k) {
        head.chunks.push_back(tail.chunks[k]);
        head.starts.push_back(head.size + tail.starts[k]);
      }
      head.size += tail.size;
      s.groups.erase(s.groups.begin() + static_cast<std::ptrdiff_t>(ga));
    }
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
  static Group& group_mut(Spine& s, std::size_t g) {
    SharedGroup& p = s.groups[g];
    Group& grp = p.strong_count() == 1 ? const_cast<Group&>(*p)  // sole holder; never weakly held
                                       : p.make_mut();
    grp.facts.store(kFactsUnknown, std::memory_order_relaxed);
    return grp;
  }
  static Items& unique(SharedChunk& c) {
    Chunk& ch = c.strong_count() == 1 ? const_cast<Chunk&>(*c)  // sole holder; never weakly held
                                      : c.make_mut();
    ch.facts.store(kFactsUnknown, std::memory_order_relaxed);
    return ch.items;
  }
  Items& chunk_mut(std::size_t g, std::size_t k) { return unique(group_mut(spine_mut(), g).chunks[k]); }

  static uint32_t facts_of(const Chunk& ch) {
    uint32_t f = ch.facts.load(std::memory_order_relaxed);
    if (f != kFactsUnknown) return f;
    f = 0;
    for (const T& x : ch.items) f |= ChunkFacts<T>::of(x);
    ch.facts.store(f & ~kFactsUnknown, std::memory_order_relaxed);
    return f & ~kFactsUnknown;
  }
  static uint32_t facts_of(const Group& grp) {
    uint32_t f = grp.facts.load(std::memory_order_relaxed);
    if (f != kFactsUnknown) return f;
    f = 0;
    for (const SharedChunk& c : grp.chunks) f |= facts_of(*c);
    grp.facts.store(f, std::memory_order_relaxed);
    return f;
  }

  // Moves a walk position n elements on within chunk `x` of group `grp`, onto the next chunk or
  // group at its end.
  static void step(const Group& grp, const Items& x, At& p, std::size_t n) {
    p.o += n;
    if (p.o < x.size()) return;
    p.o = 0;
    if (++p.k < grp.chunks.size()) return;
    p.k = 0;
    ++p.g;
  }

  At locate(std::size_t i) const {
    const Spine& s = sp();
    std::size_t g = static_cast<std::size_t>(std::upper_bound(s.starts.begin(), s.starts.end(), i) - s.starts.begin()) - 1;
    const Group& grp = *s.groups[g];
    std::size_t r = i - s.starts[g];
    std::size_t k = static_cast<std::size_t>(std::upper_bound(grp.starts.begin(), grp.starts.end(), r) - grp.starts.begin()) - 1;
    return At{g, k, r - grp.starts[k]};
  }
  // Like `locate`, but an index at or past the end gives the end position.
  At locate_end(std::size_t i) const {
    if (i >= size()) return At{sp().groups.size(), 0, 0};
    return locate(i);
  }
  std::size_t index_of(const At& a) const {
    const Spine& s = sp();
    return a.g < s.groups.size() ? s.starts[a.g] + s.groups[a.g]->starts[a.k] + a.o : s.size;
  }
  const SharedChunk& chunk_at(const At& a) const { return sp().groups[a.g]->chunks[a.k]; }
  std::pair<std::size_t, std::size_t> chunk_no(std::size_t c) const {
    const Spine& s = sp();
    std::size_t g = static_cast<std::size_t>(std::upper_bound(s.bases.begin(), s.bases.end(), c) - s.bases.begin()) - 1;
    return {g, c - s.bases[g]};
  }
  const Chunk& chunk_of(std::size_t c) const {
    auto [g, k] = chunk_no(c);
    return *sp().groups[g]->chunks[k];
  }
  iterator iter_at(std::size_t i) { return iterator(this, locate_end(i)); }
  const_iterator iter_at_end(std::size_t i) const { return const_iterator(this, locate_end(i)); }

  static void renumber(Spine& s) {
    s.starts.resize(s.groups.size());
    s.bases.resize(s.groups.size());
    std::size_t n = 0, c = 0;
    for (std::size_t g = 0; g < s.groups.size(); ++g) {
      s.starts[g] = n;
      s.bases[g] = c;
      n += s.groups[g]->size;
      c += s.groups[g]->chunks.size();
    }
    s.chunks = c;
  }
  // Splits chunk k of group g before its element `at` (0 < at < its size).
  static void split_chunk(Spine& s, std::size_t g, std::size_t k, std::size_t at) {
    Group& grp = group_mut(s, g);
    SharedChunk& c = grp.chunks[k];
    const auto cut = static_cast<std::ptrdiff_t>(at);
    SharedChunk tail = SharedChunk::make(Items(c->items.begin() + cut, c->items.end()));
    if (c.strong_count() == 1) {
      Items& items = unique(c);
      items.erase(items.begin() + cut, items.end());
    } else {
      c = SharedChunk::make(Items(c->items.begin(), c->items.begin() + cut));
    }
    grp.chunks.insert(grp.chunks.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(tail));
    grp.starts.insert(grp.starts.begin() + static_cast<std::ptrdiff_t>(k) + 1, grp.starts[k] + at);
    ++s.chunks;
    for (std::size_t h = g + 1; h < s.bases.size(); ++h) ++s.bases[h];
  }
  // Splits group g before its chunk k (0 < k < its chunk count).
  static void split_group(Spine& s, std::size_t g, std::size_t k) {
    Group& grp = group_mut(s, g);
    SharedGroup fresh = SharedGroup::make();
    Group& tail = fresh.make_mut();
    const std::size_t base = grp.starts[k];
    tail.chunks.assign(std::make_move_iterator(grp.chunks.begin() + static_cast<std::ptrdiff_t>(k)),
                       std::make_move_iterator(grp.chunks.end()));
    for (std::size_t j = k; j < grp.starts.size(); ++j) tail.starts.push_back(grp.starts[j] - base);
    tail.size = grp.size - base;
    grp.chunks.erase(grp.chunks.begin() + static_cast<std::ptrdiff_t>(k), grp.chunks.end());
    grp.starts.erase(grp.starts.begin() + static_cast<std::ptrdiff_t>(k), grp.starts.end());
    grp.size = base;
    s.groups.insert(s.groups.begin() + static_cast<std::ptrdiff_t>(g) + 1, std::move(fresh));
    s.starts.insert(s.starts.begin() + static_cast<std::ptrdiff_t>(g) + 1, s.starts[g] + base);
    s.bases.insert(s.bases.begin() + static_cast<std::ptrdiff_t>(g) + 1, s.bases[g] + k);
  }
  // Makes index i the first element of a group (or the end) and returns that group's number.
  std::size_t split_before(std::size_t i) {
    if (i >= size()) return sp().groups.size();
    At a = locate(i);
    if (a.k == 0 && a.o == 0) return a.g;
    Spine& s = spine_mut();
    if (a.o != 0) {
      split_chunk(s, a.g, a.k, a.o);
      ++a.k;
    }
    split_group(s, a.g, a.k);
    return a.g + 1;
  }

  loom::Arc<Spine> spine_;
};

}  // namespace penloom::doc
