#pragma once
// Embedded OpenDocument objects (formulas, charts, OLE objects) kept in the shared model: an
// `Embedded` whose element is `penloom:odf-object` (media type and OLE flag) with references
// into the document's part store, where the object's files sit under "odf-object/N/K" and its
// replacement picture under "odf-object/N/replacement". At most 1000 objects per document and
// 256 files per object.

#include <optional>
#include <string>
#include <string_view>

#include "loom/flow/types.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::flow {

inline constexpr unsigned kMaxOdfObjects = 1000;
inline constexpr std::size_t kMaxOdfFiles = 256;

// None only when every object number is taken.
std::optional<Arc<wm::Embedded>> odf_object_to_embedded(wm::WordDocument& doc, const FlowOdfObject& obj);
// None for another element, a missing part or an object without files.
std::optional<SharedOdfObject> odf_object_from_embedded(const wm::WordDocument& doc, const wm::Embedded& e);
std::optional<std::string> kept_attr_value(std::string_view xml, std::string_view name);

}  // namespace loom::flow
