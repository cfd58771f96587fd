// The story reader over small WordprocessingML fragments: each table row is a body fragment
// and the shared-model JSON of the blocks it reads into.
#include <gtest/gtest.h>

#include "loom/json/record.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/docx/package.hpp"
#include "loom/docx/revision_marks.hpp"
#include "read_test_support.hpp"

namespace loom::docx {
namespace {

std::string body_json(std::string_view body) {
  auto doc = docx_read_document_xml(testing::document_xml(body));
  if (!doc) return "error: " + doc.error().message();
  return json::to_compact(doc->body);
}

struct Case {
  const char* name;
  const char* xml;
  const char* json;
};

void run_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(body_json(c.xml), c.json) << c.name;
}

TEST(DocxReadBody, Text) {
  run_cases({
      {"run properties and paragraph alignment",
       "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>Bold</w:t></w:r><w:r><w:t xml:space=\"preserve\"> plain</w:t></w:r></w:p>",
       R"J([{"kind":"para","text":"Bold plain","runs":[{"len":4,"props":{"bold":true}},{"len":6}],"props":{"align":"center"}}])J"},
      {"breaks, tabs, hyphens and cleaned text",
       "<w:p><w:r><w:t>a</w:t><w:tab/><w:br/><w:br w:type=\"PAGE\"/><w:br w:type=\"column\"/><w:cr/><w:softHyphen/><w:noBreakHyphen/><w:t>b\r\nc</w:t></w:r></w:p>",
       R"J([{"kind":"para","text":"a\t\n\f\u000e\n­‑b c","runs":[{"len":14}]}])J"},
      {"symbols",
       "<w:p><w:r><w:sym w:font=\"Symbol\" w:char=\"F0B7\"/><w:sym w:char=\"0x41\"/><w:sym w:char=\"1F\"/><w:sym w:char=\"D800\"/></w:r></w:p>",
       R"J([{"kind":"para","text":"A","runs":[{"len":3,"props":{"symFont":"Symbol"}},{"len":1}]}])J"},
      {"hyperlink to a bookmark",
       "<w:p><w:hyperlink w:anchor=\"top\"><w:r><w:t>go</w:t></w:r></w:hyperlink></w:p>",
       R"J([{"kind":"para","text":"go","runs":[{"len":2,"props":{"link":"#top"}}]}])J"},
      {"insertions and deletions",
       "<w:p><w:ins w:author=\"A\"><w:r><w:t>i</w:t></w:r></w:ins><w:del w:author=\"B\"><w:r><w:delText>d</w:delText></w:r></w:del></w:p>",
       R"J([{"kind":"para","text":"id","runs":[{"len":1,"props":{"ins":0}},{"len":1,"props":{"del":1}}]}])J"},
      {"paragraph section break",
       "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:pPr></w:p>",
       R"J([{"kind":"para","text":"","runs":[],"section":{"start":"nextPage","pageW":612.0,"pageH":792.0,"landscape":false,"marginTop":72.0,"marginBottom":72.0,"marginLeft":72.0,"marginRight":72.0,"header":36.0,"footer":36.0,"gutter":0.0,"columns":{"count":1,"space":36.0,"separator":false,"widths":[]},"headers":{"default":null,"first":null,"even":null},"footers":{"default":null,"first":null,"even":null},"titlePage":false,"pageNumStart":null,"pageNumFormat":"decimal","chapterStyle":null,"chapterSep":null,"lineNumbers":null,"valign":"top","pageBorders":null,"rtl":false,"docGrid":null,"paperSrcFirst":null,"paperSrcOther":null,"noEndnote":null,"footnoteColumns":null}}])J"},
  });
}

TEST(DocxReadBody, Fields) {
  run_cases({
      {"simple field becomes one field object",
       "<w:p><w:fldSimple w:instr=\" PAGE \"><w:r><w:t>3</w:t></w:r></w:fldSimple></w:p>",
       R"J([{"kind":"para","text":"￼","runs":[{"len":3}],"objects":[{"type":"field","instr":"PAGE","result":"3","locked":false}]}])J"},
      {"a field inside an instruction gives its result to it",
       "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> REF a </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>b</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>x</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
       R"J([{"kind":"para","text":"￼","runs":[{"len":3}],"objects":[{"type":"field","instr":"REF a b","result":"x","locked":false}]}])J"},
      {"a table of contents keeps its start and end across paragraphs",
       "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>TOC \\o</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
       R"J([{"kind":"para","text":"￼one","runs":[{"len":6}],"objects":[{"type":"fieldStart","instr":"TOC \\o","locked":false}]},{"kind":"para","text":"two￼","runs":[{"len":6}],"objects":[{"type":"fieldEnd"}]}])J"},
      {"a hyperlink field becomes linked text",
       "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>HYPERLINK \\l \"top\"</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>go</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
       R"J([{"kind":"para","text":"go","runs":[{"len":2,"props":{"link":"#top"}}]}])J"},
      {"a field open at the paragraph end is flushed",
       "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>DATE</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
       R"J([{"kind":"para","text":"￼a","runs":[{"len":4}],"objects":[{"type":"field","instr":"DATE","result":"","locked":false}]},{"kind":"para","text":"b","runs":[{"len":1}]}])J"},
      {"a result with a revision keeps its structure",
       "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>REF x</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:ins w:author=\"A\"><w:r><w:t>new</w:t></w:r></w:ins><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
       R"J([{"kind":"para","text":"￼new￼","runs":[{"len":3},{"len":3,"props":{"ins":0}},{"len":3}],"objects":[{"type":"fieldStart","instr":"REF x","locked":false},{"type":"fieldEnd"}]}])J"},
  });
}

TEST(DocxReadBody, Markers) {
  run_cases({
      {"bookmark around a paragraph",
       "<w:bookmarkStart w:id=\"1\" w:name=\"bm\"/><w:p><w:r><w:t>a</w:t></w:r></w:p><w:bookmarkEnd w:id=\"1\"/>",
       R"J([{"kind":"para","text":"￼a￼","runs":[{"len":7}],"objects":[{"type":"bookmarkStart","name":"bm"},{"type":"bookmarkEnd","name":"bm"}]}])J"},
      {"block content control",
       "<w:sdt><w:sdtPr><w:id w:val=\"7\"/><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>in</w:t></w:r></w:p></w:sdtContent></w:sdt>",
       R"J([{"kind":"para","text":"￼in￼","runs":[{"len":8}],"objects":[{"type":"controlStart","control":{"id":7,"tag":"t","title":"","lock":"unlocked","placeholder":"","showingPlaceholder":false,"temporary":false,"kind":{"type":"richText"},"placeholderText":"","block":true}},{"type":"controlEnd"}]}])J"},
      {"inline content control",
       "<w:p><w:sdt><w:sdtPr><w:alias w:val=\"A\"/></w:sdtPr><w:sdtContent><w:r><w:t>x</w:t></w:r></w:sdtContent></w:sdt></w:p>",
       R"J([{"kind":"para","text":"￼x￼","runs":[{"len":7}],"objects":[{"type":"controlStart","control":{"tag":"","title":"A","lock":"unlocked","placeholder":"","showingPlaceholder":false,"temporary":false,"kind":{"type":"richText"},"placeholderText":"","block":false}},{"type":"controlEnd"}]}])J"},
  });
}

TEST(DocxReadBody, Tables) {
  run_cases({
      {"table with spans, vertical and horizontal merges",
       "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"1000\"/></w:tblGrid><w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc></w:tr><w:tr><w:tc><w:tcPr><w:vMerge w:val=\"restart\"/></w:tcPr></w:tc><w:tc><w:tcPr><w:hMerge w:val=\"restart\"/></w:tcPr><w:p/></w:tc><w:tc><w:tcPr><w:hMerge/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>",
       R"J([{"kind":"table","props":{"style":null,"width":null,"widthPct":null,"align":null,"indent":null,"borders":null,"cellMargins":null,"fixed":false,"look":{"headerRow":true,"totalRow":false,"bandedRows":true,"firstColumn":true,"lastColumn":false,"bandedColumns":false},"shading":null,"caption":null},"grid":[100.0,50.0],"rows":[{"props":{"height":null,"heightRule":"auto","header":false,"cantSplit":false},"cells":[{"props":{"width":null,"span":2,"vmerge":"none","shading":null,"borders":null,"margins":null,"textDirection":"horizontal","noWrap":false},"blocks":[{"kind":"para","text":"a","runs":[{"len":1}]}]}]},{"props":{"height":null,"heightRule":"auto","header":false,"cantSplit":false},"cells":[{"props":{"width":null,"span":1,"vmerge":"restart","shading":null,"borders":null,"margins":null,"textDirection":"horizontal","noWrap":false},"blocks":[{"kind":"para","text":"","runs":[]}]},{"props":{"width":null,"span":2,"vmerge":"none","shading":null,"borders":null,"margins":null,"textDirection":"horizontal","noWrap":false},"blocks":[{"kind":"para","text":"","runs":[]}]}]}]},{"kind":"para","text":"","runs":[]}])J"},
  });
}

TEST(DocxReadBody, Drawings) {
  run_cases({
      {"alternate content falls back",
       "<w:p><mc:AlternateContent><mc:Choice Requires=\"w99\"><w:r><w:t>new</w:t></w:r></mc:Choice><mc:Fallback><w:r><w:t>old</w:t></w:r></mc:Fallback></mc:AlternateContent></w:p>",
       R"J([{"kind":"para","text":"old","runs":[{"len":3}]}])J"},
      {"anchored text box",
       "<w:p><w:r><w:drawing><wp:anchor behindDoc=\"1\"><wp:positionH><wp:posOffset>12700</wp:posOffset></wp:positionH><wp:extent cx=\"127000\" cy=\"254000\"/><wp:docPr id=\"1\" descr=\"alt\"/><a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>",
       R"J([{"kind":"para","text":"￼","runs":[{"len":3}],"objects":[{"type":"shape","kind":"rectangle","w":10.0,"h":20.0,"fill":null,"stroke":null,"stroke_width":0.0,"float":{"wrap":"behindText","hRel":"column","vRel":"paragraph","x":1.0,"y":0.0,"dist":0.0,"distTop":0.0,"distBottom":0.0,"effect":[0.0,0.0,0.0,0.0],"alt":{"text":"alt"}},"story":1}]}])J"},
  });
}


TEST(DocxReadBody, Revisions) {
  auto doc = docx_read_document_xml(testing::document_xml(
      "<w:p><w:pPr><w:pPrChange w:author=\"A\"><w:pPr><w:jc w:val=\"right\"/></w:pPr></w:pPrChange>"
      "<w:rPr><w:ins w:author=\"A\" w:date=\"d\"/></w:rPr></w:pPr>"
      "<w:ins w:author=\"A\" w:date=\"d\"><w:r><w:t>a</w:t></w:r></w:ins>"
      "<w:ins w:author=\"A\" w:date=\"d\" w16du:dateUtc=\"u\"><w:r><w:t>b</w:t></w:r></w:ins>"
      "<w:r><w:rPr><w:b/><w:rPrChange w:author=\"B\"><w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr><w:t>c</w:t></w:r></w:p>"
      "<w:del w:author=\"A\"><w:p><w:r><w:t>gone</w:t></w:r></w:p></w:del>"));
  ASSERT_TRUE(doc);
  ASSERT_EQ(doc->body.size(), 1u);  // a deleted block is left out
  const auto& p = *doc->body[0]->para();
  ASSERT_EQ(doc->revisions.size(), 4u);
  // The mark's insertion comes first, then the paragraph's format change.
  EXPECT_EQ(doc->revisions[0].kind, "insert");
  EXPECT_EQ(doc->revisions[1].kind, "format");
  EXPECT_EQ(p.mark->ins, 0u);
  EXPECT_EQ(p.runs[0].props->ins, 0u);  // the same author and date: one record
  EXPECT_EQ(p.runs[1].props->ins, 2u);
  EXPECT_EQ(doc->revisions[2].date_utc, "u");
  ASSERT_TRUE(p.runs[2].props->fmtChange);
  EXPECT_EQ(p.runs[2].props->fmtChange->old.italic, true);
  EXPECT_EQ(doc->revisions[p.runs[2].props->fmtChange->rev].author, "B");
  ASSERT_TRUE(p.props.fmtChange);
  EXPECT_EQ(p.props.fmtChange->old.align, wordmodel::Align::Right);
}

TEST(DocxReadBody, ContentControlKinds) {
  auto doc = docx_read_document_xml(testing::document_xml(
      "<w:p><w:sdt><w:sdtPr><w:lock w:val=\"sdtLocked\"/><w14:checkbox><w14:checked w14:val=\"1\"/>"
      "<w14:checkedState w14:val=\"2612\" w14:font=\"MS Gothic\"/></w14:checkbox></w:sdtPr><w:sdtContent><w:r>"
      "<w:t>X</w:t></w:r></w:sdtContent></w:sdt>"
      "<w:sdt><w:sdtPr><w:dropDownList w:lastValue=\"b\"><w:listItem w:displayText=\"A\" w:value=\"a\"/>"
      "<w:listItem w:displayText=\"B\" w:value=\"b\"/></w:dropDownList></w:sdtPr><w:sdtContent><w:r><w:t>B</w:t></w:r>"
      "</w:sdtContent></w:sdt></w:p>"));
  ASSERT_TRUE(doc);
  const auto& p = *doc->body[0]->para();
  ASSERT_EQ(p.objects.size(), 4u);
  const auto& box = *p.objects[0].get_if<wordmodel::ObjControlStart>()->control;
  EXPECT_EQ(box.lock, wordmodel::ControlLock::SdtLocked);
  const auto* check = std::get_if<wordmodel::CtlCheckBox>(&box.kind);
  ASSERT_TRUE(check);
  EXPECT_TRUE(check->checked);
  EXPECT_EQ(check->checkedChar, U'\u2612');
  EXPECT_EQ(check->checkedFont, "MS Gothic");
  const auto& list = *p.objects[2].get_if<wordmodel::ObjControlStart>()->control;
  const auto* drop = std::get_if<wordmodel::CtlDropDown>(&list.kind);
  ASSERT_TRUE(drop);
  ASSERT_EQ(drop->items.size(), 2u);
  EXPECT_EQ(drop->items[1].display, "B");
  EXPECT_EQ(drop->lastValue, "b");
}

TEST(DocxReadBody, MoveNames) {
  const auto moved = [](bool to_end) {
    return docx_read_document_xml(testing::document_xml(
        std::string("<w:moveFromRangeStart w:id=\"1\" w:name=\"m\"/><w:p><w:moveFrom w:author=\"A\"><w:r><w:t>x</w:t>"
                    "</w:r></w:moveFrom></w:p><w:moveFromRangeEnd w:id=\"1\"/>"
                    "<w:moveToRangeStart w:id=\"2\" w:name=\"m\"/><w:p><w:moveTo w:author=\"A\"><w:r><w:t>x</w:t>"
                    "</w:r></w:moveTo></w:p>") +
        (to_end ? "<w:moveToRangeEnd w:id=\"2\"/>" : "")));
  };
  auto whole = moved(true);
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->revisions.size(), 2u);
  EXPECT_EQ(whole->revisions[0].kind, "delete");
  EXPECT_EQ(whole->revisions[0].move_name, "m");
  EXPECT_EQ(whole->revisions[1].move_name, "m");
  // A to-range without its end loses the name; the revisions stay.
  auto open = moved(false);
  ASSERT_TRUE(open);
  ASSERT_EQ(open->revisions.size(), 2u);
  EXPECT_EQ(open->revisions[0].move_name, "");
  EXPECT_EQ(open->revisions[1].move_name, "");
}

}  // namespace
}  // namespace loom::docx

namespace loom::docx {
namespace {

std::string ruby_json(std::string_view ruby) {
  return body_json("<w:p><w:r><w:rPr><w:b/></w:rPr><w:ruby>" + std::string(ruby) + "</w:ruby></w:r></w:p>");
}

TEST(DocxReadBody, Ruby) {
  const std::string base = "<w:rubyBase><w:r><w:t>漢</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>字</w:t></w:r></w:rubyBase>";
  const std::string rt = "<w:rt><w:r><w:rPr><w:b/><w:sz w:val=\"10\"/></w:rPr><w:t>かん</w:t></w:r><w:r><w:t>じ</w:t></w:r></w:rt>";
  struct RubyCase {
    const char* name;
    std::string xml;
    const char* json;
  };
  const RubyCase cases[] = {
      {"sizes from the ruby properties; raise from both", "<w:rubyPr><w:rubyAlign w:val=\"distributeSpace\"/><w:hps w:val=\"10\"/><w:hpsBaseText w:val=\"20\"/><w:lid w:val=\"ja-JP\"/></w:rubyPr>" + rt + base,
       R"J([{"kind":"para","text":"￼","runs":[{"len":3}],"objects":[{"type":"ruby","base":"漢字","ruby":"かんじ","align":"distributeSpace","size":5.0,"raise":9.0,"base_size":10.0,"lang":"ja-JP","props":{"bold":true}}]}])J"},
      {"no ruby properties and no sizes", "<w:rt><w:r><w:t>x</w:t></w:r></w:rt>" + base,
       R"J([{"kind":"para","text":"￼","runs":[{"len":3}],"objects":[{"type":"ruby","base":"漢字","ruby":"x","align":"center","size":5.0,"raise":5.0,"base_size":0.0}]}])J"},
      {"zero sizes ignored, zero raise kept, unknown alignment", "<w:rubyPr><w:rubyAlign w:val=\"justify\"/><w:hps w:val=\"0\"/><w:hpsRaise w:val=\"0\"/></w:rubyPr><w:rt><w:r><w:t>x</w:t></w:r></w:rt>" + base,
       R"J([{"kind":"para","text":"￼","runs":[{"len":3}],"objects":[{"type":"ruby","base":"漢字","ruby":"x","align":"center","size":5.0,"raise":0.0,"base_size":0.0}]}])J"},
      {"no guide text: the base as text", "<w:rt/>" + base, R"J([{"kind":"para","text":"漢字","runs":[{"len":6}]}])J"},
      {"empty base: nothing", rt + "<w:rubyBase/>", R"J([{"kind":"para","text":"","runs":[]}])J"},
  };
  for (const auto& c : cases) EXPECT_EQ(ruby_json(c.xml), c.json) << c.name;
}

}  // namespace
}  // namespace loom::docx

namespace loom::docx {
namespace {

constexpr std::string_view kMathNs = " xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"";

std::string math_document(std::string_view body) {
  std::string xml = testing::document_xml(body);
  xml.insert(xml.find('>'), kMathNs);
  return xml;
}

std::string math_body_json(std::string_view body) {
  auto doc = docx_read_document_xml(math_document(body));
  if (!doc) return "error: " + doc.error().message();
  return json::to_compact(doc->body);
}

constexpr const char* kFraction =
    "<m:oMath><m:f><m:num><m:r><m:t>a</m:t></m:r></m:num><m:den><m:r><m:t>b</m:t></m:r></m:den></m:f></m:oMath>";

TEST(DocxReadBody, Equations) {
  const std::string red = "<m:r><w:rPr><w:color w:val=\"FF0000\"/></w:rPr><m:t>";
  const struct {
    const char* name;
    std::string xml;
    const char* json;
  } cases[] = {
      {"inline equation between runs", std::string("<w:p><w:r><w:t>x=</w:t></w:r>") + kFraction + "</w:p>",
       R"J([{"kind":"para","text":"x=￼","runs":[{"len":5}],"objects":[{"type":"equation","linear":"a/b","display":false,"math":{"nodes":[{"t":"frac","kind":"bar","num":[{"t":"run","text":"a"}],"den":[{"t":"run","text":"b"}]}],"omml":"<m:oMath><m:f><m:num><m:r><m:t>a</m:t></m:r></m:num><m:den><m:r><m:t>b</m:t></m:r></m:den></m:f></m:oMath>"}}]}])J"},
      {"display equation inside a paragraph, right-justified",
       std::string("<w:p><m:oMathPara><m:oMathParaPr><m:jc m:val=\"right\"/></m:oMathParaPr>") + kFraction +
           "</m:oMathPara></w:p>",
       R"J([{"kind":"para","text":"￼","runs":[{"len":3}],"objects":[{"type":"equation","linear":"a/b","display":true,"math":{"nodes":[{"t":"frac","kind":"bar","num":[{"t":"run","text":"a"}],"den":[{"t":"run","text":"b"}]}],"omml":"<m:oMath><m:f><m:num><m:r><m:t>a</m:t></m:r></m:num><m:den><m:r><m:t>b</m:t></m:r></m:den></m:f></m:oMath>","jc":"right"}}]}])J"},
      {"display equation standing alone in the body", std::string("<m:oMathPara>") + kFraction + "</m:oMathPara>",
       R"J([{"kind":"para","text":"￼","runs":[{"len":3}],"objects":[{"type":"equation","linear":"a/b","display":true,"math":{"nodes":[{"t":"frac","kind":"bar","num":[{"t":"run","text":"a"}],"den":[{"t":"run","text":"b"}]}],"omml":"<m:oMath><m:f><m:num><m:r><m:t>a</m:t></m:r></m:num><m:den><m:r><m:t>b</m:t></m:r></m:den></m:f></m:oMath>"}}]}])J"},
      {"runs all red: the colour moves to the equation",
       "<w:p><m:oMath>" + red + "x</m:t></m:r>" + red + "y</m:t></m:r></m:oMath></w:p>",
       R"J([{"kind":"para","text":"￼","runs":[{"len":3,"props":{"color":{"Rgb":[255,0,0]}}}],"objects":[{"type":"equation","linear":"xy","display":false,"math":{"nodes":[{"t":"run","text":"xy"}],"omml":"<m:oMath><m:r><w:rPr><w:color w:val=\"FF0000\"/></w:rPr><m:t>x</m:t></m:r><m:r><w:rPr><w:color w:val=\"FF0000\"/></w:rPr><m:t>y</m:t></m:r></m:oMath>"}}]}])J"},
  };
  for (const auto& c : cases) EXPECT_EQ(math_body_json(c.xml), c.json) << c.name;
}

}  // namespace
}  // namespace loom::docx

namespace loom::docx {
namespace {

// DOCX to model to DOCX to model: inline and display equations keep their Office Math and their
// place, and the colour lifted off an equation's runs goes back onto them.
TEST(DocxReadBody, EquationsRoundTrip) {
  const std::string body =
      std::string("<w:p><w:r><w:t>x=</w:t></w:r>") + kFraction + "</w:p><m:oMathPara><m:oMathParaPr><m:jc m:val=\"left\"/>"
      "</m:oMathParaPr><m:oMath><m:sSup><m:e><m:r><w:rPr><w:color w:val=\"00FF00\"/></w:rPr><m:t>y</m:t></m:r></m:e>"
      "<m:sup><m:r><w:rPr><w:color w:val=\"00FF00\"/></w:rPr><m:t>2</m:t></m:r></m:sup></m:sSup></m:oMath></m:oMathPara>";
  auto first = docx_read_document_xml(math_document(body));
  ASSERT_TRUE(first);
  auto parts = docx_write_parts(*first, DocxKind::Document);
  ASSERT_TRUE(parts);
  std::string written;
  for (const auto& p : *parts)
    if (p.name == "word/document.xml") written = p.data;
  EXPECT_NE(written.find("<m:oMathPara><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr><m:oMath>"), std::string::npos);
  EXPECT_NE(written.find("<w:color w:val=\"00FF00\"/>"), std::string::npos);
  auto second = docx_read_document_xml(written);
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(json::to_compact(second->body), json::to_compact(first->body));
}

}  // namespace
}  // namespace loom::docx

namespace loom::docx {
namespace {

std::string cap_paragraph(std::string_view text, std::string_view font) {
  return "<w:p><w:pPr><w:framePr w:dropCap=\"drop\" w:lines=\"3\"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii=\"" +
         std::string(font) + "\"/></w:rPr><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}
std::string body_paragraph(std::string_view text) {
  return "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Times\"/></w:rPr><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

// A dropped capital's framed paragraph joins the paragraph after it; the cases that are not a
// dropped letter stay apart.
TEST(DocxReadBody, DropCapMerge) {
  auto merged = docx_read_document_xml(testing::document_xml(cap_paragraph("W", "Castellar") + body_paragraph("hen")));
  ASSERT_TRUE(merged);
  ASSERT_EQ(merged->body.size(), 1u);
  const wordmodel::Paragraph& p = *merged->body[0]->para();
  EXPECT_EQ(p.text, "When");
  EXPECT_EQ(p.props.dropCap, 3);
  ASSERT_TRUE(p.props.dropCapFont);
  EXPECT_EQ(*p.props.dropCapFont, "Castellar");
  // The letter takes the body's font, so the word is one run.
  ASSERT_EQ(p.runs.size(), 1u);
  EXPECT_EQ(*p.runs[0].props->font, "Times");

  const struct {
    const char* name;
    std::string body;
    std::size_t blocks;
  } apart[] = {
      {"a 17-byte framed paragraph", cap_paragraph("ABCDEFGHIJKLMNOPQ", "Times") + body_paragraph("x"), 2},
      {"two drop caps in a row", cap_paragraph("A", "Times") + cap_paragraph("B", "Times"), 2},
      {"a drop cap that ends a section",
       "<w:p><w:pPr><w:framePr w:dropCap=\"drop\"/><w:sectPr/></w:pPr><w:r><w:t>W</w:t></w:r></w:p>" + body_paragraph("hen"), 2},
  };
  for (const auto& c : apart) {
    auto doc = docx_read_document_xml(testing::document_xml(c.body));
    ASSERT_TRUE(doc) << c.name;
    EXPECT_EQ(doc->body.size(), c.blocks) << c.name;
  }
}

}  // namespace
}  // namespace loom::docx

namespace loom::docx {
namespace {

// A moved paragraph (its mark and its text) and moved words inside a paragraph survive DOCX to
// model to DOCX to model: the writer writes moves as moves inside named ranges.
TEST(DocxReadBody, TrackedMovesRoundTrip) {
  const std::string a = " w:author=\"A\" w:date=\"2024-01-01T00:00:00Z\"", b = " w:author=\"B\"";
  const std::string body =
      "<w:p><w:pPr><w:rPr><w:moveFrom w:id=\"1\"" + a + "/></w:rPr></w:pPr><w:moveFromRangeStart w:id=\"10\" w:name=\"p\"" + a +
      "/><w:moveFrom w:id=\"2\"" + a + "><w:r><w:t>Moved paragraph</w:t></w:r></w:moveFrom><w:moveFromRangeEnd w:id=\"10\"/></w:p>"
      "<w:p><w:r><w:t xml:space=\"preserve\">Keep </w:t></w:r><w:moveFromRangeStart w:id=\"11\" w:name=\"w\"" + b +
      "/><w:moveFrom w:id=\"3\"" + b + "><w:r><w:t>words</w:t></w:r></w:moveFrom><w:moveFromRangeEnd w:id=\"11\"/><w:r><w:t "
      "xml:space=\"preserve\"> here </w:t></w:r><w:moveToRangeStart w:id=\"12\" w:name=\"w\"" + b + "/><w:moveTo w:id=\"4\"" + b +
      "><w:r><w:t>words</w:t></w:r></w:moveTo><w:moveToRangeEnd w:id=\"12\"/></w:p>"
      "<w:p><w:pPr><w:rPr><w:moveTo w:id=\"5\"" + a + "/></w:rPr></w:pPr><w:moveToRangeStart w:id=\"13\" w:name=\"p\"" + a +
      "/><w:moveTo w:id=\"6\"" + a + "><w:r><w:t>Moved paragraph</w:t></w:r></w:moveTo><w:moveToRangeEnd w:id=\"13\"/></w:p>";
  auto first = docx_read_document_xml(testing::document_xml(body));
  ASSERT_TRUE(first);
  ASSERT_EQ(first->revisions.size(), 4u);
  for (const auto& r : first->revisions) EXPECT_FALSE(r.move_name.empty()) << r.kind;
  const auto& moved_from = *first->body[0]->para();
  ASSERT_TRUE(moved_from.mark->del);
  EXPECT_EQ(first->revisions[*moved_from.mark->del].move_name, "p");

  auto parts = docx_write_parts(*first, DocxKind::Document);
  ASSERT_TRUE(parts);
  std::string written;
  for (const auto& p : *parts)
    if (p.name == "word/document.xml") written = p.data;
  EXPECT_EQ(written.find("<w:ins "), std::string::npos);
  EXPECT_EQ(written.find("<w:del "), std::string::npos);
  EXPECT_EQ(written.find("<w:delText"), std::string::npos);
  EXPECT_NE(written.find("w:name=\"w\""), std::string::npos);

  auto second = docx_read_document_xml(written);
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(second->revisions, first->revisions);
  EXPECT_EQ(json::to_compact(second->body), json::to_compact(first->body));

  // Empty moved paragraphs: each mark's range is written inside its paragraph.
  wordmodel::WordDocument doc;
  doc.revisions = {{"delete", "A", "", "p", ""}, {"insert", "A", "", "p", ""}};
  std::vector<wordmodel::BlockRef> blocks;
  for (uint32_t rev = 0; rev < 2; ++rev) {
    wordmodel::Paragraph empty;
    wordmodel::CharProps mark;
    (rev == 0 ? mark.del : mark.ins) = rev;
    empty.mark = loom::Shared<wordmodel::CharProps>(std::move(mark));
    blocks.push_back(wordmodel::make_block(std::move(empty)));
  }
  doc.body.assign(blocks);
  auto one = docx_write_parts(doc, DocxKind::Document);
  ASSERT_TRUE(one);
  for (const auto& p : *one) {
    if (p.name != "word/document.xml") continue;
    auto back = docx_read_document_xml(p.data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->revisions, doc.revisions) << p.data;
  }
}

TEST(DocxRevisionMarks, ElementsAndMoves) {
  const std::vector<wordmodel::Revision> table = {
      {"insert", "", "", "m", ""}, {"delete", "", "", "m", ""}, {"format", "", "", "m", ""}, {"insert", "", "", "", ""},
      {"delete", "", "", "", ""}};
  using Refs = std::vector<std::pair<std::optional<uint32_t>, MoveSide>>;
  const struct {
    const char* name;
    std::optional<uint32_t> ins, del;
    std::vector<MarkElement> marks;
    std::vector<MoveRef> moves;
  } cases[] = {
      {"moved-to insertion, no deletion", 0, std::nullopt, {{0, "w:moveTo"}}, {{0, MoveSide::To}}},
      {"moved-from deletion", std::nullopt, 1, {{1, "w:moveFrom"}}, {{1, MoveSide::From}}},
      {"one past the end", 5, std::nullopt, {}, {}},
      {"format change carrying a move name", 2, std::nullopt, {}, {{2, MoveSide::To}}},
      {"plain insertion and deletion", 3, 4, {{3, "w:ins"}, {4, "w:del"}}, {}},
  };
  for (const auto& c : cases) {
    const MarkCandidate candidates[] = {{c.ins, "w:ins"}, {c.del, "w:del"}};
    EXPECT_EQ(revision_mark_elements(table, candidates), c.marks) << c.name;
    const Refs refs = {{c.del, MoveSide::From}, {c.ins, MoveSide::To}};
    auto moves = move_revision_refs(table, refs);
    EXPECT_EQ(moves.size(), c.moves.size()) << c.name;
    // Input order is deletion first: compare as sets of one or none.
    for (const auto& m : c.moves) EXPECT_NE(std::find(moves.begin(), moves.end(), m), moves.end()) << c.name;
  }
}

}  // namespace
}  // namespace loom::docx
