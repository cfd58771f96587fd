// The glossary document (building blocks) and the custom document properties.
#include <fmt/format.h>

#include "loom/base/log.hpp"
#include "loom/docx/values.hpp"
#include "read_internal.hpp"

namespace loom::docx::read {

namespace {

constexpr std::size_t kMaxBuildingBlocks = 10'000;
constexpr std::size_t kMaxGlossaryText = 1024;  // characters
// Custom properties kept from one part, and the characters of one value.
constexpr std::size_t kMaxCustomProps = 10'000;
constexpr std::size_t kMaxCustomText = 65'536;

std::string cut(std::string_view text, std::size_t chars) {
  std::size_t i = 0, n = 0;
  while (i < text.size() && n < chars) {
    const auto c = static_cast<unsigned char>(text[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++n;
  }
  return std::string(text.substr(0, std::min(i, text.size())));
}

std::string val(xml::XmlElement e) { return cut(docx_xml_attr(e, "w:val").value_or(""), kMaxGlossaryText); }

std::vector<std::string> allowed_vals(xml::XmlElement list, std::string_view child,
                                      std::initializer_list<std::string_view> allowed) {
  std::vector<std::string> out;
  for (auto n : list.children()) {
    const auto e = n.element();
    if (e.name() != child) continue;
    const auto v = docx_xml_attr(e, "w:val");
    if (!v || std::find(allowed.begin(), allowed.end(), *v) == allowed.end()) continue;
    if (std::find(out.begin(), out.end(), *v) == out.end()) out.emplace_back(*v);
  }
  return out;
}

}  // namespace

std::vector<wm::BuildingBlock> read_glossary(Reader& r, xml::XmlElement root, const opc::OpcRels& rels) {
  // The glossary resolves no references against the main document's notes, comments and
  // bookmarks, and adds none to them.
  auto footnotes = std::move(r.footnote_ids), endnotes = std::move(r.endnote_ids);
  auto comments = std::move(r.comment_ids);
  auto bookmarks = std::move(r.bookmark_names);
  r.footnote_ids.clear();
  r.endnote_ids.clear();
  r.comment_ids.clear();
  r.bookmark_names.clear();
  std::vector<wm::BuildingBlock> out;
  for (auto n : docx_xml_child(root, "w:docParts").children()) {
    const auto part = n.element();
    if (part.name() != "w:docPart") continue;
    if (out.size() >= kMaxBuildingBlocks) {
      log::warn("loom_docx::read::glossary",
                fmt::format("docx: glossary has more than {} entries; the rest are dropped", kMaxBuildingBlocks));
      break;
    }
    const auto pr = docx_xml_child(part, "w:docPartPr");
    wm::BuildingBlock block;
    block.name = val(docx_xml_child(pr, "w:name"));
    const auto body = docx_xml_child(part, "w:docPartBody");
    if (!body || block.name.empty()) continue;
    block.blocks = read_blocks(r, body, rels, 0);
    if (block.blocks.empty()) continue;
    const auto category = docx_xml_child(pr, "w:category");
    block.gallery = val(docx_xml_child(category, "w:gallery"));
    block.category = val(docx_xml_child(category, "w:name"));
    block.description = val(docx_xml_child(pr, "w:description"));
    block.guid = val(docx_xml_child(pr, "w:guid"));
    block.types = allowed_vals(docx_xml_child(pr, "w:types"), "w:type",
                               {"none", "normal", "autoExp", "toolbar", "speller", "formFld", "bbPlcHdr"});
    block.behaviors = allowed_vals(docx_xml_child(pr, "w:behaviors"), "w:behavior", {"content", "p", "pg"});
    out.push_back(std::move(block));
  }
  r.footnote_ids = std::move(footnotes);
  r.endnote_ids = std::move(endnotes);
  r.comment_ids = std::move(comments);
  r.bookmark_names = std::move(bookmarks);
  return out;
}

std::vector<wm::CustomProp> read_custom_properties(xml::XmlElement root) {
  std::vector<wm::CustomProp> out;
  for (auto n : root.children()) {
    const auto e = n.element();
    const auto name = e.name();
    if (name != "property" && !name.ends_with(":property")) continue;
    if (out.size() >= kMaxCustomProps) break;
    wm::CustomProp prop;
    prop.name = cut(docx_xml_attr(e, "name").value_or(""), kMaxCustomText);
    if (prop.name.empty()) continue;
    prop.linkTarget = cut(docx_xml_attr(e, "linkTarget").value_or(""), kMaxCustomText);
    for (auto c : e.children()) {
      const auto v = c.element();
      if (!v) continue;
      const auto vname = v.name();
      const auto colon = vname.find(':');
      prop.kind = std::string(colon == std::string_view::npos ? vname : vname.substr(colon + 1));
      prop.value = cut(xml::xml_element_text(v).view(), kMaxCustomText);
      break;
    }
    out.push_back(std::move(prop));
  }
  return out;
}

}  // namespace loom::docx::read
