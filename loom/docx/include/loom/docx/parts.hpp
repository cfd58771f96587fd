#pragma once
// The part writers of a WordprocessingML package: styles, theme, document properties, the font
// table, and the revision attributes their change records carry. Each gives the complete text
// of one part (declaration, root element with its namespaces, children); none fails.

#include <cstdint>
#include <string>
#include <vector>

#include "loom/docx/xml_writer.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::docx {

// What the part writers of one package write share: the document and the counter from which
// revision ids are drawn.
struct PartWriterContext {
  const wordmodel::WordDocument* doc = nullptr;
  uint32_t next_revision_id = 0;
};

// "w:id", "w:author", "w:date" of revision `rev` of the document (author and date as far as
// known and not removed by the document's privacy settings).
std::vector<XmlOwnedAttr> docx_revision_attrs(PartWriterContext& ctx, uint32_t rev);

std::string write_styles_part(PartWriterContext& ctx, const wordmodel::StyleSheet& sheet);
// The stored name of a style: lower-case names for the built-in display names.
std::string docx_style_stored_name(std::string_view name);

std::string docx_write_theme(const wordmodel::WordDocument& doc);
std::string docx_write_core_props(const wordmodel::WordDocument& doc);
std::string docx_write_app_props(const wordmodel::WordDocument& doc);
// The same with the body's word and paragraph counts already made (the package writer counts
// while it writes the body).
std::string docx_write_app_props(const wordmodel::WordDocument& doc, uint64_t words, uint64_t paragraphs);
// Words of a paragraph: runs of characters between white space; object markers separate words.
uint64_t docx_paragraph_words(const wordmodel::Paragraph& p);
// The generated font table, or an empty text when no style, default or run names a font.
std::string docx_write_font_table(const wordmodel::WordDocument& doc);

// The numbering part: every abstract definition (at most nine levels), then every instance with
// its start and level overrides.
std::string write_numbering_part(const wordmodel::Numbering& numbering);
// One "w:lvl" element.
void write_numbering_level(std::string& out, uint32_t index, const wordmodel::Level& level);

// "docProps/custom.xml": one property per record with a name, numbered from 2; raw values that
// do not parse are left out (their number stays used), unknown kinds written as text.
std::string docx_write_custom_props(const std::vector<wordmodel::CustomProp>& props);
// "customXml/item1.xml": the bibliography sources in the bibliography schema, and its
// properties part "customXml/itemProps1.xml" (always the same text).
std::string docx_write_bibliography(const wordmodel::WordDocument& doc);
std::string docx_write_bibliography_item_props();
// The model's source kind of a "b:SourceType".
std::string docx_source_kind_from_type(std::string_view type);
// One "b:NameList" of persons separated by ";" ("Last, First Middle" or "Last").
void docx_write_name_list(std::string& out, std::string_view persons);

// The fingerprint of a list of building blocks (16 lower-case hexadecimal digits of a 64-bit
// FNV-1a hash of their JSON form): the reader stores it as "penloom:glossary.read", and the
// glossary is written from the model when it no longer matches (compared ignoring letter case).
std::string docx_glossary_fingerprint(const std::vector<wordmodel::BuildingBlock>& glossary);
bool docx_glossary_changed(const wordmodel::WordDocument& doc);

// Kept-data records: lines split at their first three tabs into four fields.
std::vector<std::array<std::string_view, 4>> kept_records_split(std::string_view text);

}  // namespace loom::docx

namespace loom::docx {

// The settings part; `attached_template_id` is the relationship id of the attached template
// when the caller added one.
std::string docx_write_settings(const wordmodel::WordDocument& doc, bool has_footnotes, bool has_endnotes,
                                std::optional<std::string_view> attached_template_id,
                                std::optional<std::string_view> mail_merge = std::nullopt);

}  // namespace loom::docx
