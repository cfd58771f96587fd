// JSON forms of the records and of whole documents.

#include <gtest/gtest.h>

#include "penloom/doc/document_json.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

TEST(DocJson, NewDocument) {
  std::string s = write_document_json(Document{});
  EXPECT_EQ(s.rfind(R"({"body":[{"kind":"para","text":"","runs":[]}],"lastSection":{"start":"nextPage")", 0), 0u) << s;
  for (const char* key : {"footnoteSeparators", "endnoteSeparators", "\"media\"", "passthrough", "glossary", "fitState"})
    EXPECT_EQ(s.find(key), std::string::npos) << key;
}

}  // namespace
}  // namespace penloom::doc

namespace penloom::doc {
namespace {

template <class T> std::string js(const T& v) { return loom::json::to_compact(v); }

TEST(DocJson, CharProps) {
  CharProps p;
  EXPECT_EQ(js(p), "{}");
  p.font = "Aptos";
  p.size = 12;
  p.bold = true;
  p.color = ColorRgb{Rgb{255, 0, 0}};
  EXPECT_EQ(js(p), R"({"font":"Aptos","size":12.0,"bold":true,"color":{"Rgb":[255,0,0]}})");
  CharProps q;
  q.color = ColorAuto{};
  q.ligatures = Ligatures{true, false, false, false};
  EXPECT_EQ(js(q), R"({"color":"Auto","ligatures":{"standard":true,"contextual":false,"historical":false,"discretional":false}})");
  CharProps e;
  e.textEffects.emplace();
  EXPECT_EQ(js(e), R"({"textEffects":{}})");
  EXPECT_FALSE(e.is_empty());
  CharProps c;
  c.fmtChange = PropChange<CharProps>{3, CharProps{}};
  EXPECT_EQ(js(c), R"({"fmtChange":{"rev":3,"old":{}}})");
  CharProps nested;
  nested.fmtChange = PropChange<CharProps>{0, c};
  EXPECT_EQ(js(nested), R"({"fmtChange":{"rev":0,"old":{"fmtChange":{"rev":3,"old":{}}}}})");
  auto back = loom::json::from_text<CharProps>(js(nested));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, nested);
  CharProps s;
  s.style = "";
  EXPECT_EQ(js(s), R"({"style":""})");
}

TEST(DocJson, SectionProps) {
  EXPECT_EQ(js(SectionProps{}),
            R"({"start":"nextPage","pageW":612.0,"pageH":792.0,"landscape":false,"marginTop":72.0,"marginBottom":72.0,)"
            R"("marginLeft":72.0,"marginRight":72.0,"header":36.0,"footer":36.0,"gutter":0.0,)"
            R"("columns":{"count":1,"space":36.0,"separator":false,"widths":[]},)"
            R"("headers":{"default":null,"first":null,"even":null},"footers":{"default":null,"first":null,"even":null},)"
            R"("titlePage":false,"pageNumStart":null,"pageNumFormat":"decimal","chapterStyle":null,"chapterSep":null,)"
            R"("lineNumbers":null,"valign":"top","pageBorders":null,"rtl":false,"docGrid":null,"paperSrcFirst":null,)"
            R"("paperSrcOther":null,"noEndnote":null,"footnoteColumns":null})");
  SectionProps s;
  s.headerGap = 0.5f;
  s.footnotePr.numStart = 1;
  s.formProt = false;
  s.textDirectionSet = true;
  s.columns.widths = {{200, 24}, {244, 0}};
  s.docGrid = DocGrid{DocGridType::lines, 18, -1024};
  std::string j = js(s);
  EXPECT_NE(j.find(R"("footer":36.0,"headerGap":0.5,"gutter")"), std::string::npos);
  EXPECT_NE(j.find(R"("docGrid":{"type":"lines","linePitch":18.0,"charSpace":-1024},"footnotePr":{"numStart":1})"),
            std::string::npos);
  EXPECT_EQ(j.find("endnotePr"), std::string::npos);
  EXPECT_NE(j.find(R"("formProt":false)"), std::string::npos);
  EXPECT_NE(j.find(R"("textDirectionSet":true)"), std::string::npos);
  EXPECT_EQ(j.find(R"("textDirection")"), std::string::npos);
  EXPECT_NE(j.find(R"("widths":[[200.0,24.0],[244.0,0.0]])"), std::string::npos);
  auto back = loom::json::from_text<SectionProps>(j);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
}

TEST(DocJson, TableProps) {
  EXPECT_EQ(js(TableProps{}),
            R"({"style":null,"width":null,"widthPct":null,"align":null,"indent":null,"borders":null,)"
            R"("cellMargins":null,"fixed":false,"look":{"headerRow":true,"totalRow":false,"bandedRows":true,)"
            R"("firstColumn":true,"lastColumn":false,"bandedColumns":false},"shading":null,"caption":null})");
  CellProps c;
  c.partialMargins = std::array<std::optional<float>, 4>{std::nullopt, 12.f, std::nullopt, std::nullopt};
  c.width = std::numeric_limits<float>::infinity();
  EXPECT_EQ(js(c), R"({"width":null,"span":1,"vmerge":"none","shading":null,"borders":null,"margins":null,)"
                   R"("partialMargins":[null,12.0,null,null],"textDirection":"horizontal","noWrap":false})");
  RowProps r;
  r.gridBefore = 2;
  EXPECT_EQ(js(r), R"({"height":null,"heightRule":"auto","header":false,"cantSplit":false,"gridBefore":2})");
  CellMergeChange m;
  m.vMergeOrig = MergeChangeKind::restart;
  EXPECT_EQ(js(m), R"({"rev":0,"vMergeOrig":"restart"})");
}

TEST(DocJson, FloatAndEffects) {
  Float f;
  f.wrap = WrapKind::square;
  f.x = 36;
  f.y = 12;
  EXPECT_EQ(js(f), R"({"wrap":"square","hRel":"column","vRel":"column","x":36.0,"y":12.0,"dist":0.0,)"
                   R"("distTop":0.0,"distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]})");
  f.alt.decorative = true;
  f.rot = -90;
  f.wrapText = WrapSide::largest;
  f.hAlign = PosAlign::start;
  f.z = 3;
  std::string j = js(f);
  EXPECT_NE(j.find(R"("alt":{"decorative":true})"), std::string::npos);
  EXPECT_NE(j.find(R"("rot":-90.0)"), std::string::npos);
  EXPECT_NE(j.find(R"("wrapText":"largest")"), std::string::npos);
  EXPECT_NE(j.find(R"("hAlign":"start")"), std::string::npos);
  EXPECT_NE(j.find(R"("z":3)"), std::string::npos);
  ShapeEffects e;
  e.softEdge = 2.5f;
  EXPECT_EQ(js(e), R"({"softEdge":2.5})");
  Shadow s{Rgb{0, 0, 0}, 60, 4, 3, 45, false};
  EXPECT_EQ(js(s), R"({"color":[0,0,0],"transparency":60.0,"blur":4.0,"distance":3.0,"angle":45.0,"rotWithShape":false})");
}

TEST(DocJson, ParagraphAndBlocks) {
  Paragraph p = Paragraph::from_text("ab", test::bold());
  p.mark = CharProps{};
  Blocks list{share(std::move(p))};
  EXPECT_EQ(loom::json::to_compact(*list[0]), R"({"kind":"para","text":"ab","runs":[{"len":2,"props":{"bold":true}}]})");
  Table t = Table::new_grid(1, 1, 100);
  std::string tj = loom::json::to_compact(Block{t});
  EXPECT_EQ(tj.rfind(R"({"kind":"table","props":{"style":"TableGrid")", 0), 0u) << tj;
  EXPECT_EQ(tj.find("controls"), std::string::npos);
  t.controls.close = 1;
  EXPECT_NE(loom::json::to_compact(Block{t}).find(R"("controls":{"open":[],"close":1})"), std::string::npos);
  Paragraph q = test::para_with("x@", {test::control_start(true, "t")});
  auto back = loom::json::from_text<Paragraph>(loom::json::to_compact(q));
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, q);
  EXPECT_NE(back->stamp, q.stamp);  // a paragraph read takes a fresh stamp
}

// A character field takes a string of exactly one character; the refused text is shown escaped.
TEST(DocJson, CharacterFields) {
  using control_kind::CheckBox;
  auto ok = loom::json::from_text<CheckBox>(
      R"({"checkedChar":"\u2612","checked":true,"checkedFont":"","uncheckedChar":"x","uncheckedFont":""})");
  ASSERT_TRUE(ok) << ok.error().message();
  EXPECT_EQ(ok->checkedChar, U'\u2612');
  const std::pair<const char*, const char*> bad[] = {
      {R"({"checkedChar":"a\"b"})", R"(invalid value: string "a\"b", expected a character at line 1 column 21)"},
      {R"({"checkedChar":""})", R"(invalid value: string "", expected a character at line 1 column 17)"},
      {R"({"checkedChar":7})", "invalid type: integer `7`, expected a character at line 1 column 16"},
  };
  for (const auto& [text, message] : bad) {
    auto r = loom::json::from_text<CheckBox>(text);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error().message(), message) << text;
  }
}

// Unknown keys are skipped whatever they hold, numbers beyond the float range included (each
// once made the skip count lines from the start of the input, quadratic in the number count).
TEST(DocJson, UnknownKeyWithManyOutOfRangeNumbers) {
  std::string text = R"({"zzz":[)";
  for (int i = 0; i < 100000; ++i) text += "1e999999,";
  text += R"(1e999999],"body":[{"kind":"para","text":"a","runs":[{"len":1,"props":{}}]}]})";
  auto d = read_document_json(text);
  ASSERT_TRUE(d) << d.error();
  EXPECT_NE(write_document_json(*d).find(R"("text":"a")"), std::string::npos);
}

}  // namespace
}  // namespace penloom::doc
