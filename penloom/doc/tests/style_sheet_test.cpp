// The style sheet's lookups and changes, and list definitions: the operations, the JSON form,
// and on a document an undo copy left unchanged with every block still shared.

#include <gtest/gtest.h>

#include <set>

#include "penloom/doc/document_json.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

Style style(std::string id, std::string name, std::optional<std::string> based = std::nullopt) {
  Style s;
  s.id = std::move(id);
  s.name = std::move(name);
  s.basedOn = std::move(based);
  return s;
}

StyleSheet sheet(std::vector<Style> styles) {
  StyleSheet s;
  s.styles = std::move(styles);
  return s;
}

TEST(DocStyleSheet, Lookup) {
  StyleSheet s = sheet({style("Title", "heading 1"), style("Heading1", "Heading 1"), style("Other", "Ärger")});
  EXPECT_EQ(s.find("heading 1")->id, "Title");      // a name match: the first in order
  EXPECT_EQ(s.find("HEADING 1")->id, "Title");
  EXPECT_EQ(s.find("Heading1")->id, "Heading1");    // an id wins over an earlier name
  EXPECT_EQ(s.find("ärger"), nullptr);              // only A-Z fold
  EXPECT_EQ(s.find("Ärger")->id, "Other");
  EXPECT_EQ(s.get("Heading 1"), nullptr);           // no name fallback
  EXPECT_EQ(s.get("Heading1")->id, "Heading1");
  EXPECT_EQ(s.find("nothing"), nullptr);
}

TEST(DocStyleSheet, SetStyleReplacesInPlaceOrAppends) {
  StyleSheet s = sheet({style("A", "a"), style("B", "b"), style("C", "c")});
  s.set_style(style("C", "new c"));
  ASSERT_EQ(s.styles.size(), 3u);
  EXPECT_EQ(s.styles[2].name, "new c");
  s.set_style(style("D", "d"));
  ASSERT_EQ(s.styles.size(), 4u);
  EXPECT_EQ(s.styles[3].id, "D");
}

TEST(DocStyleSheet, RemoveRepairsReferences) {
  StyleSheet s = sheet({style("A", "a"), style("B", "b", "A"), style("C", "c", "B")});
  s.styles[0].next = "B";
  s.styles[0].linked = "B";
  auto removed = s.remove_style("B");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->id, "B");
  ASSERT_EQ(s.styles.size(), 2u);
  EXPECT_EQ(s.styles[1].basedOn, "A");  // C takes B's parent
  EXPECT_FALSE(s.styles[0].next);
  EXPECT_FALSE(s.styles[0].linked);

  StyleSheet loop = sheet({style("A", "a", "B"), style("B", "b", "A")});
  ASSERT_TRUE(loop.remove_style("B"));
  EXPECT_FALSE(loop.styles[0].basedOn);  // never based on itself
  EXPECT_FALSE(loop.remove_style("B"));
  EXPECT_EQ(loop.styles.size(), 1u);
}

TEST(DocStyleSheet, UniqueStyleId) {
  StyleSheet s;
  EXPECT_EQ(s.unique_style_id("My Style!"), "MyStyle");
  EXPECT_EQ(s.unique_style_id("Größe 2"), "Größe2");
  s.styles = {style("MyStyle", ""), style("MyStyle1", "")};
  EXPECT_EQ(s.unique_style_id("My Style!"), "MyStyle2");
  EXPECT_EQ(s.unique_style_id(""), "Style");
  s.styles.push_back(style("Style", ""));
  EXPECT_EQ(s.unique_style_id("!!!"), "Style1");
}

TEST(DocStyleSheet, JsonForm) {
  Style plain = style("S", "s");
  std::string text = loom::json::to_compact(plain);
  EXPECT_NE(text.find(R"("basedOn":null,"next":null,"linked":null)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("priority":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("table":null)"), std::string::npos);
  EXPECT_EQ(text.find("locked"), std::string::npos);
  EXPECT_EQ(text.find("default"), std::string::npos);

  Style full = style("T", "t", "TableNormal");
  full.kind = StyleKind::table;
  full.locked = full.default_ = true;
  full.priority = 5;
  full.chrChange = PropChange<CharProps>{3, test::bold()};
  TableStyleParts parts;
  parts.headerFill = Rgb{1, 2, 3};
  parts.headerChr = test::bold();
  parts.bandSize = 2;
  parts.cellMargins = std::array<float, 4>{1, 2, 3, 4};
  parts.regions[TableRegionKind::nwCell].fill = Rgb{9, 9, 9};
  parts.regions[TableRegionKind::firstRow].align = Align::center;
  full.table = parts;
  StyleSheet s = sheet({plain, full});
  s.latentStyles = "<latent/>";
  auto back = loom::json::from_text<StyleSheet>(loom::json::to_compact(s));
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, s);
  EXPECT_EQ(loom::json::to_compact(StyleSheet{}).find("latentStyles"), std::string::npos);
}

// Style changes on a document: the sheet of an undo copy is untouched and every block shared.
TEST(DocStyleSheet, DocumentStyleEdits) {
  Document d;
  d.body.clear();
  d.body.push_back(share(test::para("a").with_style("Quote")));
  d.body.push_back(share(test::para("b")));
  Style quote = style("Quote", "Quote", "Normal");
  quote.next = "Normal";
  d.styles_mut().set_style(quote);
  Style child = style("Quote2", "Quote 2", "Quote");
  child.linked = "Quote";
  d.styles_mut().set_style(child);
  const Document before = d;

  d.styles_mut().set_style(style(d.styles->unique_style_id("Quote"), "Quote"));  // create: gets a fresh id
  EXPECT_TRUE(d.styles->get("Quote1"));
  ASSERT_TRUE(d.styles_mut().remove_style("Quote"));
  const Style* c = d.styles->get("Quote2");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->basedOn, "Normal");
  EXPECT_FALSE(c->linked);
  EXPECT_EQ(d.body[0]->para()->props.style, "Quote");  // references outside the sheet stay

  EXPECT_TRUE(d.is_normal());
  EXPECT_TRUE(before.styles->get("Quote"));
  EXPECT_FALSE(before.styles->get("Quote1"));
  for (std::size_t i = 0; i < d.body.size(); ++i) EXPECT_TRUE(ptr_eq(d.body[i], before.body[i]));
  auto back = read_document_json(write_document_json(d));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back->styles, *d.styles);
}

TEST(DocNumbering, ListKinds) {
  EXPECT_EQ(ListKind::parse("numbered"), ListKind::parse("number"));
  EXPECT_FALSE(ListKind::parse("Bullet"));
  EXPECT_FALSE(ListKind::parse("ab"));
  EXPECT_FALSE(ListKind::parse(""));
  auto custom = ListKind::parse("•");
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->bullet, U'•');
  EXPECT_EQ(ListKind::parse("a")->bullet, U'a');

  auto bullets = ListKind{}.default_levels();
  ASSERT_EQ(bullets.size(), 9u);
  EXPECT_EQ(bullets[1].text, "○");
  EXPECT_EQ(bullets[1].chr.font, "Arial");
  EXPECT_EQ(bullets[4].indent, 180);
  auto star = ListKind::parse("★")->default_levels();
  EXPECT_EQ(star[0].chr.font, "Segoe UI Symbol");
  EXPECT_EQ(star[1].text, "○");
  EXPECT_FALSE(ListKind::parse("-")->default_levels()[0].chr.font);
  auto legal = ListKind::parse("legal")->default_levels();
  EXPECT_EQ(legal[1].text, "%1.%2.");
  EXPECT_EQ(legal[2].indent, 68);
  EXPECT_EQ(legal[2].hanging, 32);
  auto outline = ListKind::parse("outline")->default_levels();
  EXPECT_EQ(outline[0].format, NumFormat::UpperRoman);
  EXPECT_EQ(outline[6].format, NumFormat::Decimal);
  EXPECT_EQ(ListKind::parse("numberedParen")->default_levels()[3].text, "%4)");
}

TEST(DocNumbering, CreateFindRestart) {
  Numbering n;
  ListKind numbered = *ListKind::parse("numbered");
  EXPECT_EQ(*n.add_list(numbered), 1u);
  EXPECT_EQ(n.abstracts[0].id, 0u);
  EXPECT_EQ(n.add_list_or_zero(*ListKind::parse("bullet")), 2u);
  EXPECT_EQ(n.abstracts[1].id, 1u);
  EXPECT_EQ(n.find_list_of_kind(numbered), 1u);
  EXPECT_EQ(n.find_list_of_kind(*ListKind::parse("bullet")), 2u);
  EXPECT_FALSE(n.find_list_of_kind(*ListKind::parse("outline")));
  n.abstracts[0].levels[0].text = "%1:";
  EXPECT_FALSE(n.find_list_of_kind(numbered));

  Numbering gaps;
  gaps.abstracts = {AbstractNum{0}, AbstractNum{7}};
  gaps.nums = {Num{1, 0}, Num{9, 7}};
  EXPECT_EQ(*gaps.add_list_with_levels("x", {}), 10u);
  EXPECT_EQ(gaps.abstracts.back().id, 8u);
  EXPECT_EQ(gaps.abstracts.back().name, "x");

  Numbering r;
  std::vector<Level> levels(3);
  levels[2].start = 5;
  ASSERT_EQ(*r.add_list_with_levels(std::nullopt, levels), 1u);
  const Num before = r.nums[0];
  auto fresh = r.restart_list(1);
  ASSERT_EQ(fresh, 2u);
  EXPECT_EQ(r.nums[1].abstractId, 0u);
  EXPECT_EQ(r.nums[1].startOverrides, (std::vector<std::pair<uint8_t, uint32_t>>{{0, 1}, {1, 1}, {2, 5}}));
  EXPECT_EQ(r.nums[0], before);
  EXPECT_FALSE(r.restart_list(42));
  EXPECT_EQ(r.nums.size(), 2u);

  Numbering full;
  full.nums.push_back(Num{UINT32_MAX, 0});
  full.abstracts.push_back(AbstractNum{0});
  // ids below the largest are still free: the search falls back to the first gap
  EXPECT_TRUE(full.add_list(numbered));
}

TEST(DocNumbering, JsonForm) {
  Numbering n;
  ASSERT_TRUE(n.add_list(*ListKind::parse("legal")));
  n.nums[0].startOverrides = {{0, 5}};
  std::string one = loom::json::to_compact(Num{1, 0});
  EXPECT_EQ(one, R"({"id":1,"abstractId":0,"startOverrides":[]})");
  std::string text = loom::json::to_compact(n);
  EXPECT_NE(text.find(R"("name":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("style":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("startOverrides":[[0,5]])"), std::string::npos);
  EXPECT_EQ(text.find("restart_after_section_break"), std::string::npos);
  Level over = n.abstracts[0].levels[3];
  over.style = "Heading4";
  over.tab = 12;
  over.restartAfter = 2;
  n.nums[0].levelOverrides.emplace_back(3, over);
  n.abstracts[0].nsid = "1A2B";
  n.abstracts[0].restart_after_section_break = true;
  auto back = loom::json::from_text<Numbering>(loom::json::to_compact(n));
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, n);
  EXPECT_EQ(n.effective_level(1, 3)->style, "Heading4");
  EXPECT_FALSE(n.effective_level(1, 9));
}

}  // namespace
}  // namespace penloom::doc

namespace penloom::doc {
namespace {

TEST(DocBuiltinStyles, TheSheetOfANewDocument) {
  StyleSheet s = StyleSheet::builtin();
  ASSERT_EQ(s.styles.size(), 54u);
  EXPECT_EQ(s.styles.front().id, "Normal");
  EXPECT_EQ(s.styles.back().id, "ListTable3AccentPurple");
  std::set<std::string> ids;
  for (const Style& st : s.styles) {
    ids.insert(st.id);
    EXPECT_TRUE(st.builtin) << st.id;
    EXPECT_FALSE(st.default_) << st.id;
    EXPECT_EQ(st.table.has_value(), st.kind == StyleKind::table && st.id != "TableNormal") << st.id;
  }
  EXPECT_EQ(ids.size(), 54u);
  EXPECT_EQ(s, StyleSheet::builtin());
  EXPECT_FALSE(s.get("Heading1Char"));
  EXPECT_EQ(s.get("Heading1")->linked, std::optional<std::string>("Heading1Char"));
  EXPECT_EQ(s.get("Heading9")->chr.font, std::optional<std::string>("Aptos"));
  EXPECT_EQ(s.get("Heading4")->chr.italic, true);
  EXPECT_EQ(s.get("TOC1")->para.indentLeft, 0.0f);
  EXPECT_EQ(s.get("TOC9")->para.indentLeft, 96.0f);
  const Style* normal_table = s.get("TableNormal");
  EXPECT_FALSE(normal_table->priority);
  EXPECT_TRUE(normal_table->hidden);
  EXPECT_TRUE(normal_table->para.is_empty());
  EXPECT_FALSE(s.get("TableGrid")->basedOn);
  EXPECT_EQ(s.get("GridTable4AccentOrange")->name, "Grid Table 4 \xE2\x80\x93 Orange");
  EXPECT_EQ(s.get("ListTable3AccentBlue")->table->totalBorderTop->color, (Rgb{0x15, 0x60, 0x82}));
  EXPECT_FALSE(s.get("ListTable3AccentBlue")->table->borders->between);
  // Headings resolve through their chain: a run in a heading gets its size, colour and font.
  ParaProps h;
  h.style = "Heading2";
  CharFormat f = s.effective_char_props(h.style, nullptr, CharProps{});
  EXPECT_EQ(f.size, 16);
  EXPECT_EQ(f.font, "Aptos Display");
  EXPECT_EQ(s.effective_para_props(h, nullptr).outlineLevel, 1);
}

}  // namespace
}  // namespace penloom::doc
