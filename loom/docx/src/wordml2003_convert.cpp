// The Word 2003 node converter: DOCX elements into the 2003 vocabulary, with the rules of
// their own (content controls, alternate content, tracked changes, bookmarks, comments,
// hyperlinks, list references, pictures, inlined notes, headers and footers).
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "loom/docx/values.hpp"
#include "loom/docx/wordml2003.hpp"
#include "loom/docx/xml_writer.hpp"
#include "wordml2003_internal.hpp"

namespace loom::docx::w2003 {

namespace {

// Elements deeper than this are cut off: no real document nests so far.
constexpr int kMaxDepth = 256;
// Pictures embedded in one file.
constexpr std::size_t kMaxPictures = 4096;
// The element budget of the package read back, and of one part.
constexpr uint64_t kElementBudget = 16'000'000;
constexpr uint64_t kPartElementLimit = 8'000'000;

constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string part_dir(std::string_view part) {
  const auto slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// A relationship target as a part name: relative to the source part's folder, "." and ".."
// resolved, a leading "/" meaning the package root.
std::string resolve(std::string_view source, std::string_view target) {
  std::string joined = target.starts_with('/') ? std::string(target.substr(1)) : part_dir(source) + std::string(target);
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= joined.size()) {
    const auto end = joined.find('/', start);
    const std::string seg = joined.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (seg == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segments.push_back(seg);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::string out;
  for (const auto& s : segments) {
    if (!out.empty()) out += '/';
    out += s;
  }
  return out;
}

std::optional<std::string> rel_target(const Rels& rels, std::string_view id) {
  const auto it = rels.find(std::string(id));
  if (it == rels.end()) return std::nullopt;
  return it->second.target;
}

int64_t annotation_id(Context& ctx, AnnotationKind kind, std::string_view id) {
  const auto [it, added] = ctx.annotation_ids.try_emplace({kind, std::string(id)}, ctx.next_annotation);
  if (added && ctx.next_annotation != std::numeric_limits<int64_t>::max()) ++ctx.next_annotation;
  return it->second;
}

Node annotation(std::string_view type, int64_t number, std::vector<std::pair<std::string, std::string>> extra,
                std::optional<Nodes> content) {
  std::vector<std::pair<std::string, std::string>> attrs;
  attrs.emplace_back("aml:id", std::to_string(number));
  for (auto& a : extra) attrs.push_back(std::move(a));
  attrs.emplace_back("w:type", std::string(type));
  Node n = Node::element("aml:annotation", std::move(attrs));
  if (content) n.children.push_back(Node::element("aml:content", {}, std::move(*content)));
  return n;
}

std::string_view nfc_value(std::string_view fmt) {
  static constexpr std::pair<std::string_view, std::string_view> kCodes[] = {
      {"decimal", "0"},           {"upperRoman", "1"},       {"lowerRoman", "2"},
      {"upperLetter", "3"},       {"lowerLetter", "4"},      {"ordinal", "5"},
      {"cardinalText", "6"},      {"ordinalText", "7"},      {"chicago", "9"},
      {"decimalFullWidth", "14"}, {"decimalHalfWidth", "15"}, {"decimalEnclosedCircle", "18"},
      {"decimalZero", "22"},      {"bullet", "23"},          {"ganada", "24"},
      {"chosung", "25"},          {"decimalEnclosedFullstop", "26"}, {"decimalEnclosedParen", "27"},
      {"none", "255"}};
  for (const auto& [name, code] : kCodes)
    if (name == fmt) return code;
  return "0";
}

// The first element named `name` below `e`, depth first.
xml::XmlElement find_below(xml::XmlElement e, std::string_view name, int depth = 0) {
  if (depth > kMaxDepth) return {};
  for (auto n : e.children()) {
    const auto c = n.element();
    if (!c) continue;
    if (c.name() == name) return c;
    if (auto hit = find_below(c, name, depth + 1)) return hit;
  }
  return {};
}

// The "wordml://" name of a picture part, its data queued on first use; nothing for parts that
// cannot be pictures in the 2003 form.
std::optional<std::string> picture_name(Context& ctx, const std::string& part) {
  if (const auto it = ctx.picture_names.find(part); it != ctx.picture_names.end()) return it->second;
  const auto dot = part.rfind('.');
  if (dot == std::string::npos || dot + 1 == part.size()) return std::nullopt;
  std::string ext = part.substr(dot + 1);
  for (auto& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  static constexpr std::string_view kAllowed[] = {"png", "jpg", "jpeg", "gif", "bmp", "emf", "wmf", "tif", "tiff"};
  if (std::find(std::begin(kAllowed), std::end(kAllowed), ext) == std::end(kAllowed)) return std::nullopt;
  if (ctx.picture_names.size() >= kMaxPictures) return std::nullopt;
  const std::string* bytes = ctx.package->find(part);
  if (!bytes) return std::nullopt;
  char seq[16];
  std::snprintf(seq, sizeof seq, "%04zu", ctx.picture_names.size() + 1);
  std::string name = "wordml://0300" + std::string(seq) + "." + ext;
  ctx.pending_pictures.push_back(
      Node::element("w:binData", {{"w:name", name}, {"xml:space", "preserve"}}, {Node::text(base64(*bytes))}));
  ctx.picture_names.emplace(part, name);
  return name;
}

std::string gain_text(double v) {
  const double r = std::clamp(std::round(v * 65536.0), -1e12, 1e12);
  return std::to_string(static_cast<int64_t>(r)) + "f";
}

Nodes drawing(Context& ctx, xml::XmlElement d, const Rels& rels) {
  const auto blip = find_below(d, "a:blip");
  const auto embed = attr(blip, "r:embed");
  if (!blip || !embed) return {};
  const auto rel = rels.find(std::string(*embed));
  if (rel == rels.end() || rel->second.external) return {};
  const auto name = picture_name(ctx, rel->second.target);
  if (!name) return {};
  const auto extent = find_below(d, "wp:extent");
  auto length = [&](std::string_view a) {
    const auto v = attr(extent, a);
    if (!v) return std::string("0");
    std::string text(docx_trim(*v));
    char* end = nullptr;
    double x = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(x)) x = 0;
    return wordml2003_points(std::clamp(x / 12700.0, 0.0, 31680.0));
  };
  const std::string style = "width:" + length("cx") + "pt;height:" + length("cy") + "pt";
  const auto doc_pr = find_below(d, "wp:docPr");
  const std::string descr(attr(doc_pr, "descr").value_or(""));
  const std::string id = "_x0000_i" + std::to_string(ctx.next_shape);
  if (ctx.next_shape != std::numeric_limits<int64_t>::max()) ++ctx.next_shape;
  std::vector<std::pair<std::string, std::string>> shape_attrs = {
      {"id", id}, {"style", style}, {"coordsize", "21600,21600"}, {"o:spt", "75"},
      {"path", "m0,0l0,21600,21600,21600,21600,0xe"}, {"filled", "f"}, {"stroked", "f"}};
  if (!descr.empty()) shape_attrs.emplace_back("alt", descr);
  Node image = Node::element("v:imagedata", {{"src", *name}, {"o:title", descr}});
  int64_t bright = 0, contrast = 0;
  if (const auto lum = first_child(blip, "a:lum")) {
    auto read = [&](std::string_view a) -> int64_t {
      const auto v = attr(lum, a);
      if (!v) return 0;
      const auto n = docx_parse_int(*v);
      return n ? std::clamp<int64_t>(*n, -100000, 100000) : 0;
    };
    bright = read("bright");
    contrast = read("contrast");
  }
  if (bright != 0 || contrast != 0) {
    const double c = contrast / 100000.0;
    const double gain = c <= 0 ? c + 1 : std::min(255.0, 1.0 / std::max(1.0 - c, 1.0 / 255.0));
    image.attrs.emplace_back("gain", gain_text(gain));
    image.attrs.emplace_back("blacklevel", gain_text(bright / 100000.0 * 0.5));
  }
  Node pict = Node::element("w:pict");
  pict.children = std::move(ctx.pending_pictures);
  ctx.pending_pictures.clear();
  pict.children.push_back(Node::element("v:shape", std::move(shape_attrs), {std::move(image)}));
  Nodes out;
  out.push_back(std::move(pict));
  return out;
}

Nodes note(Context& ctx, xml::XmlElement ref, bool foot, int depth) {
  const auto id = attr(ref, "w:id");
  if (!id || ctx.inside_story || ctx.inlined_stories >= kMaxInlinedStories) return {};
  auto& map = foot ? ctx.footnotes : ctx.endnotes;
  const auto it = map.find(std::string(*id));
  if (it == map.end()) return {};
  const std::string element = foot ? "w:footnote" : "w:endnote";
  Nodes out;
  if (!ctx.visited.insert({foot ? 0 : 1, std::string(*id)}).second) {
    out.push_back(Node::element(element));
    return out;
  }
  ++ctx.inlined_stories;
  ctx.inside_story = true;
  Nodes content = convert_children(ctx, it->second, foot ? ctx.footnote_rels : ctx.endnote_rels, element, depth);
  ctx.inside_story = false;
  out.push_back(Node::element(element, {}, std::move(content)));
  return out;
}

Nodes comment(Context& ctx, xml::XmlElement ref, int depth) {
  const auto id = attr(ref, "w:id");
  if (!id || ctx.inside_story || ctx.inlined_stories >= kMaxInlinedStories || ctx.comments.empty()) return {};
  const auto it = ctx.comments.find(std::string(*id));
  if (it == ctx.comments.end()) return {};
  if (!ctx.visited.insert({2, std::string(*id)}).second) return {};
  ++ctx.inlined_stories;
  const int64_t number = annotation_id(ctx, AnnotationKind::Comment, *id);
  ctx.inside_story = true;
  Nodes content = convert_children(ctx, it->second, ctx.comment_rels, "w:comment", depth);
  ctx.inside_story = false;
  std::vector<std::pair<std::string, std::string>> extra;
  if (const auto v = attr(it->second, "w:author")) extra.emplace_back("aml:author", std::string(*v));
  if (const auto v = attr(it->second, "w:date")) extra.emplace_back("aml:createdate", std::string(*v));
  if (const auto v = attr(it->second, "w:initials")) extra.emplace_back("w:initials", std::string(*v));
  Nodes out;
  out.push_back(annotation("Word.Comment", number, std::move(extra), std::move(content)));
  return out;
}

Nodes section(Context& ctx, xml::XmlElement sect, const Rels& rels, int depth) {
  Nodes stories, others;
  for (auto n : sect.children()) {
    const auto c = n.element();
    if (!c) continue;
    const bool header = c.name() == "w:headerReference";
    if (!header && c.name() != "w:footerReference") {
      for (auto& node : convert_element(ctx, c, "w:sectPr", rels, depth + 1)) others.push_back(std::move(node));
      continue;
    }
    if (ctx.inlined_stories >= kMaxInlinedStories) continue;
    const auto id = attr(c, "r:id");
    if (!id) continue;
    const auto rel = rels.find(std::string(*id));
    if (rel == rels.end() || rel->second.external) continue;
    const std::string type_read(attr(c, "w:type").value_or(""));
    const std::string type = type_read == "first" ? "first" : type_read == "even" ? "even" : "odd";
    const std::string& part = rel->second.target;
    const auto last = ctx.last_header_footer.find({header, type});
    if (last != ctx.last_header_footer.end() && last->second == part) continue;
    const std::string* bytes = ctx.package->find(part);
    const uint64_t size = bytes ? bytes->size() : 0;
    if (ctx.inlined_bytes + size > kHeaderFooterBudget) {
      ctx.budget_exceeded = true;
      continue;
    }
    auto root = ctx.package->read_xml(part);
    if (!root || !*root) continue;
    ++ctx.inlined_stories;
    ctx.inlined_bytes += size;
    ctx.last_header_footer[{header, type}] = part;
    const Rels part_rels = ctx.package->read_rels(part);
    const bool was_inside = ctx.inside_story;
    ctx.inside_story = true;
    Nodes content = convert_children(ctx, **root, part_rels, header ? "w:hdr" : "w:ftr", depth + 1);
    ctx.inside_story = was_inside;
    stories.push_back(Node::element(header ? "w:hdr" : "w:ftr", {{"w:type", type}}, std::move(content)));
  }
  for (auto& o : others) stories.push_back(std::move(o));
  Nodes out;
  out.push_back(Node::element("w:sectPr", {}, std::move(stories)));
  return out;
}

}  // namespace

std::optional<std::string_view> attr(xml::XmlElement e, std::string_view name) {
  if (!e) return std::nullopt;
  for (const auto& a : e.attributes())
    if (a.name == name) return a.value;
  return std::nullopt;
}

xml::XmlElement first_child(xml::XmlElement e, std::string_view name) {
  if (!e) return {};
  for (auto n : e.children())
    if (const auto c = n.element(); c && c.name() == name) return c;
  return {};
}

bool same_type(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const auto sa = a.rfind('/'), sb = b.rfind('/');
  return a.substr(sa == std::string_view::npos ? 0 : sa + 1) == b.substr(sb == std::string_view::npos ? 0 : sb + 1);
}

void write_node(std::string& out, const Node& node) {
  if (node.is_text) {
    xml_escape(out, node.name);
    return;
  }
  out += '<';
  out += node.name;
  for (const auto& [name, value] : node.attrs) {
    out += ' ';
    out += name;
    out += "=\"";
    xml_escape(out, value);
    out += '"';
  }
  if (node.children.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  for (const auto& c : node.children) write_node(out, c);
  out += "</";
  out += node.name;
  out += '>';
}

Package::Package(const std::vector<PackagePart>& parts) : elements_left_(kElementBudget) {
  for (const auto& p : parts) parts_.emplace(p.name, &p.data);
}

const std::string* Package::find(std::string_view name) const {
  const auto it = parts_.find(name);
  return it == parts_.end() ? nullptr : it->second;
}

Result<std::optional<xml::XmlElement>, DocxError> Package::read_xml(std::string_view name) {
  const std::string* bytes = find(name);
  if (!bytes) return std::optional<xml::XmlElement>();
  xml::XmlReadOptions options = xml::xml_default_options();
  const uint64_t allowed = std::min(elements_left_, kPartElementLimit);
  options.max_elements = allowed;
  auto parsed = xml::xml_parse_document(options, *bytes);
  if (!parsed) {
    if (parsed.error().kind == xml::XmlErrorKind::TooManyElements)
      return std::unexpected(DocxError{DocxError::Kind::LimitExceeded,
                                       "more than " + std::to_string(allowed) + " XML elements, " +
                                           std::to_string(elements_left_) + " left of the package's " +
                                           std::to_string(kElementBudget) + " budget"});
    return std::unexpected(DocxError{DocxError::Kind::MalformedXml, std::string(name) + ": " + parsed.error().message()});
  }
  elements_left_ -= std::min<uint64_t>(elements_left_, parsed->node_count());
  trees_.push_back(std::make_unique<xml::XmlDocument>(std::move(*parsed)));
  return std::optional<xml::XmlElement>(trees_.back()->root());
}

Rels Package::read_rels(std::string_view name) {
  const std::string rels_name = part_dir(name) + "_rels/" + std::string(name.substr(part_dir(name).size())) + ".rels";
  Rels rels;
  auto root = read_xml(rels_name);
  if (!root || !*root) return rels;
  for (auto n : (*root)->children()) {
    const auto e = n.element();
    if (!e || e.name() != "Relationship") continue;
    const auto id = attr(e, "Id"), type = attr(e, "Type"), target = attr(e, "Target");
    if (!id || !type || !target) continue;
    Rel r;
    r.type = std::string(*type);
    r.external = attr(e, "TargetMode") == "External";
    r.target = r.external ? std::string(*target) : resolve(name, *target);
    rels.emplace(std::string(*id), std::move(r));
  }
  return rels;
}

Nodes convert_children(Context& ctx, xml::XmlElement e, const Rels& rels, std::string_view parent, int depth) {
  Nodes out;
  for (auto n : e.children()) {
    if (n.kind() == xml::XmlNodeKind::Text || n.kind() == xml::XmlNodeKind::CData) {
      out.push_back(Node::text(std::string(n.text())));
    } else if (const auto c = n.element()) {
      for (auto& node : convert_element(ctx, c, parent, rels, depth + 1)) out.push_back(std::move(node));
    }
  }
  return out;
}

Nodes convert_element(Context& ctx, xml::XmlElement e, std::string_view parent, const Rels& rels, int depth) {
  if (depth > kMaxDepth) return {};
  const std::string_view name = e.name();
  Nodes out;
  if (name == "w:sdt") {
    const auto content = first_child(e, "w:sdtContent");
    return content ? convert_children(ctx, content, rels, parent, depth) : out;
  }
  if (name == "mc:AlternateContent") {
    const auto fallback = first_child(e, "mc:Fallback");
    return fallback ? convert_children(ctx, fallback, rels, parent, depth) : out;
  }
  const bool ins = name == "w:ins" || name == "w:moveTo", del = name == "w:del" || name == "w:moveFrom";
  if (ins || del) {
    if (parent == "w:rPr" || parent == "w:trPr") return out;
    const int64_t number = annotation_id(ctx, AnnotationKind::Revision, attr(e, "w:id").value_or(""));
    std::vector<std::pair<std::string, std::string>> extra;
    if (const auto v = attr(e, "w:author")) extra.emplace_back("aml:author", std::string(*v));
    if (const auto v = attr(e, "w:date")) extra.emplace_back("aml:createdate", std::string(*v));
    out.push_back(annotation(ins ? "Word.Insertion" : "Word.Deletion", number, std::move(extra),
                             convert_children(ctx, e, rels, parent, depth)));
    return out;
  }
  if (name == "w:rPrChange" || name == "w:pPrChange" || name == "w:trPrChange" || name == "w:tcPrChange" ||
      name == "w:tblPrChange" || name == "w:sectPrChange") {
    const int64_t number = annotation_id(ctx, AnnotationKind::Revision, attr(e, "w:id").value_or(""));
    std::vector<std::pair<std::string, std::string>> extra;
    if (const auto v = attr(e, "w:author")) extra.emplace_back("aml:author", std::string(*v));
    if (const auto v = attr(e, "w:date")) extra.emplace_back("aml:createdate", std::string(*v));
    out.push_back(annotation("Word.Formatting", number, std::move(extra), convert_children(ctx, e, rels, name, depth)));
    return out;
  }
  if (name == "w:bookmarkStart" || name == "w:bookmarkEnd" || name == "w:commentRangeStart" ||
      name == "w:commentRangeEnd") {
    const auto id = attr(e, "w:id");
    if (!id) return out;
    const bool bookmark = name.starts_with("w:bookmark");
    const int64_t number = annotation_id(ctx, bookmark ? AnnotationKind::Bookmark : AnnotationKind::Comment, *id);
    std::vector<std::pair<std::string, std::string>> extra;
    if (name == "w:bookmarkStart") extra.emplace_back("w:name", std::string(attr(e, "w:name").value_or("")));
    const std::string_view type = name == "w:bookmarkStart"       ? "Word.Bookmark.Start"
                                  : name == "w:bookmarkEnd"       ? "Word.Bookmark.End"
                                  : name == "w:commentRangeStart" ? "Word.Comment.Start"
                                                                  : "Word.Comment.End";
    out.push_back(annotation(type, number, std::move(extra), std::nullopt));
    return out;
  }
  if (name == "w:footnoteReference" || name == "w:endnoteReference")
    return note(ctx, e, name == "w:footnoteReference", depth);
  if (name == "w:commentReference") return comment(ctx, e, depth);
  if (name == "w:sectPr") return section(ctx, e, rels, depth);
  if (name == "w:drawing") return drawing(ctx, e, rels);
  if (name == "w:pict") {
    Nodes children = convert_children(ctx, e, rels, "w:pict", depth);
    Node pict = Node::element("w:pict");
    pict.children = std::move(ctx.pending_pictures);
    ctx.pending_pictures.clear();
    for (auto& c : children) pict.children.push_back(std::move(c));
    out.push_back(std::move(pict));
    return out;
  }
  if (name == "w:object" || name == "w:txbxContent") return out;
  if (name == "w:numPr" && parent == "w:pPr") {
    Node list = Node::element("w:listPr");
    if (const auto v = attr(first_child(e, "w:ilvl"), "w:val")) list.children.push_back(Node::element("w:ilvl", {{"w:val", std::string(*v)}}));
    if (const auto v = attr(first_child(e, "w:numId"), "w:val")) list.children.push_back(Node::element("w:ilfo", {{"w:val", std::string(*v)}}));
    out.push_back(std::move(list));
    return out;
  }
  if (name == "w:numFmt" && parent == "w:lvl") {
    out.push_back(Node::element("w:nfc", {{"w:val", std::string(nfc_value(attr(e, "w:val").value_or("decimal")))}}));
    return out;
  }
  if (name == "w:tblLook") {
    if (const auto v = attr(e, "w:val")) out.push_back(Node::element("w:tblLook", {{"w:val", std::string(*v)}}));
    return out;
  }
  if (name == "w:hyperlink") {
    std::vector<std::pair<std::string, std::string>> attrs;
    if (const auto id = attr(e, "r:id"))
      if (const auto rel = rels.find(std::string(*id)); rel != rels.end() && rel->second.external)
        attrs.emplace_back("w:dest", rel->second.target);
    if (const auto v = attr(e, "w:anchor")) attrs.emplace_back("w:bookmark", std::string(*v));
    if (const auto v = attr(e, "w:tooltip")) attrs.emplace_back("w:screenTip", std::string(*v));
    if (const auto v = attr(e, "w:tgtFrame")) attrs.emplace_back("w:target", std::string(*v));
    out.push_back(Node::element("w:hlink", std::move(attrs), convert_children(ctx, e, rels, "w:hlink", depth)));
    return out;
  }
  if (!wordml2003_keeps_element(name)) return out;
  Node node = Node::element(wordml2003_name(name), wordml2003_attrs(e));
  if (name == "v:imagedata") {
    auto id = attr(e, "r:id");
    if (!id) id = attr(e, "r:pict");
    if (!id) return out;
    const auto target = rel_target(rels, *id);
    if (!target) return out;
    const auto picture = picture_name(ctx, *target);
    if (!picture) return out;
    std::erase_if(node.attrs, [](const auto& a) { return a.first == "src"; });
    node.attrs.emplace_back("src", *picture);
  }
  node.children = convert_children(ctx, e, rels, name, depth);
  out.push_back(std::move(node));
  return out;
}

}  // namespace loom::docx::w2003
