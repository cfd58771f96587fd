#pragma once
// Bibliography sources: a `b:Sources` root (a custom XML part of a document, or a sources file
// on its own) into the shared model's source records and the selected citation style.
//
// Reading never fails: missing elements give empty texts and a source that nothing identifies
// is dropped. Sources already met (by tag, or by title and name when untagged) are dropped too,
// across every part that shares one `SourceDedupState`. At most `limit` sources come back from
// one call, and a package holds at most `kMaxBibliographySources`.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/docx/package.hpp"
#include "loom/wordmodel/document.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {

// Real bibliographies hold hundreds of sources; more is a hostile file.
inline constexpr std::size_t kMaxBibliographySources = 10'000;

struct SourceList {
  std::vector<wordmodel::Source> sources;
  std::optional<std::string> selected_style;
};

struct SourceDedupState {
  std::set<std::string, std::less<>> tags;
  std::set<std::pair<std::string, std::string>, std::less<>> titles;
};

SourceList bibliography_read_sources(xml::XmlElement root, SourceDedupState& seen, std::size_t limit);
// A standalone sources document; its root must be `b:Sources` in either bibliography namespace.
Result<SourceList, DocxError> bibliography_sources_from_xml(std::span<const uint8_t> bytes);

}  // namespace loom::docx
