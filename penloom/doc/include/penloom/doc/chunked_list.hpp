#pragma once
// `ChunkedList<T>`: a sequence kept as chunks of at most `kMaxChunk` elements, so that inserting
// or erasing in the middle of a story of 100,000 blocks moves at most one chunk's elements
// instead of half the story. Index lookup is a binary search over the chunks' first indices;
// iteration walks the chunks in order. Copying copies the elements (for shared blocks: one
// pointer each).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

namespace penloom::doc {

template <class T> class ChunkedList {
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

    reference operator*() const { return l_->chunks_[c_][o_]; }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }
    Iter& operator++() {
      if (++o_ == l_->chunks_[c_].size()) {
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
        o_ = l_->chunks_[c_].size() - 1;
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
    std::size_t index() const { return c_ < l_->starts_.size() ? l_->starts_[c_] + o_ : l_->size_; }
    Iter& operator+=(difference_type n) { return *this = l_->iter_at(index() + n); }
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

  ChunkedList() = default;
  ChunkedList(std::initializer_list<T> init) {
    for (const T& x : init) push_back(x);
  }
  template <class It> ChunkedList(It first, It last) {
    for (; first != last; ++first) push_back(*first);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void reserve(std::size_t) {}
  void clear() {
    chunks_.clear();
    starts_.clear();
    size_ = 0;
  }

  T& operator[](std::size_t i) {
    auto [c, o] = locate(i);
    return chunks_[c][o];
  }
  const T& operator[](std::size_t i) const {
    auto [c, o] = locate(i);
    return chunks_[c][o];
  }
  T& front() { return chunks_.front().front(); }
  const T& front() const { return chunks_.front().front(); }
  T& back() { return chunks_.back().back(); }
  const T& back() const { return chunks_.back().back(); }

  iterator begin() { return iterator(this, 0, 0); }
  iterator end() { return iterator(this, chunks_.size(), 0); }
  const_iterator begin() const { return const_iterator(this, 0, 0); }
  const_iterator end() const { return const_iterator(this, chunks_.size(), 0); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  void push_back(T x) {
    if (chunks_.empty() || chunks_.back().size() >= kMaxChunk) {
      starts_.push_back(size_);
      chunks_.emplace_back().reserve(16);
    }
    chunks_.back().push_back(std::move(x));
    ++size_;
  }

  iterator insert(const_iterator pos, T x) {
    std::size_t i = pos.index();
    if (i >= size_) {
      push_back(std::move(x));
      return iter_at(size_ - 1);
    }
    auto [c, o] = locate(i);
    auto& chunk = chunks_[c];
    chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(o), std::move(x));
    ++size_;
    for (std::size_t k = c + 1; k < starts_.size(); ++k) ++starts_[k];
    if (chunk.size() > kMaxChunk) split(c);
    return iter_at(i);
  }

  iterator erase(const_iterator pos) {
    std::size_t i = pos.index();
    auto [c, o] = locate(i);
    auto& chunk = chunks_[c];
    chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(o));
    --size_;
    for (std::size_t k = c + 1; k < starts_.size(); ++k) --starts_[k];
    if (chunk.empty()) {
      chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(c));
      starts_.erase(starts_.begin() + static_cast<std::ptrdiff_t>(c));
    }
    return iter_at(i);
  }
  iterator erase(const_iterator first, const_iterator last) {
    std::size_t a = first.index(), b = last.index();
    for (std::size_t n = b; n > a; --n) erase(iter_at(n - 1));
    return iter_at(a);
  }

 private:
  std::pair<std::size_t, std::size_t> locate(std::size_t i) const {
    std::size_t c = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
    return {c, i - starts_[c]};
  }
  iterator iter_at(std::size_t i) {
    if (i >= size_) return end();
    auto [c, o] = locate(i);
    return iterator(this, c, o);
  }
  const_iterator iter_at(std::size_t i) const {
    if (i >= size_) return end();
    auto [c, o] = locate(i);
    return const_iterator(this, c, o);
  }
  void split(std::size_t c) {
    auto& chunk = chunks_[c];
    std::size_t half = chunk.size() / 2;
    std::vector<T> tail(std::make_move_iterator(chunk.begin() + static_cast<std::ptrdiff_t>(half)),
                        std::make_move_iterator(chunk.end()));
    chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(half), chunk.end());
    std::size_t start = starts_[c] + half;
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c) + 1, std::move(tail));
    starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(c) + 1, start);
  }

  std::vector<std::vector<T>> chunks_;
  std::vector<std::size_t> starts_;  // index of each chunk's first element
  std::size_t size_ = 0;
};

}  // namespace penloom::doc
