#pragma once
// The one error type of the XML library. Every read stops at its first error and returns it.

#include <cstdint>
#include <string>
#include <utility>

namespace loom::xml {

enum class XmlErrorKind : std::uint8_t {
  TooLarge = 0,                    // limit
  TooDeep = 1,                     // limit
  TooManyNodes = 2,                // limit
  TooManyElements = 3,             // limit
  TooManyAttributesOnElement = 4,  // limit
  TooManyAttributes = 5,           // limit
  DoctypeRefused = 6,              // nothing
  UndefinedEntity = 7,             // position, entity name (in `text`)
  InvalidUtf8 = 8,                 // position
  Malformed = 9,                   // position, message (in `text`)
  NoRoot = 10,                     // nothing
};

// Positions are byte offsets into the text read: the input after a UTF-8 byte-order mark, or the
// UTF-8 made from UTF-16 input.
struct XmlError {
  XmlErrorKind kind = XmlErrorKind::NoRoot;
  std::uint64_t limit = 0;     // the limit exceeded (TooLarge .. TooManyAttributes)
  std::uint64_t position = 0;  // UndefinedEntity, InvalidUtf8, Malformed
  std::string text;            // the entity name (UndefinedEntity) or the message (Malformed)

  static XmlError limit_exceeded(XmlErrorKind kind, std::uint64_t limit) { return {kind, limit, 0, {}}; }
  static XmlError doctype_refused() { return {XmlErrorKind::DoctypeRefused, 0, 0, {}}; }
  static XmlError undefined_entity(std::uint64_t position, std::string name) {
    return {XmlErrorKind::UndefinedEntity, 0, position, std::move(name)};
  }
  static XmlError invalid_utf8(std::uint64_t position) { return {XmlErrorKind::InvalidUtf8, 0, position, {}}; }
  static XmlError malformed(std::uint64_t position, std::string message) {
    return {XmlErrorKind::Malformed, 0, position, std::move(message)};
  }
  static XmlError no_root() { return {XmlErrorKind::NoRoot, 0, 0, {}}; }

  // The display text, e.g. "malformed XML at byte 12: more than one root element".
  std::string message() const;
  bool operator==(const XmlError&) const = default;
};

inline std::string xml_error_display(const XmlError& error) { return error.message(); }

}  // namespace loom::xml
