#pragma once
// The validator's XML event reader: raw events over decoded part text, with namespace scopes.
//
// The checks need what a resolving reader hides: references left as separate events, the DOCTYPE
// as an event of its own, attribute values as written, and empty-element tags told apart from
// start tags. So the validator tokenises parts itself. Events are views into the text (nothing
// is copied); the reader keeps one name per open element to match end tags and one binding per
// namespace declaration in scope. Nesting is bounded at 65535 open elements and 256
// declarations per tag; the callers apply their own, smaller, budgets on top.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace penloom::validate {

enum class XmlEventKind : std::uint8_t {
  Start,
  Empty,
  End,
  Text,
  CData,
  Comment,
  Declaration,
  ProcessingInstruction,
  Doctype,
  Reference,
  Eof,
};

struct RawAttribute {
  std::string_view name;   // qualified name as written
  std::string_view value;  // between the quotes, not unescaped
};

struct XmlEvent {
  XmlEventKind kind = XmlEventKind::Eof;
  // Start, Empty, End: the element name; ProcessingInstruction: the target; Reference: the name
  // between "&" and ";" ("#x41" for a character reference).
  std::string_view name;
  // Text, CData, Comment: the content; ProcessingInstruction, Declaration: the rest after the
  // target; Doctype: everything after "<!DOCTYPE" up to the closing ">"; Start, Empty: the
  // attribute text after the name.
  std::string_view text;
  std::size_t position = 0;  // byte offset of the event in the text
};

// Splits attribute text into attributes. On malformed text returns the error and leaves the
// attributes read before it in `out`. Duplicate names are an error only when `check_duplicates`.
std::optional<std::string> parse_attributes(std::string_view text, std::vector<RawAttribute>& out,
                                            bool check_duplicates);

// Unescapes the five predefined entities and character references; false on anything else.
bool unescape_basic(std::string_view raw, std::string& out);

// The marker namespace of a declaration whose value could not be unescaped: no real declaration
// can produce it, since XML text cannot hold a zero byte.
inline constexpr std::string_view kUnresolvedNamespace{"\0unresolved", 11};

// The namespaces the checks ask about, recognised once per declaration so that elements compare
// a byte instead of a URI.
enum class Ns : std::uint8_t {
  Other,
  W,
  WStrict,
  Math,
  A,
  AStrict,
  R,
  RStrict,
  Mc,
  W14,
  VmlOffice,
  Vml,
  WpDrawing,
  ContentTypes,
  PackageRels,
  CustomProperties,
};
Ns namespace_id(std::string_view uri) noexcept;

struct Resolution {
  enum class Kind : std::uint8_t { Unbound, Bound, UnknownPrefix } kind = Kind::Unbound;
  Ns ns = Ns::Other;        // Bound
  std::string_view uri;     // Bound
  std::string_view prefix;  // UnknownPrefix (possibly empty)
};

class XmlEventReader {
 public:
  explicit XmlEventReader(std::string_view text);

  // The next event; false with `error` set on malformed input (the reader must not be read
  // again after that).
  bool next(XmlEvent& event, std::string& error);

  // The attributes of the last Start or Empty event, up to the first malformed one, and the
  // parse error if there was one.
  const std::vector<RawAttribute>& attributes() const noexcept { return attributes_; }
  const std::optional<std::string>& attribute_error() const noexcept { return attribute_error_; }

  // Element names: an unprefixed name takes the default namespace.
  Resolution resolve_element(std::string_view qname) const;
  // Attribute names: an unprefixed attribute is in no namespace.
  Resolution resolve_attribute(std::string_view qname) const;
  // The binding in scope for a prefix (empty: the default namespace), or nothing.
  std::optional<std::string_view> lookup(std::string_view prefix) const;

  std::size_t depth() const noexcept { return open_.size(); }
  std::string_view text() const noexcept { return text_; }

 private:
  struct Binding {
    std::string prefix;
    std::string uri;
    std::uint32_t level;
    Ns ns;
  };
  const Binding* find_binding(std::string_view prefix) const;
  bool fail(std::string& error, std::string message);
  bool read_markup(XmlEvent& event, std::string& error);
  bool declare(std::string& error);
  void pop_scope();

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<std::string_view> open_;
  std::vector<Binding> bindings_;
  std::uint32_t level_ = 0;
  bool pending_pop_ = false;
  std::vector<RawAttribute> attributes_;
  std::optional<std::string> attribute_error_;
  std::string scratch_;
  // The binding last found for a prefix, until the bindings change.
  mutable std::string_view cached_prefix_;
  mutable const Binding* cached_binding_ = nullptr;
  mutable bool cache_valid_ = false;
};

}  // namespace penloom::validate
