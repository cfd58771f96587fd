#pragma once
// The state of one DOCX read, shared by the package walk and the story readers.

#include <cstdint>
#include <map>
#include <span>
#include <tuple>
#include <unordered_map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/docx/props_reader.hpp"
#include "loom/docx/text_box_chains.hpp"
#include "loom/docx/reader.hpp"
#include "loom/opc/content_types.hpp"
#include "loom/opc/relationships.hpp"
#include "loom/wordmodel/document.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx::read {

namespace wm = wordmodel;

inline constexpr std::string_view kTarget = "loom_docx::read";
// Wrappers (`w:customXml`, `w:smartTag`, `w:ins`, `mc:AlternateContent` ...) opened around runs
// inside one paragraph.
inline constexpr int kMaxInlineDepth = 32;

// A package part kept whole for the writers, with the relationships kept with it.
struct KeptRel {
  std::string id, type, target;
  bool external = false;
};
struct KeptPart {
  std::string content_type;
  std::vector<KeptRel> rels;
};

struct Reader {
  PackageBudget* package = nullptr;  // nothing for a bare document part
  DocxReadLimits limits;
  wm::WordDocument doc;
  DocxReadContext props;  // what the property readers consult
  std::string main_part;
  std::string current_part;
  opc::OpcRels main_rels;
  // Header and footer parts already read, by part name: a part referenced twice is read once.
  std::map<std::string, uint32_t> story_by_name;
  std::map<std::string, uint32_t> footnote_ids, endnote_ids;  // note id as written -> part
  std::map<std::string, uint32_t> comment_ids;
  // Bookmark names by id as written, for the ends that name only the id.
  std::map<std::string, std::string> bookmark_names;
  uint64_t story_parts = 0;
  std::map<std::string, std::string> media_by_part;  // stored part name -> media name
  uint32_t text_box_depth = 0;
  std::vector<TextBoxLink> text_box_links;  // chained text boxes met, linked at the end
  // While a header or footer story is read: floating VML objects stay outside table cells, and
  // a text watermark shape becomes the document's watermark.
  bool in_header_story = false;
  // Move ranges open per kind (0 moves-from, 1 moves-to): (id, name) in start order; and the
  // range marks met per move name (bits: from start, from end, to start, to end).
  std::vector<std::pair<std::string, std::string>> open_moves[2];
  std::map<std::string, uint8_t> move_register;
  // The name of the move range of each kind last ended in the paragraph being read.
  std::optional<std::string> ended_moves[2];
  void move_range(xml::XmlElement marker);
  // Formats met lately: runs of equal formats share one record, as the model wants, and the
  // reader allocates once per distinct format rather than once per run.
  std::vector<loom::Shared<wm::CharProps>> recent_formats;
  std::size_t next_format_slot = 0, last_format = 0;
  std::optional<loom::Shared<wm::CharProps>> plain_format;
  loom::Shared<wm::CharProps> share_format(wm::CharProps props);
  // Run formats by the markup of their `w:rPr` (names and values of the whole subtree): most runs
  // of a document repeat a few property sets, which are then read once. Only runs outside any
  // wrapper that adds formatting use it, so the format depends on the markup alone.
  std::unordered_map<std::string, loom::Shared<wm::CharProps>> run_formats;
  std::string run_format_key;  // scratch: the key of the `w:rPr` being looked up
  // The key of a `w:rPr` into `run_format_key`; false when the subtree is too large to be worth it.
  bool make_run_format_key(xml::XmlElement rpr);
  // Distinct revision records by their fields, to their position in the document's list.
  std::map<std::tuple<std::string, std::string, std::string, std::string, std::string>, uint32_t> revision_index;
  uint32_t revision(std::string_view kind, xml::XmlElement change, std::optional<std::string> move_name = std::nullopt);
  // Parts kept whole, by name.
  std::map<std::string, KeptPart> kept_parts;
  // The package's content types, read when first needed.
  std::optional<opc::OpcContentTypes> content_types;
  // Bytes of comment extension markup that may still be kept (16 MiB a read).
  uint64_t comment_markup_left = 16u << 20;
  // Bytes of drawing click-link targets that may still be kept (64 MiB a read).
  uint64_t link_bytes_left = 0x4000000;
  // Chart parts already read, by part name: the chart record when the part holds one.
  std::map<std::string, std::optional<wm::ChartSpec>> chart_specs;
  // Nested complex fields open in the current paragraph.
  int field_depth = 0;
  // Set by the styles part when it marks no table style as default: tables then have no cell
  // margins unless they or their style give some.
  bool no_default_table_style = false;
};

// Parses a part of the package, charged to its element budget; nothing when absent. Names carry
// the reader's prefixes, or, `names_as_written`, the part's own with its declarations.
Result<std::optional<xml::XmlDocument>, DocxError> read_part_xml(PackageBudget& package, std::string_view name,
                                                                  bool names_as_written = false);
// The same over bytes in hand, charging `elements_left`.
Result<xml::XmlDocument, DocxError> parse_part_bytes(std::string_view bytes, std::string_view name,
                                                     uint64_t& elements_left, uint64_t elements_total,
                                                     bool names_as_written = false);

// The blocks of one story element's children (`w:body`, `w:hdr`, `w:tc`, `w:txbxContent` ...).
wm::BlockList read_blocks(Reader& r, xml::XmlElement story, const opc::OpcRels& rels, uint64_t depth);

// A `w:altChunk`: the blocks of a nested package appended to `out`.
void read_alt_chunk(Reader& r, xml::XmlElement chunk, const opc::OpcRels& rels, std::vector<wm::BlockRef>& out,
                    uint64_t depth);

// The media name of a picture relationship, its bytes added to the document's media once.
std::optional<std::string> resolve_picture(Reader& r, const opc::OpcRels& rels, std::string_view rel_id);

// A `w:ruby`: nothing when its base is empty; its base as plain text when it has no guide text;
// otherwise a ruby object. `props` are the base's, with the link and revisions of the enclosing
// run (`run_props`).
struct RubyRead {
  wm::CharProps props;
  std::string text;
  std::optional<wm::ObjRuby> object;
};
std::optional<RubyRead> read_ruby(Reader& r, xml::XmlElement ruby, const wm::CharProps& run_props);

// Keeps a part and every internal part reachable from it through relationships (false when the
// part may not or cannot be kept); `keep_part_bytes` admits the one part alone.
bool keep_part(Reader& r, std::string_view name);
bool keep_part_bytes(Reader& r, std::string_view name);
// An element as standalone XML with the relationships it uses, the parts they reach kept; nothing
// when it cannot be kept whole. `extra_ids`: relationships kept with it though it does not name them.
std::optional<Arc<wm::Embedded>> keep_element(Reader& r, xml::XmlElement e, const opc::OpcRels& rels,
                                              std::span<const std::string> extra_ids = {});
// An element as standalone XML declaring the reader's namespaces; nothing when it uses a
// namespace the reader does not know or is too large.
std::optional<std::string> keep_element_xml(xml::XmlElement e);
// An alternate content's chosen branch and its fallback kept together as one
// `mc:AlternateContent` (the parts they reach kept); nothing when they cannot be kept whole.
std::optional<Arc<wm::Embedded>> keep_alternate(Reader& r, xml::XmlElement choice, xml::XmlElement fallback,
                                                const opc::OpcRels& rels);
// The kept-parts registry into the document's kept data.
void write_kept_parts(Reader& r);
// Custom XML parts and parts of kinds the reader does not model, kept whole and listed by the
// relationships that reach them (package ones "P", main part ones "D").
void keep_custom_xml_roots(Reader& r, const opc::OpcRels& package_rels);
void keep_unmodelled_roots(Reader& r, const opc::OpcRels& package_rels, xml::XmlElement main_root);
// The roman fonts of the font table; the theme font languages and colour mapping of the settings.
void read_font_table(Reader& r, std::string_view part);
void read_theme_settings(Reader& r, std::string_view part);
// The theme's east-Asian and complex-script faces and per-script fonts, as kept text for the
// writers ("penloom:theme.fonts").
void keep_theme_fonts(Reader& r, xml::XmlElement font_scheme);
// The parts the macro project relates to, kept for the writers.
void read_vba_related(Reader& r, std::string_view project);

wm::ContentControl read_control_props(Reader& r, xml::XmlElement sdt_pr, bool block);

// The styles part into the document's style sheet.
void read_styles(Reader& r, xml::XmlElement root);
// The default cell margins (top, left, bottom, right) of a table with the given style.
wm::Sides4 docx_table_style_cell_margins(const wm::StyleSheet& sheet, bool no_default_table_style,
                                         std::optional<std::string_view> style);
// Without a default table style, a table whose own props and style give no cell margins gets
// explicit zero margins.
void docx_table_zero_margins(const wm::StyleSheet& sheet, bool no_default_table_style, wm::TableProps& props);
// The building blocks of a glossary part.
std::vector<wm::BuildingBlock> read_glossary(Reader& r, xml::XmlElement root, const opc::OpcRels& rels);
// The custom document properties part.
std::vector<wm::CustomProp> read_custom_properties(xml::XmlElement root);

// The numbering part into the document's numbering, replacing it.
void read_numbering(Reader& r, xml::XmlElement root);

// A header or footer part by relationship id; the story id, or nothing.
std::optional<uint32_t> read_header_footer(Reader& r, const opc::OpcRels& rels, std::string_view rel_id, bool footer);

}  // namespace loom::docx::read
