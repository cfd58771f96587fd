#include "loom/xml/error.hpp"

#include <fmt/format.h>

namespace loom::xml {

std::string XmlError::message() const {
  switch (kind) {
    case XmlErrorKind::TooLarge: return fmt::format("the XML is larger than {} bytes", limit);
    case XmlErrorKind::TooDeep: return fmt::format("XML elements are nested deeper than {} levels", limit);
    case XmlErrorKind::TooManyNodes: return fmt::format("the XML holds more than {} nodes", limit);
    case XmlErrorKind::TooManyElements: return fmt::format("the XML holds more than {} elements", limit);
    case XmlErrorKind::TooManyAttributesOnElement:
      return fmt::format("an XML element has more than {} attributes", limit);
    case XmlErrorKind::TooManyAttributes: return fmt::format("the XML holds more than {} attributes", limit);
    case XmlErrorKind::DoctypeRefused: return "the XML has a document type declaration, which is not accepted";
    case XmlErrorKind::UndefinedEntity:
      return fmt::format("the entity `&{};` at byte {} is not defined", text, position);
    case XmlErrorKind::InvalidUtf8: return fmt::format("the XML is not valid UTF-8 at byte {}", position);
    case XmlErrorKind::Malformed: return fmt::format("malformed XML at byte {}: {}", position, text);
    case XmlErrorKind::NoRoot: return "the XML has no root element";
  }
  return "the XML has no root element";
}

}  // namespace loom::xml
