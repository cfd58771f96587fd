// Conformance of the document JSON form: every enumerated value's texts, listed in the message
// of a text that names none; the shapes that name a value in each mode; the line spacing.

#include "json_conformance_test_util.hpp"
#include "penloom/doc/content_json.hpp"
#include "penloom/doc/shape_extras_json.hpp"

namespace penloom::doc {
namespace {

using conformance::Case;
using conformance::run;

const std::map<std::string, conformance::Runner>& runners() {
  static const std::map<std::string, conformance::Runner> m = {
      {"Underline", run<Underline>},
      {"Highlight", run<Highlight>},
      {"VertAlign", run<VertAlign>},
      {"EmphasisMark", run<EmphasisMark>},
      {"ThemeFont", run<ThemeFont>},
      {"CombineBrackets", run<CombineBrackets>},
      {"Align", run<Align>},
      {"ParagraphTextDirection", run<ParagraphTextDirection>},
      {"TextAlignment", run<TextAlignment>},
      {"TabAlign", run<TabAlign>},
      {"TabLeader", run<TabLeader>},
      {"BorderStyle", run<BorderStyle>},
      {"SectionStart", run<SectionStart>},
      {"ChapterSep", run<ChapterSep>},
      {"SectionVAlign", run<PageVAlign>},
      {"TextDirection", run<TextDirection>},
      {"NotePos", run<NotePos>},
      {"NumRestart", run<NoteRestart>},
      {"LineNumberRestart", run<LineNumberRestart>},
      {"DocGridType", run<DocGridType>},
      {"HeightRule", run<HeightRule>},
      {"VMerge", run<VMerge>},
      {"CellVAlign", run<CellVAlign>},
      {"VMergeState", run<MergeChangeKind>},
      {"PictureRepeat", run<PictureRepeat>},
      {"WrapKind", run<WrapKind>},
      {"WrapText", run<WrapSide>},
      {"RelativeFrom", run<RelativeFrom>},
      {"PosAlign", run<PosAlign>},
      {"RelSizeFrom", run<RelSizeFrom>},
      {"ShapeKind", run<ShapeKind>},
      {"LineCap", run<LineCap>},
      {"ArrowKind", run<ArrowKind>},
      {"ArrowSize", run<ArrowSize>},
      {"GradientFlip", run<GradientFlip>},
      {"GradientPathShape", run<PathShape>},
      {"GraphicKind", run<GraphicKind>},
      {"NoteKind", run<NoteKind>},
      {"PTabAlign", run<PositionalTabAlign>},
      {"PTabRelativeTo", run<PositionalTabRelativeTo>},
      {"RubyAlign", run<RubyAlign>},
      {"ControlLock", run<ControlLock>},
      {"NumFormat", run<NumFormat>},
      {"CharProps", run<CharProps>},
      {"ParaProps", run<ParaProps>},
      {"LineSpacing", run<LineSpacing>},
      {"Block", run<Block>},
  };
  return m;
}

// Each type's own texts in declaration order.
const Case kTexts[] = {
    {"Underline", R"("zzz")", "err unknown variant `zzz`, expected one of `none`, `single`, `words`, `double`, `thick`, `dotted`, `dash`, `dotDash`, `dotDotDash`, `wave`, `doubleWave` at line 1 column 5"},
    {"Highlight", R"("zzz")", "err unknown variant `zzz`, expected one of `none`, `yellow`, `brightGreen`, `turquoise`, `pink`, `blue`, `red`, `darkBlue`, `teal`, `green`, `violet`, `darkRed`, `darkYellow`, `gray50`, `gray25`, `black`, `white` at line 1 column 5"},
    {"VertAlign", R"("zzz")", "err unknown variant `zzz`, expected one of `baseline`, `superscript`, `subscript` at line 1 column 5"},
    {"EmphasisMark", R"("zzz")", "err unknown variant `zzz`, expected one of `none`, `dot`, `comma`, `circle`, `underDot` at line 1 column 5"},
    {"ThemeFont", R"("zzz")", "err unknown variant `zzz`, expected one of `majorEastAsia`, `majorBidi`, `majorAscii`, `majorHAnsi`, `minorEastAsia`, `minorBidi`, `minorAscii`, `minorHAnsi` at line 1 column 5"},
    {"CombineBrackets", R"("zzz")", "err unknown variant `zzz`, expected one of `none`, `round`, `square`, `angle`, `curly` at line 1 column 5"},
    {"Align", R"("zzz")", "err unknown variant `zzz`, expected one of `left`, `center`, `right`, `justify`, `distribute` at line 1 column 5"},
    {"ParagraphTextDirection", R"("zzz")", "err unknown variant `zzz`, expected one of `lrTb`, `lrTbV`, `tb`, `tbRl`, `tbRlV`, `tbLr`, `tbLrV`, `btLr`, `tbV`, `rl`, `rlV`, `lr`, `lrV` at line 1 column 5"},
    {"TextAlignment", R"("zzz")", "err unknown variant `zzz`, expected one of `auto`, `top`, `center`, `baseline`, `bottom` at line 1 column 5"},
    {"TabAlign", R"("zzz")", "err unknown variant `zzz`, expected one of `left`, `center`, `right`, `decimal`, `bar`, `clear` at line 1 column 5"},
    {"TabLeader", R"("zzz")", "err unknown variant `zzz`, expected one of `none`, `dot`, `hyphen`, `underscore`, `middleDot` at line 1 column 5"},
    {"BorderStyle", R"("zzz")", "err unknown variant `zzz`, expected one of `none`, `single`, `double`, `dotted`, `dashed`, `thick`, `triple`, `dotDash`, `wave`, `thinThickSmallGap`, `thickThinSmallGap`, `thinThickThinSmallGap`, `thinThickMediumGap`, `thickThinMediumGap`, `thinThickThinMediumGap`, `thinThickLargeGap`, `thickThinLargeGap`, `thinThickThinLargeGap` at line 1 column 5"},
    {"SectionStart", R"("zzz")", "err unknown variant `zzz`, expected one of `nextPage`, `continuous`, `evenPage`, `oddPage`, `nextColumn` at line 1 column 5"},
    {"ChapterSep", R"("zzz")", "err unknown variant `zzz`, expected one of `hyphen`, `period`, `colon`, `emDash`, `enDash` at line 1 column 5"},
    {"SectionVAlign", R"("zzz")", "err unknown variant `zzz`, expected one of `top`, `center`, `both`, `justified`, `justify`, `bottom` at line 1 column 5"},
    {"TextDirection", R"("zzz")", "err unknown variant `zzz`, expected one of `horizontal`, `down`, `up` at line 1 column 5"},
    {"NotePos", R"("zzz")", "err unknown variant `zzz`, expected one of `pageBottom`, `beneathText`, `sectEnd`, `docEnd` at line 1 column 5"},
    {"NumRestart", R"("zzz")", "err unknown variant `zzz`, expected one of `continuous`, `eachSect`, `eachPage` at line 1 column 5"},
    {"LineNumberRestart", R"("zzz")", "err unknown variant `zzz`, expected one of `page`, `section`, `continuous` at line 1 column 5"},
    {"DocGridType", R"("zzz")", "err unknown variant `zzz`, expected one of `default`, `lines`, `linesAndChars`, `snapToChars` at line 1 column 5"},
    {"HeightRule", R"("zzz")", "err unknown variant `zzz`, expected one of `auto`, `atLeast`, `exact` at line 1 column 5"},
    {"VMerge", R"("zzz")", "err unknown variant `zzz`, expected one of `none`, `restart`, `continue` at line 1 column 5"},
    {"CellVAlign", R"("zzz")", "err unknown variant `zzz`, expected one of `top`, `center`, `bottom` at line 1 column 5"},
    {"VMergeState", R"("zzz")", "err unknown variant `zzz`, expected `continue` or `restart` at line 1 column 5"},
    {"PictureRepeat", R"("zzz")", "err unknown variant `zzz`, expected one of `none`, `tile`, `stretch` at line 1 column 5"},
    {"WrapKind", R"("zzz")", "err unknown variant `zzz`, expected one of `inline`, `square`, `tight`, `through`, `topAndBottom`, `behindText`, `inFrontOfText` at line 1 column 5"},
    {"WrapText", R"("zzz")", "err unknown variant `zzz`, expected one of `bothSides`, `left`, `right`, `largest` at line 1 column 5"},
    {"RelativeFrom", R"("zzz")", "err unknown variant `zzz`, expected one of `column`, `margin`, `page`, `paragraph`, `leftMargin`, `rightMargin`, `topMargin`, `bottomMargin`, `insideMargin`, `outsideMargin`, `character`, `line` at line 1 column 5"},
    {"PosAlign", R"("zzz")", "err unknown variant `zzz`, expected one of `start`, `center`, `end`, `inside`, `outside` at line 1 column 5"},
    {"RelSizeFrom", R"("zzz")", "err unknown variant `zzz`, expected one of `margin`, `page`, `leftMargin`, `rightMargin`, `topMargin`, `bottomMargin`, `insideMargin`, `outsideMargin` at line 1 column 5"},
    {"ShapeKind", R"("zzz")", "err unknown variant `zzz`, expected one of `rectangle`, `roundedRectangle`, `ellipse`, `flowchartOr`, `triangle`, `rightTriangle`, `diamond`, `line`, `arrow`, `arrowLeft`, `arrowUp`, `arrowDown`, `star`, `heart`, `frame`, `textBox`, `freeform`, `straightConnector`, `elbowConnector`, `curvedConnector` at line 1 column 5"},
    {"LineCap", R"("zzz")", "err unknown variant `zzz`, expected one of `flat`, `square`, `round` at line 1 column 5"},
    {"ArrowKind", R"("zzz")", "err unknown variant `zzz`, expected one of `triangle`, `stealth`, `diamond`, `oval`, `arrow` at line 1 column 5"},
    {"ArrowSize", R"("zzz")", "err unknown variant `zzz`, expected one of `small`, `medium`, `large` at line 1 column 5"},
    {"GradientFlip", R"("zzz")", "err unknown variant `zzz`, expected one of `none`, `x`, `y`, `xy` at line 1 column 5"},
    {"GradientPathShape", R"("zzz")", "err unknown variant `zzz`, expected one of `circle`, `rect`, `shape` at line 1 column 5"},
    {"GraphicKind", R"("zzz")", "err unknown variant `zzz`, expected one of `chart`, `diagram`, `ink` at line 1 column 5"},
    {"NoteKind", R"("zzz")", "err unknown variant `zzz`, expected `footnote` or `endnote` at line 1 column 5"},
    {"PTabAlign", R"("zzz")", "err unknown variant `zzz`, expected one of `left`, `center`, `right` at line 1 column 5"},
    {"PTabRelativeTo", R"("zzz")", "err unknown variant `zzz`, expected `margin` or `indent` at line 1 column 5"},
    {"RubyAlign", R"("zzz")", "err unknown variant `zzz`, expected one of `center`, `distributeLetter`, `distributeSpace`, `left`, `right`, `rightVertical` at line 1 column 5"},
    {"ControlLock", R"("zzz")", "err unknown variant `zzz`, expected one of `unlocked`, `sdtLocked`, `contentLocked`, `sdtContentLocked` at line 1 column 5"},
    {"NumFormat", R"("zzz")", "err unknown variant `zzz`, expected one of `decimal`, `upperRoman`, `lowerRoman`, `upperLetter`, `lowerLetter`, `ordinal`, `cardinalText`, `ordinalText`, `decimalZero`, `bullet`, `none`, `hex`, `chicago`, `ideographDigital`, `japaneseCounting`, `aiueo`, `iroha`, `decimalFullWidth`, `decimalHalfWidth`, `japaneseLegal`, `japaneseDigitalTenThousand`, `decimalEnclosedCircle`, `decimalFullWidth2`, `aiueoFullWidth`, `irohaFullWidth`, `ganada`, `chosung`, `decimalEnclosedFullstop`, `decimalEnclosedParen`, `decimalEnclosedCircleChinese`, `ideographEnclosedCircle`, `ideographTraditional`, `ideographZodiac`, `ideographZodiacTraditional`, `taiwaneseCounting`, `ideographLegalTraditional`, `taiwaneseCountingThousand`, `taiwaneseDigital`, `chineseCounting`, `chineseLegalSimplified`, `chineseCountingThousand`, `koreanDigital`, `koreanCounting`, `koreanLegal`, `koreanDigital2`, `vietnameseCounting`, `russianLower`, `russianUpper`, `numberInDash`, `hebrew1`, `hebrew2`, `arabicAlpha`, `arabicAbjad`, `hindiVowels`, `hindiConsonants`, `hindiNumbers`, `hindiCounting`, `thaiLetters`, `thaiNumbers`, `thaiCounting`, `bahtText`, `dollarText` at line 1 column 5"},
};

TEST(DocJsonConformance, EnumeratedTexts) { conformance::check_table(runners(), kTexts, std::size(kTexts)); }

const Case kShapes[] = {
    {"Underline", R"("Single")",
     "err unknown variant `Single`, expected one of `none`, `single`, `words`, `double`, `thick`, `dotted`, `dash`, "
     "`dotDash`, `dotDotDash`, `wave`, `doubleWave` at line 1 column 8"},
    {"Underline", R"({"single":null})", R"(ok "single")"},
    {"Underline", R"({"single":{}})", "err invalid type: map, expected unit at line 1 column 10", R"(ok "single")"},
    {"Underline", R"({"single":1})", "err invalid type: integer `1`, expected unit at line 1 column 11"},
    {"Underline", "1", "err expected value at line 1 column 1", "err invalid type: integer `1`, expected string or map"},
    {"Underline", "null", "err expected value at line 1 column 1", "err invalid type: null, expected string or map"},
    {"Underline", "{}", "err expected value at line 1 column 2", "err invalid value: map, expected map with a single key"},
    {"Underline", "[]", "err expected value at line 1 column 1", "err invalid type: sequence, expected string or map"},
    {"CharProps", R"({"underline":null})", "ok {}"},
    {"SectionVAlign", R"("both")", R"(ok "justify")"},
    {"SectionVAlign", R"("justified")", R"(ok "justify")"},
    {"SectionVAlign", R"({"justified":null})", R"(ok "justify")"},
    {"SectionVAlign", R"("Both")",
     "err unknown variant `Both`, expected one of `top`, `center`, `both`, `justified`, `justify`, `bottom` at line 1 column 6"},
    // Inside a block the underline 1 is never the second value.
    {"Block", R"({"kind":"para","text":"a","runs":[{"len":1,"props":{"underline":1}}]})",
     "err invalid type: integer `1`, expected string or map at line 1 column 69"},
};

TEST(DocJsonConformance, EnumeratedShapes) { conformance::check_table(runners(), kShapes, std::size(kShapes)); }

const Case kLineSpacing[] = {
    {"LineSpacing", R"({"value":2,"rule":"multiple"})", R"(ok {"rule":"multiple","value":2.0})"},
    {"LineSpacing", R"({"rule":"exactly","value":14,"extra":[1,2]})", R"(ok {"rule":"exactly","value":14.0})"},
    {"LineSpacing", R"(["atLeast",12])", R"(ok {"rule":"atLeast","value":12.0})"},
    {"LineSpacing", R"({"rule":"exactly"})", "err missing field `value` at line 1 column 18"},
    {"LineSpacing", R"({"value":2})", "err missing field `rule` at line 1 column 11"},
    {"LineSpacing", R"({"rule":"atLeast","rule":"atLeast","value":1})", "err duplicate field `rule` at line 1 column 24"},
    {"LineSpacing", R"({"rule":"exactly","value":1,"value":1})", "err duplicate field `value` at line 1 column 35"},
    {"LineSpacing", "[2,14]", "err invalid type: integer `2`, expected variant identifier at line 1 column 2",
     R"(ok {"rule":"exactly","value":14.0})"},
    {"LineSpacing", "[3,14]", "err invalid type: integer `3`, expected variant identifier at line 1 column 2",
     "err invalid value: integer `3`, expected variant index 0 <= i < 3"},
    {"LineSpacing", R"({"rule":2,"value":14})", "err expected value at line 1 column 9",
     "err invalid type: integer `2`, expected string or map"},
    {"LineSpacing", R"({"rule":{"exactly":null},"value":14})", R"(ok {"rule":"exactly","value":14.0})"},
    {"LineSpacing", R"({"rule":"multiple","value":"1.5"})", R"(err invalid type: string "1.5", expected f32 at line 1 column 32)"},
    {"LineSpacing", R"({"rule":"double","value":1})",
     "err unknown variant `double`, expected one of `multiple`, `atLeast`, `exactly` at line 1 column 16"},
    {"LineSpacing", "5", "err invalid type: integer `5`, expected adjacently tagged enum LineSpacing at line 1 column 1"},
    {"LineSpacing", "[]", "err invalid length 0, expected adjacently tagged enum LineSpacing at line 1 column 2"},
    {"LineSpacing", R"(["exactly"])", "err invalid length 1, expected adjacently tagged enum LineSpacing at line 1 column 11"},
    {"LineSpacing", R"(["exactly",1,2])", "err trailing characters at line 1 column 14",
     "err invalid length 3, expected 2 elements in sequence"},
    {"ParaProps", R"({"lineSpacing":null})", "ok {}"},
    {"Block", R"({"kind":"para","text":"","runs":[],"props":{"lineSpacing":[2,14]}})",
     R"(ok {"kind":"para","text":"","runs":[],"props":{"lineSpacing":{"rule":"exactly","value":14.0}}})"},
    {"Block", R"({"kind":"para","text":"","runs":[],"props":{"lineSpacing":{"rule":2,"value":14}}})",
     "err invalid type: integer `2`, expected string or map at line 1 column 81"},
};

TEST(DocJsonConformance, LineSpacing) { conformance::check_table(runners(), kLineSpacing, std::size(kLineSpacing)); }

}  // namespace
}  // namespace penloom::doc
