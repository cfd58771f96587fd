#pragma once
// `BlockList`: the ordered list of shared blocks that makes a story (the body, a table cell, a
// story part, a note separator).
//
// It is a persistent tree of nodes of at most 64 entries, each node shared by reference count.
// Copying a list copies one pointer; changing one entry through `make_mut` copies only the
// nodes on the path to it (a few hundred pointers at most, whatever the length), so cloning a
// document and editing one paragraph costs the same for a thousand blocks as for a hundred
// thousand. Reading an entry walks the same path. Iteration visits the leaves in order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "loom/base/arc.hpp"

namespace loom::wordmodel {

struct Block;
using BlockRef = Arc<Block>;

class BlockList {
 public:
  static constexpr std::size_t kFanout = 64;

  struct Node {
    bool leaf = true;
    std::size_t total = 0;              // blocks below this node
    std::vector<BlockRef> items;        // leaf
    std::vector<Arc<Node>> kids;        // inner node
  };

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = BlockRef;
    using difference_type = std::ptrdiff_t;
    using pointer = const BlockRef*;
    using reference = const BlockRef&;

    const_iterator() = default;
    reference operator*() const { return leaf_->items[pos_]; }
    pointer operator->() const { return &leaf_->items[pos_]; }
    const_iterator& operator++();
    const_iterator operator++(int) {
      const_iterator t = *this;
      ++*this;
      return t;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.leaf_ == b.leaf_ && a.pos_ == b.pos_;
    }

   private:
    friend class BlockList;
    void descend(const Node* n);
    struct Frame {
      const Node* node;
      std::size_t index;
    };
    std::array<Frame, 16> stack_{};
    std::size_t depth_ = 0;
    const Node* leaf_ = nullptr;
    std::size_t pos_ = 0;
  };
  using iterator = const_iterator;
  using value_type = BlockRef;

  BlockList() = default;
  BlockList(std::initializer_list<BlockRef> blocks) {
    std::vector<BlockRef> v(blocks);
    assign(v);
  }
  template <class It> BlockList(It first, It last) {
    std::vector<BlockRef> v(first, last);
    assign(v);
  }

  std::size_t size() const { return root_ ? (*root_)->total : 0; }
  bool empty() const { return size() == 0; }
  const BlockRef& operator[](std::size_t i) const;
  const BlockRef& front() const { return (*this)[0]; }
  const BlockRef& back() const { return (*this)[size() - 1]; }
  const_iterator begin() const;
  const_iterator end() const { return const_iterator(); }

  // The slot of entry `i` for change: the nodes on its path are made private to this list.
  BlockRef& slot_mut(std::size_t i);
  // Entry `i`'s block for change, by copy-on-write at every level.
  Block& make_mut(std::size_t i);

  void push_back(BlockRef b) { insert(size(), std::move(b)); }
  // Replaces the whole list with `blocks` (moved out of the span), packed into full nodes.
  void assign(std::span<BlockRef> blocks);
  void insert(std::size_t i, BlockRef b);
  void erase(std::size_t i);
  void clear() { root_.reset(); }
  void reserve(std::size_t) {}

  // True when both lists share their whole tree.
  friend bool same_tree(const BlockList& a, const BlockList& b) {
    if (!a.root_ || !b.root_) return !a.root_ && !b.root_;
    return ptr_eq(*a.root_, *b.root_);
  }

 private:
  std::optional<Arc<Node>> root_;
};

}  // namespace loom::wordmodel

// The entries' type; included after the list so that the two headers can refer to each other.
#include "loom/wordmodel/table.hpp"  // IWYU pragma: export
