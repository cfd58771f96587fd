// The two roads between the product's document and the shared model.

#include <algorithm>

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

// Converts one whole record into `out`; the first failure is kept in `err` and later calls do
// nothing, so a road reads as its list of steps.
struct Steps {
  std::optional<DocxError> err;
  template <class To, class From> void whole(const From& from, To& out) {
    if (err) return;
    auto r = shared_model_convert<To>(from);
    if (r)
      out = std::move(*r);
    else
      err = std::move(r.error());
  }
  template <class T> void take(Res<T> r, T& out) {
    if (err) return;
    if (r)
      out = std::move(*r);
    else
      err = std::move(r.error());
  }
};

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

std::optional<doc::FitState> read_fit_part(const wm::KeptData& kept) {
  // Package part names are compared without regard to case.
  auto it = kept.find(std::string(kFitPartKey));
  if (it == kept.end())
    it = std::find_if(kept.begin(), kept.end(), [](const auto& e) { return loom::ascii_iequals(e.first, kFitPartKey); });
  if (it == kept.end()) return std::nullopt;
  const std::string& text = *it->second;
  return fit_state_from_part(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The missing-picture record: entries one by one through their JSON form, the count and the cut
// flag copied.
template <class To, class From> void picture_issues(Steps& s, const From& from, To& to) {
  if (s.err) return;
  decltype(to.entries) entries;
  entries.reserve(from.entries.size());
  for (const auto& e : from.entries) {
    s.whole(e, entries.emplace_back());
    if (s.err) return;
  }
  to.entries = std::move(entries);
  to.total = from.total;
  to.truncated = from.truncated;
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

loom::Result<doc::Document, std::string> doc_from_wordmodel(wm::WordDocument doc) {
  auto r = docx_bridge_from_wordmodel(std::move(doc));
  if (!r) return std::unexpected(r.error().message());
  return std::move(*r);
}

loom::Result<doc::Document, std::string> from_shared_model(wm::WordDocument doc) {
  return doc_from_wordmodel(std::move(doc));
}

}  // namespace penloom::docx
