#include "loom/wordmodel/block_list.hpp"

#include "loom/base/panic.hpp"
#include "loom/wordmodel/table.hpp"

namespace loom::wordmodel {

namespace {

using Node = BlockList::Node;

// The child holding entry `i` of an inner node; `i` becomes the index inside it.
std::size_t child_for(const Node& n, std::size_t& i) {
  std::size_t k = 0;
  while (k + 1 < n.kids.size() && i >= n.kids[k]->total) {
    i -= n.kids[k]->total;
    ++k;
  }
  return k;
}

// Splits an overfull node into two halves; the second half is returned.
Arc<Node> split(Node& n) {
  Node right;
  right.leaf = n.leaf;
  std::size_t half = (n.leaf ? n.items.size() : n.kids.size()) / 2;
  if (n.leaf) {
    right.items.assign(std::make_move_iterator(n.items.begin() + static_cast<std::ptrdiff_t>(half)),
                       std::make_move_iterator(n.items.end()));
    n.items.erase(n.items.begin() + static_cast<std::ptrdiff_t>(half), n.items.end());
    right.total = right.items.size();
  } else {
    for (std::size_t k = half; k < n.kids.size(); ++k) {
      right.total += n.kids[k]->total;
      right.kids.push_back(std::move(n.kids[k]));
    }
    n.kids.erase(n.kids.begin() + static_cast<std::ptrdiff_t>(half), n.kids.end());
  }
  n.total -= right.total;
  return Arc<Node>::make(std::move(right));
}

std::size_t width(const Node& n) { return n.leaf ? n.items.size() : n.kids.size(); }

// Inserts into a private node; returns a new right sibling when the node split.
std::optional<Arc<Node>> insert_at(Node& n, std::size_t i, BlockRef b) {
  ++n.total;
  if (n.leaf) {
    n.items.insert(n.items.begin() + static_cast<std::ptrdiff_t>(i), std::move(b));
  } else {
    std::size_t k = 0;
    // Appending goes to the last child; otherwise to the child holding entry i.
    std::size_t rest = i;
    while (k + 1 < n.kids.size() && rest > n.kids[k]->total) {
      rest -= n.kids[k]->total;
      ++k;
    }
    Node& child = n.kids[k].make_mut();
    if (auto sibling = insert_at(child, rest, std::move(b)))
      n.kids.insert(n.kids.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(*sibling));
  }
  if (width(n) > BlockList::kFanout) return split(n);
  return std::nullopt;
}

void erase_at(Node& n, std::size_t i) {
  --n.total;
  if (n.leaf) {
    n.items.erase(n.items.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
  std::size_t k = child_for(n, i);
  Node& child = n.kids[k].make_mut();
  erase_at(child, i);
  if (child.total == 0) n.kids.erase(n.kids.begin() + static_cast<std::ptrdiff_t>(k));
}

}  // namespace

const BlockRef& BlockList::operator[](std::size_t i) const {
  if (i >= size()) loom::panic("block index out of range");
  const Node* n = root_->get();
  while (!n->leaf) {
    std::size_t k = child_for(*n, i);
    n = n->kids[k].get();
  }
  return n->items[i];
}

BlockRef& BlockList::slot_mut(std::size_t i) {
  if (i >= size()) loom::panic("block index out of range");
  Node* n = &root_->make_mut();
  while (!n->leaf) {
    std::size_t k = child_for(*n, i);
    n = &n->kids[k].make_mut();
  }
  return n->items[i];
}

Block& BlockList::make_mut(std::size_t i) { return slot_mut(i).make_mut(); }

void BlockList::insert(std::size_t i, BlockRef b) {
  if (i > size()) loom::panic("block index out of range");
  if (!root_) root_ = Arc<Node>::make();
  Node& r = root_->make_mut();
  if (auto sibling = insert_at(r, i, std::move(b))) {
    Node top;
    top.leaf = false;
    top.total = r.total + (*sibling)->total;
    top.kids.push_back(std::move(*root_));
    top.kids.push_back(std::move(*sibling));
    root_ = Arc<Node>::make(std::move(top));
  }
}

void BlockList::assign(std::span<BlockRef> blocks) {
  root_.reset();
  if (blocks.empty()) return;
  // Splits n entries into the fewest nodes that hold them, as even as can be: f(first, last).
  auto in_shares = [](std::size_t n, auto&& f) {
    const std::size_t nodes = (n + kFanout - 1) / kFanout;
    for (std::size_t k = 0, at = 0; k < nodes; ++k) {
      const std::size_t end = n * (k + 1) / nodes;
      f(at, end);
      at = end;
    }
  };
  // Leaves first, then each level of inner nodes over the one below.
  std::vector<Arc<Node>> level;
  in_shares(blocks.size(), [&](std::size_t at, std::size_t end) {
    Node leaf;
    leaf.items.assign(std::make_move_iterator(blocks.begin() + static_cast<std::ptrdiff_t>(at)),
                      std::make_move_iterator(blocks.begin() + static_cast<std::ptrdiff_t>(end)));
    leaf.total = leaf.items.size();
    level.push_back(Arc<Node>::make(std::move(leaf)));
  });
  while (level.size() > 1) {
    std::vector<Arc<Node>> up;
    in_shares(level.size(), [&](std::size_t at, std::size_t end) {
      Node inner;
      inner.leaf = false;
      for (std::size_t i = at; i < end; ++i) {
        inner.total += level[i]->total;
        inner.kids.push_back(std::move(level[i]));
      }
      up.push_back(Arc<Node>::make(std::move(inner)));
    });
    level = std::move(up);
  }
  root_ = std::move(level.front());
}

void BlockList::erase(std::size_t i) {
  if (i >= size()) loom::panic("block index out of range");
  Node& r = root_->make_mut();
  erase_at(r, i);
  if (r.total == 0) {
    root_.reset();
    return;
  }
  // A root with one child gives way to it.
  while (!(*root_)->leaf && (*root_)->kids.size() == 1) {
    Arc<Node> only = (*root_)->kids[0];
    root_ = std::move(only);
  }
}

void BlockList::const_iterator::descend(const Node* n) {
  while (!n->leaf) {
    if (depth_ == stack_.size()) loom::panic("block list deeper than its iterator");
    stack_[depth_++] = Frame{n, 0};
    n = n->kids[0].get();
  }
  leaf_ = n;
  pos_ = 0;
}

BlockList::const_iterator& BlockList::const_iterator::operator++() {
  if (++pos_ < leaf_->items.size()) return *this;
  // Climb to the next unvisited child, skipping empty leaves.
  while (depth_ > 0) {
    Frame& f = stack_[depth_ - 1];
    if (++f.index < f.node->kids.size()) {
      const Node* next = f.node->kids[f.index].get();
      descend(next);
      if (!leaf_->items.empty()) return *this;
      continue;
    }
    --depth_;
  }
  leaf_ = nullptr;
  pos_ = 0;
  return *this;
}

BlockList::const_iterator BlockList::begin() const {
  const_iterator it;
  if (!root_ || (*root_)->total == 0) return it;
  it.descend(root_->get());
  if (it.leaf_->items.empty()) ++it;
  return it;
}

}  // namespace loom::wordmodel
