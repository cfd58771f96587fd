// The shared model's JSON reading: forms and errors of each source, format sharing, robustness
// (apart from the writing tests in json_test.cpp, so that neither unit takes long to compile).
#include <gtest/gtest.h>

#include <cmath>

#include "json_round_trip.hpp"
#include "json_samples.hpp"
#include "loom/json/value.hpp"
#include "loom/json/writer.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"

namespace wm = loom::wordmodel;
namespace js = loom::json;
namespace sm = loom::wordmodel::samples;

namespace {

using loom::wordmodel::round_trip::expect_round_trip;

struct ReadCase {
  const char* name;
  std::string (*read)(const std::string&);
  std::string input;
  std::string want;  // "ok: <compact text>" or the error message
};

template <class T> std::string via_tree(const std::string& text) {
  auto tree = js::parse_tree(text);
  if (!tree) return "parse: " + tree.error().message();
  auto r = js::from_tree<T>(*tree);
  return r ? "ok: " + js::to_compact(*r) : r.error().message();
}
template <class T> std::string via_text(const std::string& text) {
  auto r = js::from_text<T>(text);
  return r ? "ok: " + js::to_compact(*r) : r.error().message();
}

TEST(WordmodelJsonRead, FormsAndErrors) {
  using CP = wm::CharProps;
  using PP = wm::ParaProps;
  std::vector<ReadCase> cases = {
      // enumerations (value-tree reader)
      {"name outside table", via_tree<CP>, R"({"underline":"Single"})",
       "unknown variant `Single`, expected one of `none`, `single`, `words`, `double`, `thick`, `dotted`, `dash`, "
       "`dotDash`, `dotDotDash`, `wave`, `doubleWave`"},
      {"object form", via_tree<CP>, R"({"fontHansiTheme":{"minorHAnsi":null}})", R"(ok: {"fontHansiTheme":"minorHAnsi"})"},
      {"object with two members", via_tree<CP>, R"({"emphasis":{"dot":null,"circle":null}})",
       "invalid value: map, expected map with a single key"},
      {"object member not null", via_tree<CP>, R"({"emphasis":{"circle":true}})",
       "invalid type: boolean `true`, expected unit"},
      {"number for enumeration", via_tree<CP>, R"({"vertAlign":1})",
       "invalid type: integer `1`, expected string or map"},
      {"two names", via_tree<CP>, R"({"linkHistory":"on"})", "unknown variant `on`, expected `off` or `omitted`"},
      {"exact case", via_tree<CP>, R"({"highlight":"Gray50"})",
       "unknown variant `Gray50`, expected one of `none`, `yellow`, `brightGreen`, `turquoise`, `pink`, `blue`, "
       "`red`, `darkBlue`, `teal`, `green`, `violet`, `darkRed`, `darkYellow`, `gray50`, `gray25`, `black`, `white`"},
      {"unknown key skipped", via_text<CP>, R"({"bold":true,"nope":{"a":[1,2]}})", R"(ok: {"bold":true})"},
      {"null leaves unset", via_text<CP>, R"({"size":null})", "ok: {}"},
      {"duplicate key", via_text<CP>, R"({"bold":true,"bold":false})", "duplicate field `bold` at line 1 column 19"},
      {"too long array", via_tree<CP>, "[" + std::string(53 * 5, 'x').replace(0, 265, [] {
         std::string s;
         for (int i = 0; i < 54; ++i) s += i ? ",null" : "null";
         return s;
       }()) + "]",
       "invalid length 54, expected fewer elements in array"},
      {"short array", via_text<CP>, R"([null,"Arial"])", R"(ok: {"font":"Arial"})"},
      {"not a record", via_tree<CP>, R"("bold")", "invalid type: string \"bold\", expected struct CharProps"},
      {"align object", via_tree<PP>, R"({"align":{"center":null}})", R"(ok: {"align":"center"})"},
      {"align case", via_tree<PP>, R"({"align":"Justify"})",
       "unknown variant `Justify`, expected one of `left`, `center`, `right`, `justify`, `distribute`"},
      {"text direction kept", via_text<PP>, R"({"textDirection":"tb"})", R"(ok: {"textDirection":"tb"})"},
      // line spacing
      {"value before rule", via_text<PP>, R"({"lineSpacing":{"value":2,"rule":"exactly"}})",
       R"(ok: {"lineSpacing":{"rule":"exactly","value":2.0}})"},
      {"missing value", via_tree<PP>, R"({"lineSpacing":{"rule":"exactly"}})", "missing field `value`"},
      {"rule outside table", via_tree<PP>, R"({"lineSpacing":{"rule":"double","value":1}})",
       "unknown variant `double`, expected one of `multiple`, `atLeast`, `exactly`"},
      {"array form", via_text<PP>, R"({"lineSpacing":["atLeast",3]})", R"(ok: {"lineSpacing":{"rule":"atLeast","value":3.0}})"},
      // tab stops, frames, numbering
      {"tab stop defaults", via_text<wm::TabStop>, R"({"pos":72})", R"(ok: {"pos":72.0,"align":"left","leader":"none"})"},
      {"tab stop without pos", via_tree<wm::TabStop>, "{}", "missing field `pos`"},
      {"empty frame", via_tree<wm::TextFrame>, "{}",
       R"(ok: {"w":null,"h":null,"hExact":false,"x":0.0,"y":0.0,"xAlign":null,"yAlign":null,"hAnchor":"","vAnchor":"","wrap":"","hSpace":0.0,"vSpace":0.0})"},
      {"num ref without level", via_tree<wm::NumRef>, R"({"num":3})", "missing field `level`"},
      // borders
      {"empty border", via_tree<wm::Border>, "{}", R"(ok: {"style":"none","width":0.0,"color":null,"space":0.0})"},
      {"ooxml name refused", via_tree<wm::Border>, R"({"style":"nil"})",
       "unknown variant `nil`, expected one of `none`, `single`, `double`, `dotted`, `dashed`, `thick`, `triple`, "
       "`dotDash`, `wave`, `thinThickSmallGap`, `thickThinSmallGap`, `thinThickThinSmallGap`, `thinThickMediumGap`, "
       "`thickThinMediumGap`, `thinThickThinMediumGap`, `thinThickLargeGap`, `thickThinLargeGap`, "
       "`thinThickThinLargeGap`"},
      {"insideV is no key", via_tree<wm::Borders>, R"({"insideV":{"style":"single"}})",
       R"(ok: {"top":null,"left":null,"bottom":null,"right":null,"between":null,"inside_v":null})"},
      // change records
      {"change without old", via_tree<wm::PropChange<CP>>, R"({"rev":1})", "missing field `old`"},
      {"change extra key", via_tree<wm::PropChange<CP>>, R"({"rev":1,"old":{},"x":2})", R"(ok: {"rev":1,"old":{}})"},
      {"change two elements", via_tree<wm::PropChange<CP>>, R"([1,{}])", R"(ok: {"rev":1,"old":{}})"},
      {"change three elements", via_tree<wm::PropChange<CP>>, R"([1,{},2])",
       "invalid length 3, expected fewer elements in array"},
      {"num change defaults", via_tree<wm::NumChange>, "{}", R"(ok: {"rev":0,"original":""})"},
      // colours and fills
      {"colour text", via_tree<wm::Color>, R"("#00ff00")", R"(ok: {"Rgb":[0,255,0]})"},
      {"colour auto object", via_tree<wm::Color>, R"({"Auto":null})", R"(ok: "Auto")"},
      {"colour lower-case key", via_tree<wm::Color>, R"({"auto":null})", "unknown variant `auto`, expected `Auto` or `Rgb`"},
      {"colour number", via_tree<wm::Color>, "5", "invalid type: integer `5`, expected string or map"},
      {"colour object over text", via_text<wm::Color>, R"( { "Rgb" : [ 1 , 2 , 3 ] } )", R"(ok: {"Rgb":[1,2,3]})"},
      {"colour auto object over text", via_text<wm::Color>, R"({"Auto":null})", R"(ok: "Auto")"},
      {"colour short channel list", via_text<wm::Color>, R"({"Rgb":[1,2]})",
       "invalid length 2, expected an array of length 3 at line 1 column 12"},
      {"colour large channel", via_text<wm::Color>, R"({"Rgb":[1,2,300]})",
       "invalid value: integer `300`, expected u8 at line 1 column 15"},
      {"colour second key", via_text<wm::Color>, R"({"Rgb":[1,2,3],"Auto":null})", "expected value at line 1 column 14"},
      {"colour bad text", via_tree<wm::Color>, R"("auto ")",
       "invalid value: string \"auto \", expected `auto`, `RRGGBB` or `#RRGGBB`"},
      {"fill bare colour", via_text<wm::Fill>, "[255,0,0]", "ok: [255,0,0]"},
      {"fill short colour", via_text<wm::Fill>, "[255,0]", "data did not match any variant of untagged enum AnyForm at line 1 column 7"},
      {"fill large channel", via_tree<wm::Fill>, "[256,0,0]", "data did not match any variant of untagged enum AnyForm"},
      {"fill name", via_tree<wm::Fill>, R"("red")", "data did not match any variant of untagged enum AnyForm"},
      {"fill tag last", via_text<wm::Fill>, R"({"color":[1,2,3],"transparency":5,"type":"solid"})",
       R"(ok: {"type":"solid","color":[1,2,3],"transparency":5.0})"},
      // inline objects and blocks
      {"unknown object type", via_tree<wm::InlineObject>, R"({"type":"picture"})",
       "unknown variant `picture`, expected one of `image`, `graphic`, `shape`, `group`, `field`, `fieldStart`, "
       "`fieldEnd`, `controlStart`, `controlEnd`, `noteRef`, `bookmarkStart`, `bookmarkEnd`, `commentStart`, "
       "`commentEnd`, `permStart`, `permEnd`, `equation`, `ruby`, `positionalTab`, `opaque`"},
      {"field start needs instr", via_tree<wm::InlineObject>, R"({"type":"fieldStart"})", "missing field `instr`"},
      {"empty control", via_tree<wm::ContentControl>, "{}",
       R"(ok: {"tag":"","title":"","lock":"unlocked","placeholder":"","showingPlaceholder":false,"temporary":false,"kind":{"type":"richText"},"placeholderText":"","block":false})"},
      {"style sheet without styles keeps built-in", via_tree<wm::StyleSheet>, "{}",
       "ok: " + js::to_compact(wm::default_style_sheet())},
  };
  for (auto& c : cases) {
    std::string got = c.read(c.input);
    if (c.want.rfind("ok: ", 0) == 0)
      EXPECT_EQ(got, c.want) << c.name;
    else
      EXPECT_EQ(got.substr(0, c.want.size()), c.want) << c.name << "\n  got: " << got;
  }
  auto sheet = js::from_text<wm::StyleSheet>(R"({"styles":[]})");
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->styles.empty());
  EXPECT_EQ(sheet->defaultChr, wm::default_style_sheet().defaultChr);
}

TEST(WordmodelJsonRead, ParagraphsReadBackFreshlyStamped) {
  wm::Paragraph p = sm::paragraph();
  std::string text = js::to_compact(p);
  auto a = js::from_text<wm::Paragraph>(text);
  auto b = js::from_text<wm::Paragraph>(text);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->stamp, p.stamp);
  EXPECT_GT(b->stamp, a->stamp);
  // Runs that do not tile the text are normalised on reading.
  auto loose = js::from_text<wm::Paragraph>(R"({"text":"abc","runs":[{"len":1},{"len":0,"props":{"bold":true}},{"len":10}]})");
  ASSERT_TRUE(loose);
  ASSERT_EQ(loose->runs.size(), 1u);
  EXPECT_EQ(loose->runs[0].len, 3u);
  // A block referenced twice is written twice and read back as two blocks.
  auto blk = wm::make_block(wm::Paragraph::from_text("x", {}));
  std::string list = js::to_compact(wm::BlockList{blk, blk});
  EXPECT_EQ(list, R"([{"kind":"para","text":"x","runs":[{"len":1}]},{"kind":"para","text":"x","runs":[{"len":1}]}])");
  auto back = js::from_text<wm::BlockList>(list);
  ASSERT_TRUE(back);
  EXPECT_FALSE(ptr_eq((*back)[0], (*back)[1]));
}

// Within one block list, properties given by the same text are read once and shared by every
// run and mark that gives them, nested tables included; the same record given by another text
// is equal but not shared. Sharing never lets an edit of one run reach another.
TEST(WordmodelJsonRead, EqualFormatTextsShareOneRecord) {
  const std::string text =
      R"([{"kind":"para","text":"abc","runs":[{"len":1,"props":{"bold":true}},{"len":1,"props":{"italic":true}},)"
      R"({"len":1,"props":{"bold":true}}],"mark":{"bold":true}},)"
      R"({"kind":"table","props":{},"grid":[],"rows":[{"props":{},"cells":[{"props":{},"blocks":)"
      R"([{"kind":"para","text":"x","runs":[{"len":1,"props":{"bold":true}}]}]}]}]},)"
      R"({"kind":"para","text":"d","runs":[{"len":1,"props":{ "bold":true}}]}])";
  auto list = js::from_text<wm::BlockList>(text);
  ASSERT_TRUE(list) << list.error().message();
  const wm::Paragraph& first = *(*list)[0]->para();
  const wm::Paragraph& cell = *(*list)[1]->table()->rows[0].cells[0].blocks[0]->para();
  const wm::Paragraph& last = *(*list)[2]->para();
  ASSERT_EQ(first.runs.size(), 3u);
  EXPECT_TRUE(ptr_eq(first.runs[0].props, first.runs[2].props));
  EXPECT_TRUE(ptr_eq(first.runs[0].props, first.mark));
  EXPECT_TRUE(ptr_eq(first.runs[0].props, cell.runs[0].props));
  EXPECT_FALSE(ptr_eq(first.runs[0].props, last.runs[0].props));
  EXPECT_EQ(first.runs[0].props, last.runs[0].props);

  wm::BlockList copy = *list;
  wm::Paragraph& edited = *copy.make_mut(0).para();
  edited.runs[0].props.edit().bold = false;
  EXPECT_EQ(edited.runs[0].props->bold, false);
  EXPECT_EQ(edited.runs[2].props->bold, true);
  EXPECT_EQ(first.runs[0].props->bold, true);
  EXPECT_EQ(cell.runs[0].props->bold, true);
}

// Sharing goes by the text, so values that compare equal but are written differently stay
// apart and come back as given; an invalid object after a shared one fails as it would alone.
TEST(WordmodelJsonRead, FormatSharingKeepsTextsExact) {
  const std::string text =
      R"([{"kind":"para","text":"abc","runs":[{"len":1,"props":{"spacing":0.0}},{"len":1,"props":{"italic":true}},)"
      R"({"len":1,"props":{"spacing":-0.0}}]},{"kind":"para","text":"d","runs":[{"len":1,"props":{"spacing":0.0}}]}])";
  auto list = js::from_text<wm::BlockList>(text);
  ASSERT_TRUE(list) << list.error().message();
  EXPECT_EQ(js::to_compact(*list), text);

  // More distinct formats than are remembered at once, each given twice.
  std::string many = "[";
  for (int round = 0; round < 2; ++round) {
    for (int k = 1; k <= 20; ++k) {
      if (many.size() > 1) many += ",";
      many += R"({"kind":"para","text":"a","runs":[{"len":1,"props":{"size":)" + std::to_string(k) + ".0}}]}";
    }
  }
  many += "]";
  auto read = js::from_text<wm::BlockList>(many);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(js::to_compact(*read), many);

  const std::string bad =
      R"([{"kind":"para","text":"ab","runs":[{"len":1,"props":{"bold":true}},{"len":1,"props":{"bold":1}}]}])";
  auto r = js::from_text<wm::BlockList>(bad);
  ASSERT_FALSE(r);
  // (An error inside a tagged block is placed at the block's end.)
  EXPECT_EQ(r.error().message(),
            "invalid type: integer `1`, expected a boolean at line 1 column " + std::to_string(bad.rfind('}') + 1));
}

}  // namespace

namespace {

// Every prefix of a valid document is refused with an error, never a crash.
TEST(WordmodelJsonRobustness, TruncatedAndDeepInputsGiveErrors) {
  wm::BlockList blocks{wm::make_block(sm::paragraph()), wm::make_block(sm::table())};
  std::string text = js::to_compact(blocks);
  const std::size_t step = text.size() / 400 + 1;
  for (std::size_t n = 0; n < text.size(); n += step) {
    auto r = js::from_text<wm::BlockList>(std::string_view(text).substr(0, n));
    EXPECT_FALSE(r) << n;
  }
  // Change records nested far deeper than the reader's budget.
  std::string deep;
  for (int i = 0; i < 400; ++i) deep += R"({"fmtChange":{"rev":0,"old":)";
  deep += "{}";
  for (int i = 0; i < 400; ++i) deep += "}}";
  auto r = js::from_text<wm::CharProps>(deep);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message().find("recursion limit exceeded"), std::string::npos) << r.error().message();
  // Tables nested in cells, likewise.
  std::string tables;
  for (int i = 0; i < 100; ++i) tables += R"([{"kind":"table","props":{},"grid":[],"rows":[{"props":{},"cells":[{"props":{},"blocks":)";
  tables += "[]";
  for (int i = 0; i < 100; ++i) tables += "}]}]}]";
  EXPECT_FALSE(js::from_text<wm::BlockList>(tables));
}

}  // namespace
