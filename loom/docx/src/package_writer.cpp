// The package part list: which parts a document gives, in which order, with their relationships
// and content types; and the ZIP form of that list.
#include <map>

#include "loom/base/ascii.hpp"
#include "loom/docx/package.hpp"
#include "loom/docx/parts.hpp"
#include "loom/docx/props_writer.hpp"
#include "loom/docx/values.hpp"
#include "loom/docx/xml_writer.hpp"
#include "loom/opc/package_writer.hpp"
#include "relationships.hpp"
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

}  // namespace

Result<std::vector<PackagePart>, DocxError> docx_write_parts(const wm::WordDocument& doc, DocxKind kind,
                                                             WriteOptions options) {
  if (!options.flatten_radio_controls && docx_has_radio_groups(doc))
    return std::unexpected(DocxError{DocxError::Kind::RadioGroups, {}});
  const ThemeFontScope theme(doc.settings.majorFont, doc.settings.minorFont);

  PartList list;
  PartRels doc_rels, package_rels;
  StoryWriterContext ctx;
  ctx.doc = &doc;
  ctx.doc_rels = &doc_rels;

  // Main document: background, body, final section. Placed at the head at the end.
  std::string document = xml_writer_new();
  document.reserve(estimated_xml_size(doc.body));
  xml_push_start_tag(document, "w:document", docx_root_namespaces());
  if (doc.settings.pageColor) {
    const std::string hex = hex_color(*doc.settings.pageColor);
    xml_push_start_tag(document, "w:background", {{"w:color", hex}});
    xml_push_end_tag(document, "w:background");
  }
  document += "<w:body>";
  docx_write_blocks(ctx, document, doc.body, doc_rels);
  docx_write_sectpr(ctx, document, doc.last_section);
  document += "</w:body></w:document>";

  // Headers and footers, in the order the sections referred to them.
  for (std::size_t i = 0; i < ctx.header_footers.size(); ++i) {
    const HeaderFooterEntry entry = ctx.header_footers[i];
    PartRels rels;
    std::string body;
    if (const auto it = doc.parts.find(entry.part); it != doc.parts.end())
      docx_write_blocks(ctx, body, it->second.blocks, rels);
    list.add("word/" + entry.file, story_part(entry.header ? "w:hdr" : "w:ftr", body),
             std::string(kWordprocessing) + (entry.header ? "header+xml" : "footer+xml"), &rels);
  }

  PartWriterContext pctx{&doc, 0};
  doc_rels.add(std::string(kRelNs) + "styles", "styles.xml");
  list.add("word/styles.xml", write_styles_part(pctx, *doc.styles), std::string(kWordprocessing) + "styles+xml");

  doc_rels.add(std::string(kRelNs) + "settings", "settings.xml");
  {
    PartRels settings_rels;
    std::optional<std::string> template_id;
    if (doc.settings.attachedTemplate) {
      const std::string_view path = docx_trim(*doc.settings.attachedTemplate);
      if (!path.empty()) template_id = settings_rels.add(std::string(kRelNs) + "attachedTemplate", path, true);
    }
    list.add("word/settings.xml", docx_write_settings(doc, false, false, template_id),
             std::string(kWordprocessing) + "settings+xml", &settings_rels);
  }

  doc_rels.add(std::string(kRelNs) + "theme", "theme/theme1.xml");
  list.add("word/theme/theme1.xml", docx_write_theme(doc), "application/vnd.openxmlformats-officedocument.theme+xml");

  if (std::string fonts = docx_write_font_table(doc); !fonts.empty()) {
    doc_rels.add(std::string(kRelNs) + "fontTable", "fontTable.xml");
    list.add("word/fontTable.xml", std::move(fonts), std::string(kWordprocessing) + "fontTable+xml");
  }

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
  list.parts.push_back({"docProps/app.xml", docx_write_app_props(doc)});
  list.overrides.push_back(
      {"/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml"});

  list.parts.insert(list.parts.begin(), PackagePart{"_rels/.rels", package_rels.write()});
  list.parts.insert(list.parts.begin(), PackagePart{"[Content_Types].xml", content_types_xml(list)});
  return std::move(list.parts);
}

Result<std::vector<uint8_t>, DocxError> write_docx_package(const wm::WordDocument& doc, DocxKind kind,
                                                           WriteOptions options) {
  auto parts = docx_write_parts(doc, kind, options);
  if (!parts) return std::unexpected(parts.error());
  std::vector<opc::OpcPartToWrite> files;
  files.reserve(parts->size());
  for (auto& p : *parts) {
    opc::OpcPartToWrite f;
    f.name = std::move(p.name);
    f.bytes.assign(p.data.begin(), p.data.end());
    std::string().swap(p.data);
    files.push_back(std::move(f));
  }
  auto zip = opc::opc_write_package(files);
  if (!zip) return std::unexpected(DocxError{DocxError::Kind::Package, zip.error().message()});
  return std::move(*zip);
}

}  // namespace loom::docx
