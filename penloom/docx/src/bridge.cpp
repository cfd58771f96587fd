// The import road between the shared model and the product's document (the export road is in
// bridge_export.cpp).

#include <algorithm>

#include "converters.hpp"
#include "loom/base/ascii.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"
#include "penloom/doc/document_json.hpp"

namespace penloom::docx {

namespace {

using namespace detail;

std::optional<doc::FitState> read_fit_part(const wm::KeptData& kept) {
  // Package part names are compared without regard to case.
  auto it = kept.find(std::string(kFitPartKey));
  if (it == kept.end())
    it = std::find_if(kept.begin(), kept.end(), [](const auto& e) { return loom::ascii_iequals(e.first, kFitPartKey); });
  if (it == kept.end()) return std::nullopt;
  const std::string& text = *it->second;
  return fit_state_from_part(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

loom::Result<doc::Document, DocxError> docx_bridge_from_wordmodel(wm::WordDocument src) {
  doc::Document out;
  Steps s;
  ImportContext cx;
  s.whole(src.settings, out.settings);
  s.whole(src.core, out.core);
  {
    // The style list is written from a copy, so the source's sharing is left alone.
    doc::StyleSheet styles;
    s.whole(*src.styles, styles);
    if (!s.err) out.styles = loom::Arc<doc::StyleSheet>::make(std::move(styles));
    doc::Numbering numbering;
    s.whole(*src.numbering, numbering);
    if (!s.err) out.numbering = loom::Arc<doc::Numbering>::make(std::move(numbering));
  }
  s.whole(src.comments, out.comments);
  s.whole(src.revisions, out.revisions);
  s.whole(src.custom_props, out.customProps);
  s.whole(src.sources, out.sources);
  for (auto [from, to] : {std::pair{&src.footnote_separators, &out.footnoteSeparators},
                          std::pair{&src.endnote_separators, &out.endnoteSeparators}}) {
    for (auto [f, t] : {std::pair{&from->separator, &to->separator},
                        std::pair{&from->continuationSeparator, &to->continuationSeparator},
                        std::pair{&from->continuationNotice, &to->continuationNotice}}) {
      if (!*f || s.err) continue;
      doc::Blocks blocks;
      s.take(collect_blocks_import(**f, cx), blocks);
      if (!s.err) *t = std::move(blocks);
    }
  }
  s.whole(src.last_section, out.lastSection);
  s.take(collect_blocks_import(src.body, cx), out.body);
  s.take(collect_parts_import(src.parts, cx), out.parts);
  s.take(collect_building_blocks_import(src.glossary, cx), out.glossary);
  picture_issues(s, src.picture_issues, out.missingPictures);
  if (s.err) return std::unexpected(std::move(*s.err));

  out.media.clear();
  for (const auto& [name, bytes] : src.media) out.media.emplace(name, bytes);
  out.passthrough.clear();
  for (const auto& [name, text] : src.passthrough)
    out.passthrough.emplace(name, doc::MediaBytes::make(std::vector<uint8_t>(text->begin(), text->end())));
  out.fitState = read_fit_part(src.passthrough);
  return out;
}

loom::Result<doc::Document, std::string> doc_from_wordmodel(wm::WordDocument doc) {
  auto r = docx_bridge_from_wordmodel(std::move(doc));
  if (!r) return std::unexpected(r.error().message());
  return std::move(*r);
}

loom::Result<doc::Document, std::string> from_shared_model(wm::WordDocument doc) {
  return doc_from_wordmodel(std::move(doc));
}

}  // namespace penloom::docx
