#pragma once
// The small text routines every layer of the XML library shares: input encoding, the document
// type pre-scan, references, line ends and the XML Name test.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "loom/xml/options.hpp"

namespace loom::xml {

// Text that is either a view of someone else's string or a string of its own; safe to move.
class XmlMaybeOwned {
 public:
  XmlMaybeOwned() = default;
  explicit XmlMaybeOwned(std::string_view view) : view_(view) {}
  explicit XmlMaybeOwned(std::string owned) : owned_text_(std::move(owned)), owned_(true) {}
  std::string_view view() const { return owned_ ? std::string_view(owned_text_) : view_; }
  operator std::string_view() const { return view(); }
  bool owned() const { return owned_; }

 private:
  std::string_view view_;
  std::string owned_text_;
  bool owned_ = false;
};

// The text to read: a view of the caller's input (without a UTF-8 byte-order mark), or UTF-8 made
// from UTF-16 input. Keep it (and the input it views) alive while reading.
using XmlInputText = XmlMaybeOwned;

// Recognises a byte-order mark or UTF-16 without one; never fails. An encoding named in the XML
// declaration is never consulted.
XmlInputText xml_detect_bom(std::string_view bytes);

// True when the input holds a document type declaration that `policy` refuses (always false for
// Ignore). One pass, no allocation; syntax errors are left to the reader.
bool xml_has_doctype(std::string_view bytes, XmlDoctypePolicy policy);

// The character named by the text between "&" and ";": the five predefined entities and numeric
// references to characters XML 1.0 allows. Nothing otherwise.
std::optional<char32_t> xml_resolve_reference(std::string_view name);

// Whether the text between "&" and ";" has the form of a reference: a Name, "#" and decimal
// digits, or "#x" and hexadecimal digits.
bool xml_is_reference_name(std::string_view name);

// Decoded text, or (under XmlEntityPolicy::Refuse) the name of the first undefined entity.
struct XmlUndefinedName {
  std::string name;
};
// In attribute mode tab, line feed, carriage return and CR LF become one space each.
std::variant<std::string, XmlUndefinedName> xml_decode_references(std::string_view text, bool attribute_mode,
                                                                  XmlEntityPolicy policy);
// Appending form, for readers that reuse a buffer: returns false (and the name in `undefined`) when
// an undefined entity is refused; `out` then holds a partial result.
bool xml_decode_references_into(std::string_view text, bool attribute_mode, XmlEntityPolicy policy,
                                 std::string& out, std::string* undefined);

// Text-mode decoding under Keep; cannot fail.
std::string xml_unescape(std::string_view text);

// CR LF and lone CR become LF. Returns the given text (no copy) when it holds no CR.
std::string_view xml_normalize_newlines(std::string_view text, std::string& storage);
std::string xml_normalize_newlines(std::string text);

// The Name production of XML 1.0 (fifth edition). Invalid UTF-8 is not a name.
bool xml_is_name(std::string_view text);

}  // namespace loom::xml
