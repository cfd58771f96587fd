// The tree builder: pull-reader events appended to a document under the tree limits.

#include "loom/xml/tree.hpp"

#include <algorithm>

#include "document_appender.hpp"
#include "loom/base/panic.hpp"
#include "loom/base/saturating.hpp"
#include "loom/xml/pull_reader.hpp"

namespace loom::xml {

namespace {

using detail::DocumentAppender;

// What 32-bit offsets reach: a document past it is refused as too large.
constexpr std::uint64_t kMostDocumentBytes = UINT32_MAX - 1;

class TreeBuilder {
 public:
  TreeBuilder(const XmlReadOptions& options, const std::vector<std::string>& names,
              const std::function<void(XmlDocument&&)>* handler)
      : o_(options), names_(names), handler_(handler) {}

  Result<XmlDocument, XmlError> build(std::string_view input);

 private:
  struct Open {
    DocumentAppender::Mark mark;       // where the document stood at its start
    std::uint32_t parent_last_child;  // the parent's last child at its start
    std::uint64_t nodes = 0, elements = 0, attributes = 0;  // the counters at its start
  };

  static std::unexpected<XmlError> too_large() {
    return std::unexpected(XmlError::limit_exceeded(XmlErrorKind::TooLarge, kMostDocumentBytes));
  }
  Result<void, XmlError> count_node() {
    nodes_ = loom::saturating_add(nodes_, 1);
    if (nodes_ > o_.max_nodes) return std::unexpected(XmlError::limit_exceeded(XmlErrorKind::TooManyNodes, o_.max_nodes));
    return {};
  }
  bool streamed(std::string_view name) const {
    return !names_.empty() && std::find(names_.begin(), names_.end(), name) != names_.end();
  }
  Result<void, XmlError> start(const XmlEvent& ev);
  Result<void, XmlError> close();
  Result<void, XmlError> text(std::string_view text) {
    bool created = false;
    if (!doc_.text(text, created)) return too_large();
    if (created) return count_node();
    return {};
  }
  Result<void, XmlError> leaf(XmlNodeKind kind, std::string_view text) {
    if (open_.empty()) return {};
    if (!doc_.leaf(kind, text)) return too_large();
    return count_node();
  }

  const XmlReadOptions& o_;
  const std::vector<std::string>& names_;
  const std::function<void(XmlDocument&&)>* handler_;
  DocumentAppender doc_;
  std::vector<Open> open_;
  bool root_ = false;
  std::uint64_t nodes_ = 0, elements_ = 0, attributes_ = 0;
};

Result<void, XmlError> TreeBuilder::start(const XmlEvent& ev) {
  Open entry{doc_.mark(), doc_.last_child(), nodes_, elements_, attributes_};
  elements_ = loom::saturating_add(elements_, 1);
  attributes_ = loom::saturating_add(attributes_, ev.attributes.size());
  if (elements_ > o_.max_elements)
    return std::unexpected(XmlError::limit_exceeded(XmlErrorKind::TooManyElements, o_.max_elements));
  if (attributes_ > o_.max_attributes)
    return std::unexpected(XmlError::limit_exceeded(XmlErrorKind::TooManyAttributes, o_.max_attributes));
  if (!doc_.start(ev.name)) return too_large();
  for (const XmlAttribute& a : ev.attributes)
    if (!doc_.attribute(a.name, a.value)) return too_large();
  open_.push_back(entry);
  return {};
}

Result<void, XmlError> TreeBuilder::close() {
  const Open top = open_.back();
  open_.pop_back();
  if (o_.drop_whitespace_text) {
    const std::uint64_t removed = doc_.drop_blank_text();
    nodes_ = nodes_ > removed ? nodes_ - removed : 0;
  }
  const std::uint32_t index = doc_.end();
  if (!open_.empty()) {
    const detail::DocumentData& d = doc_.document();
    if (open_.size() <= o_.stream_depth && streamed(d.name_text(d.node(index).text))) {
      nodes_ = top.nodes;
      elements_ = top.elements;
      attributes_ = top.attributes;
      XmlDocument handed = doc_.copy_subtree(index);
      doc_.drop_since(top.mark, top.parent_last_child);
      if (handler_ && *handler_) (*handler_)(std::move(handed));
      return {};
    }
    return count_node();  // stays in place as a child of its parent
  }
  root_ = true;
  return count_node();
}

Result<XmlDocument, XmlError> TreeBuilder::build(std::string_view input) {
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
      case XmlEventKind::Start:
        // Nothing after the root element is kept (a strict read goes on only to find faults).
        if (!root_) r = start(ev);
        break;
      case XmlEventKind::End:
        if (!open_.empty()) {
          r = close();
          if (r && open_.empty() && !o_.strict) done = true;
        }
        break;
      case XmlEventKind::Text: r = text(ev.text); break;
      case XmlEventKind::CData: r = o_.keep_cdata ? leaf(XmlNodeKind::CData, ev.text) : text(ev.text); break;
      case XmlEventKind::ProcessingInstruction:
        if (o_.keep_processing_instructions && !open_.empty()) {
          if (!doc_.processing_instruction(ev.name, ev.text)) return too_large();
          r = count_node();
        }
        break;
      case XmlEventKind::Comment:
        if (o_.keep_comments) r = leaf(XmlNodeKind::Comment, ev.text);
        break;
    }
    if (!r) return std::unexpected(std::move(r.error()));
  }
  while (!open_.empty()) {
    if (auto r = close(); !r) return std::unexpected(std::move(r.error()));
  }
  if (!root_) return std::unexpected(XmlError::no_root());
  return doc_.finish();
}

// A document built in code past what 32-bit offsets reach is a fault of its caller.
void check(bool appended) {
  if (!appended) loom::panic("an XML document built in code holds more than 4 GiB");
}

}  // namespace

Result<XmlDocument, XmlError> xml_parse_document(const XmlReadOptions& options, std::string_view input) {
  static const std::vector<std::string> none;
  return TreeBuilder(options, none, nullptr).build(input);
}

Result<XmlDocument, XmlError> xml_parse_document_streaming(const XmlReadOptions& options, std::string_view input,
                                                           const std::vector<std::string>& names,
                                                           const std::function<void(XmlDocument&&)>& handler) {
  return TreeBuilder(options, names, &handler).build(input);
}

XmlDocumentBuilder::XmlDocumentBuilder() : appender_(std::make_unique<DocumentAppender>()) {}
XmlDocumentBuilder::~XmlDocumentBuilder() = default;

XmlDocumentBuilder& XmlDocumentBuilder::start(std::string_view name) {
  check(appender_->start(name));
  return *this;
}
XmlDocumentBuilder& XmlDocumentBuilder::attribute(std::string_view name, std::string_view value) {
  if (!appender_->attribute(name, value)) loom::panic("an XML attribute added after its element's first child, or past 4 GiB");
  return *this;
}
XmlDocumentBuilder& XmlDocumentBuilder::text(std::string_view text) {
  bool created;
  check(appender_->text(text, created));
  return *this;
}
XmlDocumentBuilder& XmlDocumentBuilder::cdata(std::string_view text) {
  check(appender_->leaf(XmlNodeKind::CData, text));
  return *this;
}
XmlDocumentBuilder& XmlDocumentBuilder::comment(std::string_view text) {
  check(appender_->leaf(XmlNodeKind::Comment, text));
  return *this;
}
XmlDocumentBuilder& XmlDocumentBuilder::processing_instruction(std::string_view target, std::string_view content) {
  check(appender_->processing_instruction(target, content));
  return *this;
}
XmlDocumentBuilder& XmlDocumentBuilder::end() {
  appender_->end();
  return *this;
}
XmlDocument XmlDocumentBuilder::finish() { return appender_->finish(); }

}  // namespace loom::xml
