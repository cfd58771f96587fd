#include "settings_mail_merge.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "loom/docx/values.hpp"
#include "loom/docx/xml_writer.hpp"
#include "loom/xml/pull_reader.hpp"
#include "loom/xml/tree_writer.hpp"

namespace loom::docx {

namespace {

constexpr std::string_view kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kStrictMainNs = "http://purl.oclc.org/ooxml/wordprocessingml/main";
constexpr std::string_view kRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kStrictRelBase = "http://purl.oclc.org/ooxml/officeDocument/relationships";
constexpr std::string_view kSourceTail = "mailMergeSource";
constexpr std::string_view kHeaderSourceTail = "mailMergeHeaderSource";
// Elements of one kept settings part or relationships document.
constexpr uint64_t kMaxKeptElements = 1'000'000;

DocxError mail_merge(std::string text) { return DocxError{DocxError::Kind::MailMerge, std::move(text)}; }

// Bytes of `text` once escaped for an attribute value.
std::size_t escaped_size(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) {
    switch (c) {
      case '\t':
      case '<':
      case '>': n += 4; break;
      case '\n':
      case '\r':
      case '&': n += 5; break;
      case '"':
      case '\'': n += 6; break;
      default: n += 1;
    }
  }
  return n;
}

// Names under the prefixes this code compares, whatever the part declared; "?:" for a namespace
// it does not know.
const xml::XmlNamespaceTable& mail_merge_namespaces() {
  static const xml::XmlNamespaceTable table = [] {
    xml::XmlNamespaceTable t;
    t.entries = {{"w", std::string(kMainNs)},   {"w", std::string(kStrictMainNs)},
                 {"r", std::string(kRelBase)},  {"r", std::string(kStrictRelBase)},
                 {"", std::string(kRelsNs)}};
    t.fallback_prefix = "?";
    return t;
  }();
  return table;
}

Result<xml::XmlDocument, DocxError> parse_kept(std::string_view text, bool canonical) {
  xml::XmlReadOptions options = xml::xml_default_options();
  options.max_elements = kMaxKeptElements;
  options.keep_namespace_declarations = false;
  if (canonical) {
    options.name_mode = xml::XmlNameMode::Canonical;
    options.namespace_table = &mail_merge_namespaces();
  }
  auto parsed = xml::xml_parse_document(options, text);
  if (!parsed) {
    const auto& e = parsed.error();
    const bool limit = e.kind <= xml::XmlErrorKind::TooManyAttributes;
    return std::unexpected(DocxError{limit ? DocxError::Kind::LimitExceeded : DocxError::Kind::MalformedXml, e.message()});
  }
  return std::move(*parsed);
}

bool is_source_type(std::string_view type, std::string_view tail) {
  for (const auto base : {kRelBase, kStrictRelBase}) {
    if (type.size() == base.size() + 1 + tail.size() && type.starts_with(base) && type[base.size()] == '/' &&
        type.ends_with(tail))
      return true;
  }
  return false;
}

// An identical relationship's id, else the first "rIdN" not in use.
std::string add_relationship(PartRels& rels, std::string_view type, std::string_view target) {
  std::set<std::string_view> ids;
  for (const auto& e : rels.entries()) {
    if (e.type == type && e.target == target && e.external) return e.id;
    ids.insert(e.id);
  }
  std::size_t n = rels.entries().size() + 1;
  std::string id = "rId" + std::to_string(n);
  while (ids.contains(id)) id = "rId" + std::to_string(++n);
  rels.add_with_id(id, type, target, true);
  return id;
}

// The element and everything below it, every "r:id" value replaced through `ids`, with the two
// namespace declarations the carried element needs on its own.
std::string write_carried(xml::XmlElement top, const std::map<std::string, std::string, std::less<>>& ids) {
  std::string out;
  struct Frame {
    xml::XmlElement element;
    xml::XmlChildren::iterator next, end;
  };
  const auto start = [&](xml::XmlElement e, bool is_top) {
    out += '<';
    out += e.name();
    for (const auto a : e.attributes()) {
      std::string_view value = a.value;
      if (a.name == "r:id")
        if (auto it = ids.find(a.value); it != ids.end()) value = it->second;
      out += ' ';
      out += a.name;
      out += "=\"";
      xml::xml_escape_attr(value, out);
      out += '"';
    }
    if (is_top) {
      out += " xmlns:w=\"";
      out += kMainNs;
      out += "\" xmlns:r=\"";
      out += kRelBase;
      out += '"';
    }
  };
  start(top, true);
  if (top.children().empty()) {
    out += "/>";
    return out;
  }
  out += '>';
  std::vector<Frame> stack{{top, top.children().begin(), top.children().end()}};
  while (!stack.empty()) {
    auto& f = stack.back();
    if (f.next == f.end) {
      out += "</";
      out += f.element.name();
      out += '>';
      stack.pop_back();
      continue;
    }
    const xml::XmlNode node = *f.next;
    ++f.next;
    if (node.kind() != xml::XmlNodeKind::Element) {
      xml::xml_write_node(node, out);
      continue;
    }
    const auto e = node.element();
    start(e, false);
    if (e.children().empty()) {
      out += "/>";
    } else {
      out += '>';
      stack.push_back({e, e.children().begin(), e.children().end()});
    }
  }
  return out;
}

}  // namespace

Result<std::string, DocxError> write_kept_settings_rels(std::span<const PartRels::Entry> rels) {
  if (rels.size() > kMaxKeptSettingsRels)
    return std::unexpected(DocxError{DocxError::Kind::LimitExceeded, "too many mail merge settings relationships"});
  const DocxError too_big{DocxError::Kind::LimitExceeded, "mail merge settings relationships exceed 1 MiB"};
  std::string out = xml_writer_new();
  xml_push_start_tag(out, "Relationships", {{"xmlns", kRelsNs}});
  // Reserve before writing, so an oversized target is refused without being copied.
  std::size_t reserved = out.size() + 16;
  for (const auto& e : rels) {
    reserved += 39 + (e.external ? 22 : 0) + escaped_size(e.id) + escaped_size(e.type) + escaped_size(e.target);
    if (reserved > kMaxKeptSettingsRelsBytes) return std::unexpected(too_big);
  }
  for (const auto& e : rels) {
    if (e.external)
      xml_push_empty_tag(out, "Relationship",
                         {{"Id", e.id}, {"Type", e.type}, {"Target", e.target}, {"TargetMode", "External"}});
    else
      xml_push_empty_tag(out, "Relationship", {{"Id", e.id}, {"Type", e.type}, {"Target", e.target}});
  }
  xml_push_end_tag(out, "Relationships");
  if (out.size() > kMaxKeptSettingsRelsBytes) return std::unexpected(too_big);
  return out;
}

Result<std::optional<std::string>, DocxError> docx_carry_mail_merge(const wordmodel::KeptData& kept,
                                                                    PartRels& settings_rels) {
  const auto orig = kept.find(std::string(kKeptSettingsOrig));
  const auto kept_rels = kept.find(std::string(kKeptSettingsMailMergeRels));
  const bool has_rels = kept_rels != kept.end();
  const auto missing = [&]() -> Result<std::optional<std::string>, DocxError> {
    if (has_rels) return std::unexpected(mail_merge("retained mail merge settings are missing"));
    return std::optional<std::string>();
  };
  if (orig == kept.end()) return missing();
  auto settings = parse_kept(*orig->second, true);
  if (!settings) {
    if (!has_rels) return std::optional<std::string>();
    return std::unexpected(mail_merge("unreadable retained settings: " + settings.error().message()));
  }
  xml::XmlElement merge;
  for (const auto n : settings->root().children()) {
    const auto e = n.element();
    if (e.name() != "w:mailMerge") continue;
    if (merge) return std::unexpected(mail_merge("multiple mailMerge elements"));
    merge = e;
  }
  if (!merge) return missing();

  // Relationship index: id -> element, or nothing when the id is ambiguous.
  std::optional<xml::XmlDocument> rels_doc;
  std::map<std::string_view, std::optional<xml::XmlElement>, std::less<>> index;
  if (has_rels) {
    const std::string& text = *kept_rels->second;
    if (text.size() > kMaxKeptSettingsRelsBytes)
      return std::unexpected(mail_merge("retained source relationships exceed 1 MiB"));
    auto parsed = parse_kept(text, false);
    if (!parsed)
      return std::unexpected(mail_merge("unreadable retained source relationships: " + parsed.error().message()));
    rels_doc = std::move(*parsed);
    for (const auto n : rels_doc->root().children()) {
      const auto e = n.element();
      if (!e) continue;
      std::optional<std::string_view> id;
      for (const auto a : e.attributes())
        if (a.name == "Id") {
          id = a.value;
          break;
        }
      if (!id) continue;
      auto [it, fresh] = index.try_emplace(*id, e);
      if (!fresh) it->second.reset();
    }
  }

  std::map<std::string, std::string, std::less<>> new_ids;
  std::vector<xml::XmlElement> stack{merge};
  while (!stack.empty()) {
    const xml::XmlElement e = stack.back();
    stack.pop_back();
    if (e.name().starts_with("?:")) return std::unexpected(mail_merge("unrecognised namespace in mailMerge"));
    for (const auto a : e.attributes())
      if (a.name.starts_with("?:")) return std::unexpected(mail_merge("unrecognised namespace in mailMerge"));
    std::string_view tail;
    if (e.name() == "w:dataSource" || e.name() == "w:src") tail = kSourceTail;
    else if (e.name() == "w:headerSource") tail = kHeaderSourceTail;
    if (!tail.empty()) {
      std::size_t count = 0;
      bool blank = false;
      for (const auto a : e.attributes())
        if (a.name == "r:id") {
          ++count;
          blank |= docx_trim(a.value).empty();
        }
      if (count != 1 || blank) return std::unexpected(mail_merge("expected one nonempty source relationship ID"));
    }
    for (const auto a : e.attributes()) {
      if (a.name != "r:id") continue;
      const std::string_view v = a.value;
      const auto it = index.find(v);
      if (it == index.end()) return std::unexpected(mail_merge("missing source relationship " + std::string(v)));
      if (!it->second) return std::unexpected(mail_merge("ambiguous source relationship " + std::string(v)));
      std::string_view type, target, mode;
      for (const auto ra : it->second->attributes()) {
        if (ra.name == "Type") type = ra.value;
        else if (ra.name == "Target") target = ra.value;
        else if (ra.name == "TargetMode") mode = ra.value;
      }
      const bool type_ok = tail.empty() ? is_source_type(type, kSourceTail) || is_source_type(type, kHeaderSourceTail)
                                        : is_source_type(type, tail);
      if (!type_ok || !loom::ascii_iequals(mode, "External") || docx_trim(target).empty())
        return std::unexpected(mail_merge("unsupported or empty source relationship " + std::string(v) +
                                          "; only external mail merge sources are preserved"));
      if (!new_ids.contains(v)) new_ids.emplace(std::string(v), add_relationship(settings_rels, type, target));
    }
    for (const auto n : e.children())
      if (const auto child = n.element()) stack.push_back(child);
  }
  return std::optional<std::string>(write_carried(merge, new_ids));
}

Result<PartRels, DocxError> docx_settings_relationships(std::string_view settings_xml, const PartRels& rels) {
  // The root is the first element left open: declarations, comments, text and empty-element tags
  // before it are skipped. Its namespace resolves against its own declarations, as nothing
  // encloses it.
  xml::XmlPullReader reader(xml::xml_default_options(), settings_xml);
  xml::XmlEvent start;
  const auto malformed = [](const xml::XmlError& e) { return DocxError{DocxError::Kind::MalformedXml, e.message()}; };
  bool have = false;
  for (;;) {
    auto more = reader.next_into(start);
    if (!more) return std::unexpected(malformed(more.error()));
    if (!*more) break;
    if (start.kind != xml::XmlEventKind::Start) continue;
    // An empty-element tag ends in "/>".
    const std::string_view text = reader.text();
    const uint64_t end = reader.event_end();
    if (end >= 2 && end <= text.size() && text.substr(end - 2, 2) == "/>") continue;
    have = true;
    break;
  }
  if (!have) return std::unexpected(mail_merge("missing settings root"));
  const auto colon = start.name.find(':');
  const std::string decl = colon == std::string::npos ? std::string("xmlns") : "xmlns:" + start.name.substr(0, colon);
  std::string_view root_ns;
  for (const auto& a : start.attributes)
    if (a.name == decl) root_ns = a.value;
  std::string_view base;
  if (root_ns == kStrictMainNs) base = kStrictRelBase;
  else if (root_ns == kMainNs) base = kRelBase;
  else return std::unexpected(mail_merge("unsupported settings namespace"));

  PartRels out;
  for (const auto& e : rels.entries()) {
    std::string type = e.type;
    for (const auto tail : {kSourceTail, kHeaderSourceTail})
      if (is_source_type(e.type, tail)) type = std::string(base) + "/" + std::string(tail);
    out.add_with_id(e.id, type, e.target, e.external);
  }
  return out;
}

bool docx_settings_beyond_model(xml::XmlElement root) {
  static constexpr std::string_view kCarried[] = {
      "w:zoom", "m:mathPr", "w:footnotePr", "w:endnotePr", "w:trackRevisions", "w:doNotTrackMoves",
      "w:evenAndOddHeaders", "w:mirrorMargins", "w:gutterAtTop", "w:linkStyles", "w:autoHyphenation",
      "w:doNotHyphenateCaps", "w:hyphenationZone", "w:consecutiveHyphenLimit", "w:defaultTabStop",
      "w:drawingGridHorizontalSpacing", "w:drawingGridVerticalSpacing", "w:removePersonalInformation",
      "w:removeDateAndTime", "w:hideSpellingErrors", "w:hideGrammaticalErrors", "w:documentProtection",
      "w:attachedTemplate", "w:displayBackgroundShape", "w:characterSpacingControl"};
  for (const auto n : root.children()) {
    const auto e = n.element();
    if (!e) continue;
    const auto name = e.name();
    if (name == "w:compat") {
      for (const auto c : e.children()) {
        const auto ce = c.element();
        if (!ce) continue;
        if (ce.name() != "w:compatSetting" || docx_xml_attr(ce, "w:name") != "compatibilityMode") return true;
      }
      continue;
    }
    if (std::find(std::begin(kCarried), std::end(kCarried), name) == std::end(kCarried)) return true;
  }
  return false;
}

bool docx_settings_beyond_model(std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!utf8::is_valid(text)) return false;
  auto parsed = parse_kept(text, false);
  return parsed && docx_settings_beyond_model(parsed->root());
}

}  // namespace loom::docx
