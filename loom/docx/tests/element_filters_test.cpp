// Element and attribute filters, and the collectors beside them.
#include "loom/docx/element_filters.hpp"

#include <gtest/gtest.h>

namespace loom::docx {
namespace {

EditNode element(std::string name, AttrList attrs = {}) {
  EditNode n;
  n.name = std::move(name);
  n.attrs = std::move(attrs);
  return n;
}
EditNode text(std::string s) {
  EditNode n;
  n.is_text = true;
  n.name = std::move(s);
  return n;
}
std::vector<std::string> names(const std::vector<EditNode>& list) {
  std::vector<std::string> out;
  for (const auto& n : list) out.push_back(n.is_text ? "#" + n.name : n.name);
  return out;
}
std::vector<std::string> keys(const AttrList& attrs) {
  std::vector<std::string> out;
  for (const auto& a : attrs) out.push_back(a.first);
  return out;
}

TEST(DocxElementFilters, ElementLists) {
  std::vector<EditNode> list = {element("c:numFmt", {{"sourceLinked", "1"}}), element("c:numFmt", {{"sourceLinked", "0"}}),
                                element("c:numFmt"), element("c:numFmt", {{"sourceLinked", "true"}}), text("x")};
  docx_remove_linked_num_formats(list);
  EXPECT_EQ(names(list), (std::vector<std::string>{"c:numFmt", "c:numFmt", "c:numFmt", "#x"}));
  list = {element("a:off"), element("a:chOff"), text("a:ext"), element("a:ext"), element("a:chExt")};
  docx_remove_offset_extent(list);
  EXPECT_EQ(names(list), (std::vector<std::string>{"a:chOff", "#a:ext", "a:chExt"}));
  list = {element("w:p"), element("w:sectPr"), element("W:sectPr")};
  docx_remove_section_props(list);
  EXPECT_EQ(names(list), (std::vector<std::string>{"w:p", "W:sectPr"}));
  std::vector<const EditNode*> elements;
  docx_element_children(list, elements);
  EXPECT_EQ(elements.size(), 2u);
}

TEST(DocxElementFilters, AttributeLists) {
  struct Case {
    const char* name;
    void (*filter)(AttrList&);
    std::vector<std::string> in, out;
  };
  const Case cases[] = {
      {"r:id", docx_remove_rel_id_attrs, {"r:id", "id", "r:embed"}, {"id", "r:embed"}},
      {"src", docx_remove_src_attrs, {"src", "o:src", "href"}, {"o:src", "href"}},
      {"flips", docx_remove_flip_rot_attrs, {"flipH", "rot", "flipV", "x"}, {"x"}},
      {"insets", docx_remove_inset_attrs, {"b", "lIns", "l", "r", "t", "tIns", "w"}, {"lIns", "tIns", "w"}},
      {"dateUtc", docx_remove_date_utc_attrs, {"w16du:dateUtc", "dateUtc", "xmlns:dateUtc", "w:date"}, {"xmlns:dateUtc", "w:date"}},
  };
  for (const auto& c : cases) {
    AttrList attrs;
    for (const auto& n : c.in) attrs.emplace_back(n, "v");
    c.filter(attrs);
    EXPECT_EQ(keys(attrs), c.out) << c.name;
  }
}

TEST(DocxElementFilters, Collectors) {
  std::vector<std::string> prefixes;
  docx_qname_prefixes(" w:p\xC2\xA0table  a:b:c ", prefixes);
  EXPECT_EQ(prefixes, (std::vector<std::string>{"w", "", "a"}));
  std::vector<std::pair<std::string, std::string>> decls;
  docx_namespace_decls({{"xmlns", "d"}, {"xmlns:w", "u"}, {"xmlnsx", "no"}, {"w:val", "no"}}, decls);
  EXPECT_EQ(decls, (std::vector<std::pair<std::string, std::string>>{{"", "d"}, {"w", "u"}}));

  opc::OpcRels rels;
  rels.list.push_back({"r1", "t", "a.xml", "word/a.xml", false});
  rels.list.push_back({"r2", "t", "http://x", "http://x", true});
  std::vector<std::string> targets;
  docx_internal_rel_targets(rels, targets);
  EXPECT_EQ(targets, std::vector<std::string>{"a.xml"});

  std::vector<std::array<double, 2>> pts;
  docx_arc_points(Arc36{0, 360, 0, 0, 1, 1}, 0, 36, pts);
  ASSERT_EQ(pts.size(), 37u);
  EXPECT_NEAR(pts.front()[0], 1, 1e-12);
  EXPECT_NEAR(pts.back()[0], 1, 1e-12);
  EXPECT_NEAR(pts.back()[1], 0, 1e-12);
  EXPECT_NEAR(pts[9][1], 1, 1e-12);  // a quarter of the way
  pts.clear();
  docx_arc_points(Arc36{}, 5, 4, pts);
  EXPECT_TRUE(pts.empty());
  docx_arc_points(Arc36{90, 0, 2, 3, 1, 1}, 7, 7, pts);
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_NEAR(pts[0][1], 4, 1e-12);
}

}  // namespace
}  // namespace loom::docx
