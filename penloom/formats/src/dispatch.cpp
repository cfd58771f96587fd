#include "penloom/formats/dispatch.hpp"

#include "loom/math/linear.hpp"
#include "loom/math/mathml.hpp"
#include "loom/odf/odt_reader.hpp"
#include "penloom/formats/comments_section.hpp"
#include "loom/latex/reader.hpp"
#include "loom/latex/writer.hpp"
#include "loom/html/writer.hpp"
#include "loom/markdown/writer.hpp"
#include "loom/rtf/reader.hpp"
#include "loom/rtf/writer.hpp"
#include "penloom/formats/html.hpp"
#include "penloom/formats/markdown.hpp"
#include "penloom/formats/mhtml.hpp"
#include "penloom/formats/model_bridge.hpp"
#include "penloom/formats/plain_text.hpp"
#include "penloom/formats/text_decoding.hpp"

namespace penloom::formats {

namespace {

bool one_of(std::string_view k, std::initializer_list<std::string_view> kinds) {
  for (std::string_view x : kinds)
    if (k == x) return true;
  return false;
}

bool is_text(std::string_view k) { return one_of(k, {"txt", "text"}); }
bool is_markdown(std::string_view k) { return one_of(k, {"md", "markdown"}); }
bool is_html(std::string_view k) { return one_of(k, {"htm", "html", "xhtml"}); }
bool is_mhtml(std::string_view k) { return one_of(k, {"mht", "mhtml"}); }
bool is_odt(std::string_view k) { return one_of(k, {"odt", "ott"}); }
bool is_latex(std::string_view k) { return one_of(k, {"tex", "ltx", "latex"}); }

// Kinds routed here whose reader or writer this build does not have yet.
std::string reading_not_available(std::string_view k) { return "opening ." + std::string(k) + " files is not available yet"; }
std::string writing_not_available(std::string_view k) { return "saving as ." + std::string(k) + " is not available yet"; }

ImportOutcome finished(loom::Result<doc::Document, std::string> r) {
  if (r) r->ensure_final_paragraphs();
  return r;
}

ImportOutcome unavailable(std::string_view k) { return loom::fail(reading_not_available(k)); }

loom::Result<doc::Document, std::string> rtf_import(std::span<const uint8_t> bytes) {
  auto shared = loom::rtf::rtf_read_document(bytes);
  if (!shared) return loom::fail(std::move(shared.error()));
  return wordmodel_to_document(std::move(*shared));
}

// OpenDocument text onto the caller's page (the page when the package defines none), then the
// margin fit of the OpenDocument road.
ImportOutcome odt_import(std::span<const uint8_t> bytes, const std::optional<doc::SectionProps>& section) {
  loom::Result<loom::wordmodel::WordDocument, std::string> shared = loom::fail(std::string());
  if (section) {
    auto page = wordmodel_section_for_import(*section);
    if (!page) return loom::fail(std::move(page.error()));
    shared = loom::odf::odt_read_document(bytes, *page);
  } else {
    shared = loom::odf::odt_read_document_with_defaults(bytes);
  }
  if (!shared) return loom::fail(std::move(shared.error()));
  return finished(wordmodel_to_document_odt(std::move(*shared)));
}

}  // namespace

std::string normalize_kind(std::string_view kind) {
  while (kind.starts_with('.')) kind.remove_prefix(1);
  std::string out(kind);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool formats_can_import(std::string_view kind_in) {
  const std::string k = normalize_kind(kind_in);
  return is_text(k) || is_mhtml(k) || k == "rtf" || is_latex(k) || is_html(k) || is_markdown(k) || is_odt(k);
}

bool formats_routes_import(std::string_view kind_in) {
  const std::string k = normalize_kind(kind_in);
  return is_text(k) || is_mhtml(k) || is_markdown(k) || is_html(k) || k == "rtf" || is_odt(k) || k == "fodt" || is_latex(k);
}

bool formats_can_export(std::string_view kind_in) {
  const std::string k = normalize_kind(kind_in);
  return is_text(k) || k == "rtf" || is_latex(k);
}

ImportOutcome formats_import_by_kind(std::string_view kind_in, std::span<const uint8_t> bytes) {
  const std::string k = normalize_kind(kind_in);
  if (is_text(k)) return finished(text_import(bytes));
  if (is_mhtml(k)) return finished(formats_read_mhtml_default_page(bytes));
  if (k == "rtf") return finished(rtf_import(bytes));
  if (is_latex(k)) {
    const std::string source = decode_text_bytes(bytes.first(std::min(bytes.size(), loom::latex::kMaxInputBytes)));
    return finished(wordmodel_to_document(loom::latex::latex_import_text(source)));
  }
  if (is_html(k)) return finished(formats_read_html(bytes, flow_default_page(), loom::html::null_resolver()));
  if (is_markdown(k)) return finished(formats_read_markdown(bytes, flow_default_page()));
  if (is_odt(k)) return odt_import(bytes, std::nullopt);
  // The single-file OpenDocument form joins here when its reader lands.
  if (k == "fodt") return unavailable(k);
  return std::nullopt;
}

ImportOutcome formats_import_document(std::string_view kind_in, std::span<const uint8_t> bytes,
                                      const doc::SectionProps& section) {
  const std::string k = normalize_kind(kind_in);
  if (is_text(k)) return finished(text_import_with_section(bytes, section));
  if (is_mhtml(k)) return finished(formats_read_mhtml(bytes, section));
  if (is_html(k)) return finished(formats_read_html(bytes, section, loom::html::null_resolver()));
  if (is_markdown(k)) return finished(formats_read_markdown(bytes, section));
  if (is_odt(k)) return odt_import(bytes, section);
  if (k == "fodt") return unavailable(k);
  return formats_import_by_kind(k, bytes);
}

ExportOutcome formats_export_document(std::string_view kind_in, const doc::Document& document) {
  const std::string k = normalize_kind(kind_in);
  if (is_text(k)) return text_export(document);
  if (k == "rtf") {
    auto shared = document_to_wordmodel(document);
    if (!shared) return loom::fail(std::move(shared.error()));
    const std::string rtf = loom::rtf::rtf_writer_entry(*shared, "Penloom");
    return Bytes(rtf.begin(), rtf.end());
  }
  if (is_latex(k)) {
    auto shared = document_to_wordmodel(document);
    if (!shared) return loom::fail(std::move(shared.error()));
    const std::string tex = loom::latex::latex_export(*shared);
    return Bytes(tex.begin(), tex.end());
  }
  if (is_markdown(k)) {
    auto shared = document_to_wordmodel(document);
    if (!shared) return loom::fail(std::move(shared.error()));
    const std::string md = loom::markdown::markdown_export(*shared);
    return Bytes(md.begin(), md.end());
  }
  if (is_html(k)) {
    auto shared = document_to_wordmodel(document);
    if (!shared) return loom::fail(std::move(shared.error()));
    const std::string page = loom::html::html_export(*shared);
    return Bytes(page.begin(), page.end());
  }
  if (is_odt(k) || k == "fodt")
    return loom::fail(writing_not_available(k));
  return std::nullopt;
}

ExportOutcome formats_save_as(std::string_view kind, const doc::Document& document, bool markup) {
  ExportOutcome out = formats_export_document(kind, document);
  if (!out || !markup || !*out) return out;
  return comments_append_section(normalize_kind(kind), document, std::move(**out));
}

bool formats_sniff_odt(std::span<const uint8_t> bytes) { return loom::odf::odt_sniff(bytes); }

std::string equation_text_to_mathml(std::string_view linear, bool display) {
  return loom::math::mathml_write_math(loom::math::unicodemath_read(linear), display, linear);
}

}  // namespace penloom::formats
