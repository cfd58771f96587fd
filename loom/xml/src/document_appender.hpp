#pragma once
// Appending to a document in document order: what the tree builder and XmlDocumentBuilder share.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "loom/xml/tree.hpp"

namespace loom::xml::detail {

class DocumentAppender {
 public:
  // Where the arrays and the text store stood, so that what was appended after can be dropped.
  struct Mark {
    std::uint32_t nodes = 0, attrs = 0, text = 0;
  };
  static constexpr std::uint32_t kNone = UINT32_MAX;

  DocumentAppender() : doc_(std::make_unique<DocumentData>()) {}

  // Each returns false, appending nothing, when the document would pass what 32-bit offsets
  // reach (4 GiB of text, or as many nodes or attributes).
  bool start(std::string_view name);
  // To the element started last, before its first child (false after it).
  bool attribute(std::string_view name, std::string_view value);
  // Joined to the open element's last child when that is text; `created` tells whether a node
  // was added. Outside every element: nothing.
  bool text(std::string_view piece, bool& created);
  bool leaf(XmlNodeKind kind, std::string_view text);  // CData or Comment
  bool processing_instruction(std::string_view target, std::string_view content);
  // Closes the innermost open element and returns its index.
  std::uint32_t end();

  std::size_t depth() const noexcept { return open_.size(); }
  std::uint32_t open_index() const noexcept { return open_.back().index; }
  Mark mark() const noexcept {
    return {static_cast<std::uint32_t>(doc_->nodes_), static_cast<std::uint32_t>(doc_->attrs_),
            static_cast<std::uint32_t>(doc_->text_size_)};
  }
  // The open element's last child, or kNone.
  std::uint32_t last_child() const noexcept { return open_.empty() ? kNone : open_.back().last_child; }
  // Drops what was appended since `m` (an element just closed and handed out); the open
  // element's last child becomes `last_child` again (what last_child() gave at `m`).
  void drop_since(Mark m, std::uint32_t last_child) noexcept;
  // Under the open element: when it has an element child and its Text and CData children are all
  // white space, its Text children are marked removed. Gives how many.
  std::uint32_t drop_blank_text();
  const DocumentData& document() const noexcept { return *doc_; }
  // The subtree of a closed element as a document of its own.
  XmlDocument copy_subtree(std::uint32_t index) const;
  // The document, with every element still open closed.
  XmlDocument finish();

 private:
  struct Open {
    std::uint32_t index;
    std::uint32_t last_child;
  };
  TreeNode* nodes() noexcept { return static_cast<TreeNode*>(doc_->node_block_.data()); }
  TreeNode* push_node();
  bool append_text(std::string_view s, std::uint32_t& offset);
  bool intern(std::string_view name, std::uint32_t& id);
  void note_child(std::uint32_t index) noexcept {
    if (!open_.empty()) open_.back().last_child = index;
  }

  std::unique_ptr<DocumentData> doc_;
  std::vector<Open> open_;
  // Names by hash, a power of two of slots, at most half full. A slot keeps the name's key (see
  // name_key in the .cpp), which decides equality alone for names of up to 16 bytes.
  struct Slot {
    std::uint64_t a = 0, b = 0;
    std::uint32_t length = 0;
    std::uint32_t id = 0;  // id + 1; 0 for an empty slot
  };
  std::vector<Slot> slots_;
  bool root_closed_ = false;
  std::uint32_t ignored_ = 0;  // elements open after the root, whose content is not kept
};

}  // namespace loom::xml::detail
