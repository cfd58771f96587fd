#include "bridge_fixtures.hpp"

#include <algorithm>

#include "json_samples.hpp"

namespace bridge_test {

namespace samples = loom::wordmodel::samples;

namespace {

// The product keeps groups one level deep: nested members are flattened on import, which the
// group tests check on their own; here every group holds only its leaves.
wm::Paragraph leaf_groups(wm::Paragraph p) {
  for (auto& o : p.objects)
    if (auto* g = o.get_if<wm::ObjGroup>())
      std::erase_if(g->children, [](const wm::GroupChild& c) { return c.obj.get_if<wm::ObjGroup>() != nullptr; });
  return p;
}

wm::Table leaf_table() {
  wm::Table t = samples::table();
  for (auto& row : t.rows)
    for (auto& cell : row.cells) {
      std::vector<wm::BlockRef> blocks;
      for (const auto& b : cell.blocks)
        blocks.push_back(b->para() ? wm::make_block(leaf_groups(*b->para())) : b);
      cell.blocks.assign(blocks);
    }
  return t;
}

}  // namespace

wm::Paragraph full_paragraph() { return leaf_groups(samples::paragraph()); }

wm::WordDocument full_shared_document() {
  wm::WordDocument d;
  wm::Paragraph p = full_paragraph();
  p.section = samples::section_props();
  d.body = {wm::make_block(full_paragraph()), wm::make_block(leaf_table()), wm::make_block(std::move(p)),
            wm::make_block(full_paragraph())};
  d.last_section = samples::section_props();
  uint32_t id = 1;
  for (wm::PartKind kind : {wm::PartKind::Header, wm::PartKind::Footer, wm::PartKind::Footnote, wm::PartKind::Endnote,
                            wm::PartKind::Comment, wm::PartKind::TextBox}) {
    wm::Part part;
    part.kind = kind;
    part.blocks = {wm::make_block(full_paragraph())};
    if (kind == wm::PartKind::TextBox)
      part.body = wm::TextBody{wm::TextVert::Vert270, wm::TextAnchor::Center, 2, std::array<uint32_t, 4>{1, 2, 3, 4},
                               true, wm::Rgb{1, 2, 3}};
    d.parts.emplace(id++ * 3, std::move(part));
  }
  d.styles = loom::Arc<wm::StyleSheet>::make(samples::style_sheet());
  d.numbering = loom::Arc<wm::Numbering>::make(samples::numbering());
  d.comments = {{5, samples::comment()}, {12, samples::comment()}};
  d.revisions = {samples::revision(), samples::revision()};
  d.settings = samples::settings();
  d.core = samples::core_props();
  d.sources = {samples::source()};
  d.custom_props = {samples::custom_prop()};
  d.footnote_separators.separator = wm::BlockList{wm::make_block(full_paragraph())};
  d.footnote_separators.continuationNotice = wm::BlockList{wm::make_block(leaf_table())};
  d.endnote_separators.continuationSeparator = wm::BlockList{wm::make_block(full_paragraph())};
  d.media.emplace("image1.png", wm::SharedBytes::make(std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
  d.passthrough.emplace("word/vbaProject.bin", loom::Arc<std::string>::make(std::string("\0\1\2vba", 6)));
  d.passthrough.emplace("penloom:theme.fonts", loom::Arc<std::string>::make("latin\tAptos\n"));
  wm::BuildingBlock entry = samples::building_block();
  entry.blocks = {wm::make_block(full_paragraph())};
  d.glossary = {std::move(entry)};
  return d;
}

void tree_diff(const loom::json::Tree& a, const loom::json::Tree& b, const std::string& path,
               std::set<std::string>& out) {
  using loom::json::Kind;
  if (a.kind() == Kind::object && b.kind() == Kind::object) {
    const auto& am = a.members();
    const auto& bm = b.members();
    std::size_t i = 0, j = 0;
    while (i < am.size() || j < bm.size()) {
      if (j == bm.size() || (i < am.size() && am[i].first < bm[j].first)) {
        out.insert(path + "." + am[i++].first);
      } else if (i == am.size() || bm[j].first < am[i].first) {
        out.insert(path + "." + bm[j++].first);
      } else {
        tree_diff(am[i].second, bm[j].second, path + "." + am[i].first, out);
        ++i, ++j;
      }
    }
    return;
  }
  if (a.kind() == Kind::array && b.kind() == Kind::array && a.items().size() == b.items().size()) {
    for (std::size_t i = 0; i < a.items().size(); ++i) tree_diff(a.items()[i], b.items()[i], path + "[]", out);
    return;
  }
  if (!(a == b)) out.insert(path);
}

}  // namespace bridge_test
