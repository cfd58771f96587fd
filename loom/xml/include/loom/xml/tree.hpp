#pragma once
// XmlDocument: a whole XML document read into memory of its own, under one root element.
//
// The document owns one decoded copy of the texts it keeps (text, attribute values, comments),
// each distinct name once, and its nodes and attributes in two large arrays in document order.
// `XmlElement` and `XmlNode` are small handles (a document and an index) whose names and texts
// are views into the document: they stay valid as long as the document lives, wherever it is
// moved. An empty handle is safe to use: it has no name, no attributes and no children, so
// lookups chain without checks. Building costs a few appends per node and no allocation per
// node (the arrays grow by doubling, large ones by remapping without a copy); releasing a
// document frees a handful of blocks, whatever its size or depth. Each name costs one hash
// lookup; each node 20 bytes and each attribute 12, besides their text.
//
// Guarantees: the read is bounded by the XmlReadOptions limits (bytes, depth, nodes, elements,
// attributes); a limit reached or a fault found ends the read with one XmlError and releases what
// was built, never a partial tree. Nothing outside the root element is kept. Adjacent text pieces
// (runs, references, merged CDATA) become one Text node. A document holds at most 4 GiB of text;
// queries never fail: a missing attribute is an empty optional.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/xml/error.hpp"
#include "loom/xml/options.hpp"
#include "loom/xml/text.hpp"

namespace loom::xml {

enum class XmlNodeKind : std::uint8_t {
  Element = 0,
  Text = 1,
  CData = 2,
  ProcessingInstruction = 3,
  Comment = 4,
};

class XmlDocument;
class XmlElement;

namespace detail {

class DocumentData;

// One node. Elements name their name by id and own the attributes from `attr` up to the next
// node's `attr`; a processing instruction keeps its target and content as one attribute pair.
struct TreeNode {
  std::uint32_t text = 0;    // Element: name id; otherwise offset of the text in the text store
  std::uint32_t length = 0;  // of the text (0 for elements)
  std::uint32_t end = 0;     // one past the last node of its subtree
  std::uint32_t attr = 0;    // first attribute
  XmlNodeKind kind = XmlNodeKind::Element;
  bool removed = false;  // white space dropped when its element closed: passed over by every walk
};
struct TreeAttr {
  std::uint32_t name = 0;  // name id
  std::uint32_t value = 0;  // offset in the text store
  std::uint32_t length = 0;
};
struct TreeName {
  std::uint32_t offset = 0;  // in the name store
  std::uint32_t length = 0;
};

// Memory for one of a document's arrays. Large blocks live in mappings of their own and grow by
// remapping, so a growing document never copies its arrays nor holds two copies at once.
class TreeBlock {
 public:
  TreeBlock() noexcept = default;
  TreeBlock(TreeBlock&& other) noexcept;
  TreeBlock& operator=(TreeBlock&& other) noexcept;
  ~TreeBlock();
  void* data() const noexcept { return data_; }
  std::size_t capacity() const noexcept { return capacity_; }
  // Capacity of at least `bytes`, contents kept.
  void reserve(std::size_t bytes);

 private:
  void* data_ = nullptr;
  std::size_t capacity_ = 0;
  bool mapped_ = false;
};

class DocumentAppender;

}  // namespace detail

// An attribute of an element in a document.
struct XmlAttributeView {
  std::string_view name;
  std::string_view value;
};

namespace detail {

// What a document holds, at an address that stays put when the document is moved, so that
// handles outlive moves of their document.
class DocumentData {
 public:
  const TreeNode& node(std::uint32_t index) const noexcept { return static_cast<const TreeNode*>(node_block_.data())[index]; }
  const TreeAttr& attr(std::uint32_t index) const noexcept { return static_cast<const TreeAttr*>(attr_block_.data())[index]; }
  std::string_view name_text(std::uint32_t id) const noexcept {
    const TreeName& n = static_cast<const TreeName*>(name_block_.data())[id];
    return {static_cast<const char*>(name_chars_.data()) + n.offset, n.length};
  }
  std::string_view text_at(std::uint32_t offset, std::uint32_t length) const noexcept {
    return {static_cast<const char*>(text_block_.data()) + offset, length};
  }
  // One past the attributes of node `index`.
  std::uint32_t attr_end(std::uint32_t index) const noexcept {
    return index + 1 < nodes_ ? node(index + 1).attr : static_cast<std::uint32_t>(attrs_);
  }
  std::size_t nodes() const noexcept { return nodes_; }
  std::size_t attrs() const noexcept { return attrs_; }
  std::size_t text_size() const noexcept { return text_size_; }

 private:
  friend class DocumentAppender;
  TreeBlock text_block_;   // texts and values, decoded, in document order
  TreeBlock name_chars_;   // each distinct name once
  TreeBlock name_block_;   // TreeName by id
  TreeBlock node_block_;   // TreeNode in document order (preorder)
  TreeBlock attr_block_;   // TreeAttr in document order
  std::size_t text_size_ = 0, name_chars_size_ = 0, names_ = 0, nodes_ = 0, attrs_ = 0;
};

}  // namespace detail

// An owned document. Handles to its nodes stay valid while it lives, also when it is moved.
class XmlDocument {
 public:
  XmlDocument() = default;
  explicit XmlDocument(std::unique_ptr<detail::DocumentData> data) : data_(std::move(data)) {}
  XmlDocument(XmlDocument&&) noexcept = default;
  XmlDocument& operator=(XmlDocument&&) noexcept = default;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // The root element; empty for a document built from nothing (or moved from).
  XmlElement root() const;
  // Nodes and attributes held (white space dropped from elements included), and the bytes of
  // their text: what the document costs.
  std::size_t node_count() const noexcept { return data_ ? data_->nodes() : 0; }
  std::size_t attribute_count() const noexcept { return data_ ? data_->attrs() : 0; }
  std::size_t text_bytes() const noexcept { return data_ ? data_->text_size() : 0; }

 private:
  std::unique_ptr<detail::DocumentData> data_;
};

// A whole document read into a tree: the document, whose root() is the root element.
using XmlTree = XmlDocument;

// Any node of a document: an element, text, CDATA, a processing instruction or a comment.
class XmlNode {
 public:
  XmlNode() = default;
  XmlNode(const detail::DocumentData* document, std::uint32_t index) : doc_(document), index_(index) {}
  explicit operator bool() const noexcept { return doc_ != nullptr; }
  XmlNodeKind kind() const noexcept { return doc_ ? doc_->node(index_).kind : XmlNodeKind::Element; }
  // The element, or an empty handle for other nodes.
  inline XmlElement element() const noexcept;
  // Text, CData, Comment: the text; ProcessingInstruction: the content; Element: empty.
  std::string_view text() const noexcept {
    if (!doc_) return {};
    const detail::TreeNode& n = doc_->node(index_);
    if (n.kind == XmlNodeKind::Element) return {};
    if (n.kind == XmlNodeKind::ProcessingInstruction) {
      const detail::TreeAttr& a = doc_->attr(n.attr);
      return doc_->text_at(a.value, a.length);
    }
    return doc_->text_at(n.text, n.length);
  }
  // ProcessingInstruction: the target; otherwise empty.
  std::string_view target() const noexcept {
    if (!doc_ || doc_->node(index_).kind != XmlNodeKind::ProcessingInstruction) return {};
    return doc_->name_text(doc_->attr(doc_->node(index_).attr).name);
  }
  std::uint32_t index() const noexcept { return index_; }

 private:
  const detail::DocumentData* doc_ = nullptr;
  std::uint32_t index_ = 0;
};

// The attributes of an element, in document order.
class XmlAttributes {
 public:
  class iterator {
   public:
    using value_type = XmlAttributeView;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const detail::DocumentData* d, std::uint32_t i) : doc_(d), i_(i) {}
    XmlAttributeView operator*() const noexcept {
      const detail::TreeAttr& a = doc_->attr(i_);
      return {doc_->name_text(a.name), doc_->text_at(a.value, a.length)};
    }
    iterator& operator++() noexcept {
      ++i_;
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator old = *this;
      ++i_;
      return old;
    }
    bool operator==(const iterator& o) const noexcept { return i_ == o.i_; }

   private:
    const detail::DocumentData* doc_ = nullptr;
    std::uint32_t i_ = 0;
  };
  XmlAttributes() = default;
  XmlAttributes(const detail::DocumentData* d, std::uint32_t first, std::uint32_t last) : doc_(d), first_(first), last_(last) {}
  iterator begin() const noexcept { return {doc_, first_}; }
  iterator end() const noexcept { return {doc_, last_}; }
  std::size_t size() const noexcept { return last_ - first_; }
  bool empty() const noexcept { return first_ == last_; }
  XmlAttributeView operator[](std::size_t i) const noexcept { return *iterator(doc_, first_ + static_cast<std::uint32_t>(i)); }

 private:
  const detail::DocumentData* doc_ = nullptr;
  std::uint32_t first_ = 0, last_ = 0;
};

// The children of an element, in document order.
class XmlChildren {
 public:
  class iterator {
   public:
    using value_type = XmlNode;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const detail::DocumentData* d, std::uint32_t i, std::uint32_t stop) : doc_(d), i_(i), stop_(stop) { skip_removed(); }
    XmlNode operator*() const noexcept { return {doc_, i_}; }
    iterator& operator++() noexcept {
      i_ = doc_->node(i_).end;
      skip_removed();
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const iterator& o) const noexcept { return i_ == o.i_; }

   private:
    void skip_removed() noexcept {
      while (i_ < stop_ && doc_->node(i_).removed) i_ = doc_->node(i_).end;
    }
    const detail::DocumentData* doc_ = nullptr;
    std::uint32_t i_ = 0, stop_ = 0;
  };
  XmlChildren() = default;
  XmlChildren(const detail::DocumentData* d, std::uint32_t first, std::uint32_t stop) : doc_(d), first_(first), stop_(stop) {}
  iterator begin() const noexcept { return {doc_, first_, stop_}; }
  iterator end() const noexcept { return {doc_, stop_, stop_}; }
  bool empty() const noexcept { return begin() == end(); }

 private:
  const detail::DocumentData* doc_ = nullptr;
  std::uint32_t first_ = 0, stop_ = 0;
};

class XmlElement {
 public:
  XmlElement() = default;
  XmlElement(const detail::DocumentData* document, std::uint32_t index) : doc_(document), index_(index) {}
  explicit operator bool() const noexcept { return doc_ != nullptr; }
  // As reported under the name mode.
  std::string_view name() const noexcept { return doc_ ? doc_->name_text(doc_->node(index_).text) : std::string_view(); }
  // In document order (namespace declarations only when they were kept).
  XmlAttributes attributes() const noexcept {
    if (!doc_) return {};
    return {doc_, doc_->node(index_).attr, doc_->attr_end(index_)};
  }
  XmlChildren children() const noexcept {
    if (!doc_) return {};
    return {doc_, index_ + 1, doc_->node(index_).end};
  }
  std::uint32_t index() const noexcept { return index_; }
  XmlNode node() const noexcept { return doc_ ? XmlNode(doc_, index_) : XmlNode(); }

 private:
  const detail::DocumentData* doc_ = nullptr;
  std::uint32_t index_ = 0;
};

inline XmlElement XmlNode::element() const noexcept {
  if (!doc_ || doc_->node(index_).kind != XmlNodeKind::Element) return {};
  return {doc_, index_};
}

inline XmlElement XmlDocument::root() const {
  if (!data_ || data_->nodes() == 0) return {};
  return {data_.get(), 0};
}

// Builds a document in code, in document order: the first element started is the root, and
// nothing after it is kept. Texts and names are copied in; adjacent text joins into one node.
class XmlDocumentBuilder {
 public:
  XmlDocumentBuilder();
  ~XmlDocumentBuilder();
  XmlDocumentBuilder(const XmlDocumentBuilder&) = delete;
  XmlDocumentBuilder& operator=(const XmlDocumentBuilder&) = delete;

  XmlDocumentBuilder& start(std::string_view name);
  // An attribute of the element started last; only before its first child.
  XmlDocumentBuilder& attribute(std::string_view name, std::string_view value);
  XmlDocumentBuilder& text(std::string_view text);
  XmlDocumentBuilder& cdata(std::string_view text);
  XmlDocumentBuilder& comment(std::string_view text);
  XmlDocumentBuilder& processing_instruction(std::string_view target, std::string_view content);
  XmlDocumentBuilder& end();
  // The document, with every element still open closed.
  XmlDocument finish();

 private:
  std::unique_ptr<detail::DocumentAppender> appender_;
};

// Reads a whole document. The input need not outlive the result.
Result<XmlDocument, XmlError> xml_parse_document(const XmlReadOptions& options, std::string_view input);
inline Result<XmlDocument, XmlError> xml_parse_document(const XmlReadOptions& options, std::span<const std::uint8_t> input) {
  return xml_parse_document(options, std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
}

// The same read, except that each element named in `names` with at most `stream_depth` ancestors is
// handed to `handler` when it is closed (in document order), as a document of its own whose root
// it is, instead of being added to its parent, and counts against no limit. The root is never
// handed out.
Result<XmlDocument, XmlError> xml_parse_document_streaming(const XmlReadOptions& options, std::string_view input,
                                                           const std::vector<std::string>& names,
                                                           const std::function<void(XmlDocument&&)>& handler);

// Queries. Views point into the element's document.

// The first attribute named exactly `name`; failing that, when `name` has a colon, the first named
// exactly the part after it (so 'w:val' finds val in trees read with LocalName).
std::optional<std::string_view> xml_element_attr(XmlElement element, std::string_view name);
// Prefixes ignored; namespace declarations never match. See queries.cpp for the exact rule.
std::optional<std::string_view> xml_attr_ignoring_prefix(XmlElement element, std::string_view name);
// The attribute named exactly `name` read by xml_attr_bool; `default_` when absent or not a boolean.
bool xml_element_attr_bool(XmlElement element, std::string_view name, bool default_);
// The attribute named exactly `name` as an unsigned 32-bit decimal ("+" allowed, white space trimmed).
std::optional<std::uint32_t> xml_element_attr_u32(XmlElement element, std::string_view name);
// The element's own Text and CData children joined (not its descendants'); without copying when
// there is exactly one.
XmlMaybeOwned xml_element_text(XmlElement element);
// "1", "t", "true", "on" / "0", "f", "false", "off" after trimming Unicode white space; exact case.
std::optional<bool> xml_attr_bool(std::string_view text);
// An optional sign and decimal digits after trimming white space; nothing on overflow.
std::optional<std::int32_t> xml_parse_i32(std::string_view text);

}  // namespace loom::xml
