#pragma once
// A map that keeps its entries in insertion order, with hashed lookup.
//
// Entries live in one vector (iteration is a plain walk in insertion order); a hash index maps
// each key to its position. Assigning to an existing key keeps its position. Erasing shifts the
// later entries down, keeping the order, at a cost linear in the entries after it.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace loom {

namespace detail {
// Lets maps keyed by std::string be searched with a string_view or a literal, without a copy.
template <class K> struct OrderedMapHash : std::hash<K> {};
template <> struct OrderedMapHash<std::string> {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class K> struct OrderedMapEq : std::equal_to<K> {};
template <> struct OrderedMapEq<std::string> : std::equal_to<> {};
}  // namespace detail

template <class K, class V> class OrderedMap {
 public:
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> entries) {
    for (auto& e : entries) insert_or_assign(e.first, e.second);
  }

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  iterator begin() noexcept { return entries_.begin(); }
  iterator end() noexcept { return entries_.end(); }
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }
  const value_type& at_index(std::size_t i) const { return entries_.at(i); }

  template <class Q> const V* find(const Q& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  template <class Q> V* find(const Q& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  template <class Q> bool contains(const Q& key) const { return index_.find(key) != index_.end(); }

  // Position of the key in insertion order, or size() when absent.
  template <class Q> std::size_t index_of(const Q& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? entries_.size() : it->second;
  }

  // Inserts at the end, or replaces the value in place when the key is present.
  // Returns true when the key was new.
  template <class VV> bool insert_or_assign(K key, VV&& value) {
    auto [it, fresh] = index_.try_emplace(key, entries_.size());
    if (!fresh) {
      entries_[it->second].second = std::forward<VV>(value);
      return false;
    }
    entries_.emplace_back(std::move(key), std::forward<VV>(value));
    return true;
  }

  // The value under the key, default-constructed at the end when absent.
  V& operator[](const K& key) {
    auto [it, fresh] = index_.try_emplace(key, entries_.size());
    if (fresh) entries_.emplace_back(key, V{});
    return entries_[it->second].second;
  }

  // Removes the key, keeping the order of the others. Returns true when it was present.
  template <class Q> bool erase(const Q& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    std::size_t pos = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    for (std::size_t i = pos; i < entries_.size(); ++i) index_[entries_[i].first] = i;
    return true;
  }

  void clear() noexcept {
    entries_.clear();
    index_.clear();
  }

  friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.entries_ == b.entries_; }

 private:
  std::vector<value_type> entries_;
  std::unordered_map<K, std::size_t, detail::OrderedMapHash<K>, detail::OrderedMapEq<K>> index_;
};

}  // namespace loom
