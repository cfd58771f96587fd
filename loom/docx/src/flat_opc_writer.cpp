// The Flat OPC form: every part of a package inside one XML file, XML parts embedded as they
// are, other parts as Base64.
#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "loom/docx/package.hpp"
#include "loom/docx/values.hpp"
#include "loom/docx/xml_writer.hpp"
#include "loom/opc/content_types.hpp"
#include "loom/xml/pull_reader.hpp"

namespace loom::docx {

namespace {

constexpr std::string_view kFlatOpcNs = "http://schemas.microsoft.com/office/2006/xmlPackage";
// Base64 lines are this long, as the Flat OPC files of Word have them.
constexpr std::size_t kBase64Line = 76;

void base64_lines(std::string& out, std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += kAlphabet[(v >> 6) & 63];
    text += kAlphabet[v & 63];
  }
  if (const std::size_t rest = bytes.size() - i) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    text += '=';
  }
  for (std::size_t at = 0; at < text.size(); at += kBase64Line) {
    if (at) out += '\n';
    out.append(text, at, kBase64Line);
  }
}

bool is_space_char(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view skip_space(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t j = i;
    if (!is_space_char(utf8::decode(t, j))) break;
    i = j;
  }
  return t.substr(i);
}

bool only_xml_space(std::string_view t) {
  return t.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The text of an XML part to embed as it stands, or nothing when it must go as binary data.
std::optional<std::string_view> embeddable_xml(std::string_view content_type, std::string_view bytes) {
  const std::string type = ascii_lowercase(content_type);
  if (type.size() <= 3 || !(type.ends_with("+xml") || type.ends_with("/xml"))) return std::nullopt;
  if (!utf8::is_valid(bytes)) return std::nullopt;
  std::string_view t = bytes;
  if (t.starts_with("\xEF\xBB\xBF")) t.remove_prefix(3);
  t = skip_space(t);
  if (t.starts_with("<?xml")) {
    const auto end = t.find("?>", 5);
    if (end == std::string_view::npos) return std::nullopt;
    t = skip_space(t.substr(end + 2));
  }
  if (t.empty() || t[0] != '<' || t.find("<!DOCTYPE") != std::string_view::npos) return std::nullopt;

  xml::XmlReadOptions options;
  options.strict = true;
  options.check_end_tags = true;
  options.keep_cdata = true;
  options.keep_comments = true;
  options.keep_processing_instructions = true;
  options.unknown_entities = xml::XmlEntityPolicy::Refuse;
  options.doctype = xml::XmlDoctypePolicy::Refuse;
  options.max_bytes = t.size() + 1;
  xml::XmlPullReader reader(options, t);
  xml::XmlEvent event;
  std::size_t depth = 0, roots = 0;
  while (true) {
    auto more = reader.next_into(event);
    if (!more) return std::nullopt;
    if (!*more) break;
    switch (event.kind) {
      case xml::XmlEventKind::Start:
        if (!xml_is_qname(event.name)) return std::nullopt;
        for (const auto& a : event.attributes)
          if (!xml_is_qname(a.name)) return std::nullopt;
        if (depth == 0 && roots++ > 0) return std::nullopt;
        ++depth;
        break;
      case xml::XmlEventKind::End:
        if (depth == 0) return std::nullopt;
        --depth;
        break;
      case xml::XmlEventKind::Text:
        if (depth == 0) {
          // The raw text, so that a reference at the top level is caught too.
          const std::string_view raw =
              reader.text().substr(reader.event_start(), reader.event_end() - reader.event_start());
          if (!only_xml_space(raw)) return std::nullopt;
        }
        break;
      case xml::XmlEventKind::CData:
        if (depth == 0) return std::nullopt;
        break;
      case xml::XmlEventKind::ProcessingInstruction:
        if (ascii_iequals(event.name, "xml")) return std::nullopt;
        break;
      case xml::XmlEventKind::Comment:
        break;
    }
  }
  if (depth != 0 || roots != 1) return std::nullopt;
  return t;
}

}  // namespace

Result<std::string, DocxError> write_flat_opc_parts(const std::vector<PackagePart>& parts) {
  opc::OpcContentTypes types;
  for (const auto& p : parts)
    if (p.name == "[Content_Types].xml") {
      types = opc::opc_parse_content_types(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(p.data.data()), p.data.size()));
      break;
    }
  std::string out = xml_writer_new();
  out += "<?mso-application progid=\"Word.Document\"?>\n<pkg:package xmlns:pkg=\"";
  out += kFlatOpcNs;
  out += "\">";
  for (const auto& p : parts) {
    if (p.name == "[Content_Types].xml") continue;
    const std::string name = "/" + p.name;
    const std::string_view type = opc::opc_content_type(types, name).value_or("application/octet-stream");
    out += "<pkg:part pkg:name=\"";
    xml_escape(out, name);
    out += "\" pkg:contentType=\"";
    xml_escape(out, type);
    out += '"';
    if (const auto xml = embeddable_xml(type, p.data)) {
      out += "><pkg:xmlData>";
      out += *xml;
      out += "</pkg:xmlData></pkg:part>";
    } else {
      out += " pkg:compression=\"store\"><pkg:binaryData>";
      base64_lines(out, p.data);
      out += "</pkg:binaryData></pkg:part>";
    }
  }
  out += "</pkg:package>";
  return out;
}

Result<std::string, DocxError> write_flat_opc(const wordmodel::WordDocument& doc) {
  auto parts = docx_write_parts(doc, DocxKind::Document);
  if (!parts) return std::unexpected(parts.error());
  return write_flat_opc_parts(*parts);
}

}  // namespace loom::docx
