// Every record of the document JSON form with every field set: its compact text reads back,
// from text and from a buffered value, into a record that writes the same text; the length
// counter gives that text's length. Generated documents made of these records (and of records
// left at their defaults) round-trip in every form.

#include <cstdio>
#include <cstdlib>
#include <random>

#include "json_conformance_test_util.hpp"
#include "penloom/doc/content_json.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/doc/shape_extras_json.hpp"

namespace penloom::doc {
namespace {

using conformance::From;
using conformance::run;

const std::string kBorder = R"({"style":"single","width":0.5,"color":[7,8,9],"space":1.0})";
const std::string kBorders =
    R"({"top":)" + kBorder + R"(,"left":)" + kBorder + R"(,"bottom":)" + kBorder + R"(,"right":)" + kBorder +
    R"(,"between":)" + kBorder + R"(,"inside_v":)" + kBorder + "}";
const std::string kEffects =
    R"({"fill":{"type":"solid","color":[10,11,12],"transparency":25.0},"outline":{"color":[13,14,15],"width":0.75,)"
    R"("transparency":10.0},"shadow":{"color":[1,1,1],"transparency":60.0,"blur":4.0,"distance":3.0,"angle":45.0,)"
    R"("rotWithShape":true},"glow":{"color":[21,96,130],"size":5.0,"transparency":60.0},)"
    R"("reflection":{"transparency":50.0,"size":50.0,"distance":1.0,"blur":0.5}})";
const std::string kCharProps =
    R"({"style":"Emphasis","font":"Aptos","symFont":"Symbol","size":11.5,"bold":true,"italic":false,"underline":"double",)"
    R"("underlineColor":[1,2,3],"strike":true,"doubleStrike":false,"color":{"Rgb":[255,0,0]},"highlight":"yellow",)"
    R"("shading":[4,5,6],"border":)" + kBorder + R"(,"vertAlign":"superscript","caps":true,"smallCaps":false,)"
    R"("hidden":true,"webHidden":false,"snapToGrid":true,"spacing":-0.5,"scale":90.0,"position":2.0,"kern":14.0,)"
    R"("emphasis":"dot","ligatures":{"standard":true,"contextual":false,"historical":true,"discretional":false},)"
    R"("outline":true,"shadow":false,"emboss":true,"engrave":false,"textEffects":)" + kEffects +
    R"(,"lang":"en-GB","noProof":true,"rtl":false,"cs":true,"fontCs":"Arial","fontEa":"MS Mincho",)"
    R"("fontEaTheme":"minorEastAsia","sizeCs":10.5,"boldCs":true,"italicCs":false,"langBidi":"ar-SA","langEa":"ja-JP",)"
    R"("eastAsianLayout":{"id":3,"combine":true,"combineBrackets":"round","vert":false,"vertCompress":true},)"
    R"("link":"https://example.com/","ins":0,"del":1,"fmtChange":{"rev":2,"old":{"bold":false}}})";
const std::string kFrame =
    R"({"w":100.0,"h":50.0,"hExact":true,"x":1.0,"y":2.0,"xAlign":"center","yAlign":"top","hAnchor":"page",)"
    R"("vAnchor":"margin","wrap":"around","anchorLock":true,"hSpace":3.0,"vSpace":4.0})";
const std::string kParaProps =
    R"({"style":"Heading1","align":"center","indentLeft":36.0,"indentRight":18.0,"indentFirst":-18.0,)"
    R"("indentLeftChars":2.0,"indentRightChars":1.0,"indentFirstChars":0.5,"spaceBefore":12.0,"spaceAfter":6.0,)"
    R"("spaceBeforeAuto":true,"spaceAfterAuto":false,"lineSpacing":{"rule":"atLeast","value":14.0},)"
    R"("contextualSpacing":true,"mirrorIndents":false,"adjustRightIndent":true,"keepNext":true,"keepLines":false,)"
    R"("pageBreakBefore":true,"widowControl":false,"outlineLevel":1,"numbering":{"num":2,"level":1},)"
    R"("tabs":[{"pos":72.0,"align":"decimal","leader":"dot"},{"pos":144.0,"align":"right","leader":"none"}],)"
    R"("shading":[9,9,9],"borders":)" + kBorders + R"(,"suppressHyphens":true,"suppressLineNumbers":false,"bidi":true,)"
    R"("textDirection":"tbRl","dropCap":1,"dropCapMargin":true,"dropCapDistance":2.0,"dropCapFont":"Georgia",)"
    R"("frame":)" + kFrame + R"(,"kinsoku":true,"wordWrap":false,"overflowPunct":true,"topLinePunct":false,)"
    R"("autoSpaceDE":true,"autoSpaceDN":false,"numChange":{"rev":1,"original":"1."},)"
    R"("fmtChange":{"rev":3,"old":{"keepNext":false}},"snapToGrid":true,"textAlignment":"baseline","listItem":2})";
const std::string kSectionProps =
    R"({"start":"oddPage","pageW":595.5,"pageH":842.0,"landscape":true,"marginTop":36.0,"marginBottom":36.0,)"
    R"("marginLeft":54.0,"marginRight":54.0,"header":18.0,"footer":18.0,"headerGap":4.0,"footerGap":5.0,"gutter":9.0,)"
    R"("columns":{"count":2,"space":18.0,"separator":true,"widths":[[200.0,36.0],[252.0,0.0]]},)"
    R"("headers":{"default":1,"first":2,"even":3},"footers":{"default":4,"first":null,"even":5},"titlePage":true,)"
    R"("pageNumStart":7,"pageNumFormat":"lowerRoman","chapterStyle":1,"chapterSep":"emDash","pageNumSet":true,)"
    R"("lineNumbers":{"countBy":5,"start":1,"distance":6.0,"restart":"section"},"valign":"justify","formProt":true,)"
    R"("pageBorders":)" + kBorders + R"(,"rtl":true,"textDirection":"down","textDirectionSet":true,)"
    R"("fmtChange":{"rev":4,"old":{"start":"nextPage","pageW":612.0,"pageH":792.0,"landscape":false,"marginTop":72.0,)"
    R"("marginBottom":72.0,"marginLeft":72.0,"marginRight":72.0,"header":36.0,"footer":36.0,"gutter":0.0,)"
    R"("columns":{"count":1,"space":36.0,"separator":false,"widths":[]},"headers":{"default":null,"first":null,"even":null},)"
    R"("footers":{"default":null,"first":null,"even":null},"titlePage":false,"pageNumStart":null,"pageNumFormat":"decimal",)"
    R"("chapterStyle":null,"chapterSep":null,"lineNumbers":null,"valign":"top","pageBorders":null,"rtl":false,)"
    R"("docGrid":null,"paperSrcFirst":null,"paperSrcOther":null,"noEndnote":null,"footnoteColumns":null}},)"
    R"("docGrid":{"type":"lines","linePitch":15.5,"charSpace":-4096},)"
    R"("footnotePr":{"pos":"beneathText","numFmt":"upperLetter","numStart":2,"numRestart":"eachPage"},)"
    R"("endnotePr":{"pos":"docEnd","numFmt":"lowerRoman","numStart":1,"numRestart":"continuous"},)"
    R"("paperSrcFirst":1,"paperSrcOther":2,"noEndnote":true,"footnoteColumns":2,"balanceColumns":false})";
const std::string kFloat =
    R"({"wrap":"square","wrapText":"largest","hRel":"page","vRel":"margin","x":10.0,"y":20.0,"hAlign":"center",)"
    R"("vAlign":"end","dist":9.0,"distTop":1.0,"distBottom":2.0,"effect":[1.0,2.0,3.0,4.0],"rot":90.0,"flipH":true,)"
    R"("flipV":true,"wrapPolygon":{"edited":true,"points":[[0,0],[100,0],[100,100]]},)"
    R"("alt":{"text":"a chart","title":"Sales","decorative":true},"hidden":true,"outsideCell":true,"z":3,"page":2,)"
    R"("relW":{"from":"page","pct":50},"relH":{"from":"margin","pct":25},"bareTurn":true})";
const std::string kTableProps =
    R"({"style":"Grid","width":300.0,"widthPct":50.0,"align":"center","indent":5.0,"borders":)" + kBorders +
    R"(,"cellMargins":[1.0,5.5,1.0,5.5],"fixed":true,"look":{"headerRow":false,"totalRow":true,"bandedRows":false,)"
    R"("firstColumn":false,"lastColumn":true,"bandedColumns":true},"shading":[1,2,3],"caption":"Table 1",)"
    R"("description":"Numbers","float":{"hRel":"page","vRel":"margin","x":1.0,"y":2.0,"hAlign":"start",)"
    R"("vAlign":"outside","dist":[1.0,2.0,3.0,4.0],"overlap":true},)"
    R"("fmtChange":{"rev":1,"old":{"style":null,"width":null,"widthPct":null,"align":null,"indent":null,"borders":null,)"
    R"("cellMargins":null,"fixed":true,"look":{"headerRow":true,"totalRow":false,"bandedRows":true,"firstColumn":true,)"
    R"("lastColumn":false,"bandedColumns":false},"shading":null,"caption":null}},"bidiVisual":true,"spaceBefore":3.0,)"
    R"("spaceAfter":4.0})";
const std::string kRowProps =
    R"({"height":12.5,"heightRule":"exact","header":true,"cantSplit":true,"exceptions":)" + kTableProps +
    R"(,"gridBefore":1,"wBefore":20.0,"gridAfter":2,"wAfter":30.0,)"
    R"("fmtChange":{"rev":2,"old":{"height":null,"heightRule":"auto","header":false,"cantSplit":false}}})";
const std::string kCellProps =
    R"({"width":100.0,"widthPct":25.0,"span":2,"vmerge":"restart","shading":[5,6,7],"borders":)" + kBorders +
    R"(,"valign":"center","margins":[1.0,2.0,3.0,4.0],"partialMargins":[null,5.0,null,6.0],"textDirection":"up",)"
    R"("textDirectionSet":true,"noWrap":true,"hideMark":true,)"
    R"("fmtChange":{"rev":3,"old":{"width":null,"span":1,"vmerge":"none","shading":null,"borders":null,"margins":null,)"
    R"("textDirection":"horizontal","noWrap":false}},"mergeChange":{"rev":1,"vMerge":"continue","vMergeOrig":"restart"},)"
    R"("picture":{"media":"image1.png","size":[10.0,20.0],"repeat":"tile","align":[0.5,0.5]}})";
const std::string kControl =
    R"({"id":-5,"tag":"t","title":"T","lock":"sdtContentLocked","placeholder":"p","showingPlaceholder":true,)"
    R"("temporary":true,"kind":{"type":"checkBox","checked":true,"checkedChar":"☒","checkedFont":"MS Gothic",)"
    R"("uncheckedChar":"☐","uncheckedFont":"MS Gothic"},"placeholderText":"x","block":true,"rprXml":"<w:rPr/>",)"
    R"("runProps":{"bold":true},"extra":["<a/>","<b/>"],"endPrXml":"<e/>","formSize":[120.0,18.5],"formRaise":2.0,)"
    R"("formXml":"<f/>"})";
const std::string kShapeExtra =
    R"({"id":7,"warp":{"preset":"textArchUp","adj":[["adj",10800000]]},"start":{"id":1,"site":2},"end":{"id":3,"site":0},)"
    R"("arrowStart":true,"arrowEnd":true,"startStyle":{"kind":"oval","width":"small","length":"large"},)"
    R"("endStyle":{"kind":"stealth","width":"large","length":"small"},"corner":4,"dash":{"custom":[[4,2],[1,2]]},)"
    R"("cap":"round","outlineFill":{"type":"solid","color":[1,2,3],"transparency":50.0},"odfGeometry":"M 0 0 L 10 10",)"
    R"("hr":{"pct":50.0,"align":"center","standard":true}})";

const std::string kObjects[] = {
    R"({"type":"image","media":"image1.png","w":100.0,"h":50.0,"alt":"A picture","float":)" + kFloat +
        R"(,"crop":[0.1,0.2,0.25,0.5],"fx":{"bright":10,"contrast":-20,"transparency":30}})",
    R"({"type":"graphic","w":200.0,"h":100.0,"alt":"chart","float":)" + kFloat + R"(,"graphic":{"kind":"diagram","items":[],"w":0.0,"h":0.0}})",
    R"({"type":"shape","kind":"ellipse","w":72.0,"h":36.0,"fill":[0,255,0],"stroke":[1,2,3],"stroke_width":2.0,"float":)" +
        kFloat + R"(,"story":4,"effects":{"shadow":{"color":[0,0,0],"transparency":60.0,"blur":4.0,"distance":3.0,)"
        R"("angle":45.0,"rotWithShape":false},"glow":{"color":[21,96,130],"size":5.0,"transparency":60.0},"softEdge":2.5},)"
        R"("extra":)" + kShapeExtra + "}",
    R"({"type":"group","w":300.0,"h":200.0,"float":)" + kFloat +
        R"(,"ch_w":3000.0,"ch_h":2000.0,"children":[{"x":0.0,"y":0.0,"obj":{"type":"shape","kind":"rectangle","w":10.0,)"
        R"("h":10.0,"fill":null,"stroke":null,"stroke_width":0.0,"float":{"wrap":"inline","hRel":"column","vRel":"column",)"
        R"("x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,"distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]},"story":null}}]})",
    R"({"type":"field","instr":"FORMTEXT","result":"r","locked":true,"dirty":true,"code":true,"form":"<ffData/>"})",
    R"({"type":"fieldStart","instr":"TOC \\o","locked":true,"dirty":true})",
    R"({"type":"fieldEnd"})",
    R"({"type":"controlStart","control":)" + kControl + "}",
    R"({"type":"controlEnd"})",
    R"({"type":"noteRef","kind":"endnote","id":3,"custom":"*"})",
    R"({"type":"bookmarkStart","name":"_Toc1"})",
    R"({"type":"bookmarkEnd","name":"_Toc1"})",
    R"({"type":"commentStart","id":5})",
    R"({"type":"commentEnd","id":5})",
    R"({"type":"permStart","id":1,"group":"everyone","editor":"a@example.com"})",
    R"({"type":"permEnd","id":1})",
    R"({"type":"equation","linear":"a^2+b^2=c^2","display":true})",
    R"({"type":"ruby","base":"漢字","ruby":"かんじ","align":"distributeSpace","size":5.0,"raise":9.0,"base_size":10.5,)"
    R"("lang":"ja-JP","props":{"bold":true}})",
    R"({"type":"positionalTab","align":"right","relative_to":"indent","leader":"middleDot"})",
    R"({"type":"opaque","format":"odf","xml":"<text:note/>","text":"1"})",
};

const std::string kKinds[] = {
    R"({"type":"richText"})",
    R"({"type":"text","multiLine":true})",
    R"({"type":"comboBox","items":[{"display":"One","value":"1"}],"lastValue":"1"})",
    R"({"type":"dropDown","items":[{"display":"A","value":"a"},{"display":"B","value":"b"}],"lastValue":"b"})",
    R"({"type":"date","fullDate":"2024-01-02T00:00:00Z","format":"d MMMM yyyy","lid":"en-GB","calendar":"gregorian",)"
    R"("storeAs":"dateTime"})",
    R"({"type":"picture"})",
    R"({"type":"gallery","list":true,"gallery":"Table of Contents","category":"Built-In","unique":true})",
    R"({"type":"repeatingSection","title":"Rows","noInsertDelete":true})",
    R"({"type":"repeatingSectionItem"})",
};

const std::string kFills[] = {
    "[0,255,0]",
    R"({"type":"solid","color":[0,255,0],"transparency":25.0})",
    R"({"type":"gradient","stops":[{"pos":0.0,"color":[0,0,0],"transparency":0.0},{"pos":100.0,"color":[255,255,255],)"
    R"("transparency":50.0}],"kind":{"type":"path","shape":"rect","focus":[50.0,50.0,50.0,50.0]},"tile":[1.0,2.0,3.0,4.0],)"
    R"("rotWithShape":true,"flip":"xy"})",
};

// Reads `text` from text and from a buffered value; each must write `text` again, and the
// length counter must count it.
template <class T> void expect_same_text(const std::string& text) {
  for (From from : {From::text, From::buffered}) {
    EXPECT_EQ(run<T>(from, text), "ok " + text) << (from == From::text ? "from text" : "from a buffered value");
  }
  auto v = loom::json::from_text<T>(text);
  ASSERT_TRUE(v) << v.error().message();
  EXPECT_EQ(loom::json::json_length(*v), text.size());
}

TEST(DocJsonConformance, EveryFieldSet) {
  expect_same_text<CharProps>(kCharProps);
  expect_same_text<ParaProps>(kParaProps);
  expect_same_text<SectionProps>(kSectionProps);
  expect_same_text<TableProps>(kTableProps);
  expect_same_text<RowProps>(kRowProps);
  expect_same_text<CellProps>(kCellProps);
  expect_same_text<Float>(kFloat);
  expect_same_text<ContentControl>(kControl);
  expect_same_text<ShapeExtra>(kShapeExtra);
  expect_same_text<TextEffects>(kEffects);
  for (const std::string& o : kObjects) expect_same_text<InlineObject>(o);
  for (const std::string& k : kKinds) expect_same_text<ControlKind>(k);
  for (const std::string& f : kFills) expect_same_text<Fill>(f);
  const std::string table = R"({"kind":"table","props":)" + kTableProps +
                            R"(,"grid":[100.0,200.5],"rows":[{"props":)" + kRowProps + R"(,"cells":[{"props":)" +
                            kCellProps + R"(,"blocks":[{"kind":"para","text":"x","runs":[{"len":1}]}],)"
                            R"("controls":{"open":[)" + kControl + R"(],"close":1}}],"controls":{"open":[],"close":1}}],)"
                            R"("controls":{"open":[{"tag":"outer","title":"","lock":"unlocked","placeholder":"",)"
                            R"("showingPlaceholder":false,"temporary":false,"kind":{"type":"richText"},"placeholderText":"",)"
                            R"("block":true}],"close":0}})";
  expect_same_text<Block>(table);
}

// ---------------------------------------------------------------- generated documents

template <class T> T parse(const std::string& text) {
  auto v = loom::json::from_text<T>(text);
  if (!v) ADD_FAILURE() << v.error().message() << " in " << text;
  return v ? std::move(*v) : T{};
}

// Every key of the property records reaches the overlay: laid over an empty record, a record
// with every field set gives itself; laid under an empty one, it stays as it is.
TEST(DocPropsOverlay, EveryFieldReachesTheOverlay) {
  const CharProps chr = parse<CharProps>(kCharProps);
  EXPECT_EQ(CharProps{}.applied(chr), chr);
  EXPECT_EQ(chr.applied(CharProps{}), chr);
  const ParaProps para = parse<ParaProps>(kParaProps);
  ASSERT_TRUE(para.numChange && para.fmtChange && para.listItem);
  ParaProps empty;
  empty.apply(para);
  EXPECT_EQ(empty, para);
  ParaProps kept = para;
  kept.apply(ParaProps{});
  EXPECT_EQ(kept, para);
}

struct Generator {
  std::mt19937 rng;
  std::vector<InlineObject> objects;
  std::vector<ControlKind> kinds;

  explicit Generator(uint32_t seed) : rng(seed) {
    for (const std::string& o : kObjects) objects.push_back(parse<InlineObject>(o));
    for (const std::string& k : kKinds) kinds.push_back(parse<ControlKind>(k));
  }
  bool coin() { return rng() % 2 == 0; }

  CharProps char_props() {
    if (coin()) return CharProps{};
    CharProps p = parse<CharProps>(kCharProps);
    if (coin()) p.size = static_cast<float>(rng() % 400) / 4.0f;
    if (coin()) p.color = ColorAuto{};
    if (coin()) p.textEffects = nullptr;
    if (coin()) p.fmtChange = nullptr;
    return p;
  }
  Paragraph paragraph() {
    Paragraph p;
    std::size_t n = rng() % 4;
    for (std::size_t i = 0; i < n; ++i) {
      std::string piece = coin() ? "text é" : "\xEF\xBF\xBC";  // U+FFFC stands for an object
      if (piece == "\xEF\xBF\xBC") {
        InlineObject o = objects[rng() % objects.size()];
        if (auto* s = std::get_if<object::ControlStart>(&o.value)) (*s->control).kind = kinds[rng() % kinds.size()];
        p.objects.push_back(std::move(o));
      }
      p.text += piece;
      p.runs.push_back(Run{piece.size(), char_props()});
    }
    if (coin()) p.props = parse<ParaProps>(kParaProps);
    if (coin()) p.mark = char_props();
    if (rng() % 4 == 0) p.section = parse<SectionProps>(kSectionProps);
    return p;
  }
  Table table(int depth) {
    Table t;
    if (coin()) t.props = parse<TableProps>(kTableProps);
    std::size_t rows = 1 + rng() % 2, cols = 1 + rng() % 2;
    for (std::size_t c = 0; c < cols; ++c) t.grid.push_back(72.0f * static_cast<float>(c + 1));
    for (std::size_t r = 0; r < rows; ++r) {
      Row row;
      if (coin()) row.props = parse<RowProps>(kRowProps);
      for (std::size_t c = 0; c < cols; ++c) {
        Cell cell;
        if (coin()) cell.props = parse<CellProps>(kCellProps);
        cell.blocks.push_back(share(paragraph()));
        if (depth < 2 && rng() % 4 == 0) cell.blocks.push_back(share(table(depth + 1)));
        if (rng() % 4 == 0) cell.controls.open.push_back(parse<ContentControl>(kControl));
        row.cells.push_back(std::move(cell));
      }
      t.rows.push_back(std::move(row));
    }
    return t;
  }
  Document document() {
    Document d;
    d.body.clear();
    std::size_t n = 1 + rng() % 6;
    for (std::size_t i = 0; i < n; ++i) d.body.push_back(rng() % 3 == 0 ? share(table(0)) : share(paragraph()));
    d.body.push_back(share(paragraph()));
    return d;
  }
};

TEST(DocJsonProperty, GeneratedDocumentsRoundTripInEveryForm) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Generator g(seed);
    Document d = g.document();
    const std::string compact = loom::json::to_compact(d);
    EXPECT_EQ(loom::json::json_length(d), compact.size());

    auto from_text = loom::json::from_text<Document>(compact);
    ASSERT_TRUE(from_text) << from_text.error().message();
    EXPECT_TRUE(from_text->content_eq(d));
    EXPECT_EQ(loom::json::to_compact(*from_text), compact);

    auto value = loom::json::parse_value(compact);
    ASSERT_TRUE(value);
    auto from_value = loom::json::from_value<Document>(*value);
    ASSERT_TRUE(from_value) << from_value.error().message();
    EXPECT_EQ(loom::json::to_compact(*from_value), compact);

    auto from_pretty = loom::json::from_text<Document>(loom::json::to_pretty(d));
    ASSERT_TRUE(from_pretty) << from_pretty.error().message();
    EXPECT_EQ(loom::json::to_compact(*from_pretty), compact);

    auto from_tree = loom::json::from_tree<Document>(loom::json::to_tree(d));
    ASSERT_TRUE(from_tree) << from_tree.error().message();
    EXPECT_EQ(loom::json::to_compact(*from_tree), compact);

    // Each block alone, and each paragraph's counted length.
    for (const SharedBlock& b : d.body) {
      const std::string text = loom::json::to_compact(*b);
      EXPECT_EQ(loom::json::json_length(*b), text.size());
      EXPECT_EQ(run<Block>(From::buffered, text), "ok " + text);
    }
  }
}

// A document holding every record family of the content: the sample kept in samples/.
Document every_record_document() {
  Document d;
  d.body.clear();
  Paragraph p;
  auto add_text = [&](const std::string& t, CharProps props) {
    p.text += t;
    p.runs.push_back(Run{t.size(), std::move(props)});
  };
  auto add_object = [&](const std::string& json, CharProps props) {
    p.objects.push_back(parse<InlineObject>(json));
    add_text("\xEF\xBF\xBC", std::move(props));
  };
  const CharProps full = parse<CharProps>(kCharProps);
  add_text("Every record ", full);
  for (const std::string& o : kObjects) {
    if (o.find(R"("type":"controlStart")") != std::string::npos) {
      for (const std::string& k : kKinds) {
        InlineObject start = parse<InlineObject>(o);
        (*std::get<object::ControlStart>(start.value).control).kind = parse<ControlKind>(k);
        p.objects.push_back(std::move(start));
        add_text("\xEF\xBF\xBC", CharProps{});
        add_text("in a control", CharProps{});
        add_object(R"({"type":"controlEnd"})", CharProps{});
      }
      continue;
    }
    if (o.find(R"("type":"controlEnd")") != std::string::npos) continue;
    add_object(o, CharProps{});
    add_text(" and ", CharProps{});
  }
  add_text("the end.", CharProps{});
  p.props = parse<ParaProps>(kParaProps);
  p.mark = full;
  p.section = parse<SectionProps>(kSectionProps);
  d.body.push_back(share(std::move(p)));
  const std::string table = R"({"kind":"table","props":)" + kTableProps +
                            R"(,"grid":[100.0,200.5],"rows":[{"props":)" + kRowProps + R"(,"cells":[{"props":)" +
                            kCellProps + R"(,"blocks":[{"kind":"para","text":"x","runs":[{"len":1}]}],)"
                            R"("controls":{"open":[)" + kControl + R"(],"close":1}},{"props":)" + kCellProps +
                            R"(,"blocks":[{"kind":"para","text":"y","runs":[{"len":1}]}]}]}]})";
  d.body.push_back(share(parse<Block>(table)));
  d.body.push_back(share(Paragraph::from_text("Last.", CharProps{})));
  return d;
}

TEST(DocJsonProperty, SampleWithEveryRecordRoundTripsByteForByte) {
  const std::string path = std::string(LOOM_SAMPLES) + "/documents/every-content-record.json";
  if (std::getenv("PENLOOM_WRITE_SAMPLES")) {
    auto d = read_document_json(loom::json::to_compact(every_record_document()));
    ASSERT_TRUE(d) << d.error();
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    const std::string text = write_document_json(*d);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(f) << path;
  std::string text;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  auto d = read_document_json(text);
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(write_document_json(*d), text);
  // The sample is what the records above make: nothing was lost on the way to the file.
  auto made = read_document_json(loom::json::to_compact(every_record_document()));
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->content_eq(*d));
  for (const char* family : {"\"type\":\"image\"", "\"type\":\"graphic\"", "\"type\":\"group\"", "\"type\":\"ruby\"",
                             "\"type\":\"repeatingSectionItem\"", "\"fmtChange\"", "\"textEffects\"", "\"wrapPolygon\"",
                             "\"mergeChange\"", "\"outlineFill\"", "\"docGrid\""})
    EXPECT_NE(text.find(family), std::string::npos) << family;
}

}  // namespace
}  // namespace penloom::doc
