// The package part list: which parts a document gives, in which order, with their relationships
// and content types; and the ZIP form of that list.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "loom/wordmodel/style.hpp"
#include "loom/base/ascii.hpp"
#include "loom/base/log.hpp"
#include "loom/docx/embed_writer.hpp"
#include "loom/docx/package.hpp"
#include "loom/docx/parts.hpp"
#include "loom/docx/props_writer.hpp"
#include "loom/docx/settings_merge.hpp"
#include "loom/docx/values.hpp"
#include "loom/docx/xml_writer.hpp"
#include "loom/opc/package_writer.hpp"
#include "loom/wordmodel/queries.hpp"
#include "loom/xml/tree.hpp"
#include "relationships.hpp"
#include "loom/docx/vml_reader.hpp"
#include "story_writer.hpp"

namespace loom::docx {

namespace wm = wordmodel;

std::string DocxError::message() const {
  switch (kind) {
    case Kind::RadioGroups:
      return "radio groups cannot be written as editable DOCX controls; save as ODT to retain them, or explicitly "
             "enable WriteOptions::flatten_radio_controls and warn about the loss of interactivity";
    case Kind::Package: return "package: " + detail;
    case Kind::MalformedXml: return "malformed XML: " + detail;
    case Kind::LimitExceeded: return "limit exceeded: " + detail;
    case Kind::NotWordDocument: return "not a Word document: " + detail;
    case Kind::NotWordXml: return "not a Word XML document";
    case Kind::MissingPart: return "missing part: " + detail;
    case Kind::NotZip: return "not a valid zip package: " + detail;
    case Kind::PasswordRequired: return "this document is protected with a password";
    case Kind::PasswordIncorrect: return "the password is incorrect";
    case Kind::Encrypted: return "encrypted document: " + detail;
    case Kind::MailMerge: return "mail merge: " + detail;
  }
  return detail;
}

std::string_view docx_main_content_type(DocxKind kind) {
  switch (kind) {
    case DocxKind::Document: return "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    case DocxKind::MacroDocument: return "application/vnd.ms-word.document.macroEnabled.main+xml";
    case DocxKind::Template: return "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
    case DocxKind::MacroTemplate: return "application/vnd.ms-word.template.macroEnabledTemplate.main+xml";
  }
  return {};
}

std::string_view docx_content_type_for_extension(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  const std::string ext = ascii_lowercase(dot == std::string_view::npos ? file_name : file_name.substr(dot + 1));
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"png", "image/png"},   {"jpg", "image/jpeg"},     {"jpe", "image/jpeg"},     {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},   {"bmp", "image/bmp"},      {"tif", "image/tiff"},     {"tiff", "image/tiff"},
      {"webp", "image/webp"}, {"svg", "image/svg+xml"},  {"emf", "image/x-emf"},    {"wmf", "image/x-wmf"},
      {"ico", "image/x-icon"}};
  for (const auto& [e, type] : kTypes)
    if (ext == e) return type;
  return "application/octet-stream";
}

namespace {

constexpr std::string_view kWordprocessing = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

struct Override {
  std::string part_name, content_type;
};

// The three lists one write collects.
struct PartList {
  std::vector<PackagePart> parts;
  std::vector<Override> overrides;
  std::map<std::string, std::string> defaults;  // extension -> content type

  void add(std::string name, std::string data, std::string content_type, const PartRels* rels = nullptr) {
    if (rels && !rels->empty()) parts.push_back({docx_rels_part_name(name), rels->write()});
    overrides.push_back({"/" + name, std::move(content_type)});
    parts.push_back({std::move(name), std::move(data)});
  }
};

std::string content_types_xml(const PartList& list) {
  std::string out = xml_writer_new();
  xml_push_start_tag(out, "Types", {{"xmlns", "http://schemas.openxmlformats.org/package/2006/content-types"}});
  xml_push_empty_tag(out, "Default",
                     {{"Extension", "rels"}, {"ContentType", "application/vnd.openxmlformats-package.relationships+xml"}});
  xml_push_empty_tag(out, "Default", {{"Extension", "xml"}, {"ContentType", "application/xml"}});
  for (const auto& [ext, type] : list.defaults)
    if (ext != "xml" && ext != "rels") xml_push_empty_tag(out, "Default", {{"Extension", ext}, {"ContentType", type}});
  for (const auto& o : list.overrides)
    xml_push_empty_tag(out, "Override", {{"PartName", o.part_name}, {"ContentType", o.content_type}});
  xml_push_end_tag(out, "Types");
  return out;
}

bool blocks_have_radio_group(const wm::BlockList& blocks) {
  bool found = false;
  for (const auto& ref : blocks) {
    if (found) break;
    wm::for_each_paragraph(*ref, [&](const wm::Paragraph& p) {
      for (const auto& obj : p.objects)
        if (const auto* c = obj.get_if<wm::ObjControlStart>(); c && c->control && c->control->radio) found = true;
    });
  }
  return found;
}

bool docx_has_radio_groups(const wm::WordDocument& doc) {
  if (blocks_have_radio_group(doc.body)) return true;
  for (const auto& [id, part] : doc.parts)
    if (blocks_have_radio_group(part.blocks)) return true;
  return false;
}

// About the size of the markup of a story, so that its text grows once or twice, not twenty times.
std::size_t estimated_xml_size(const wm::BlockList& blocks) {
  std::size_t bytes = 4096;
  for (const auto& ref : blocks) {
    if (const auto* p = ref->para())
      bytes += p->text.size() + 64 + p->runs.size() * 96;
    else
      bytes += 4096;
  }
  return bytes;
}

// The root element of a story part around its blocks.
std::string story_part(std::string_view root, const std::string& body) {
  std::string out = xml_writer_new();
  out.reserve(out.size() + body.size() + 2048);
  xml_push_start_tag(out, root, docx_root_namespaces());
  out += body;
  xml_push_end_tag(out, root);
  return out;
}

// The paraId of the last top-level paragraph of each comment's story, numbered by comment.
std::vector<std::pair<uint32_t, std::string>> assign_comment_para_ids(const wm::WordDocument& doc,
                                                                      StoryWriterContext& ctx) {
  std::vector<std::pair<uint32_t, std::string>> out;
  uint32_t i = 0;
  for (const auto& [id, comment] : doc.comments) {
    const uint32_t number = i++;
    const auto part = doc.parts.find(comment.part);
    if (part == doc.parts.end()) continue;
    const wm::Paragraph* last = nullptr;
    for (const auto& ref : part->second.blocks)
      if (const auto* p = ref->para()) last = p;
    if (!last) continue;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", number + 268435457u);
    ctx.para_ids.emplace(last, hex);
    out.emplace_back(id, hex);
  }
  return out;
}

// The footnotes or endnotes part; false when the document has neither notes nor separators.
bool write_notes(StoryWriterContext& ctx, PartList& list, PartRels& doc_rels, wm::NoteKind kind) {
  const wm::WordDocument& doc = *ctx.doc;
  const bool foot = kind == wm::NoteKind::Footnote;
  const std::vector<uint32_t>& notes = foot ? ctx.footnotes : ctx.endnotes;
  const wm::NoteSeparators& seps = foot ? doc.footnote_separators : doc.endnote_separators;
  if (notes.empty() && !seps.separator && !seps.continuationSeparator && !seps.continuationNotice) return false;
  const std::string_view element = foot ? "w:footnote" : "w:endnote";
  PartRels rels;
  std::string body;
  const std::tuple<const std::optional<wm::BlockList>*, std::string_view, std::string_view> separators[] = {
      {&seps.separator, "-1", "separator"},
      {&seps.continuationSeparator, "0", "continuationSeparator"},
      {&seps.continuationNotice, "1", "continuationNotice"}};
  for (const auto& [blocks, id, type] : separators) {
    if (!*blocks && type == "continuationNotice") continue;
    xml_push_start_tag(body, element, {{"w:type", type}, {"w:id", id}});
    if (*blocks && !(*blocks)->empty())
      docx_write_blocks(ctx, body, **blocks, rels);
    else if (*blocks)
      body += "<w:p/>";
    else
      body += std::string("<w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:r><w:") +
              std::string(type) + "/></w:r></w:p>";
    xml_push_end_tag(body, element);
  }
  const bool notice = seps.continuationNotice.has_value();
  // The list can grow while notes are written: a note may refer to another.
  for (std::size_t k = 0; k < (foot ? ctx.footnotes : ctx.endnotes).size(); ++k) {
    const uint32_t story = (foot ? ctx.footnotes : ctx.endnotes)[k];
    const std::string id = int_text(static_cast<int64_t>(k) + (notice ? 2 : 1));
    xml_push_start_tag(body, element, {{"w:id", id}});
    ctx.note_kind = kind;
    ctx.note_story = story;
    if (const auto it = doc.parts.find(story); it != doc.parts.end()) docx_write_blocks(ctx, body, it->second.blocks, rels);
    ctx.note_kind.reset();
    xml_push_end_tag(body, element);
  }
  const std::string_view name = foot ? "footnotes" : "endnotes";
  doc_rels.add(std::string(kRelNs) + std::string(name), std::string(name) + ".xml");
  list.add("word/" + std::string(name) + ".xml", story_part(foot ? "w:footnotes" : "w:endnotes", body),
           std::string(kWordprocessing) + std::string(name) + "+xml", &rels);
  return true;
}

void write_comment_ids(const wm::WordDocument& doc, PartList& list, PartRels& doc_rels,
                       const std::vector<std::pair<uint32_t, std::string>>& comments);

void write_comments(StoryWriterContext& ctx, PartList& list, PartRels& doc_rels,
                    const std::vector<std::pair<uint32_t, std::string>>& para_ids) {
  const wm::WordDocument& doc = *ctx.doc;
  const bool personal = doc.settings.removePersonalInfo, dates = doc.settings.removeDateTime;
  PartRels rels;
  std::string body;
  for (const auto& [id, c] : doc.comments) {
    const std::string ids = int_text(id);
    XmlAttr attrs[4];
    std::size_t n = 0;
    attrs[n++] = {"w:id", ids};
    attrs[n++] = {"w:author", personal ? std::string_view("Author") : c.author.empty() ? std::string_view("Unknown")
                                                                                       : std::string_view(c.author)};
    if (!c.date.empty() && !dates) attrs[n++] = {"w:date", c.date};
    if (personal)
      attrs[n++] = {"w:initials", "A"};
    else if (!c.initials.empty())
      attrs[n++] = {"w:initials", c.initials};
    xml_push_start_tag(body, "w:comment", std::span<const XmlAttr>(attrs, n));
    if (const auto it = doc.parts.find(c.part); it != doc.parts.end()) docx_write_blocks(ctx, body, it->second.blocks, rels);
    xml_push_end_tag(body, "w:comment");
  }
  doc_rels.add(std::string(kRelNs) + "comments", "comments.xml");
  list.add("word/comments.xml", story_part("w:comments", body), std::string(kWordprocessing) + "comments+xml", &rels);

  auto para_id_of = [&](uint32_t id) -> const std::string* {
    for (const auto& [cid, pid] : para_ids)
      if (cid == id) return &pid;
    return nullptr;
  };
  std::string ex = xml_writer_new();
  xml_push_start_tag(ex, "w15:commentsEx",
                     {{"xmlns:w15", "http://schemas.microsoft.com/office/word/2012/wordml"},
                      {"xmlns:mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"}});
  for (const auto& [id, c] : doc.comments) {
    const std::string* pid = para_id_of(id);
    if (!pid) continue;
    const std::string* parent = c.parent ? para_id_of(*c.parent) : nullptr;
    if (parent)
      xml_push_empty_tag(ex, "w15:commentEx",
                         {{"w15:paraId", *pid}, {"w15:paraIdParent", *parent}, {"w15:done", c.resolved ? "1" : "0"}});
    else
      xml_push_empty_tag(ex, "w15:commentEx", {{"w15:paraId", *pid}, {"w15:done", c.resolved ? "1" : "0"}});
  }
  xml_push_end_tag(ex, "w15:commentsEx");
  doc_rels.add("http://schemas.microsoft.com/office/2011/relationships/commentsExtended", "commentsExtended.xml");
  list.add("word/commentsExtended.xml", std::move(ex), std::string(kWordprocessing) + "commentsExtended+xml");
  write_comment_ids(doc, list, doc_rels, para_ids);
}

// A kept durable id: 1 to 8 hexadecimal digits after an optional "+", from 1 to 7FFFFFFE.
std::optional<uint32_t> docx_read_hex_id(std::string_view t) {
  // The length bound applies to the digits: "+7FFFFFFE" is a valid id.
  if (t.starts_with('+')) t.remove_prefix(1);
  if (t.empty() || t.size() > 8) return std::nullopt;
  uint64_t v = 0;
  for (char c : t) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + d;
  }
  if (v < 1 || v > 0x7FFFFFFE) return std::nullopt;
  return static_cast<uint32_t>(v);
}

std::string hex8(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return buf;
}

// An element written back as XML, without its "dateUtc" attributes when `drop_dates`.
void write_element(xml::XmlElement e, std::string& out, bool drop_dates, int depth) {
  // Kept extension lists are shallow; deeper content is not written.
  if (depth > 256) return;
  out += '<';
  out += e.name();
  for (const auto& a : e.attributes()) {
    const auto colon = a.name.rfind(':');
    const std::string_view local = colon == std::string_view::npos ? a.name : a.name.substr(colon + 1);
    if (drop_dates && local == "dateUtc" && !a.name.starts_with("xmlns")) continue;
    out += ' ';
    out += a.name;
    out += "=\"";
    xml_escape(out, a.value);
    out += '"';
  }
  if (e.children().empty()) {
    out += "/>";
    return;
  }
  out += '>';
  for (const auto& child : e.children()) {
    if (const xml::XmlElement ce = child.element())
      write_element(ce, out, drop_dates, depth + 1);
    else if (child.kind() == xml::XmlNodeKind::Text)
      xml_escape(out, child.text());
  }
  out += "</";
  out += e.name();
  out += '>';
}

void write_comment_ids(const wm::WordDocument& doc, PartList& list, PartRels& doc_rels,
                       const std::vector<std::pair<uint32_t, std::string>>& comments) {
  if (comments.empty()) return;
  std::set<std::string> kept, given;
  for (const auto& [id, c] : doc.comments) kept.insert(c.durableId);
  uint32_t counter = 0x10000000;
  std::string ids = xml_writer_new(), ext = xml_writer_new();
  xml_push_start_tag(ids, "w16cid:commentsIds",
                     {{"xmlns:mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
                      {"xmlns:w16cid", "http://schemas.microsoft.com/office/word/2016/wordml/cid"},
                      {"mc:Ignorable", "w16cid"}});
  xml_push_start_tag(ext, "w16cex:commentsExtensible",
                     {{"xmlns:mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
                      {"xmlns:w16cex", "http://schemas.microsoft.com/office/word/2018/wordml/cex"},
                      {"mc:Ignorable", "w16cex"}});
  for (const auto& [id, para_id] : comments) {
    const auto it = doc.comments.find(id);
    if (it == doc.comments.end()) continue;
    const wm::Comment& c = it->second;
    std::string durable;
    if (const auto v = docx_read_hex_id(c.durableId); v && !given.contains(hex8(*v))) durable = hex8(*v);
    while (durable.empty()) {
      if (counter != 0xFFFFFFFFu) ++counter;
      std::string candidate = hex8(counter);
      if (!given.contains(candidate) && !kept.contains(candidate)) durable = std::move(candidate);
      else if (counter == 0xFFFFFFFFu) durable = std::move(candidate);  // every id taken: cannot happen
    }
    given.insert(durable);
    xml_push_empty_tag(ids, "w16cid:commentId", {{"w16cid:paraId", para_id}, {"w16cid:durableId", durable}});
    std::string extension;
    if (!doc.settings.removePersonalInfo && c.extensions) {
      // The kept extension list of the comment.
      auto tree = xml::xml_parse_document(xml::xml_default_options(), *c.extensions);
      if (tree) {
        const xml::XmlElement root = tree->root();
        const auto colon = root.name().rfind(':');
        const std::string_view local = colon == std::string_view::npos ? root.name() : root.name().substr(colon + 1);
        if (local == "extLst") write_element(root, extension, doc.settings.removeDateTime, 0);
      }
    }
    XmlAttr attrs[2] = {{"w16cex:durableId", durable}, {}};
    std::size_t n = 1;
    if (!doc.settings.removeDateTime && !c.dateUtc.empty()) attrs[n++] = {"w16cex:dateUtc", c.dateUtc};
    if (extension.empty()) {
      xml_push_empty_tag(ext, "w16cex:commentExtensible", std::span<const XmlAttr>(attrs, n));
    } else {
      xml_push_start_tag(ext, "w16cex:commentExtensible", std::span<const XmlAttr>(attrs, n));
      ext += extension;
      xml_push_end_tag(ext, "w16cex:commentExtensible");
    }
  }
  xml_push_end_tag(ids, "w16cid:commentsIds");
  xml_push_end_tag(ext, "w16cex:commentsExtensible");
  doc_rels.add("http://schemas.microsoft.com/office/2016/09/relationships/commentsIds", "commentsIds.xml");
  list.add("word/commentsIds.xml", std::move(ids), std::string(kWordprocessing) + "commentsIds+xml");
  doc_rels.add("http://schemas.microsoft.com/office/2018/08/relationships/commentsExtensible",
               "commentsExtensible.xml");
  list.add("word/commentsExtensible.xml", std::move(ext), std::string(kWordprocessing) + "commentsExtensible+xml");
}

// A kept macro project with the parts related to it; kinds without macros leave it out.
void write_macro_project(const wm::WordDocument& doc, DocxKind kind, PartList& list, PartRels& doc_rels) {
  const auto project = doc.passthrough.find("word/vbaProject.bin");
  if (project == doc.passthrough.end() || project->second->empty()) return;
  if (kind == DocxKind::Document || kind == DocxKind::Template) {
    log::warn("loom_docx::write::parts", std::string("docx: ") + (kind == DocxKind::Document ? "Document" : "Template") +
                                             " can't hold macros; the VBA project is left out");
    return;
  }
  // Lines of the related-part list read: a project has a handful.
  constexpr std::size_t kMaxRelatedLines = 64;
  PartRels rels;
  std::set<std::string> added;
  const auto related = doc.passthrough.find("penloom:vbaProject.related");
  const std::string_view text = related == doc.passthrough.end() ? std::string_view() : std::string_view(*related->second);
  std::size_t start = 0, lines = 0;
  while (start < text.size() && lines < kMaxRelatedLines) {
    const auto end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    ++lines;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto t1 = line.find('\t');
    const auto t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string_view::npos || line.find('\t', t2 + 1) != std::string_view::npos) continue;
    const std::string_view type = line.substr(0, t1), name = line.substr(t1 + 1, t2 - t1 - 1),
                           content_type = line.substr(t2 + 1);
    const std::string lower = ascii_lowercase(name);
    if (!lower.starts_with("word/") || lower.size() == 5 || lower == "word/vbaproject.bin" ||
        lower == "word/document.xml" || lower.ends_with(".rels"))
      continue;
    const auto bytes = doc.passthrough.find(std::string(name));
    if (bytes == doc.passthrough.end()) continue;
    if (!added.contains(lower) && std::any_of(list.parts.begin(), list.parts.end(), [&](const PackagePart& p) {
          return ascii_lowercase(p.name) == lower;
        }))
      continue;
    std::string target(name.substr(5));
    const auto colon = target.find(':'), slash = target.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) target = "./" + target;
    rels.add(type, target);
    if (added.insert(lower).second) list.add(std::string(name), *bytes->second, std::string(content_type));
  }
  doc_rels.add(std::string(kRelNs) + "vbaProject", "vbaProject.bin");
  list.add("word/vbaProject.bin", *project->second, "application/vnd.ms-office.vbaProject", &rels);
}

Result<std::vector<PackagePart>, DocxError> write_parts(const wm::WordDocument& doc, DocxKind kind,
                                                        const DocumentScan& scan);

}  // namespace

Result<std::vector<PackagePart>, DocxError> docx_write_parts(const wm::WordDocument& doc, DocxKind kind,
                                                             WriteOptions options) {
  if (!options.flatten_radio_controls && docx_has_radio_groups(doc))
    return std::unexpected(DocxError{DocxError::Kind::RadioGroups, {}});
  const ThemeFontScope theme(doc.settings.majorFont, doc.settings.minorFont);
  const DocumentScan scan = docx_scan_document(doc);
  if (scan.field_marks && wm::wordmodel_has_orphan_field_marks(doc)) {
    // A field mark without its partner would leave a field open in the markup: a private copy
    // of the document is written without them (its paragraphs copied on write).
    wm::WordDocument copy = doc;
    wm::wordmodel_remove_orphan_field_marks(copy);
    return write_parts(copy, kind, scan);
  }
  return write_parts(doc, kind, scan);
}

namespace {

Result<std::vector<PackagePart>, DocxError> write_parts(const wm::WordDocument& doc, DocxKind kind,
                                                        const DocumentScan& scan) {
  const wm::StyleLookupScope styles(doc.styles->styles);  // paragraphs look their styles up
  PartList list;
  PartRels doc_rels, package_rels;
  EmbedWriter embed(doc);
  StoryWriterContext ctx;
  ctx.doc = &doc;
  ctx.doc_rels = &doc_rels;
  ctx.embed = &embed;
  docx_assign_media_names(ctx);
  for (const auto& [key, file] : ctx.media_names) embed.reserve_name("word/media/" + file);
  docx_plan_drawings(ctx, scan);

  ctx.footnote_notice = doc.footnote_separators.continuationNotice.has_value();
  ctx.endnote_notice = doc.endnote_separators.continuationNotice.has_value();
  const std::vector<std::pair<uint32_t, std::string>> para_ids = assign_comment_para_ids(doc, ctx);

  // Main document: background, body, final section. Placed at the head at the end.
  std::string document = xml_writer_new();
  document.reserve(estimated_xml_size(doc.body));
  xml_push_start_tag(document, "w:document", docx_root_namespaces());
  {
    // The background picture counts only when it is named and stored.
    const wm::PagePicture* picture = doc.settings.pagePicture ? &*doc.settings.pagePicture : nullptr;
    const auto file = picture ? ctx.media_names.find(picture->media) : ctx.media_names.end();
    if (file == ctx.media_names.end() || !doc.media.contains(picture->media)) picture = nullptr;
    if (doc.settings.pageColor || picture) {
      const std::string hex = doc.settings.pageColor ? hex_color(*doc.settings.pageColor) : std::string();
      if (doc.settings.pageColor) xml_push_start_tag(document, "w:background", {{"w:color", hex}});
      else document += "<w:background>";
      if (picture) {
        const std::string rel = doc_rels.add(std::string(kRelNs) + "image", "media/" + file->second);
        ctx.used_media.insert(picture->media);
        document += "<v:background id=\"_x0000_s1025\" o:bwmode=\"white\">";
        XmlAttr attrs[3];
        std::size_t n = 0;
        attrs[n++] = {"r:id", rel};
        if (ascii_lowercase(picture->fill_type) == "center") attrs[n++] = {"type", "frame"};
        else if (!picture->fill_type.empty()) attrs[n++] = {"type", picture->fill_type};
        if (!picture->title.empty()) attrs[n++] = {"o:title", picture->title};
        xml_push_empty_tag(document, "v:fill", std::span<const XmlAttr>(attrs, n));
        document += "</v:background>";
      }
      xml_push_end_tag(document, "w:background");
    }
  }
  document += "<w:body>";
  ctx.count_words = true;
  ctx.toc_story = &doc.body;
  docx_write_blocks(ctx, document, doc.body, doc_rels);
  ctx.count_words = false;
  // A watermark needs a header to stand in: without any default header one is made for it.
  if (doc.settings.watermark && !docx_write_watermark(*doc.settings.watermark, 1).empty()) {
    bool any_default = false;
    for (const auto& [index, section] : doc.sections()) any_default |= section->headers.default_.has_value();
    if (!any_default) {
      uint32_t free = doc.parts.empty() ? 1 : doc.parts.rbegin()->first + 1;
      if (free == 0) free = 1;
      while (doc.parts.contains(free)) ++free;
      ctx.watermark_header = free;
      wm::SectionProps last = doc.last_section;
      last.headers.default_ = free;
      docx_write_sectpr(ctx, document, last);
    } else {
      docx_write_sectpr(ctx, document, doc.last_section);
    }
  } else {
    docx_write_sectpr(ctx, document, doc.last_section);
  }
  document += "</w:body></w:document>";

  // Headers and footers, in the order the sections referred to them.
  for (std::size_t i = 0; i < ctx.header_footers.size(); ++i) {
    const HeaderFooterEntry entry = ctx.header_footers[i];
    PartRels rels;
    std::string body;
    if (const auto it = doc.parts.find(entry.part); it != doc.parts.end())
      docx_write_blocks(ctx, body, it->second.blocks, rels);
    if (entry.header && doc.settings.watermark) docx_insert_watermark(body, docx_write_watermark(*doc.settings.watermark, i + 1));
    list.add("word/" + entry.file, story_part(entry.header ? "w:hdr" : "w:ftr", body),
             std::string(kWordprocessing) + (entry.header ? "header+xml" : "footer+xml"), &rels);
  }

  // The glossary from the model when it changed, has no kept part, or its kept part cannot be
  // cleaned as the privacy settings ask; the kept glossary is then left out.
  {
    const bool privacy = doc.settings.removePersonalInfo || doc.settings.removeDateTime;
    const bool kept_unusable =
        privacy && !embed.kept_glossary_clean(doc.settings.removePersonalInfo, doc.settings.removeDateTime);
    if (kept_unusable) embed.leave_out_kept_glossary();
    if (docx_glossary_changed(doc) || (!doc.glossary.empty() && !embed.kept_glossary_pending()) || kept_unusable) {
      std::vector<std::pair<std::string, std::string>> overrides;
      docx_write_glossary(ctx, list.parts, overrides, doc_rels);
      for (auto& [name, type] : overrides) list.overrides.push_back({std::move(name), std::move(type)});
      if (!doc.glossary.empty()) embed.leave_out_kept_glossary();
    }
  }

  // Notes, footnotes first, then comments.
  const bool has_footnotes = write_notes(ctx, list, doc_rels, wm::NoteKind::Footnote);
  const bool has_endnotes = write_notes(ctx, list, doc_rels, wm::NoteKind::Endnote);
  if (!doc.comments.empty()) write_comments(ctx, list, doc_rels, para_ids);

  PartWriterContext pctx{&doc, 0};
  doc_rels.add(std::string(kRelNs) + "styles", "styles.xml");
  list.add("word/styles.xml", write_styles_part(pctx, *doc.styles), std::string(kWordprocessing) + "styles+xml");

  if (!doc.numbering->abstracts.empty() || !doc.numbering->nums.empty()) {
    doc_rels.add(std::string(kRelNs) + "numbering", "numbering.xml");
    list.add("word/numbering.xml", write_numbering_part(*doc.numbering), std::string(kWordprocessing) + "numbering+xml");
  }

  doc_rels.add(std::string(kRelNs) + "settings", "settings.xml");
  {
    PartRels settings_rels;
    std::optional<std::string> template_id;
    if (doc.settings.attachedTemplate) {
      const std::string_view path = docx_trim(*doc.settings.attachedTemplate);
      if (!path.empty()) template_id = settings_rels.add(std::string(kRelNs) + "attachedTemplate", path, true);
    }
    // What the model does not hold comes from the source's settings part when the reader kept it.
    list.add("word/settings.xml",
             docx_merge_settings(docx_write_settings(doc, has_footnotes, has_endnotes, template_id), doc),
             std::string(kWordprocessing) + "settings+xml", &settings_rels);
  }

  doc_rels.add(std::string(kRelNs) + "theme", "theme/theme1.xml");
  list.add("word/theme/theme1.xml", docx_write_theme(doc), "application/vnd.openxmlformats-officedocument.theme+xml");

  // A kept font table (with its embedded fonts) stands in for the generated one.
  if (!embed.kept_font_table_write(doc_rels)) {
    if (std::string fonts = docx_write_font_table(doc); !fonts.empty()) {
      doc_rels.add(std::string(kRelNs) + "fontTable", "fontTable.xml");
      list.add("word/fontTable.xml", std::move(fonts), std::string(kWordprocessing) + "fontTable+xml");
    }
  }

  // Pictures a story or the background referred to, in media key order.
  for (const auto& [key, file] : ctx.media_names) {
    const auto item = doc.media.find(key);
    if (!ctx.used_media.contains(key) || item == doc.media.end()) continue;
    const auto dot = file.rfind('.');
    list.defaults.insert_or_assign(ascii_lowercase(dot == std::string::npos ? file : file.substr(dot + 1)),
                                   std::string(docx_content_type_for_extension(file)));
    list.parts.push_back({"word/media/" + file, std::string(item->second->begin(), item->second->end())});
  }

  // Kept custom XML and unmodelled parts come back with their relationships, then every queued part.
  embed.kept_roots_write(true, 'D', doc_rels);
  embed.kept_roots_write(true, 'P', package_rels);
  embed.kept_roots_write(false, 'D', doc_rels);
  embed.kept_roots_write(false, 'P', package_rels);
  for (auto& pending : embed.queued()) {
    PartRels rels;
    for (const auto& r : pending.rels) rels.add_with_id(r.id, r.type, r.target, r.external);
    list.add(std::move(pending.name), std::move(pending.bytes), std::move(pending.content_type), &rels);
  }

  write_macro_project(doc, kind, list, doc_rels);

  if (!doc.sources.empty())
    doc_rels.add(std::string(kRelNs) + "customXml", "../customXml/item1.xml");

  // The main document and its relationships go to the head.
  list.parts.insert(list.parts.begin(), PackagePart{"word/_rels/document.xml.rels", doc_rels.write()});
  list.parts.insert(list.parts.begin(), PackagePart{"word/document.xml", std::move(document)});
  list.overrides.insert(list.overrides.begin(),
                        Override{"/word/document.xml", std::string(docx_main_content_type(kind))});

  package_rels.add(std::string(kRelNs) + "officeDocument", "word/document.xml");
  package_rels.add("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                   "docProps/core.xml");
  package_rels.add(std::string(kRelNs) + "extended-properties", "docProps/app.xml");
  list.parts.push_back({"docProps/core.xml", docx_write_core_props(doc)});
  list.overrides.push_back({"/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"});
  list.parts.push_back({"docProps/app.xml", docx_write_app_props(doc, ctx.words, ctx.paragraphs)});
  list.overrides.push_back(
      {"/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml"});
  if (!doc.custom_props.empty()) {
    package_rels.add(std::string(kRelNs) + "custom-properties", "docProps/custom.xml");
    list.add("docProps/custom.xml", docx_write_custom_props(doc.custom_props),
             "application/vnd.openxmlformats-officedocument.custom-properties+xml");
  }
  if (!doc.sources.empty()) {
    PartRels item_rels;
    item_rels.add(std::string(kRelNs) + "customXmlProps", "itemProps1.xml");
    // A custom XML data item is plain XML to consumers (and to the validator): "application/xml".
    list.add("customXml/item1.xml", docx_write_bibliography(doc), "application/xml",
             &item_rels);
    list.add("customXml/itemProps1.xml", docx_write_bibliography_item_props(),
             "application/vnd.openxmlformats-officedocument.customXmlProperties+xml");
  }

  list.parts.insert(list.parts.begin(), PackagePart{"_rels/.rels", package_rels.write()});
  list.parts.insert(list.parts.begin(), PackagePart{"[Content_Types].xml", content_types_xml(list)});
  return std::move(list.parts);
}

}  // namespace

Result<std::vector<uint8_t>, DocxError> write_docx_package(const wm::WordDocument& doc, DocxKind kind,
                                                           WriteOptions options) {
  auto parts = docx_write_parts(doc, kind, options);
  if (!parts) return std::unexpected(parts.error());
  // Parts this large are written with ZIP64 sizes.
  constexpr uint64_t kLargeFileFrom = 2'147'483'647;
  // Each part is compressed straight from its text, the large ones side by side on several
  // threads; the package's bytes are the same for any thread count.
  std::vector<zip::EntryToWrite> entries;
  entries.reserve(parts->size());
  for (const auto& p : *parts) {
    const auto compression =
        opc::opc_is_precompressed_name(p.name) ? zip::EntryCompression::Stored : zip::EntryCompression::Deflate;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(p.data.data()), p.data.size());
    entries.push_back({p.name, bytes, compression, p.data.size() >= kLargeFileFrom});
  }
  auto writer = zip::zip_writer_new();
  if (auto r = zip::zip_add_entries(writer, entries); !r)
    return std::unexpected(DocxError{DocxError::Kind::Package, opc::OpcError::from_archive(r.error()).message()});
  auto zip = zip::zip_finish(std::move(writer));
  if (!zip) return std::unexpected(DocxError{DocxError::Kind::Package, opc::OpcError::from_archive(zip.error()).message()});
  return std::move(*zip);
}

}  // namespace loom::docx
