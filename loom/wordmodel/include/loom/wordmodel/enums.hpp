#pragma once
// The shared model's enumerations without data, with their JSON names in declaration order.
// Light on purpose: other components include it to name these values.

#include <cstdint>

#include "loom/base/enum_names.hpp"

namespace loom::wordmodel {

// Paragraph
enum class Align : uint8_t { Left, Center, Right, Justify, Distribute };
enum class Kashida : uint8_t { None, Short, Medium, Long };
enum class ParagraphTextDirection : uint8_t { LrTb, LrTbV, Tb, TbRl, TbRlV, TbLr, TbLrV, BtLr, TbV, Rl, RlV, Lr, LrV };
enum class TextAlignment : uint8_t { Auto, Top, Center, Baseline, Bottom };
enum class TabAlign : uint8_t { Left, Center, Right, Decimal, Bar, Clear };
enum class TabLeader : uint8_t { None, Dot, Hyphen, Underscore, MiddleDot };
enum class LineSpacingRule : uint8_t { Multiple, AtLeast, Exactly };
enum class BorderStyle : uint8_t {
  None, Single, Double, Dotted, Dashed, Thick, Triple, DotDash, Wave, ThinThickSmallGap, ThickThinSmallGap,
  ThinThickThinSmallGap, ThinThickMediumGap, ThickThinMediumGap, ThinThickThinMediumGap, ThinThickLargeGap,
  ThickThinLargeGap, ThinThickThinLargeGap
};

// Character
enum class Underline : uint8_t { None, Single, Words, Double, Thick, Dotted, Dash, DotDash, DotDotDash, Wave, DoubleWave };
enum class Highlight : uint8_t {
  None, Yellow, BrightGreen, Turquoise, Pink, Blue, Red, DarkBlue, Teal, Green, Violet, DarkRed, DarkYellow,
  Gray50, Gray25, Black, White
};
enum class ThemeFont : uint8_t { MajorEastAsia, MajorBidi, MajorAscii, MajorHAnsi, MinorEastAsia, MinorBidi, MinorAscii, MinorHAnsi };
enum class VertAlign : uint8_t { Baseline, Superscript, Subscript };
enum class LinkHistory : uint8_t { Off, Omitted };
enum class EmphasisMark : uint8_t { None, Dot, Comma, Circle, UnderDot };
enum class CombineBrackets : uint8_t { None, Round, Square, Angle, Curly };

// Fills
enum class GradientPathShape : uint8_t { Circle, Rect, Shape };
enum class GradientFlip : uint8_t { None, X, Y, Xy };

// Tables
enum class HeightRule : uint8_t { Auto, AtLeast, Exact };
enum class VMerge : uint8_t { None, Restart, Continue };
enum class CellVAlign : uint8_t { Top, Center, Bottom };
enum class TextFlowDirection : uint8_t { Horizontal, Down, Up };
enum class PictureRepeat : uint8_t { None, Tile, Stretch };
enum class AnchorBase : uint8_t {
  Column, Margin, Page, Paragraph, LeftMargin, RightMargin, TopMargin, BottomMargin, InsideMargin, OutsideMargin,
  Character, Line
};
enum class AnchorAlign : uint8_t { Start, Center, End, Inside, Outside };

// Sections
enum class SectionStart : uint8_t { NextPage, Continuous, EvenPage, OddPage, NextColumn };
enum class PageVAlign : uint8_t { Top, Center, Justify, Bottom };
enum class ChapterSep : uint8_t { Hyphen, Period, Colon, EmDash, EnDash };
enum class NotePos : uint8_t { PageBottom, BeneathText, SectEnd, DocEnd };
enum class NoteRestart : uint8_t { Continuous, EachSect, EachPage };
enum class LineNumberRestart : uint8_t { Page, Section, Continuous };
enum class DocGridType : uint8_t { Default, Lines, LinesAndChars, SnapToChars };
enum class NumFormat : uint8_t {
  Decimal, UpperRoman, LowerRoman, UpperLetter, LowerLetter, Ordinal, CardinalText, OrdinalText, DecimalZero,
  Bullet, None, Hex, Chicago, IdeographDigital, JapaneseCounting, Aiueo, Iroha, DecimalFullWidth,
  DecimalHalfWidth, JapaneseLegal, JapaneseDigitalTenThousand, DecimalEnclosedCircle, DecimalFullWidth2,
  AiueoFullWidth, IrohaFullWidth, Ganada, Chosung, DecimalEnclosedFullstop, DecimalEnclosedParen,
  DecimalEnclosedCircleChinese, IdeographEnclosedCircle, IdeographTraditional, IdeographZodiac,
  IdeographZodiacTraditional, TaiwaneseCounting, IdeographLegalTraditional, TaiwaneseCountingThousand,
  TaiwaneseDigital, ChineseCounting, ChineseLegalSimplified, ChineseCountingThousand, KoreanDigital,
  KoreanCounting, KoreanLegal, KoreanDigital2, VietnameseCounting, RussianLower, RussianUpper, NumberInDash,
  Hebrew1, Hebrew2, ArabicAlpha, ArabicAbjad, HindiVowels, HindiConsonants, HindiNumbers, HindiCounting,
  ThaiLetters, ThaiNumbers, ThaiCounting, BahtText, DollarText
};

// Inline objects
enum class WrapKind : uint8_t { Inline, Square, Tight, Through, TopAndBottom, BehindText, InFrontOfText };
enum class WrapSide : uint8_t { BothSides, Left, Right, Largest };
enum class NoteKind : uint8_t { Footnote, Endnote };
enum class PosTabAlign : uint8_t { Left, Center, Right };
enum class PosTabBase : uint8_t { Margin, Indent };
enum class RubyAlign : uint8_t { Center, DistributeLetter, DistributeSpace, Left, Right, RightVertical };
enum class ShapeKind : uint8_t {
  Rectangle, RoundedRectangle, Ellipse, FlowchartOr, Triangle, RightTriangle, Diamond, Line, Arrow, ArrowLeft,
  ArrowUp, ArrowDown, Star, Heart, Frame, TextBox, Freeform, StraightConnector, ElbowConnector, CurvedConnector
};

// Styles and stories
enum class StyleKind : uint8_t { Paragraph, Character, Table, Numbering };
enum class TableRegion : uint8_t {
  WholeTable, FirstRow, LastRow, FirstCol, LastCol, Band1Vert, Band2Vert, Band1Horz, Band2Horz, NeCell, NwCell,
  SeCell, SwCell
};
enum class PartKind : uint8_t { Header, Footer, Footnote, Endnote, Comment, TextBox };

LOOM_ENUM_NAMES(Align, "Align", "left", "center", "right", "justify", "distribute");
LOOM_ENUM_NAMES(Kashida, "Kashida", "none", "short", "medium", "long");
LOOM_ENUM_NAMES(ParagraphTextDirection, "ParagraphTextDirection", "lrTb", "lrTbV", "tb", "tbRl", "tbRlV",
                "tbLr", "tbLrV", "btLr", "tbV", "rl", "rlV", "lr", "lrV");
LOOM_ENUM_NAMES(TextAlignment, "TextAlignment", "auto", "top", "center", "baseline", "bottom");
LOOM_ENUM_NAMES(TabAlign, "TabAlign", "left", "center", "right", "decimal", "bar", "clear");
LOOM_ENUM_NAMES(TabLeader, "TabLeader", "none", "dot", "hyphen", "underscore", "middleDot");
LOOM_ENUM_NAMES(LineSpacingRule, "LineSpacing", "multiple", "atLeast", "exactly");
LOOM_ENUM_NAMES(BorderStyle, "BorderStyle", "none", "single", "double", "dotted", "dashed", "thick",
                "triple", "dotDash", "wave", "thinThickSmallGap", "thickThinSmallGap",
                "thinThickThinSmallGap", "thinThickMediumGap", "thickThinMediumGap",
                "thinThickThinMediumGap", "thinThickLargeGap", "thickThinLargeGap", "thinThickThinLargeGap");
LOOM_ENUM_NAMES(Underline, "Underline", "none", "single", "words", "double", "thick", "dotted", "dash",
                "dotDash", "dotDotDash", "wave", "doubleWave");
LOOM_ENUM_NAMES(Highlight, "Highlight", "none", "yellow", "brightGreen", "turquoise", "pink", "blue", "red",
                "darkBlue", "teal", "green", "violet", "darkRed", "darkYellow", "gray50", "gray25", "black",
                "white");
LOOM_ENUM_NAMES(ThemeFont, "ThemeFont", "majorEastAsia", "majorBidi", "majorAscii", "majorHAnsi",
                "minorEastAsia", "minorBidi", "minorAscii", "minorHAnsi");
LOOM_ENUM_NAMES(VertAlign, "VertAlign", "baseline", "superscript", "subscript");
LOOM_ENUM_NAMES(LinkHistory, "LinkHistory", "off", "omitted");
LOOM_ENUM_NAMES(EmphasisMark, "EmphasisMark", "none", "dot", "comma", "circle", "underDot");
LOOM_ENUM_NAMES(CombineBrackets, "CombineBrackets", "none", "round", "square", "angle", "curly");
LOOM_ENUM_NAMES(GradientPathShape, "GradientPathShape", "circle", "rect", "shape");
LOOM_ENUM_NAMES(GradientFlip, "GradientFlip", "none", "x", "y", "xy");
LOOM_ENUM_NAMES(HeightRule, "HeightRule", "auto", "atLeast", "exact");
LOOM_ENUM_NAMES(VMerge, "VMerge", "none", "restart", "continue");
LOOM_ENUM_NAMES(CellVAlign, "CellVAlign", "top", "center", "bottom");
LOOM_ENUM_NAMES(TextFlowDirection, "TextFlowDirection", "horizontal", "down", "up");
LOOM_ENUM_NAMES(PictureRepeat, "PictureRepeat", "none", "tile", "stretch");
LOOM_ENUM_NAMES(AnchorBase, "AnchorBase", "column", "margin", "page", "paragraph", "leftMargin",
                "rightMargin", "topMargin", "bottomMargin", "insideMargin", "outsideMargin", "character",
                "line");
LOOM_ENUM_NAMES(AnchorAlign, "AnchorAlign", "start", "center", "end", "inside", "outside");
LOOM_ENUM_NAMES(SectionStart, "SectionStart", "nextPage", "continuous", "evenPage", "oddPage", "nextColumn");
LOOM_ENUM_NAMES(PageVAlign, "PageVAlign", "top", "center", "justify", "bottom");
LOOM_ENUM_NAMES(ChapterSep, "ChapterSep", "hyphen", "period", "colon", "emDash", "enDash");
LOOM_ENUM_NAMES(NotePos, "NotePos", "pageBottom", "beneathText", "sectEnd", "docEnd");
LOOM_ENUM_NAMES(NoteRestart, "NoteRestart", "continuous", "eachSect", "eachPage");
LOOM_ENUM_NAMES(LineNumberRestart, "LineNumberRestart", "page", "section", "continuous");
LOOM_ENUM_NAMES(DocGridType, "DocGridType", "default", "lines", "linesAndChars", "snapToChars");
LOOM_ENUM_NAMES(NumFormat, "NumFormat", "decimal", "upperRoman", "lowerRoman", "upperLetter", "lowerLetter",
                "ordinal", "cardinalText", "ordinalText", "decimalZero", "bullet", "none", "hex", "chicago",
                "ideographDigital", "japaneseCounting", "aiueo", "iroha", "decimalFullWidth",
                "decimalHalfWidth", "japaneseLegal", "japaneseDigitalTenThousand", "decimalEnclosedCircle",
                "decimalFullWidth2", "aiueoFullWidth", "irohaFullWidth", "ganada", "chosung",
                "decimalEnclosedFullstop", "decimalEnclosedParen", "decimalEnclosedCircleChinese",
                "ideographEnclosedCircle", "ideographTraditional", "ideographZodiac",
                "ideographZodiacTraditional", "taiwaneseCounting", "ideographLegalTraditional",
                "taiwaneseCountingThousand", "taiwaneseDigital", "chineseCounting",
                "chineseLegalSimplified", "chineseCountingThousand", "koreanDigital", "koreanCounting",
                "koreanLegal", "koreanDigital2", "vietnameseCounting", "russianLower", "russianUpper",
                "numberInDash", "hebrew1", "hebrew2", "arabicAlpha", "arabicAbjad", "hindiVowels",
                "hindiConsonants", "hindiNumbers", "hindiCounting", "thaiLetters", "thaiNumbers",
                "thaiCounting", "bahtText", "dollarText");
LOOM_ENUM_NAMES(WrapKind, "WrapKind", "inline", "square", "tight", "through", "topAndBottom", "behindText",
                "inFrontOfText");
LOOM_ENUM_NAMES(WrapSide, "WrapSide", "bothSides", "left", "right", "largest");
LOOM_ENUM_NAMES(NoteKind, "NoteKind", "footnote", "endnote");
LOOM_ENUM_NAMES(PosTabAlign, "PosTabAlign", "left", "center", "right");
LOOM_ENUM_NAMES(PosTabBase, "PosTabBase", "margin", "indent");
LOOM_ENUM_NAMES(RubyAlign, "RubyAlign", "center", "distributeLetter", "distributeSpace", "left", "right",
                "rightVertical");
LOOM_ENUM_NAMES(ShapeKind, "ShapeKind", "rectangle", "roundedRectangle", "ellipse", "flowchartOr",
                "triangle", "rightTriangle", "diamond", "line", "arrow", "arrowLeft", "arrowUp",
                "arrowDown", "star", "heart", "frame", "textBox", "freeform", "straightConnector",
                "elbowConnector", "curvedConnector");
LOOM_ENUM_NAMES(StyleKind, "StyleKind", "paragraph", "character", "table", "numbering");
LOOM_ENUM_NAMES(TableRegion, "TableRegion", "wholeTable", "firstRow", "lastRow", "firstCol", "lastCol",
                "band1Vert", "band2Vert", "band1Horz", "band2Horz", "neCell", "nwCell", "seCell", "swCell");
LOOM_ENUM_NAMES(PartKind, "PartKind", "header", "footer", "footnote", "endnote", "comment", "textBox");

// The cell text flow of a WordprocessingML text-direction value; anything unknown is horizontal.
TextFlowDirection wordmodel_text_flow_from_ooxml(std::string_view value) noexcept;

}  // namespace loom::wordmodel
