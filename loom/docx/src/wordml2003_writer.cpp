// The Word 2003 XML file: the document written as DOCX parts, read back and translated; the
// document properties, default fonts, lists, styles and body assembled under one root.
#include <algorithm>

#include "loom/docx/values.hpp"
#include "loom/docx/wordml2003.hpp"
#include "loom/docx/xml_writer.hpp"
#include "wordml2003_internal.hpp"

namespace loom::docx {

namespace wm = wordmodel;
using namespace w2003;

namespace {

constexpr std::string_view kOfficeRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The first relationship of a type, in the order the relationship part lists them.
const Rel* first_rel(const Rels& rels, const std::vector<std::string>& order, std::string_view type) {
  for (const auto& id : order)
    if (const auto it = rels.find(id); it != rels.end() && same_type(it->second.type, type)) return &it->second;
  return nullptr;
}

// Relationship ids in the order of their part ("rId1", "rId2", ... as the writer numbers them).
std::vector<std::string> rel_order(const Rels& rels) {
  std::vector<std::string> ids;
  for (const auto& [id, rel] : rels) ids.push_back(id);
  std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
  });
  return ids;
}

std::map<std::string, xml::XmlElement> note_map(Context& ctx, const std::vector<std::string>& order,
                                                std::string_view type, std::string_view element, Rels& rels_out) {
  std::map<std::string, xml::XmlElement> map;
  const Rel* rel = first_rel(ctx.main_rels, order, type);
  if (!rel) return map;
  auto root = ctx.package->read_xml(rel->target);
  if (!root || !*root) return map;
  for (auto n : (*root)->children()) {
    const auto e = n.element();
    if (!e || e.name() != element || attr(e, "w:type")) continue;
    if (const auto id = attr(e, "w:id")) map.insert_or_assign(std::string(*id), e);
  }
  rels_out = ctx.package->read_rels(rel->target);
  return map;
}

std::vector<xml::XmlElement> element_children(xml::XmlElement e) {
  std::vector<xml::XmlElement> out;
  if (!e) return out;
  for (auto n : e.children())
    if (const auto c = n.element()) out.push_back(c);
  return out;
}

// A default paragraph style with the document defaults merged into its paragraph and run
// properties: defaults the style sets itself are left out, the others come first.
Node default_style(Context& ctx, xml::XmlElement style, const std::vector<xml::XmlElement>& ppr_defaults,
                   const std::vector<xml::XmlElement>& rpr_defaults, const Rels& rels, int depth) {
  Node node = Node::element(wordml2003_name(style.name()), wordml2003_attrs(style));
  auto merged = [&](std::string_view prop, xml::XmlElement own, const std::vector<xml::XmlElement>& defaults) {
    Node p = own ? Node::element(wordml2003_name(prop), wordml2003_attrs(own)) : Node::element(std::string(prop));
    std::vector<std::string_view> own_names;
    for (const auto c : element_children(own)) own_names.push_back(c.name());
    for (const auto d : defaults)
      if (std::find(own_names.begin(), own_names.end(), d.name()) == own_names.end())
        for (auto& n : convert_element(ctx, d, prop, rels, depth + 2)) p.children.push_back(std::move(n));
    if (own)
      for (auto& n : convert_children(ctx, own, rels, prop, depth + 1)) p.children.push_back(std::move(n));
    return p;
  };
  const auto children = element_children(style);
  auto position = [&](bool ppr) {
    for (std::size_t i = 0; i < children.size(); ++i) {
      const std::string_view n = children[i].name();
      if ((ppr && n == "w:rPr") || n.starts_with("w:t")) return i;
    }
    return children.size();
  };
  const bool has_ppr = std::any_of(children.begin(), children.end(), [](auto c) { return c.name() == "w:pPr"; });
  const bool has_rpr = std::any_of(children.begin(), children.end(), [](auto c) { return c.name() == "w:rPr"; });
  const std::size_t new_ppr = !has_ppr && !ppr_defaults.empty() ? position(true) : children.size() + 1;
  const std::size_t new_rpr = !has_rpr && !rpr_defaults.empty() ? position(false) : children.size() + 1;
  bool seen_ppr = false, seen_rpr = false;
  for (std::size_t i = 0; i <= children.size(); ++i) {
    if (i == new_ppr) node.children.push_back(merged("w:pPr", {}, ppr_defaults));
    if (i == new_rpr) node.children.push_back(merged("w:rPr", {}, rpr_defaults));
    if (i == children.size()) break;
    const auto c = children[i];
    if (c.name() == "w:pPr" && !seen_ppr) {
      seen_ppr = true;
      node.children.push_back(merged("w:pPr", c, ppr_defaults));
    } else if (c.name() == "w:rPr" && !seen_rpr) {
      seen_rpr = true;
      node.children.push_back(merged("w:rPr", c, rpr_defaults));
    } else {
      for (auto& n : convert_element(ctx, c, style.name(), rels, depth + 1)) node.children.push_back(std::move(n));
    }
  }
  return node;
}

bool on_value(std::optional<std::string_view> v) { return v == "true" || v == "on" || v == "1"; }

}  // namespace

Result<std::string, DocxError> write_wordml2003(const wm::WordDocument& doc) {
  auto parts = docx_write_parts(doc, DocxKind::Document);
  if (!parts) return std::unexpected(parts.error());
  Package package(*parts);
  Context ctx;
  ctx.package = &package;

  std::string main_part = "word/document.xml";
  {
    const Rels package_rels = package.read_rels("");
    if (const Rel* r = first_rel(package_rels, rel_order(package_rels), std::string(kOfficeRels) + "officeDocument");
        r && package.find(r->target))
      main_part = r->target;
  }
  ctx.main_rels = package.read_rels(main_part);
  const auto order = rel_order(ctx.main_rels);
  ctx.footnotes = note_map(ctx, order, std::string(kOfficeRels) + "footnotes", "w:footnote", ctx.footnote_rels);
  ctx.endnotes = note_map(ctx, order, std::string(kOfficeRels) + "endnotes", "w:endnote", ctx.endnote_rels);
  ctx.comments = note_map(ctx, order, std::string(kOfficeRels) + "comments", "w:comment", ctx.comment_rels);
  if (const Rel* r = first_rel(ctx.main_rels, order, std::string(kOfficeRels) + "styles"))
    if (auto root = package.read_xml(r->target); root && *root) ctx.style_root = **root;
  if (const Rel* r = first_rel(ctx.main_rels, order, std::string(kOfficeRels) + "numbering"))
    if (auto root = package.read_xml(r->target); root && *root) ctx.numbering_root = **root;

  Nodes body;
  {
    auto root = package.read_xml(main_part);
    if (!root) return std::unexpected(root.error());
    if (*root)
      if (const auto b = first_child(**root, "w:body")) body = convert_children(ctx, b, ctx.main_rels, "w:body", 1);
  }
  if (ctx.budget_exceeded)
    return std::unexpected(DocxError{DocxError::Kind::LimitExceeded, "headers and footers inlined past " +
                                                                         std::to_string(kHeaderFooterBudget) + " bytes"});

  Node root = Node::element("w:wordDocument", {{"xmlns:w", "http://schemas.microsoft.com/office/word/2003/wordml"},
                                               {"xmlns:wx", "http://schemas.microsoft.com/office/word/2003/auxHint"},
                                               {"xmlns:o", "urn:schemas-microsoft-com:office:office"},
                                               {"xmlns:v", "urn:schemas-microsoft-com:vml"},
                                               {"xmlns:w10", "urn:schemas-microsoft-com:office:word"},
                                               {"xmlns:aml", "http://schemas.microsoft.com/aml/2001/core"},
                                               {"w:macrosPresent", "no"},
                                               {"w:embeddedObjPresent", "no"},
                                               {"w:ocxPresent", "no"},
                                               {"xml:space", "preserve"}});

  // Document properties.
  Node props = Node::element("o:DocumentProperties");
  const auto& c = doc.core;
  auto prop = [&](std::string_view name, std::string_view value) {
    const std::string_view v = docx_trim(value);
    if (!v.empty()) props.children.push_back(Node::element(std::string(name), {}, {Node::text(std::string(v))}));
  };
  prop("o:Title", c.title);
  prop("o:Subject", c.subject);
  prop("o:Author", c.creator);
  prop("o:Keywords", c.keywords);
  prop("o:Description", c.description);
  prop("o:LastAuthor", c.lastModifiedBy);
  if (c.revision != 0) prop("o:Revision", std::to_string(c.revision));
  prop("o:Created", c.created);
  prop("o:LastSaved", c.modified);
  prop("o:Category", c.category);
  root.children.push_back(std::move(props));

  // Default fonts: the run defaults' fonts of the style part.
  const auto defaults = ctx.style_root ? first_child(*ctx.style_root, "w:docDefaults") : xml::XmlElement();
  const auto rpr_default = first_child(first_child(defaults, "w:rPrDefault"), "w:rPr");
  const auto ppr_default = first_child(first_child(defaults, "w:pPrDefault"), "w:pPr");
  if (const auto fonts = first_child(rpr_default, "w:rFonts"))
    if (auto attrs = wordml2003_attrs(fonts); !attrs.empty())
      root.children.push_back(Node::element("w:fonts", {}, {Node::element("w:defaultFonts", std::move(attrs))}));

  // Lists: definitions, then instances.
  if (ctx.numbering_root) {
    Nodes defs, lists;
    for (const auto a : element_children(*ctx.numbering_root)) {
      if (a.name() == "w:abstractNum") {
        const auto id = attr(a, "w:abstractNumId");
        if (!id) continue;
        Node def = Node::element("w:listDef", {{"w:listDefId", std::string(*id)}});
        for (const auto child : element_children(a)) {
          const std::string_view n = child.name();
          if (n == "w:lvl") {
            for (auto& node : convert_element(ctx, child, "w:abstractNum", ctx.main_rels, 3)) def.children.push_back(std::move(node));
          } else if (n == "w:nsid") {
            def.children.push_back(Node::element("w:lsid", {{"w:val", std::string(attr(child, "w:val").value_or(""))}}));
          } else if (n == "w:numStyleLink") {
            def.children.push_back(Node::element("w:listStyleLink", {{"w:val", std::string(attr(child, "w:val").value_or(""))}}));
          } else if (n == "w:multiLevelType") {
            const auto v = attr(child, "w:val");
            def.children.push_back(Node::element(
                "w:plt", {{"w:val", v == "hybridMultilevel" ? "HybridMultilevel" : v == "singleLevel" ? "SingleLevel" : "Multilevel"}}));
          }
        }
        defs.push_back(std::move(def));
      }
    }
    for (const auto n : element_children(*ctx.numbering_root)) {
      if (n.name() != "w:num") continue;
      const auto id = attr(n, "w:numId");
      const auto abstract_id = attr(first_child(n, "w:abstractNumId"), "w:val");
      if (!id || !abstract_id) continue;
      Node list = Node::element("w:list", {{"w:ilfo", std::string(*id)}});
      list.children.push_back(Node::element("w:ilst", {{"w:val", std::string(*abstract_id)}}));
      for (const auto o : element_children(n))
        if (o.name() == "w:lvlOverride")
          for (auto& node : convert_element(ctx, o, "w:num", ctx.main_rels, 3)) list.children.push_back(std::move(node));
      lists.push_back(std::move(list));
    }
    if (!defs.empty() || !lists.empty()) {
      Node all = Node::element("w:lists");
      for (auto& d : defs) all.children.push_back(std::move(d));
      for (auto& l : lists) all.children.push_back(std::move(l));
      root.children.push_back(std::move(all));
    }
  }

  // Styles, the default paragraph style with the document defaults merged in.
  Node styles = Node::element("w:styles");
  if (ctx.style_root) {
    const auto ppr_defaults = element_children(ppr_default), rpr_defaults = element_children(rpr_default);
    for (const auto s : element_children(*ctx.style_root)) {
      if (s.name() != "w:style") continue;
      if (attr(s, "w:type") == "paragraph" && on_value(attr(s, "w:default")) &&
          (!ppr_defaults.empty() || !rpr_defaults.empty())) {
        styles.children.push_back(default_style(ctx, s, ppr_defaults, rpr_defaults, ctx.main_rels, 2));
      } else {
        for (auto& node : convert_element(ctx, s, "w:styles", ctx.main_rels, 2)) styles.children.push_back(std::move(node));
      }
    }
  }
  root.children.push_back(std::move(styles));
  root.children.push_back(Node::element(
      "w:docPr", {}, {Node::element("w:view", {{"w:val", "print"}}), Node::element("w:zoom", {{"w:percent", "100"}})}));
  root.children.push_back(Node::element("w:body", {}, {Node::element("wx:sect", {}, std::move(body))}));

  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<?mso-application progid=\"Word.Document\"?>\n";
  write_node(out, root);
  return out;
}

}  // namespace loom::docx
