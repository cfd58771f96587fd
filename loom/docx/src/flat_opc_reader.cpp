// Flat OPC files back into packages; the sniffer of single-file Word XML.
#include <algorithm>
#include <optional>

#include "loom/base/utf8.hpp"
#include "loom/docx/flat_opc.hpp"
#include "loom/docx/values.hpp"
#include "loom/docx/xml_writer.hpp"
#include "loom/xml/pull_reader.hpp"

namespace loom::docx {

namespace {

constexpr std::string_view kPkgNs = "http://schemas.microsoft.com/office/2006/xmlPackage";
constexpr std::string_view kWordMl2003Ns = "http://schemas.microsoft.com/office/word/2003/wordml";
constexpr std::string_view kContentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
// Events before the first element that the sniffer passes over before it gives up.
constexpr int kMaxSniffEvents = 10000;

DocxError limit(std::string text) { return DocxError{DocxError::Kind::LimitExceeded, std::move(text)}; }
DocxError malformed(std::string text) { return DocxError{DocxError::Kind::MalformedXml, std::move(text)}; }
DocxError not_word(std::string text) { return DocxError{DocxError::Kind::NotWordDocument, std::move(text)}; }

// The text of the file: UTF-16 converted, a UTF-8 byte order mark dropped.
std::string input_text(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    const bool little = bytes[0] == 0xFF;
    std::string out;
    std::size_t i = 2;
    auto unit = [&](std::size_t at) -> uint16_t {
      return little ? uint16_t(bytes[at] | (bytes[at + 1] << 8)) : uint16_t((bytes[at] << 8) | bytes[at + 1]);
    };
    while (i + 1 < bytes.size()) {
      char32_t c = unit(i);
      i += 2;
      if (c >= 0xD800 && c <= 0xDBFF) {
        if (i + 1 < bytes.size() && unit(i) >= 0xDC00 && unit(i) <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) + (unit(i) - 0xDC00);
          i += 2;
        } else {
          c = 0xFFFD;
        }
      } else if (c >= 0xDC00 && c <= 0xDFFF) {
        c = 0xFFFD;
      }
      utf8::append(out, c);
    }
    return out;
  }
  std::size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  return std::string(reinterpret_cast<const char*>(bytes.data()) + skip, bytes.size() - skip);
}

xml::XmlReadOptions reader_options(std::size_t size) {
  xml::XmlReadOptions o;
  o.check_end_tags = true;
  o.keep_cdata = true;
  o.max_bytes = size + 1;
  o.max_depth = 100000;  // the reader's own depth limit applies
  o.max_nodes = UINT64_MAX;
  o.max_elements = UINT64_MAX;
  o.max_attributes = UINT64_MAX;
  o.unknown_entities = xml::XmlEntityPolicy::Keep;
  return o;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct RawAttr {
  std::string_view name, raw;
};

// The attributes of a raw start tag, as written.
std::vector<RawAttr> raw_attrs(std::string_view tag) {
  std::vector<RawAttr> out;
  std::size_t pos = 1;
  while (pos < tag.size() && !is_space(tag[pos]) && tag[pos] != '>' && tag[pos] != '/') ++pos;
  while (pos < tag.size()) {
    while (pos < tag.size() && is_space(tag[pos])) ++pos;
    if (pos >= tag.size() || tag[pos] == '>' || tag[pos] == '/') break;
    const std::size_t start = pos;
    while (pos < tag.size() && !is_space(tag[pos]) && tag[pos] != '=') ++pos;
    const std::string_view name = tag.substr(start, pos - start);
    while (pos < tag.size() && is_space(tag[pos])) ++pos;
    if (pos >= tag.size() || tag[pos] != '=') break;
    ++pos;
    while (pos < tag.size() && is_space(tag[pos])) ++pos;
    if (pos >= tag.size() || (tag[pos] != '"' && tag[pos] != '\'')) break;
    const char q = tag[pos++];
    const auto end = tag.find(q, pos);
    if (end == std::string_view::npos) break;
    out.push_back({name, tag.substr(pos, end - pos)});
    pos = end + 1;
  }
  return out;
}

bool is_decl(std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); }

// Namespace scopes: prefix bindings of every open element.
class Scopes {
 public:
  void push(const xml::XmlEvent& e) {
    frames_.emplace_back();
    for (const auto& a : e.attributes) {
      if (a.name == "xmlns") frames_.back().emplace_back("", a.value);
      else if (a.name.starts_with("xmlns:")) frames_.back().emplace_back(a.name.substr(6), a.value);
    }
  }
  void pop() {
    if (!frames_.empty()) frames_.pop_back();
  }
  // The namespace of a qualified name, and its local name.
  std::pair<std::string_view, std::string_view> resolve(std::string_view qname) const {
    const auto colon = qname.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
    const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
    for (auto f = frames_.rbegin(); f != frames_.rend(); ++f)
      for (auto b = f->rbegin(); b != f->rend(); ++b)
        if (b->first == prefix) return {b->second, local};
    return {{}, local};
  }

 private:
  std::vector<std::vector<std::pair<std::string, std::string>>> frames_;
};

std::optional<std::string> flat_opc_attr(const xml::XmlEvent& e, std::string_view local) {
  for (const auto& a : e.attributes) {
    const auto colon = a.name.find(':');
    const std::string_view l = colon == std::string::npos ? std::string_view(a.name) : std::string_view(a.name).substr(colon + 1);
    if (l != local) continue;
    // The reader has normalised literal white space already; a character reference to a line
    // feed stays one.
    return utf8::to_valid(a.value);
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> base64_decode(std::string_view text) {
  while (text.ends_with('=')) text.remove_suffix(1);
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (text.size() % 4 == 1) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 3);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    const int v = value(c);
    if (v < 0) return std::nullopt;
    acc = (acc << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  if (acc != 0) return std::nullopt;  // leftover low bits must be zero
  return out;
}

struct Part {
  std::string name, content_type;
  enum class State { NoData, InXmlData, Base64 } state = State::NoData;
  std::size_t xml_start = 0;
  std::string base64;
};

class FlatOpcReader {
 public:
  FlatOpcReader(const FlatOpcLimits& limits) : limits_(limits) {}

  Result<std::map<std::string, std::vector<uint8_t>>, DocxError> read(std::span<const uint8_t> bytes);

 private:
  uint64_t room() const {
    const uint64_t left = total_ > limits_.max_total_bytes ? 0 : limits_.max_total_bytes - total_;
    return std::min(limits_.max_part_bytes, left);
  }

  Result<void, DocxError> store(std::string_view name, const std::string& type, std::vector<uint8_t> bytes) {
    while (name.starts_with('/')) name.remove_prefix(1);
    if (bytes.size() > limits_.max_part_bytes)
      return std::unexpected(limit("part " + std::string(name) + " is larger than the size limit"));
    total_ = total_ + bytes.size() < total_ ? UINT64_MAX : total_ + bytes.size();
    if (total_ > limits_.max_total_bytes) return std::unexpected(limit("the package is larger than the size limit"));
    if (name.empty() || parts_.contains(std::string(name))) return {};
    if (!type.empty() && type.find_first_of("\r\n") == std::string::npos) types_.emplace_back(name, type);
    parts_.emplace(std::string(name), std::move(bytes));
    return {};
  }

  Result<void, DocxError> push_base64(std::string_view text) {
    if (!part_ || part_->state != Part::State::Base64) return {};
    if (!utf8::is_valid(text)) return std::unexpected(malformed("invalid UTF-8 in base64 data"));
    std::size_t count = 0;
    for (char c : text) count += !is_space(c);
    if (part_->base64.size() + count > 4 * (room() / 3) + 4)
      return std::unexpected(limit("a binary part is larger than the size limit"));
    for (char c : text)
      if (!is_space(c)) part_->base64 += c;
    return {};
  }

  Result<void, DocxError> finish_part() {
    if (!part_) return {};
    Part p = std::move(*part_);
    part_.reset();
    if (p.state != Part::State::Base64) return {};
    auto bytes = base64_decode(p.base64);
    if (!bytes) return std::unexpected(malformed("part " + p.name + " has invalid base64 data"));
    return store(p.name, p.content_type, std::move(*bytes));
  }

  Result<void, DocxError> store_xml(std::string_view content) {
    if (content.size() > room()) return std::unexpected(limit("part " + part_->name + " is larger than the size limit"));
    // Skip white space, comments and processing instructions (the part's own declaration too).
    std::size_t at = 0;
    bool unchanged = false;
    while (at < content.size()) {
      if (is_space(content[at])) {
        ++at;
      } else if (content.compare(at, 4, "<!--") == 0) {
        const auto end = content.find("-->", at + 4);
        if (end == std::string_view::npos) {
          unchanged = true;
          break;
        }
        at = end + 3;
      } else if (content.compare(at, 2, "<?") == 0) {
        const auto end = content.find("?>", at + 2);
        if (end == std::string_view::npos) {
          unchanged = true;
          break;
        }
        at = end + 2;
      } else {
        break;
      }
    }
    std::string out;
    if (unchanged || at >= content.size() || content[at] != '<') {
      out.assign(content);
    } else {
      const std::string_view rest = content.substr(at);
      std::size_t name_end = 1;
      while (name_end < rest.size() && !is_space(rest[name_end]) && rest[name_end] != '/' && rest[name_end] != '>')
        ++name_end;
      const auto tag_end = rest.find('>');
      const auto own = raw_attrs(rest.substr(0, tag_end == std::string_view::npos ? rest.size() : tag_end + 1));
      std::string inserted;
      std::vector<std::string_view> done;
      for (auto f = decls_.rbegin(); f != decls_.rend(); ++f)
        for (auto d = f->rbegin(); d != f->rend(); ++d) {
          if (d->first == "xmlns:pkg") continue;
          const bool declared = std::any_of(own.begin(), own.end(), [&](const RawAttr& a) { return a.name == d->first; });
          if (declared || std::find(done.begin(), done.end(), d->first) != done.end()) continue;
          done.push_back(d->first);
          inserted += ' ';
          inserted += d->first;
          inserted += "=\"";
          inserted += d->second;
          inserted += '"';
        }
      out.reserve(rest.size() + inserted.size());
      out.append(rest.substr(0, name_end));
      out += inserted;
      out.append(rest.substr(name_end));
    }
    return store(part_->name, part_->content_type, std::vector<uint8_t>(out.begin(), out.end()));
  }

  void push_decls(std::string_view raw_tag) {
    decls_.emplace_back();
    for (const auto& a : raw_attrs(raw_tag)) {
      if (!is_decl(a.name) || a.raw.find('"') != std::string_view::npos) continue;
      if (decls_.back().size() == limits_.max_declarations) break;
      decls_.back().emplace_back(utf8::to_valid(a.name), utf8::to_valid(a.raw));
    }
  }

  const FlatOpcLimits& limits_;
  std::map<std::string, std::vector<uint8_t>> parts_;
  std::vector<std::pair<std::string, std::string>> types_;
  uint64_t total_ = 0;
  std::optional<Part> part_;
  std::vector<std::vector<std::pair<std::string, std::string>>> decls_;
};

Result<std::map<std::string, std::vector<uint8_t>>, DocxError> FlatOpcReader::read(std::span<const uint8_t> bytes) {
  const std::string text = input_text(bytes);
  xml::XmlPullReader reader(reader_options(text.size()), std::string_view(text));
  Scopes scopes;
  xml::XmlEvent e;
  uint32_t depth = 0, root_children = 0;
  uint64_t elements = 0;
  while (true) {
    auto more = reader.next_into(e);
    if (!more) return std::unexpected(malformed(more.error().message()));
    if (!*more) break;
    const std::string_view raw = std::string_view(reader.text()).substr(reader.event_start(), reader.event_end() - reader.event_start());
    if (e.kind == xml::XmlEventKind::Start) {
      const uint32_t d = depth;
      const bool empty = raw.ends_with("/>");
      if (d + 1 > limits_.max_depth) return std::unexpected(limit("XML nesting too deep"));
      if (d == 1) {
        elements = 1;
        if (++root_children > limits_.max_parts)
          return std::unexpected(limit("more than " + std::to_string(limits_.max_parts) + " parts"));
      } else if (++elements > limits_.max_elements) {
        return std::unexpected(limit("too many XML elements"));
      }
      scopes.push(e);
      const auto [ns, local] = scopes.resolve(e.name);
      if (d == 0 && !(ns == kPkgNs && local == "package"))
        return std::unexpected(not_word("the root element isn't a Flat OPC pkg:package"));
      if (d == 1 && ns == kPkgNs && local == "part") {
        part_ = Part{flat_opc_attr(e, "name").value_or(""), flat_opc_attr(e, "contentType").value_or("")};
      } else if (d == 2 && part_ && part_->state == Part::State::NoData && ns == kPkgNs) {
        if (local == "binaryData" || (local == "xmlData" && empty)) {
          part_->state = Part::State::Base64;
        } else if (local == "xmlData") {
          part_->state = Part::State::InXmlData;
          part_->xml_start = reader.event_end();
        }
      }
      if (d <= 2) push_decls(raw);
      // The pull reader reports an empty-element tag as a start and an end event: the end event
      // below does the closing.
      ++depth;
    } else if (e.kind == xml::XmlEventKind::End) {
      scopes.pop();
      const uint32_t d = depth;  // depth before the end: the closing element is at d - 1
      if (d == 2) {
        if (auto r = finish_part(); !r) return std::unexpected(r.error());
      } else if (d == 3 && part_ && part_->state == Part::State::InXmlData) {
        part_->state = Part::State::NoData;
        const std::size_t end = reader.event_start();
        const std::string_view content = end >= part_->xml_start ? std::string_view(reader.text()).substr(part_->xml_start, end - part_->xml_start) : std::string_view();
        if (auto r = store_xml(content); !r) return std::unexpected(r.error());
      }
      if (d <= 3 && !decls_.empty()) decls_.pop_back();
      --depth;
      if (depth == 0) break;
    } else if ((e.kind == xml::XmlEventKind::Text || e.kind == xml::XmlEventKind::CData) && depth == 3) {
      if (part_ && part_->state == Part::State::Base64 && e.kind == xml::XmlEventKind::Text) {
        // A named entity in Base64 text is damage; character references count as their character.
        for (std::size_t at = raw.find('&'); at != std::string_view::npos; at = raw.find('&', at + 1))
          if (at + 1 >= raw.size() || raw[at + 1] != '#')
            return std::unexpected(malformed("part " + part_->name + " has invalid base64 data"));
      }
      if (auto r = push_base64(e.text); !r) return std::unexpected(r.error());
    }
  }
  if (parts_.empty()) return std::unexpected(not_word("the Flat OPC package has no parts"));
  if (!parts_.contains("[Content_Types].xml")) {
    std::string ct = xml_writer_new();
    xml_push_start_tag(ct, "Types", {{"xmlns", kContentTypesNs}});
    for (const auto& [name, type] : types_) {
      const std::string part_name = "/" + name;
      xml_push_empty_tag(ct, "Override", {{"PartName", part_name}, {"ContentType", type}});
    }
    xml_push_end_tag(ct, "Types");
    parts_.emplace("[Content_Types].xml", std::vector<uint8_t>(ct.begin(), ct.end()));
  }
  return std::move(parts_);
}

}  // namespace

WordXmlKind docx_sniff_xml_kind(std::span<const uint8_t> bytes) {
  const std::string text = input_text(bytes);
  xml::XmlPullReader reader(reader_options(text.size()), std::string_view(text));
  xml::XmlEvent e;
  for (int skipped = 0; skipped <= kMaxSniffEvents; ++skipped) {
    auto more = reader.next_into(e);
    if (!more || !*more) return WordXmlKind::Other;
    if (e.kind != xml::XmlEventKind::Start) continue;
    Scopes scopes;
    scopes.push(e);
    const auto [ns, local] = scopes.resolve(e.name);
    if (ns == kPkgNs && local == "package") return WordXmlKind::FlatOpc;
    if (ns == kWordMl2003Ns && local == "wordDocument") return WordXmlKind::WordMl2003;
    return WordXmlKind::Other;
  }
  return WordXmlKind::Other;
}

Result<std::map<std::string, std::vector<uint8_t>>, DocxError> read_flat_opc_parts(std::span<const uint8_t> bytes,
                                                                                   const FlatOpcLimits& limits) {
  return FlatOpcReader(limits).read(bytes);
}

Result<opc::OpcPackage, DocxError> read_flat_opc_package(std::span<const uint8_t> bytes, const FlatOpcLimits& limits) {
  auto parts = read_flat_opc_parts(bytes, limits);
  if (!parts) return std::unexpected(parts.error());
  opc::PartMap map;
  for (auto& [name, data] : *parts) map.emplace(name, opc::PartBytes::make(zip::ByteBuffer(std::span<const uint8_t>(data))));
  return opc::opc_package_from_parts(std::move(map), {});
}

}  // namespace loom::docx
