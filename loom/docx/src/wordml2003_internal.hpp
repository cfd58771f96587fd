#pragma once
// The Word 2003 converter's working types: the output tree, the in-memory package of written
// parts with its element budget, and the state of one conversion.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/docx/package.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx::w2003 {

// An output node: an element (name, attributes, children) or a text.
struct Node {
  bool is_text = false;
  std::string name;  // element name, or the text of a text node
  std::vector<std::pair<std::string, std::string>> attrs;
  std::vector<Node> children;

  static Node text(std::string t) {
    Node n;
    n.is_text = true;
    n.name = std::move(t);
    return n;
  }
  static Node element(std::string name, std::vector<std::pair<std::string, std::string>> attrs = {},
                      std::vector<Node> children = {}) {
    Node n;
    n.name = std::move(name);
    n.attrs = std::move(attrs);
    n.children = std::move(children);
    return n;
  }
};
using Nodes = std::vector<Node>;

void write_node(std::string& out, const Node& node);

struct Rel {
  std::string type, target;
  bool external = false;
};
using Rels = std::map<std::string, Rel>;

// Relationship types compare equal when equal, or equal in their last "/" segment.
bool same_type(std::string_view a, std::string_view b);

// The written parts, read back on demand under one element budget.
class Package {
 public:
  explicit Package(const std::vector<PackagePart>& parts);
  const std::string* find(std::string_view name) const;
  // The root of a part, or nothing when the package has no such part; malformed XML and the
  // budget are errors.
  Result<std::optional<xml::XmlElement>, DocxError> read_xml(std::string_view name);
  // The relationships of a part ("" for the package's own); none when it has no relationship part.
  Rels read_rels(std::string_view name);

 private:
  std::map<std::string, const std::string*, std::less<>> parts_;
  std::vector<std::unique_ptr<xml::XmlDocument>> trees_;
  uint64_t elements_left_;
};

enum class AnnotationKind : uint8_t { Bookmark, Comment, Revision };

struct Context {
  Package* package = nullptr;
  Rels main_rels, footnote_rels, endnote_rels, comment_rels;
  std::map<std::string, xml::XmlElement> footnotes, endnotes, comments;
  std::optional<xml::XmlElement> style_root, numbering_root;
  Nodes pending_pictures;
  std::map<std::string, std::string> picture_names;
  std::map<std::pair<AnnotationKind, std::string>, int64_t> annotation_ids;
  int64_t next_annotation = 0;
  int64_t next_shape = 1025;
  std::set<std::pair<int, std::string>> visited;  // (0 footnote, 1 endnote, 2 comment; id)
  std::map<std::pair<bool, std::string>, std::string> last_header_footer;  // (header?, type) -> part
  uint64_t inlined_stories = 0, inlined_bytes = 0;
  bool inside_story = false;
  bool budget_exceeded = false;
};

// Stories inlined per document, and the bytes of header and footer parts copied into sections.
inline constexpr uint64_t kMaxInlinedStories = 50'000;
inline constexpr uint64_t kHeaderFooterBudget = 67'108'864;

Nodes convert_element(Context& ctx, xml::XmlElement e, std::string_view parent, const Rels& rels, int depth);
Nodes convert_children(Context& ctx, xml::XmlElement e, const Rels& rels, std::string_view parent, int depth);

std::optional<std::string_view> attr(xml::XmlElement e, std::string_view name);
xml::XmlElement first_child(xml::XmlElement e, std::string_view name);

}  // namespace loom::docx::w2003
