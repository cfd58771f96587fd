// The tree builder: pull-reader events gathered into an element tree under the tree limits.

#include "loom/xml/tree.hpp"

#include <algorithm>
#include <iterator>

namespace loom::xml {

namespace {

inline std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r = a + b;
  return r < a ? ~std::uint64_t{0} : r;
}

inline bool is_blank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

class TreeBuilder {
 public:
  TreeBuilder(const XmlReadOptions& options, const std::vector<std::string>& names,
              const std::function<void(XmlElement&&)>* handler)
      : o_(options), names_(names), handler_(handler) {}

  Result<XmlTree, XmlError> build(std::string_view input);

 private:
  // An open element lives in nodes_ at `index`, followed by the children gathered so far, so that
  // nothing is moved until the element is closed.
  struct Open {
    std::size_t index = 0;
    std::uint64_t nodes = 0, elements = 0, attributes = 0;  // the counters at its start
  };

  Result<void, XmlError> count_node() {
    nodes_ = add_saturating(nodes_, 1);
    if (nodes_ > o_.max_nodes) return std::unexpected(XmlError::limit_exceeded(XmlErrorKind::TooManyNodes, o_.max_nodes));
    return {};
  }
  bool streamed(std::string_view name) const {
    return !names_.empty() && std::find(names_.begin(), names_.end(), name) != names_.end();
  }
  Result<void, XmlError> start(XmlEvent& ev);
  Result<void, XmlError> close();
  Result<void, XmlError> text(std::string& text);
  Result<void, XmlError> add_child(XmlNode node) {
    if (open_.empty()) return {};
    flush_text();
    if (auto r = count_node(); !r) return r;
    nodes_list_.push_back(std::move(node));
    return {};
  }
  // The text gathered since the last node, as one Text node of exactly its size.
  void flush_text() {
    if (!text_open_) return;
    text_open_ = false;
    nodes_list_.emplace_back(XmlText{std::string(text_)});
  }

  const XmlReadOptions& o_;
  const std::vector<std::string>& names_;
  const std::function<void(XmlElement&&)>* handler_;
  std::vector<Open> open_;
  std::vector<XmlNode> nodes_list_;  // the open elements, each followed by its children so far
  std::optional<XmlElement> root_;
  std::uint64_t nodes_ = 0, elements_ = 0, attributes_ = 0;
  // Adjacent text pieces (runs, references, CDATA read as text) are joined here first, so that
  // each Text node is allocated once.
  std::string text_;
  bool text_open_ = false;
};

Result<void, XmlError> TreeBuilder::start(XmlEvent& ev) {
  flush_text();
  Open entry;
  entry.nodes = nodes_;
  entry.elements = elements_;
  entry.attributes = attributes_;
  elements_ = add_saturating(elements_, 1);
  attributes_ = add_saturating(attributes_, ev.attributes.size());
  if (elements_ > o_.max_elements)
    return std::unexpected(XmlError::limit_exceeded(XmlErrorKind::TooManyElements, o_.max_elements));
  if (attributes_ > o_.max_attributes)
    return std::unexpected(XmlError::limit_exceeded(XmlErrorKind::TooManyAttributes, o_.max_attributes));
  entry.index = nodes_list_.size();
  XmlElement& element = std::get<XmlElement>(nodes_list_.emplace_back(std::in_place_type<XmlElement>));
  element.name = std::move(ev.name);
  element.attributes = std::move(ev.attributes);
  open_.push_back(entry);
  return {};
}

Result<void, XmlError> TreeBuilder::close() {
  flush_text();
  const Open top = open_.back();
  open_.pop_back();
  XmlElement& element = std::get<XmlElement>(nodes_list_[top.index]);
  auto first = nodes_list_.begin() + static_cast<std::ptrdiff_t>(top.index + 1);
  if (o_.drop_whitespace_text) {
    bool has_element = false, blank = true;
    for (auto it = first; it != nodes_list_.end(); ++it) {
      if (it->element()) has_element = true;
      else if (auto* t = std::get_if<XmlText>(&*it)) blank = blank && is_blank(t->text);
      else if (auto* c = std::get_if<XmlCData>(&*it)) blank = blank && is_blank(c->text);
    }
    if (has_element && blank) {
      auto kept = std::remove_if(first, nodes_list_.end(), [](const XmlNode& n) { return std::holds_alternative<XmlText>(n); });
      std::uint64_t removed = static_cast<std::uint64_t>(nodes_list_.end() - kept);
      nodes_list_.erase(kept, nodes_list_.end());
      first = nodes_list_.begin() + static_cast<std::ptrdiff_t>(top.index + 1);
      nodes_ = nodes_ > removed ? nodes_ - removed : 0;
    }
  }
  if (first != nodes_list_.end()) {
    element.children.reserve(static_cast<std::size_t>(nodes_list_.end() - first));
    for (auto it = first; it != nodes_list_.end(); ++it) element.children.push_back(std::move(*it));
    nodes_list_.erase(first, nodes_list_.end());
  }
  // Now the element is the last entry of nodes_list_.

  if (!open_.empty()) {
    if (open_.size() <= o_.stream_depth && streamed(element.name)) {
      nodes_ = top.nodes;
      elements_ = top.elements;
      attributes_ = top.attributes;
      XmlElement handed = std::move(element);
      nodes_list_.pop_back();
      if (handler_ && *handler_) (*handler_)(std::move(handed));
      return {};
    }
    return count_node();  // stays in place as a child of its parent
  }
  if (auto r = count_node(); !r) return r;
  root_ = std::move(element);
  nodes_list_.pop_back();
  return {};
}

Result<void, XmlError> TreeBuilder::text(std::string& text) {
  if (open_.empty()) return {};
  if (!text_open_) {
    XmlText* last = nodes_list_.size() > open_.back().index + 1 ? std::get_if<XmlText>(&nodes_list_.back()) : nullptr;
    if (last) {
      // Text that continues after a streamed element: the node is already counted.
      text_ = std::move(last->text);
      nodes_list_.pop_back();
    } else {
      if (auto r = count_node(); !r) return r;
      text_.clear();
    }
    text_open_ = true;
  }
  text_.append(text);
  return {};
}

Result<XmlTree, XmlError> TreeBuilder::build(std::string_view input) {
  if (input.size() > o_.max_bytes) return std::unexpected(XmlError::limit_exceeded(XmlErrorKind::TooLarge, o_.max_bytes));
  if (xml_has_doctype(input, o_.doctype)) return std::unexpected(XmlError::doctype_refused());
  XmlPullReader reader(o_, input);
  reader.set_report_end_names(false);
  XmlEvent ev;
  bool done = false;
  while (!done) {
    auto more = reader.next_into(ev);
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) break;
    Result<void, XmlError> r;
    switch (ev.kind) {
      case XmlEventKind::Start: r = start(ev); break;
      case XmlEventKind::End:
        if (!open_.empty()) {
          r = close();
          if (r && open_.empty() && !o_.strict) done = true;
        }
        break;
      case XmlEventKind::Text: r = text(ev.text); break;
      case XmlEventKind::CData:
        r = o_.keep_cdata ? add_child(XmlCData{std::move(ev.text)}) : text(ev.text);
        break;
      case XmlEventKind::ProcessingInstruction:
        if (o_.keep_processing_instructions) r = add_child(XmlProcessingInstruction{std::move(ev.name), std::move(ev.text)});
        break;
      case XmlEventKind::Comment:
        if (o_.keep_comments) r = add_child(XmlComment{std::move(ev.text)});
        break;
    }
    if (!r) return std::unexpected(std::move(r.error()));
  }
  while (!open_.empty()) {
    if (auto r = close(); !r) return std::unexpected(std::move(r.error()));
  }
  if (!root_) return std::unexpected(XmlError::no_root());
  return std::move(*root_);
}

// Past this many levels a subtree is released from one flat list instead of by recursion.
constexpr unsigned kRecursiveReleaseDepth = 200;

void release_flat(std::vector<XmlNode>& children) {
  std::vector<XmlNode> pending = std::move(children);
  while (!pending.empty()) {
    XmlNode last = std::move(pending.back());
    pending.pop_back();
    if (XmlElement* child = last.element()) {
      for (XmlNode& grandchild : child->children) pending.push_back(std::move(grandchild));
      child->children.clear();
    }
  }
}

// Asks for the first bytes of a block to be brought into the cache.
inline void prefetch_block(const void* block, std::size_t bytes) {
  constexpr std::size_t kLine = 64, kMostBytes = 1024;
  const char* p = static_cast<const char*>(block);
  for (std::size_t offset = 0; offset < bytes && offset < kMostBytes; offset += kLine) __builtin_prefetch(p + offset);
}

// Releases what the children of one element own, then the children themselves. The blocks are
// freed in the order they were allocated (an element's attributes, what its children own in
// document order, its list of children), so that each freed block mostly merges with the one freed
// just before it, whose bookkeeping is still in the cache. Releasing is bound by memory latency
// (each element's lists are separate blocks), so the lists of the children a few places ahead are
// fetched while the current one is released.
void release_children(std::vector<XmlNode>& children, unsigned depth) {
  if (depth >= kRecursiveReleaseDepth) return release_flat(children);
  constexpr std::size_t kAhead = 4;
  XmlNode* data = children.data();
  const std::size_t n = children.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      if (const XmlElement* ahead = data[i + kAhead].element()) {
        prefetch_block(ahead->attributes.data(), ahead->attributes.size() * sizeof(XmlAttribute));
        prefetch_block(ahead->children.data(), ahead->children.size() * sizeof(XmlNode));
      }
    }
    if (XmlElement* child = data[i].element()) {
      std::vector<XmlAttribute>().swap(child->attributes);
      if (!child->children.empty()) release_children(child->children, depth + 1);
      std::vector<XmlNode>().swap(child->children);
    } else if (auto* text = std::get_if<XmlText>(&data[i])) {
      std::string().swap(text->text);
    }
  }
  children.clear();  // only shells are left
}

}  // namespace

XmlNode::~XmlNode() {
  // Every subtree with children is released here, in depth-bounded order, so the shells that the
  // release leaves behind end with nothing to do.
  XmlElement* e = element();
  if (e && !e->children.empty()) release_children(e->children, 0);
}

Result<XmlTree, XmlError> xml_parse_document(const XmlReadOptions& options, std::string_view input) {
  static const std::vector<std::string> none;
  return TreeBuilder(options, none, nullptr).build(input);
}

Result<XmlTree, XmlError> xml_parse_document_streaming(const XmlReadOptions& options, std::string_view input,
                                                       const std::vector<std::string>& names,
                                                       const std::function<void(XmlElement&&)>& handler) {
  return TreeBuilder(options, names, &handler).build(input);
}

}  // namespace loom::xml
