// The package walk: relationships, the main part, the optional parts around it (theme, styles,
// settings, notes, comments, headers and footers, core properties) and the finishing fix-ups.
#include <algorithm>
#include <cctype>
#include <set>
#include <fmt/format.h>

#include "loom/base/enum_names.hpp"
#include "loom/base/log.hpp"
#include "loom/docx/namespaces.hpp"
#include "loom/docx/bibliography.hpp"
#include "loom/docx/parts.hpp"
#include "loom/docx/values.hpp"
#include "loom/docx/toc.hpp"
#include "loom/docx/extension_markup.hpp"
#include "read_internal.hpp"
#include "settings_mail_merge.hpp"

namespace loom::docx {

using read::Reader;
namespace wm = wordmodel;

namespace read {

Result<xml::XmlDocument, DocxError> parse_part_bytes(std::string_view bytes, std::string_view name,
                                                     uint64_t& elements_left, uint64_t elements_total,
                                                     bool names_as_written) {
  xml::XmlReadOptions options = xml::xml_default_options();
  const uint64_t allowed = std::min(elements_left, kDocxPartElementLimit);
  options.max_elements = allowed;
  options.max_nodes = 2 * kDocxPartElementLimit;
  options.keep_namespace_declarations = true;
  // Names carry the canonical prefix of their namespace, whatever prefixes the part chose.
  options.name_mode = names_as_written ? xml::XmlNameMode::AsWritten : xml::XmlNameMode::Canonical;
  if (!names_as_written) options.namespace_table = &docx_reader_namespaces();
  options.keep_cdata = names_as_written;  // markup kept as text keeps its CDATA sections
  auto parsed = xml::xml_parse_document(options, bytes);
  if (!parsed) {
    const auto& e = parsed.error();
    if (e.kind == xml::XmlErrorKind::TooManyElements && allowed < kDocxPartElementLimit)
      return std::unexpected(DocxError{DocxError::Kind::LimitExceeded,
                                       fmt::format("more than {} XML elements, {} left of the package's {} budget",
                                                   allowed, elements_left, elements_total)});
    const bool limit = e.kind <= xml::XmlErrorKind::TooManyAttributes;
    return std::unexpected(DocxError{limit ? DocxError::Kind::LimitExceeded : DocxError::Kind::MalformedXml,
                                     fmt::format("{}: {}", name, e.message())});
  }
  // Text nodes are charged too: the tree holds no separate element count.
  const uint64_t count = parsed->node_count();
  elements_left -= std::min(elements_left, count);
  return std::move(*parsed);
}

Result<std::optional<xml::XmlDocument>, DocxError> read_part_xml(PackageBudget& package, std::string_view name,
                                                                  bool names_as_written) {
  const auto stored = opc::opc_find_part(package.package, name);
  if (!stored) return std::optional<xml::XmlDocument>();
  const opc::PartBytes* bytes = package.package.part(*stored);
  if (!bytes) return std::optional<xml::XmlDocument>();
  const auto& buf = **bytes;
  auto doc = parse_part_bytes(std::string_view(reinterpret_cast<const char*>(buf.data()), buf.size()), *stored,
                              package.elementsLeft, package.elementsTotal, names_as_written);
  if (!doc) return std::unexpected(doc.error());
  return std::optional<xml::XmlDocument>(std::move(*doc));
}

}  // namespace read

namespace {

// The main body's table of contents in the model's shape: linked entries without the hyperlink
// character style, the building-block control unwrapped, the TOC field at the end of its heading.
void normalize_toc(wm::WordDocument& doc) {
  docx_drop_toc_hyperlink_style(doc);
  docx_unwrap_toc_control(doc.body);
  docx_toc_fields_to_headings(doc.body);
}


void warn_unreadable(std::string_view what, const DocxError& error) {
  log::warn(read::kTarget, fmt::format("docx: ignoring unreadable {}: {}", what, error.message()));
}

DocxError error_from_opc(const opc::OpcError& error) {
  if (error.is<opc::OpcError::Zip>()) return DocxError{DocxError::Kind::NotZip, error.get<opc::OpcError::Zip>()->message};
  if (const auto* x = error.get<opc::OpcError::Xml>()) {
    const bool limit = x->error.kind <= xml::XmlErrorKind::TooManyAttributes;
    return DocxError{limit ? DocxError::Kind::LimitExceeded : DocxError::Kind::MalformedXml,
                     x->part + ": " + x->error.message()};
  }
  return DocxError{DocxError::Kind::LimitExceeded, error.message()};
}

// The first relationship of a type (compared by its last segment too) that is internal.
const opc::OpcRelationship* find_rel(const opc::OpcRels& rels, std::string_view type) {
  for (const auto& rel : rels.list)
    if (!rel.external && docx_same_part_name(rel.rel_type, type)) return &rel;
  return nullptr;
}

// The part of a main-part relationship kind, falling back to the fixed name next to a main part
// called "word/document.xml" (in any letter case).
// The part of the main part's first relationship of a kind, when it is internal and present;
// otherwise the fixed name some kinds fall back to (styles, numbering, notes), when present.
std::optional<std::string> part_by_kind(const Reader& r, std::string_view type, std::string_view fallback) {
  for (const auto& rel : r.main_rels.list)
    if (docx_same_part_name(rel.rel_type, type)) {
      if (!rel.external && opc::opc_find_part(r.package->package, rel.target_part)) return rel.target_part;
      break;
    }
  if (!fallback.empty() && opc::opc_part_key(r.main_part) == "word/document.xml" &&
      opc::opc_find_part(r.package->package, fallback))
    return std::string(fallback);
  return std::nullopt;
}

std::optional<wm::Rgb> parse_hex_rgb(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  uint8_t v[3];
  for (int i = 0; i < 3; ++i) {
    int b = 0;
    for (int k = 0; k < 2; ++k) {
      const char c = text[i * 2 + k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return std::nullopt;
      b = b * 16 + d;
    }
    v[i] = static_cast<uint8_t>(b);
  }
  return wm::Rgb{v[0], v[1], v[2]};
}

// Theme colours (dk1, lt1, dk2, lt2, accent1-6, hlink, folHlink) and the font scheme.
void read_theme(Reader& r, xml::XmlElement root) {
  const auto elements = docx_xml_child(root, "a:themeElements");
  const auto scheme = docx_xml_child(elements, "a:clrScheme");
  static constexpr std::string_view kNames[] = {"a:dk1", "a:lt1", "a:dk2", "a:lt2", "a:accent1", "a:accent2",
                                                "a:accent3", "a:accent4", "a:accent5", "a:accent6", "a:hlink",
                                                "a:folHlink"};
  if (auto name = docx_xml_attr(root, "name"); name && !name->empty()) r.doc.settings.themeName = std::string(*name);
  if (!elements) return;
  if (scheme) {
    // A colour the scheme does not give in a readable form keeps the one held so far.
    std::vector<wm::Rgb> colors(r.doc.settings.themeColors.begin(),
                                r.doc.settings.themeColors.begin() +
                                    static_cast<std::ptrdiff_t>(std::min<std::size_t>(12, r.doc.settings.themeColors.size())));
    colors.resize(12, wm::Rgb{0, 0, 0});
    for (std::size_t i = 0; i < 12; ++i) {
      const auto slot = docx_xml_child(scheme, kNames[i]);
      std::optional<wm::Rgb> c = parse_hex_rgb(docx_xml_attr(docx_xml_child(slot, "a:srgbClr"), "val").value_or(""));
      if (!c) c = parse_hex_rgb(docx_xml_attr(docx_xml_child(slot, "a:sysClr"), "lastClr").value_or(""));
      if (c) colors[i] = *c;
    }
    r.doc.settings.themeColors = colors;
    r.props.theme_colors = colors;
  }
  const auto fonts = docx_xml_child(elements, "a:fontScheme");
  auto read_set = [&](xml::XmlElement set, ThemeFontSet& out, std::string& face) {
    if (!set) return;
    if (auto latin = docx_xml_attr(docx_xml_child(set, "a:latin"), "typeface")) out.latin = std::string(*latin);
    if (auto cs = docx_xml_attr(docx_xml_child(set, "a:cs"), "typeface")) out.cs = std::string(*cs);
    for (auto n : set.children()) {
      auto e = n.element();
      if (e.name() != "a:font") continue;
      auto script = docx_xml_attr(e, "script");
      auto face_attr = docx_xml_attr(e, "typeface");
      if (script && face_attr && out.scripts.size() < 256) out.scripts.emplace_back(*script, *face_attr);
    }
    if (!out.latin.empty()) face = out.latin;
  };
  read_set(docx_xml_child(fonts, "a:majorFont"), r.props.major, r.doc.settings.majorFont);
  read_set(docx_xml_child(fonts, "a:minorFont"), r.props.minor, r.doc.settings.minorFont);
  if (fonts) read::keep_theme_fonts(r, fonts);
}

std::optional<wm::NumFormat> num_format_of(xml::XmlElement note_pr) {
  const auto v = docx_xml_attr(docx_xml_child(note_pr, "w:numFmt"), "w:val");
  if (!v) return std::nullopt;
  const auto& names = EnumNames<wm::NumFormat>::names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == *v) return static_cast<wm::NumFormat>(i);
  return wm::NumFormat::Decimal;
}

// Editing protection as the settings part states it; the verifier attributes are kept as
// stored (never computed nor checked here), in a fixed order.
void read_document_protection(xml::XmlElement e, wm::Settings& s) {
  static constexpr std::string_view kVerifier[] = {
      "w:algorithmName",     "w:hashValue",          "w:saltValue",       "w:spinCount",
      "w:cryptProviderType", "w:cryptAlgorithmClass", "w:cryptAlgorithmType", "w:cryptAlgorithmSid",
      "w:cryptSpinCount",    "w:cryptProvider",      "w:algIdExt",        "w:algIdExtSource",
      "w:cryptProviderTypeExt", "w:cryptProviderTypeExtSource", "w:hash", "w:salt"};
  // A verifier attribute is a short hash, salt or name; longer is not one.
  constexpr std::size_t kMaxVerifierBytes = 1024;
  const auto enforcement = docx_xml_attr(e, "w:enforcement");
  if (enforcement && (*enforcement == "false" || *enforcement == "off" || *enforcement == "0")) return;
  std::optional<std::string> edit;
  if (const auto v = docx_xml_attr(e, "w:edit");
      v && (*v == "readOnly" || *v == "comments" || *v == "trackedChanges" || *v == "forms"))
    edit = std::string(*v);
  bool formatting = false;
  if (const auto f = docx_xml_attr(e, "w:formatting")) {
    formatting = !(*f == "0" || *f == "off" || *f == "false");
    if (!edit && !formatting) return;
    if (!edit) edit = "none";
  } else if (!edit) {
    return;
  }
  s.protection = std::move(edit);
  s.protectFormatting = formatting;
  s.protectHash.clear();
  for (const auto name : kVerifier)
    if (const auto v = docx_xml_attr(e, name); v && !v->empty() && v->size() <= kMaxVerifierBytes)
      s.protectHash.emplace_back(std::string(name), std::string(*v));
}

// The settings part as stored, when it holds what the model would not write back (always with a
// mail merge), and with a mail merge also its relationships, for the writers to carry over.
void keep_settings(Reader& r, std::string_view part, xml::XmlElement root, const opc::OpcRels& rels) {
  bool mail_merge = false;
  for (auto n : root.children())
    if (n.element().name() == "w:mailMerge") {
      mail_merge = true;
      break;
    }
  const auto stored = opc::opc_find_part(r.package->package, part);
  const opc::PartBytes* bytes = stored ? r.package->package.part(*stored) : nullptr;
  if (bytes && (mail_merge || docx_settings_beyond_model(root)))
    r.doc.passthrough.insert_or_assign(
        std::string(kKeptSettingsOrig),
        Arc<std::string>::make(reinterpret_cast<const char*>((**bytes).data()), (**bytes).size()));
  if (!mail_merge) return;
  std::vector<PartRels::Entry> entries;
  entries.reserve(std::min<std::size_t>(rels.list.size(), kMaxKeptSettingsRels + 1));
  for (const auto& rel : rels.list) {
    if (entries.size() > kMaxKeptSettingsRels) break;  // already too many: the writer refuses
    entries.push_back(PartRels::Entry{rel.id, rel.rel_type, rel.target, rel.external});
  }
  auto text = write_kept_settings_rels(entries);
  if (!text) {
    log::warn("loom_docx::read::meta", "docx: not keeping mail merge relationships: " + text.error().message());
    return;
  }
  r.doc.passthrough.insert_or_assign(std::string(kKeptSettingsMailMergeRels), Arc<std::string>::make(std::move(*text)));
}

void read_settings(Reader& r, xml::XmlElement root, const opc::OpcRels& rels) {
  auto& s = r.doc.settings;
  const auto measure = [](xml::XmlElement e) { return docx_attr_float(e, "w:val"); };
  for (auto n : root.children()) {
    const auto e = n.element();
    const auto name = e.name();
    if (name == "w:zoom") {
      std::string_view pct = docx_xml_attr(e, "w:percent").value_or("");
      while (pct.ends_with('%')) pct.remove_suffix(1);
      const auto v = docx_parse_int(pct);
      const uint32_t percent = v ? static_cast<uint32_t>(std::clamp<int64_t>(*v, 10, 500)) : 100;
      const auto val = docx_xml_attr(e, "w:val").value_or("");
      std::optional<std::string> fit;
      if (val == "fullPage") fit = "onePage";
      else if (val == "bestFit") fit = "pageWidth";
      else if (val == "textFit") fit = "textWidth";
      if (percent == 100 && !fit) s.zoom.reset();
      else s.zoom = wm::Zoom{percent, fit};
    } else if (name == "w:defaultTabStop") {
      if (auto v = measure(e); v && *v > 0) s.defaultTab = std::clamp(*v, 1.0f, 1584.0f);
    } else if (name == "w:drawingGridHorizontalSpacing") {
      if (auto v = measure(e); v && *v > 0) s.gridH = std::clamp(*v, 0.5f, 1584.0f);
    } else if (name == "w:drawingGridVerticalSpacing") {
      if (auto v = measure(e); v && *v > 0) s.gridV = std::clamp(*v, 0.5f, 1584.0f);
    } else if (name == "w:hyphenationZone") {
      if (auto v = measure(e); v && *v >= 0) s.hyphenationZone = std::min(*v, 1584.0f);
    } else if (name == "w:evenAndOddHeaders") {
      s.evenOddHeaders = docx_toggle_val(e);
    } else if (name == "w:mirrorMargins") {
      s.mirrorMargins = docx_toggle_val(e);
    } else if (name == "w:gutterAtTop") {
      s.gutterAtTop = docx_toggle_val(e);
    } else if (name == "w:linkStyles") {
      s.linkStyles = docx_toggle_val(e);
    } else if (name == "w:trackRevisions") {
      s.trackChanges = docx_toggle_val(e);
    } else if (name == "w:doNotTrackMoves") {
      s.trackMoves = !docx_toggle_val(e);
    } else if (name == "w:autoHyphenation") {
      s.autoHyphenation = docx_toggle_val(e);
    } else if (name == "w:doNotHyphenateCaps") {
      s.hyphenateCaps = !docx_toggle_val(e);
    } else if (name == "w:removePersonalInformation") {
      s.removePersonalInfo = docx_toggle_val(e);
    } else if (name == "w:removeDateAndTime") {
      s.removeDateTime = docx_toggle_val(e);
    } else if (name == "w:hideSpellingErrors") {
      s.hideSpellingErrors = docx_toggle_val(e);
    } else if (name == "w:hideGrammaticalErrors") {
      s.hideGrammarErrors = docx_toggle_val(e);
    } else if (name == "w:consecutiveHyphenLimit") {
      if (auto v = docx_parse_int(docx_xml_attr(e, "w:val").value_or("")))
        s.consecutiveHyphenLimit = static_cast<uint32_t>(std::clamp<int64_t>(*v, 0, 32767));
    } else if (name == "w:attachedTemplate") {
      s.attachedTemplate.reset();
      if (auto rid = docx_xml_attr(e, "r:id"))
        if (const auto* rel = opc::opc_rels_by_id(rels, *rid)) {
          const auto target = docx_trim(rel->target);
          if (!target.empty() && target.size() <= 32768) s.attachedTemplate = std::string(target);
        }
    } else if (name == "w:compat") {
      s.allowSpaceOfSameStyleInTable = docx_toggle_val(docx_xml_child(e, "w:allowSpaceOfSameStyleInTable")) &&
                                       docx_xml_child(e, "w:allowSpaceOfSameStyleInTable");
      s.sumParagraphSpacing = false;
      s.doNotExpandShiftReturn = false;
      bool mode_seen = false;
      for (auto c : e.children()) {
        const auto ce = c.element();
        if (ce.name() == "w:doNotUseHTMLParagraphAutoSpacing" && docx_toggle_val(ce)) s.sumParagraphSpacing = true;
        if (ce.name() == "w:doNotExpandShiftReturn" && docx_toggle_val(ce)) s.doNotExpandShiftReturn = true;
        if (!mode_seen && ce.name() == "w:compatSetting" && docx_xml_attr(ce, "w:name") == "compatibilityMode") {
          const auto uri = docx_xml_attr(ce, "w:uri");
          if (uri && *uri != "http://schemas.microsoft.com/office/word") continue;
          mode_seen = true;
          if (auto v = docx_parse_int(docx_xml_attr(ce, "w:val").value_or("")))
            s.compatMode = static_cast<uint32_t>(std::clamp<int64_t>(*v, 11, 99));
        }
      }
    } else if (name == "w:footnotePr") {
      if (auto f = num_format_of(e)) s.footnoteFormat = *f;
      s.footnotePr = docx_read_note_props(e, true);
    } else if (name == "w:endnotePr") {
      if (auto f = num_format_of(e)) s.endnoteFormat = *f;
      s.endnotePr = docx_read_note_props(e, true);
    } else if (name == "w:documentProtection") {
      read_document_protection(e, s);
    }
  }
}

// Footnotes or endnotes: each note with an id becomes a part; separator notes become the
// document's separators.
void read_notes(Reader& r, xml::XmlElement root, const opc::OpcRels& rels, bool footnotes) {
  const std::string_view note_name = footnotes ? "w:footnote" : "w:endnote";
  auto& ids = footnotes ? r.footnote_ids : r.endnote_ids;
  auto& seps = footnotes ? r.doc.footnote_separators : r.doc.endnote_separators;
  for (auto n : root.children()) {
    const auto e = n.element();
    if (e.name() != note_name) continue;
    const auto id = docx_xml_attr(e, "w:id");
    if (!id) continue;
    const auto type = docx_xml_attr(e, "w:type").value_or("normal");
    wm::BlockList blocks = read::read_blocks(r, e, rels, 0);
    if (type == "separator") {
      seps.separator = std::move(blocks);
    } else if (type == "continuationSeparator") {
      seps.continuationSeparator = std::move(blocks);
    } else if (type == "continuationNotice") {
      seps.continuationNotice = std::move(blocks);
    } else if (!ids.contains(std::string(*id)) && r.story_parts < kDocxMaxStoryParts) {
      ++r.story_parts;
      ids[std::string(*id)] =
          r.doc.add_part_id(footnotes ? wm::PartKind::Footnote : wm::PartKind::Endnote, std::move(blocks));
    }
  }
}

std::string_view local_name(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::optional<std::string_view> attr_by_local(xml::XmlElement e, std::string_view local) {
  for (const auto a : e.attributes())
    if (local_name(a.name) == local) return a.value;
  return std::nullopt;
}

// Comments, then the companions that give replies, resolution and durable ids. Comments are
// numbered by their id when it is a free 32-bit number, else by the next free number.
void read_comments(Reader& r, xml::XmlElement root, const opc::OpcRels& rels, const std::optional<std::string>& extended,
                   const std::optional<std::string>& ids, const std::optional<std::string>& extensible) {
  uint32_t counter = 0;
  std::map<std::string, uint32_t> by_para_id;
  std::map<std::string, uint32_t> by_durable_id;
  for (auto n : root.children()) {
    const auto e = n.element();
    if (e.name() != "w:comment") continue;
    if (r.story_parts >= kDocxMaxStoryParts) break;
    const std::string id(docx_xml_attr(e, "w:id").value_or(""));
    if (r.comment_ids.contains(id)) continue;
    std::optional<uint32_t> number;
    std::string_view digits = id;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (!digits.empty() && digits.size() <= 40 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      uint64_t v = 0;
      for (char c : digits) v = std::min<uint64_t>(v * 10 + static_cast<uint64_t>(c - '0'), uint64_t{1} << 33);
      if (v <= 0xFFFFFFFF && !r.doc.comments.contains(static_cast<uint32_t>(v))) number = static_cast<uint32_t>(v);
    }
    if (!number) {
      while (r.doc.comments.contains(counter) && counter < 0xFFFFFFFF) ++counter;
      number = counter;
    }
    r.doc.comments[*number] = wm::Comment{};
    ++r.story_parts;
    wm::BlockList blocks = read::read_blocks(r, e, rels, 0);
    if (blocks.empty()) blocks.push_back(wm::make_block(wm::Paragraph()));
    xml::XmlElement last_para;
    for (auto c : e.children())
      if (c.element().name() == "w:p") last_para = c.element();
    for (const auto a : last_para.attributes())
      if (a.name == "w14:paraId") by_para_id[std::string(a.value)] = *number;
    wm::Comment comment;
    comment.author = std::string(docx_xml_attr(e, "w:author").value_or(""));
    comment.initials = std::string(docx_xml_attr(e, "w:initials").value_or(""));
    comment.date = std::string(docx_xml_attr(e, "w:date").value_or(""));
    comment.part = r.doc.add_part_id(wm::PartKind::Comment, std::move(blocks));
    r.doc.comments[*number] = std::move(comment);
    r.comment_ids[id] = *number;
  }
  if (extended)
    if (auto doc = read::read_part_xml(*r.package, *extended); doc && *doc) {
      for (auto n : (*doc)->root().children()) {
        const auto e = n.element();
        if (local_name(e.name()) != "commentEx") continue;
        const auto para = docx_xml_attr(e, "w15:paraId");
        const auto it = para ? by_para_id.find(std::string(*para)) : by_para_id.end();
        if (it == by_para_id.end()) continue;
        std::optional<uint32_t> parent;
        if (auto p = docx_xml_attr(e, "w15:paraIdParent"))
          if (auto pit = by_para_id.find(std::string(*p)); pit != by_para_id.end()) parent = pit->second;
        const auto done = docx_xml_attr(e, "w15:done");
        if (auto c = r.doc.comments.find(it->second); c != r.doc.comments.end()) {
          c->second.parent = parent && *parent != it->second ? parent : std::nullopt;
          c->second.resolved = done && (*done == "true" || *done == "1");
        }
      }
    }
  if (ids)
    if (auto doc = read::read_part_xml(*r.package, *ids); doc && *doc) {
      for (auto n : (*doc)->root().children()) {
        const auto e = n.element();
        if (local_name(e.name()) != "commentId") continue;
        const auto para = attr_by_local(e, "paraId");
        const auto it = para ? by_para_id.find(std::string(*para)) : by_para_id.end();
        if (it == by_para_id.end()) continue;
        auto durable = attr_by_local(e, "durableId");
        if (!durable) continue;
        std::string_view hex = *durable;
        if (hex.starts_with('+')) hex.remove_prefix(1);
        if (durable->empty() || durable->size() > 8 || hex.empty() ||
            !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
          continue;
        const uint64_t value = std::stoull(std::string(hex), nullptr, 16);
        if (value < 1 || value > 0x7FFFFFFE) continue;
        if (auto c = r.doc.comments.find(it->second); c != r.doc.comments.end()) {
          std::string upper(*durable);
          for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
          c->second.durableId = upper;
          by_durable_id[upper] = it->second;
        }
      }
    }
  // Dates in UTC and extension lists, by durable id. The part is read with its names as written:
  // its extension lists are kept with the namespaces they name.
  if (extensible)
    if (auto doc = read::read_part_xml(*r.package, *extensible, true); doc && *doc) {
      const xml::XmlElement root = (*doc)->root();
      NamespaceScope scope;
      push_scope_declarations(scope, root);
      for (auto n : root.children()) {
        const auto e = n.element();
        if (!e || local_name(e.name()) != "commentExtensible") continue;
        NamespaceScope inner = scope;
        push_scope_declarations(inner, e);
        const auto durable = cex_attribute(e, inner, "durableId");
        if (!durable) continue;
        std::string upper(*durable);
        for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const auto it = by_durable_id.find(upper);
        if (it == by_durable_id.end()) continue;
        const auto c = r.doc.comments.find(it->second);
        if (c == r.doc.comments.end()) continue;
        if (const auto date = cex_attribute(e, inner, "dateUtc");
            date && date->size() <= 40 && std::all_of(date->begin(), date->end(), [](char ch) {
              return std::isalnum(static_cast<unsigned char>(ch)) || ch == ':' || ch == '-' || ch == '.' || ch == '+';
            }))
          c->second.dateUtc = std::string(*date);
        for (auto m : e.children()) {
          const auto ext = m.element();
          if (!ext || local_name(ext.name()) != "extLst") continue;
          const xml::XmlElement ancestors[] = {root, e};
          if (auto text = capture_extension_markup(ext, ancestors, r.comment_markup_left); text && text->size() <= r.comment_markup_left) {
            r.comment_markup_left -= text->size();
            c->second.extensions = std::move(*text);
          }
          break;
        }
      }
    }
}

void read_core(Reader& r, xml::XmlElement root) {
  auto& core = r.doc.core;
  for (auto n : root.children()) {
    const auto e = n.element();
    const auto name = e.name();
    const auto colon = name.find(':');
    const auto local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    std::string text(xml::xml_element_text(e).view());
    if (text.size() > 65536) text.resize(65536);
    if (local == "title") core.title = text;
    else if (local == "subject") core.subject = text;
    else if (local == "creator") core.creator = text;
    else if (local == "keywords") core.keywords = text;
    else if (local == "description") core.description = text;
    else if (local == "category") core.category = text;
    else if (local == "lastModifiedBy") core.lastModifiedBy = text;
    else if (local == "created") core.created = text;
    else if (local == "modified") core.modified = text;
    else if (local == "revision") {
      if (auto v = docx_parse_int(text); v && *v >= 0 && *v <= 0xFFFFFFFF) core.revision = static_cast<uint32_t>(*v);
    }
  }
}

// Of the extended properties only a few settings are kept, as "name TAB text" lines, for the
// writer to put back; the statistics are the writer's own.
void read_app(Reader& r, xml::XmlElement root) {
  constexpr std::size_t kMaxAppText = 2048;
  static constexpr std::string_view kKept[] = {"Template",      "Manager",       "Company",   "ScaleCrop",
                                               "SharedDoc",     "HyperlinkBase", "LinksUpToDate", "HyperlinksChanged"};
  std::string lines;
  for (auto n : root.children()) {
    const auto e = n.element();
    const auto local = local_name(e.name());
    if (std::find(std::begin(kKept), std::end(kKept), local) == std::end(kKept)) continue;
    const auto text = xml::xml_element_text(e).view();
    if (text.size() > kMaxAppText || text.find_first_of("\t\n") != std::string_view::npos) continue;
    lines.append(local).append(1, '\t').append(text).append(1, '\n');
  }
  if (!lines.empty()) r.doc.passthrough.insert_or_assign("penloom:app.kept", Arc<std::string>::make(std::move(lines)));
}

// Strict packages name two property kinds in camel case ("extendedProperties"), which the
// last-segment match alone would miss.
bool is_properties_rel(std::string_view type, std::string_view kind, std::string_view strict_kind) {
  return docx_same_part_name(type, kind) || docx_same_part_name(type, strict_kind);
}

// Reads an optional part and hands its root to `fn`; an unreadable part is a warning.
template <class Fn>
void with_part(Reader& r, const std::optional<std::string>& name, std::string_view what, Fn&& fn) {
  if (!name) return;
  auto doc = read::read_part_xml(*r.package, *name);
  if (!doc) {
    if (!what.empty()) warn_unreadable(what, doc.error());
    return;
  }
  if (!*doc) return;
  fn((*doc)->root());
}

// Bibliography sources: custom XML parts (of the package, then of the main part, then the usual
// item names) whose root is `Sources`, with one duplicate test and one budget over all of them.
void read_bibliography(Reader& r, const opc::OpcRels& package_rels) {
  constexpr std::size_t kMaxCandidates = 64;
  std::vector<std::string> names;
  const auto add = [&](const std::string& name) {
    if (names.size() < kMaxCandidates && std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  };
  for (const opc::OpcRels* rels : {&package_rels, static_cast<const opc::OpcRels*>(&r.main_rels)})
    for (const auto& rel : rels->list)
      if (!rel.external && docx_same_part_name(rel.rel_type, "customXml")) add(rel.target_part);
  for (int n = 1; n <= 16; ++n) {
    const std::string name = "customXml/item" + std::to_string(n) + ".xml";
    if (opc::opc_find_part(r.package->package, name)) add(name);
  }
  SourceDedupState seen;
  for (const auto& name : names) {
    if (r.doc.sources.size() >= kMaxBibliographySources) return;
    auto doc = read::read_part_xml(*r.package, name);
    if (!doc) {
      log::warn(read::kTarget, "docx: ignoring unreadable customXml bibliography: " + doc.error().message());
      continue;
    }
    if (!*doc) continue;
    const auto root = (*doc)->root();
    const auto root_name = root.name();
    const auto colon = root_name.rfind(':');
    if ((colon == std::string_view::npos ? root_name : root_name.substr(colon + 1)) != "Sources") continue;
    auto list = bibliography_read_sources(root, seen, kMaxBibliographySources - r.doc.sources.size());
    for (auto& source : list.sources) r.doc.sources.push_back(std::move(source));
    if (!r.doc.settings.bibStyle && list.selected_style) r.doc.settings.bibStyle = std::move(list.selected_style);
  }
}

// The glossary: the first internal glossary relationship of the main part, unless it names the
// main part itself.
void read_glossary_part(Reader& r) {
  const opc::OpcRelationship* rel = nullptr;
  for (const auto& candidate : r.main_rels.list)
    if (!candidate.external && docx_same_part_name(candidate.rel_type, "glossaryDocument")) {
      rel = &candidate;
      break;
    }
  if (!rel) return;
  std::vector<wm::BuildingBlock> entries;
  if (opc::opc_part_key(rel->target_part) != opc::opc_part_key(r.main_part)) {
    auto doc = read::read_part_xml(*r.package, rel->target_part);
    if (!doc) {
      log::warn("loom_docx::read::glossary",
                fmt::format("docx: ignoring unreadable glossary {}: {}", rel->target_part, doc.error().message()));
    } else if (*doc && (*doc)->root().name() == "w:glossaryDocument") {
      const auto rels = opc::opc_part_rels(r.package->package, rel->target_part);
      r.current_part = rel->target_part;
      entries = read::read_glossary(r, (*doc)->root(), rels);
      r.current_part = r.main_part;
    }
  }
  r.doc.glossary = std::move(entries);
  // Lets the writer put back the kept glossary parts while the entries are unchanged.
  r.doc.passthrough.insert_or_assign("penloom:glossary.read", Arc<std::string>::make(docx_glossary_fingerprint(r.doc.glossary)));
}

// A move name stays on its revisions only when both sides carry it and all four range marks
// were read.
void fix_move_names(Reader& r) {
  std::map<std::string, uint8_t> sides;
  for (const auto& rev : r.doc.revisions)
    if (!rev.move_name.empty()) sides[rev.move_name] |= static_cast<uint8_t>(rev.kind == "delete" ? 1 : 2);
  for (auto& rev : r.doc.revisions) {
    if (rev.move_name.empty()) continue;
    const auto reg = r.move_register.find(rev.move_name);
    if (sides[rev.move_name] != 3 || reg == r.move_register.end() || reg->second != 15) rev.move_name.clear();
  }
}

void finish(Reader& r) {
  fix_move_names(r);
  docx_link_text_box_chains(r.doc, std::move(r.text_box_links));
  for (const auto& name : r.package ? r.package->package.unreadable() : std::vector<std::string>{})
    r.doc.report.add("unreadable", "unreadable package entry", name);
  r.doc.ensure_trailing_paragraphs();
}

}  // namespace

namespace read {

std::optional<uint32_t> read_header_footer(Reader& r, const opc::OpcRels& rels, std::string_view rel_id, bool footer) {
  const auto* rel = opc::opc_rels_by_id(rels, rel_id);
  if (!rel || rel->external || !r.package) return std::nullopt;
  if (auto it = r.story_by_name.find(rel->target_part); it != r.story_by_name.end()) return it->second;
  // A header that reaches itself again (directly or through a cycle of relationships) is read
  // once: its name is claimed before its content.
  if (r.story_parts >= kDocxMaxStoryParts || rel->target_part == r.main_part) return std::nullopt;
  auto doc = read_part_xml(*r.package, rel->target_part);
  if (!doc) {
    warn_unreadable(footer ? "footer" : "header", doc.error());
    return std::nullopt;
  }
  if (!*doc) return std::nullopt;
  ++r.story_parts;
  const uint32_t id = r.doc.add_part_id(footer ? wm::PartKind::Footer : wm::PartKind::Header, {});
  r.story_by_name[rel->target_part] = id;
  const auto part_rels = opc::opc_part_rels(r.package->package, rel->target_part);
  const std::string saved = r.current_part;
  r.current_part = rel->target_part;
  const bool saved_header = std::exchange(r.in_header_story, true);
  wm::BlockList blocks = read_blocks(r, (*doc)->root(), part_rels, 0);
  r.in_header_story = saved_header;
  r.current_part = saved;
  r.doc.parts[id].blocks = std::move(blocks);
  return id;
}

}  // namespace read

opc::OpcReadLimits docx_package_limits() {
  opc::OpcReadLimits limits;
  limits.max_entries = 20'000;
  limits.max_part_bytes = 268'435'456;
  limits.max_read_bytes = 536'870'912;
  limits.max_charged_bytes = 536'870'912;
  limits.lenient = false;
  return limits;
}

Result<DocxReadOutcome, DocxError> docx_read_main(PackageBudget& package, DocxReadLimits limits) {
  package.elementsLeft = package.elementsTotal;
  const opc::OpcRels package_rels = opc::opc_part_rels(package.package, "");
  std::string main_part = "word/document.xml";
  for (const auto& rel : package_rels.list)
    if (docx_same_part_name(rel.rel_type, "officeDocument")) {
      if (!rel.external && !rel.target_part.empty()) main_part = rel.target_part;
      break;
    }
  auto main_doc = read::read_part_xml(package, main_part);
  if (!main_doc) return std::unexpected(main_doc.error());
  if (!*main_doc) return std::unexpected(DocxError{DocxError::Kind::MissingPart, main_part});
  const xml::XmlElement root = (*main_doc)->root();
  if (root.name() != "w:document")
    return std::unexpected(DocxError{DocxError::Kind::NotWordDocument, "root element is " + std::string(root.name())});

  Reader r;
  r.package = &package;
  r.limits = limits;
  if (auto stored = opc::opc_find_part(package.package, main_part)) main_part = *stored;
  r.main_part = main_part;
  r.current_part = main_part;
  r.main_rels = opc::opc_part_rels(package.package, main_part);
  r.doc.body.clear();

  // The font table goes back whole, with the embedded fonts it relates to.
  if (auto fonts = part_by_kind(r, "fontTable", "")) {
    read::keep_part(r, *fonts);
    read::read_font_table(r, *fonts);
  }
  with_part(r, part_by_kind(r, "theme", ""), "", [&](xml::XmlElement e) { read_theme(r, e); });
  if (auto settings = part_by_kind(r, "settings", "")) read::read_theme_settings(r, *settings);
  with_part(r, part_by_kind(r, "styles", "word/styles.xml"), "styles",
            [&](xml::XmlElement e) { read::read_styles(r, e); });
  with_part(r, part_by_kind(r, "numbering", "word/numbering.xml"), "numbering",
            [&](xml::XmlElement e) { read::read_numbering(r, e); });
  r.doc.settings.compatMode.reset();
  if (auto settings = part_by_kind(r, "settings", "")) {
    const auto rels = opc::opc_part_rels(package.package, *settings);
    with_part(r, settings, "settings", [&](xml::XmlElement e) {
      keep_settings(r, *settings, e, rels);
      read_settings(r, e, rels);
    });
  }
  if (auto comments = part_by_kind(r, "comments", "")) {
    r.current_part = *comments;
    const auto rels = opc::opc_part_rels(package.package, *comments);
    const auto extended = part_by_kind(r, "commentsExtended", "");
    const auto ids = part_by_kind(r, "commentsIds", "");
    const auto extensible = part_by_kind(r, "commentsExtensible", "");
    with_part(r, comments, "comments", [&](xml::XmlElement e) { read_comments(r, e, rels, extended, ids, extensible); });
  }
  if (auto notes = part_by_kind(r, "footnotes", "word/footnotes.xml")) {
    r.current_part = *notes;
    const auto rels = opc::opc_part_rels(package.package, *notes);
    with_part(r, notes, "footnotes", [&](xml::XmlElement e) { read_notes(r, e, rels, true); });
  }
  if (auto notes = part_by_kind(r, "endnotes", "word/endnotes.xml")) {
    r.current_part = *notes;
    const auto rels = opc::opc_part_rels(package.package, *notes);
    with_part(r, notes, "endnotes", [&](xml::XmlElement e) { read_notes(r, e, rels, false); });
  }
  r.current_part = r.main_part;
  read_bibliography(r, package_rels);

  if (auto background = docx_xml_child(root, "w:background")) {
    if (auto color = parse_hex_rgb(docx_xml_attr(background, "w:color").value_or("")))
      r.doc.settings.pageColor = color;
    const auto fill = docx_xml_child(docx_xml_child(background, "v:background"), "v:fill");
    std::optional<std::string_view> rid;
    for (std::string_view attr : {"r:id", "r:embed", "o:relid"})
      if ((rid = docx_xml_attr(fill, attr))) break;
    if (rid)
      if (auto media = read::resolve_picture(r, r.main_rels, *rid))
        r.doc.settings.pagePicture = wm::PagePicture{*media, std::string(docx_xml_attr(fill, "type").value_or("").substr(0, 32)),
                                                    std::string(docx_xml_attr(fill, "o:title").value_or("").substr(0, 255))};
  }

  if (auto body = docx_xml_child(root, "w:body")) {
    r.doc.body = read::read_blocks(r, body, r.main_rels, limits.blockDepthBase);
    normalize_toc(r.doc);
    if (auto sect = docx_xml_child(body, "w:sectPr")) {
      auto read = docx_read_section_props(r.props, sect);
      for (const auto& ref : read.refs) {
        auto id = read::read_header_footer(r, r.main_rels, ref.rel_id, ref.footer);
        if (!id) continue;
        auto& set = ref.footer ? read.section.footers : read.section.headers;
        if (ref.kind == "first") set.first = id;
        else if (ref.kind == "even") set.even = id;
        else if (ref.kind == "default") set.default_ = id;
      }
      r.doc.last_section = std::move(read.section);
    }
  }

  for (const auto& rel : package_rels.list)
    if (!rel.external && docx_same_part_name(rel.rel_type, "core-properties")) {
      with_part(r, std::optional<std::string>(rel.target_part), "", [&](xml::XmlElement e) { read_core(r, e); });
      break;
    }

  for (const auto& rel : package_rels.list)
    if (!rel.external && is_properties_rel(rel.rel_type, "extended-properties", "extendedProperties")) {
      with_part(r, std::optional<std::string>(rel.target_part), "", [&](xml::XmlElement e) { read_app(r, e); });
      break;
    }

  for (const auto& rel : package_rels.list)
    if (!rel.external && is_properties_rel(rel.rel_type, "custom-properties", "customProperties")) {
      with_part(r, std::optional<std::string>(rel.target_part), "",
                [&](xml::XmlElement e) { r.doc.custom_props = read::read_custom_properties(e); });
      break;
    }

  // The macro project is kept as stored, whatever the part is called.
  if (const auto* rel = find_rel(r.main_rels, "vbaProject")) {
    if (auto stored = opc::opc_find_part(package.package, rel->target_part))
      if (const opc::PartBytes* bytes = package.package.part(*stored); bytes && (**bytes).size() > 0) {
        r.doc.passthrough.insert_or_assign(
            "word/vbaProject.bin",
            Arc<std::string>::make(reinterpret_cast<const char*>((**bytes).data()), (**bytes).size()));
        read::read_vba_related(r, *stored);
      }
  }

  read_glossary_part(r);
  read::keep_custom_xml_roots(r, package_rels);
  read::keep_unmodelled_roots(r, package_rels, root);
  read::write_kept_parts(r);
  finish(r);
  DocxReadOutcome out{std::move(r.doc), r.limits.chunksLeft, r.limits.chunkBytesLeft, r.limits.drawingItems,
                      package.elementsLeft};
  return out;
}

Result<wm::WordDocument, DocxError> read_docx_package(std::span<const uint8_t> bytes, std::optional<opc::OpcBudget> outer) {
  auto opened = opc::opc_read_package(bytes, docx_package_limits(), std::move(outer));
  if (!opened) return std::unexpected(error_from_opc(opened.error()));
  PackageBudget package{std::move(*opened)};
  auto out = docx_read_main(package, DocxReadLimits{});
  if (!out) return std::unexpected(out.error());
  return std::move(out->document);
}

Result<wm::WordDocument, DocxError> read_docx_package(std::span<const uint8_t> bytes, const AltChunkImporter* importer) {
  auto opened = opc::opc_read_package(bytes, docx_package_limits());
  if (!opened) return std::unexpected(error_from_opc(opened.error()));
  PackageBudget package{std::move(*opened)};
  DocxReadLimits limits;
  limits.importer = importer;
  auto out = docx_read_main(package, limits);
  if (!out) return std::unexpected(out.error());
  return std::move(out->document);
}

Result<wm::WordDocument, DocxError> docx_read_document_xml(std::string_view document_xml) {
  uint64_t left = kDocxElementBudget;
  auto doc = read::parse_part_bytes(document_xml, "word/document.xml", left, kDocxElementBudget);
  if (!doc) return std::unexpected(doc.error());
  const xml::XmlElement root = doc->root();
  if (root.name() != "w:document")
    return std::unexpected(DocxError{DocxError::Kind::NotWordDocument, "root element is " + std::string(root.name())});
  Reader r;
  r.main_part = "word/document.xml";
  r.current_part = r.main_part;
  r.doc.body.clear();
  if (auto body = docx_xml_child(root, "w:body")) {
    r.doc.body = read::read_blocks(r, body, r.main_rels, 0);
    normalize_toc(r.doc);
    if (auto sect = docx_xml_child(body, "w:sectPr")) r.doc.last_section = docx_read_section_props(r.props, sect).section;
  }
  finish(r);
  return std::move(r.doc);
}

}  // namespace loom::docx
