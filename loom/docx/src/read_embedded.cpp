// What the model does not hold but a DOCX writer must put back: elements kept as standalone XML
// with the relationships they use, and the package parts those reach (transitively), kept as
// stored. Kept parts go into the document's kept data under their own names; the registry of
// them, with their content types and kept relationships, under "penloom:embedded.parts".
#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "loom/base/log.hpp"
#include "loom/docx/namespaces.hpp"
#include "loom/docx/values.hpp"
#include "loom/xml/tree_writer.hpp"
#include "read_internal.hpp"
#include "relationships.hpp"

namespace loom::docx::read {

namespace {

constexpr std::string_view kEmbedTarget = "loom_docx::read::embed";
constexpr std::string_view kPartsTarget = "loom_docx::read::parts";
// A kept element names a few relationships (a chart, its picture, a link); more is not an object.
constexpr std::size_t kMaxElementRelIds = 64;
constexpr std::size_t kMaxKeptElementXml = 1'048'576;
constexpr std::size_t kMaxKeptParts = 4096;
constexpr std::size_t kMaxKeptPartRels = 1024;
constexpr std::size_t kMaxVbaRelated = 64;
constexpr int kMaxRelIdDepth = 256;

// The declarations a kept element carries: the main vocabulary of the reader's namespace table.
std::span<const std::pair<std::string_view, std::string_view>> standard_namespaces() {
  return docx_namespace_table().first(kDocxMainNamespaceCount);
}

bool has_line_break_or_tab(std::string_view s) {
  return s.find_first_of("\t\n\r") != std::string_view::npos;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return out;
}

// A name in double quotes with its quotes, backslashes and control characters escaped.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
        else out += c;
    }
  }
  return out + "\"";
}

const std::string& content_type_of(Reader& r, std::string_view part, std::string& scratch) {
  if (!r.content_types) r.content_types = opc::opc_read_content_types(r.package->package);
  const auto type = opc::opc_content_type(*r.content_types, part);
  scratch = type && !type->empty() && !has_line_break_or_tab(*type) ? std::string(*type) : "application/octet-stream";
  return scratch;
}

const opc::PartBytes* stored_part(Reader& r, std::string_view name) {
  const auto stored = opc::opc_find_part(r.package->package, name);
  return stored ? r.package->package.part(*stored) : nullptr;
}

void keep_bytes(Reader& r, std::string_view name, const opc::PartBytes& bytes) {
  const std::string key(name);
  if (r.doc.passthrough.contains(key)) return;
  r.doc.passthrough.emplace(key, Arc<std::string>::make(reinterpret_cast<const char*>((*bytes).data()), (*bytes).size()));
}

bool collect_rel_ids(xml::XmlElement e, std::vector<std::string_view>& ids, int depth) {
  if (depth > kMaxRelIdDepth) return true;
  for (const auto a : e.attributes()) {
    if (!a.name.starts_with("r:") && a.name != "o:relid") continue;
    if (std::find(ids.begin(), ids.end(), a.value) != ids.end()) continue;
    if (ids.size() >= kMaxElementRelIds) return false;
    ids.push_back(a.value);
  }
  for (const auto n : e.children())
    if (const auto child = n.element())
      if (!collect_rel_ids(child, ids, depth + 1)) return false;
  return true;
}

// Names of namespaces the parse did not know carry "?" for a prefix, which no XML can declare:
// such an element cannot be kept whole.
bool has_unknown_names(xml::XmlElement e, int depth) {
  if (depth > kMaxRelIdDepth || e.name().starts_with("?:")) return true;
  for (const auto a : e.attributes())
    if (a.name.starts_with("?:")) return true;
  for (const auto n : e.children())
    if (const auto child = n.element())
      if (has_unknown_names(child, depth + 1)) return true;
  return false;
}

// The element with the standard namespace declarations on its start tag (its own declarations
// of those prefixes give way to them); nothing past 1 MiB.
std::optional<std::string> standalone_xml(xml::XmlElement e) {
  if (has_unknown_names(e, 0)) return std::nullopt;
  std::string out = "<";
  out += e.name();
  for (const auto& [prefix, uri] : standard_namespaces()) {
    out += " xmlns:";
    out += prefix;
    out += "=\"";
    out += uri;
    out += '"';
  }
  for (const auto a : e.attributes()) {
    if (a.name.starts_with("xmlns:")) {
      const auto prefix = a.name.substr(6);
      if (std::any_of(standard_namespaces().begin(), standard_namespaces().end(),
                      [&](const auto& ns) { return ns.first == prefix; }))
        continue;
    }
    out += ' ';
    out += a.name;
    out += "=\"";
    xml::xml_escape_attr(a.value, out);
    out += '"';
  }
  if (e.children().empty()) {
    out += "/>";
  } else {
    out += '>';
    std::vector<std::size_t> scratch;
    for (const auto n : e.children()) {
      if (const auto child = n.element()) xml::xml_write_element(child, out, scratch);
      else xml::xml_write_node(n, out);
      if (out.size() > kMaxKeptElementXml) return std::nullopt;
    }
    out += "</";
    out += e.name();
    out += '>';
  }
  if (out.size() > kMaxKeptElementXml) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> keep_element_xml(xml::XmlElement e) { return standalone_xml(e); }

bool keep_part_bytes(Reader& r, std::string_view name) {
  const std::string lower = ascii_lower(name);
  if (has_line_break_or_tab(name) || lower.ends_with(".rels") || lower == "[content_types].xml" ||
      lower.starts_with("penloom:") || lower == ascii_lower(r.main_part)) {
    log::warn(kEmbedTarget, "docx: not carrying part " + quoted(name) + " for an embedded object");
    return false;
  }
  if (r.kept_parts.size() >= kMaxKeptParts && !r.kept_parts.contains(std::string(name))) {
    log::warn(kEmbedTarget, fmt::format("docx: more than {} parts for embedded objects; the rest are dropped", kMaxKeptParts));
    return false;
  }
  const opc::PartBytes* bytes = stored_part(r, name);
  if (!bytes) {
    log::warn(kEmbedTarget, fmt::format("docx: part {} of an embedded object is missing", name));
    return false;
  }
  std::string type;
  content_type_of(r, name, type);
  keep_bytes(r, name, *bytes);
  r.kept_parts.insert_or_assign(std::string(name), KeptPart{std::move(type), {}});
  return true;
}

bool keep_part(Reader& r, std::string_view name) {
  if (!r.package) return false;
  if (r.kept_parts.contains(std::string(name))) return true;
  if (!keep_part_bytes(r, name)) return false;
  std::vector<std::string> work{std::string(name)};
  while (!work.empty()) {
    const std::string part = std::move(work.back());
    work.pop_back();
    const opc::OpcRels rels = opc::opc_part_rels(r.package->package, part);
    std::vector<KeptRel> kept;
    for (const auto& rel : rels.list) {
      if (kept.size() >= kMaxKeptPartRels) {
        log::warn(kEmbedTarget, fmt::format("docx: part {} has more than {} relationships; the rest are dropped", part,
                                            kMaxKeptPartRels));
        break;
      }
      if (rel.id.empty() || rel.rel_type.empty() || rel.target.empty() || has_line_break_or_tab(rel.id) ||
          has_line_break_or_tab(rel.rel_type) || has_line_break_or_tab(rel.target))
        continue;
      if (std::any_of(kept.begin(), kept.end(), [&](const KeptRel& k) { return k.id == rel.id; })) continue;
      if (!rel.external && !r.kept_parts.contains(rel.target_part)) {
        if (!keep_part_bytes(r, rel.target_part)) continue;
        work.push_back(rel.target_part);
      }
      kept.push_back(KeptRel{rel.id, rel.rel_type, rel.external ? rel.target : rel.target_part, rel.external});
    }
    if (auto it = r.kept_parts.find(part); it != r.kept_parts.end()) it->second.rels = std::move(kept);
  }
  return true;
}

std::optional<Arc<wm::Embedded>> keep_element(Reader& r, xml::XmlElement e, const opc::OpcRels& rels,
                                              std::span<const std::string> extra_ids) {
  std::vector<std::string_view> ids;
  if (!collect_rel_ids(e, ids, 0)) return std::nullopt;
  // The markup first: parts are kept only for an element that can be kept.
  auto xml = standalone_xml(e);
  if (!xml) return std::nullopt;
  wm::Embedded out;
  for (const auto id : ids) {
    const auto* rel = opc::opc_rels_by_id(rels, id);
    if (!rel) return std::nullopt;
    if (!rel->external && !keep_part(r, rel->target_part)) return std::nullopt;
    // Internal references name the part itself: the writer copies kept parts by name.
    // Kept markup is written into transitional packages: Strict types are kept in that form.
    out.refs.push_back(wm::EmbeddedRef{rel->id, docx_transitional_rel_type(rel->rel_type),
                                       rel->external ? rel->target : rel->target_part, rel->external});
  }
  for (const auto& id : extra_ids) {
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
    const auto* rel = opc::opc_rels_by_id(rels, id);
    if (!rel || rel->external || !keep_part(r, rel->target_part)) continue;
    out.refs.push_back(wm::EmbeddedRef{rel->id, docx_transitional_rel_type(rel->rel_type), rel->target_part, false});
  }
  out.xml = std::move(*xml);
  return Arc<wm::Embedded>::make(std::move(out));
}

std::optional<Arc<wm::Embedded>> keep_alternate(Reader& r, xml::XmlElement choice, xml::XmlElement fallback,
                                                const opc::OpcRels& rels) {
  std::vector<std::string_view> ids;
  if (!collect_rel_ids(choice, ids, 0) || !collect_rel_ids(fallback, ids, 0)) return std::nullopt;
  if (has_unknown_names(choice, 0) || has_unknown_names(fallback, 0)) return std::nullopt;
  std::string xml = "<mc:AlternateContent";
  for (const auto& [prefix, uri] : standard_namespaces()) {
    xml += " xmlns:";
    xml += prefix;
    xml += "=\"";
    xml += uri;
    xml += '"';
  }
  xml += '>';
  std::vector<std::size_t> scratch;
  xml::xml_write_element(choice, xml, scratch);
  xml::xml_write_element(fallback, xml, scratch);
  xml += "</mc:AlternateContent>";
  if (xml.size() > kMaxKeptElementXml) return std::nullopt;
  wm::Embedded out;
  for (const auto id : ids) {
    const auto* rel = opc::opc_rels_by_id(rels, id);
    if (!rel) return std::nullopt;
    if (!rel->external && !keep_part(r, rel->target_part)) return std::nullopt;
    out.refs.push_back(wm::EmbeddedRef{rel->id, rel->rel_type, rel->external ? rel->target : rel->target_part,
                                       rel->external});
  }
  out.xml = std::move(xml);
  return Arc<wm::Embedded>::make(std::move(out));
}

void write_kept_parts(Reader& r) {
  if (r.kept_parts.empty()) return;
  std::string text;
  for (const auto& [name, part] : r.kept_parts) {
    if (has_line_break_or_tab(name) || has_line_break_or_tab(part.content_type)) continue;
    text += fmt::format("P\t{}\t{}\n", name, part.content_type);
  }
  for (const auto& [name, part] : r.kept_parts)
    for (const auto& rel : part.rels) {
      if (has_line_break_or_tab(name)) continue;
      text += fmt::format("R\t{}\t{}\t{}\t{}\t{}\n", name, rel.id, rel.type, rel.target, rel.external ? "E" : "I");
    }
  r.doc.passthrough.insert_or_assign("penloom:embedded.parts", Arc<std::string>::make(std::move(text)));
}

void read_vba_related(Reader& r, std::string_view project) {
  const opc::OpcRels rels = opc::opc_part_rels(r.package->package, project);
  std::string list;
  std::size_t accepted = 0;
  const std::string project_lower = ascii_lower(project);
  for (const auto& rel : rels.list) {
    if (rel.external) continue;
    std::string name = rel.target_part;
    if (ascii_lower(std::string_view(name).substr(0, 5)) == "word/") name.replace(0, 5, "word/");
    std::string type;
    if (!r.content_types) r.content_types = opc::opc_read_content_types(r.package->package);
    type = std::string(opc::opc_content_type(*r.content_types, name).value_or("application/octet-stream"));
    const std::string lower = ascii_lower(name);
    if (name.size() < 6 || !name.starts_with("word/") || lower.ends_with(".rels") || lower == project_lower ||
        lower == "word/vbaproject.bin" || rel.rel_type.empty() || has_line_break_or_tab(rel.rel_type) ||
        has_line_break_or_tab(name) || type.empty() || has_line_break_or_tab(type)) {
      log::warn(kPartsTarget, "docx: not carrying VBA-related part " + quoted(name));
      continue;
    }
    const opc::PartBytes* bytes = stored_part(r, name);
    if (!bytes) {
      log::warn(kPartsTarget, fmt::format("docx: VBA-related part {} is missing; keeping the project without it", name));
      continue;
    }
    if (accepted >= kMaxVbaRelated) {
      log::warn(kPartsTarget, fmt::format("docx: more than {} VBA-related parts; the rest are dropped", kMaxVbaRelated));
      break;
    }
    ++accepted;
    list += fmt::format("{}\t{}\t{}\n", rel.rel_type, name, type);
    keep_bytes(r, name, *bytes);
  }
  if (!list.empty()) r.doc.passthrough.insert_or_assign("penloom:vbaProject.related", Arc<std::string>::make(std::move(list)));
}

}  // namespace loom::docx::read

namespace loom::docx::read {

namespace {

// The relationship kinds the reader models itself (by the last segment of their type).
constexpr std::string_view kModelledKinds[] = {
    "officeDocument", "core-properties", "extended-properties", "custom-properties", "styles", "numbering",
    "settings", "theme", "fontTable", "footnotes", "endnotes", "comments", "commentsExtended", "commentsIds",
    "commentsExtensible", "customXml", "vbaProject", "header", "footer", "image", "hyperlink", "oleObject",
    "package", "chart", "chartEx", "diagramData", "diagramDrawing", "diagramLayout", "diagramQuickStyle",
    "diagramColors", "video", "audio", "media", "control", "subDocument", "ink",
    // Strict's names of the two property kinds above.
    "extendedProperties", "customProperties"};
// Elements whose relationships the reader follows itself.
constexpr std::string_view kModelledElements[] = {
    "a:blip", "a:hlinkClick", "a:hlinkHover", "a:audioFile", "a:videoFile", "c:chart", "cx:chart", "w:object",
    "w:subDoc", "dgm:relIds", "o:OLEObject", "v:fill", "v:imagedata", "w:embedRegular", "w:embedBold",
    "w:embedItalic", "w:embedBoldItalic", "w:control", "w:hyperlink", "w14:contentPart", "w:attachedTemplate",
    "w:headerReference", "w:footerReference"};
// Relationships looked at per list; a part has a few dozen.
constexpr std::size_t kMaxRootRels = 1024;

std::string_view last_segment(std::string_view type) {
  const auto slash = type.rfind('/');
  return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

bool is_modelled_kind(std::string_view type) {
  const auto kind = last_segment(type);
  return std::find(std::begin(kModelledKinds), std::end(kModelledKinds), kind) != std::end(kModelledKinds);
}

void referenced_ids(xml::XmlElement e, const std::set<std::string_view, std::less<>>& wanted,
                    std::set<std::string, std::less<>>& found, int depth) {
  if (depth > kMaxRelIdDepth || found.size() == wanted.size()) return;
  for (const auto a : e.attributes())
    if ((a.name.starts_with("r:") || a.name == "o:relid") && wanted.contains(a.value) &&
        std::find(std::begin(kModelledElements), std::end(kModelledElements), e.name()) == std::end(kModelledElements))
      found.emplace(a.value);
  for (const auto n : e.children())
    if (const auto child = n.element()) referenced_ids(child, wanted, found, depth + 1);
}

bool root_line_ok(const opc::OpcRelationship& rel) {
  return !rel.rel_type.empty() && !rel.target.empty() && !has_line_break_or_tab(rel.rel_type) &&
         !has_line_break_or_tab(rel.target);
}

}  // namespace

void keep_custom_xml_roots(Reader& r, const opc::OpcRels& package_rels) {
  std::string text;
  const std::pair<char, const opc::OpcRels*> lists[] = {{'P', &package_rels}, {'D', &r.main_rels}};
  for (const auto& [tag, rels] : lists) {
    std::size_t seen = 0;
    for (const auto& rel : rels->list) {
      if (!docx_same_part_name(rel.rel_type, "customXml")) continue;
      if (++seen > kMaxRootRels) break;
      if (rel.external || !root_line_ok(rel)) continue;
      if (!r.doc.sources.empty()) {
        // Sources already read into the model are not kept a second time.
        auto doc = read_part_xml(*r.package, rel.target_part);
        if (doc && *doc) {
          const auto name = (*doc)->root().name();
          const auto colon = name.rfind(':');
          if ((colon == std::string_view::npos ? name : name.substr(colon + 1)) == "Sources") continue;
        }
      }
      if (!r.content_types) r.content_types = opc::opc_read_content_types(r.package->package);
      if (opc::opc_content_type(*r.content_types, rel.target_part) == "application/inkml+xml") continue;
      if (!keep_part(r, rel.target_part)) continue;
      text += fmt::format("{}\t{}\t{}\n", tag, rel.rel_type, rel.target_part);
    }
  }
  if (!text.empty()) r.doc.passthrough.insert_or_assign("penloom:customXml.roots", Arc<std::string>::make(std::move(text)));
}

void keep_unmodelled_roots(Reader& r, const opc::OpcRels& package_rels, xml::XmlElement main_root) {
  // The walk over the main part runs only when some relationship of it may be listed.
  std::set<std::string_view, std::less<>> wanted;
  for (std::size_t i = 0, internal = 0; i < r.main_rels.list.size() && internal < kMaxRootRels; ++i) {
    const auto& rel = r.main_rels.list[i];
    if (rel.external) continue;
    ++internal;
    if (!is_modelled_kind(rel.rel_type)) wanted.insert(rel.id);
  }
  std::set<std::string, std::less<>> referenced;
  if (!wanted.empty()) referenced_ids(main_root, wanted, referenced, 0);
  std::string text;
  const std::pair<char, const opc::OpcRels*> lists[] = {{'P', &package_rels}, {'D', &r.main_rels}};
  for (const auto& [tag, rels] : lists) {
    bool glossary_seen = false;
    std::size_t seen = 0;
    for (const auto& rel : rels->list) {
      if (++seen > kMaxRootRels) break;
      if (rel.external || is_modelled_kind(rel.rel_type)) continue;
      if (tag == 'D') {
        if (referenced.contains(rel.id)) continue;
        if (last_segment(rel.rel_type) == "glossaryDocument") {
          if (glossary_seen) continue;
          glossary_seen = true;
        }
      }
      if (!root_line_ok(rel) || !keep_part(r, rel.target_part)) continue;
      text += fmt::format("{}\t{}\t{}\n", tag, rel.rel_type, rel.target_part);
    }
  }
  if (!text.empty()) r.doc.passthrough.insert_or_assign("penloom:unmodelled.roots", Arc<std::string>::make(std::move(text)));
}

}  // namespace loom::docx::read
