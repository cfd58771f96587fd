// The export road: the product's document as a shared-model document.

#include "converters.hpp"
#include "loom/base/ascii.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"
#include "penloom/doc/document_json.hpp"

namespace penloom::docx {

namespace {

using namespace detail;

constexpr std::string_view kEmbeddedParts = "penloom:embedded.parts";
constexpr std::string_view kCustomXmlRoots = "penloom:customXml.roots";
constexpr std::string_view kCustomXmlType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";

// Removes every line of `text` whose field after the first tab names `part` (any letter case).
std::string without_part_lines(std::string_view text, std::string_view part, std::size_t field) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(start, stop - start);
    start = stop;
    std::string_view bare = line;
    if (bare.ends_with('\n')) bare.remove_suffix(1);
    if (bare.ends_with('\r')) bare.remove_suffix(1);
    std::size_t at = 0;
    for (std::size_t i = 0; i < field && at != std::string_view::npos; ++i) {
      at = bare.find('\t', at);
      if (at != std::string_view::npos) ++at;
    }
    if (at != std::string_view::npos) {
      const auto tab = bare.find('\t', at);
      const std::string_view name = bare.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at);
      if (loom::ascii_iequals(name, part)) continue;
    }
    out.append(line);
    if (!line.ends_with('\n')) out.push_back('\n');
  }
  return out;
}

std::string kept_text(const wm::KeptData& kept, std::string_view key) {
  const auto it = kept.find(std::string(key));
  return it == kept.end() ? std::string() : *it->second;
}

// Stores the fit state as its custom XML part: the bytes under the part's key, a "P" line in the
// embedded parts and a "D" root line, so the package writer stores and relates it once.
void add_fit_part(wm::KeptData& kept, const doc::FitState& state) {
  for (auto it = kept.begin(); it != kept.end();) {
    if (loom::ascii_iequals(it->first, kFitPartKey))
      it = kept.erase(it);
    else
      ++it;
  }
  std::string parts = without_part_lines(kept_text(kept, kEmbeddedParts), kFitPartKey, 1);
  parts += "P\t";
  parts += kFitPartKey;
  parts += '\t';
  parts += kFitPartContentType;
  parts += '\n';
  std::string roots = without_part_lines(kept_text(kept, kCustomXmlRoots), kFitPartKey, 2);
  roots += "D\t";
  roots += kCustomXmlType;
  roots += '\t';
  roots += kFitPartKey;
  roots += '\n';
  kept.insert_or_assign(std::string(kFitPartKey), loom::Arc<std::string>::make(fit_state_to_part(state)));
  kept.insert_or_assign(std::string(kEmbeddedParts), loom::Arc<std::string>::make(std::move(parts)));
  kept.insert_or_assign(std::string(kCustomXmlRoots), loom::Arc<std::string>::make(std::move(roots)));
}

}  // namespace

loom::Result<wm::WordDocument, DocxError> docx_bridge_to_wordmodel(const doc::Document& src) {
  wm::WordDocument out;
  Steps s;
  ExportContext cx;
  s.whole(src.settings, out.settings);
  s.whole(src.core, out.core);
  {
    wm::StyleSheet styles;
    s.whole(*src.styles, styles);
    if (!s.err) out.styles = loom::Arc<wm::StyleSheet>::make(std::move(styles));
    wm::Numbering numbering;
    s.whole(*src.numbering, numbering);
    if (!s.err) out.numbering = loom::Arc<wm::Numbering>::make(std::move(numbering));
  }
  s.whole(src.comments, out.comments);
  s.whole(src.revisions, out.revisions);
  s.whole(src.customProps, out.custom_props);
  s.whole(src.sources, out.sources);
  s.whole(src.footnoteSeparators, out.footnote_separators);
  s.whole(src.endnoteSeparators, out.endnote_separators);
  s.whole(src.lastSection, out.last_section);
  s.take(collect_blocks_export(src.body, cx), out.body);
  s.take(collect_parts_export(src.parts, cx), out.parts);
  s.take(collect_building_blocks_export(src.glossary, cx), out.glossary);
  picture_issues(s, src.missingPictures, out.picture_issues);
  if (s.err) return std::unexpected(std::move(*s.err));

  for (const auto& [name, bytes] : src.media) out.media.emplace(name, bytes);
  for (const auto& [name, bytes] : src.passthrough)
    out.passthrough.emplace(name, loom::Arc<std::string>::make(std::string(bytes->begin(), bytes->end())));
  if (src.fitState) add_fit_part(out.passthrough, *src.fitState);
  return out;
}

}  // namespace penloom::docx
