#include <gtest/gtest.h>

#include "penloom/doc/enclosed_chars.hpp"
#include "penloom/doc/equation_text.hpp"

namespace penloom::doc {
namespace {

namespace ml = math_latex;
using loom::math::Scr;

TEST(DocEquationKeywords, NamesAndCharacters) {
  struct Case {
    const char* name;
    std::optional<char32_t> c;
  };
  const Case cases[] = {
      {"le", 0x2264},      {"leq", 0x2264},      {"alpha", 0x03B1},   {"Alpha", 0x0391},   {"epsilon", 0x03F5},
      {"varepsilon", 0x03B5}, {"quad", 0x2003},  {"placeholder", 0x2B1A}, {"hvec", 0x20D1},
      {"doubleR", 0x211D}, {"doubler", 0x1D563}, {"double1", 0x1D7D9}, {"scriptL", 0x2112}, {"frakturg", 0x1D524},
      {"script1", std::nullopt}, {"frakturx1", std::nullopt}, {"doubleRR", std::nullopt}, {"double", std::nullopt},
      {"foo", std::nullopt}, {"lvert", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ml::symbol_for_name(c.name), c.c) << c.name;
  EXPECT_EQ(ml::name_for_symbol(0x2264), "le");
  EXPECT_EQ(ml::name_for_symbol(0x2192), "rightarrow");
  EXPECT_EQ(ml::name_for_symbol(0x2003), "quad");
  EXPECT_EQ(ml::name_for_symbol(U'x'), std::nullopt);
  EXPECT_TRUE(ml::is_function_name("Pr"));
  EXPECT_FALSE(ml::is_function_name("pr"));
  EXPECT_FALSE(ml::is_function_name("sinh "));
}

TEST(DocEquationKeywords, StyledLetters) {
  struct Case {
    char32_t c;
    bool bold, italic;
    Scr scr;
    char32_t out;
  };
  const Case cases[] = {
      {U'h', false, true, Scr::roman, 0x210E},  {U'A', false, false, Scr::roman, U'A'},
      {U'A', false, true, Scr::roman, 0x1D434}, {U'A', true, true, Scr::roman, 0x1D468},
      {0x03B1, false, false, Scr::script, 0x03B1}, {0x03B1, false, true, Scr::roman, 0x1D6FC},
      {0x2202, true, false, Scr::roman, 0x1D6DB}, {0x2202, false, true, Scr::roman, 0x1D715},
      {0x03D6, true, true, Scr::roman, 0x1D755}, {U'1', false, false, Scr::fraktur, U'1'},
      {U'1', true, false, Scr::roman, 0x1D7CF},  {U'B', false, false, Scr::script, 0x212C},
      {U'Z', false, false, Scr::fraktur, 0x2128}, {U'a', true, true, Scr::monospace, 0x1D68A},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ml::styled_letter(c.c, c.bold, c.italic, c.scr), c.out) << static_cast<uint32_t>(c.c);
}

TEST(DocEquationOverstrike, ParsesFieldCodes) {
  using A = ml::OverstrikeAlign;
  struct Case {
    const char* code;
    std::optional<ml::Overstrike> out;
  };
  std::vector<std::string> seventeen_items;
  std::string seventeen = "EQ \\o(";
  for (int i = 0; i < 17; ++i) seventeen += (i ? "," : "") + std::to_string(i);
  seventeen += ")";
  std::vector<std::string> sixteen;
  for (int i = 0; i < 16; ++i) sixteen.push_back(std::to_string(i));
  const Case cases[] = {
      {"EQ \\o\\ac(=,/)", ml::Overstrike{{"=", "/"}, A::center}},
      {"eq \\o(A,B)", ml::Overstrike{{"A", "B"}, A::center}},
      {"EQ \\o\\al\\ar(a)", ml::Overstrike{{"a"}, A::right}},
      {"EQ\\o(x)", ml::Overstrike{{"x"}, A::center}},
      {"EQ \\o(f(x),y)", ml::Overstrike{{"fx", "y"}, A::center}},
      {"EQ \\o(a\\,b)", ml::Overstrike{{"a,b"}, A::center}},
      {"EQ \\o(\\s\\up5(x),y)", ml::Overstrike{{"x", "y"}, A::center}},
      {"EQ \\o(a\\!b)", ml::Overstrike{{"a!b"}, A::center}},
      {"EQ \\o\\up(a)", std::nullopt},
      {"EQ \\x(a)", std::nullopt},
      {"EQ \\o(a,b", std::nullopt},
      {"EQF \\o(a)", std::nullopt},
      {"EQ \\o\\a", std::nullopt},
      {"", std::nullopt},
      {seventeen.c_str(), ml::Overstrike{sixteen, A::center}},
  };
  for (const Case& c : cases) EXPECT_EQ(ml::parse_eq_overstrike(c.code), c.out) << c.code;
}

TEST(DocEnclosedChars, FieldCodesReadBack) {
  EnclosedChars a{"A", EncloseStyle::shrink, EncloseShape::circle};
  EXPECT_EQ(enclosed_field_code(a), "eq \\o\\ac(\u25CB,A)");
  a.style = EncloseStyle::enlarge;
  EXPECT_EQ(enclosed_field_code(a), "eq \\o\\ac(\u25CB,A) \\* enlarge");
  for (const EnclosedChars& c : {EnclosedChars{"(,", EncloseStyle::shrink, EncloseShape::square},
                                 EnclosedChars{"\\;", EncloseStyle::enlarge, EncloseShape::diamond},
                                 EnclosedChars{" B", EncloseStyle::shrink, EncloseShape::triangle}}) {
    EXPECT_EQ(parse_enclosed_field(enclosed_field_code(c)), c) << c.text;
  }
  EXPECT_EQ(enclosed_field_code({"(,", EncloseStyle::shrink, EncloseShape::square}), "eq \\o\\ac(\u25A1,\\(\\,)");
  EXPECT_EQ(parse_enclosed_field("eq \\o\\ac(A,\u25EF)"), (EnclosedChars{"A", EncloseStyle::shrink, EncloseShape::circle}));
  EXPECT_EQ(parse_enclosed_field("eq \\o\\ac(\u25B3,A) \\* ENLARGE")->style, EncloseStyle::enlarge);
  EXPECT_EQ(parse_enclosed_field("eq \\o\\ac(\u25B3,A) \\* other")->style, EncloseStyle::shrink);
  EXPECT_EQ(parse_enclosed_field("eq \\o\\ac(\u25CB,A,B)"), std::nullopt);
  EXPECT_EQ(parse_enclosed_field("eq \\o\\ac(A,B)"), std::nullopt);
  EXPECT_EQ(parse_enclosed_field("eq \\o\\ac(\u25CB,  )"), std::nullopt);
}

TEST(DocEnclosedChars, NamesAndTextRule) {
  EXPECT_EQ(enclose_shape_by_name(" Circle "), EncloseShape::circle);
  EXPECT_EQ(enclose_shape_by_name("DIAMOND"), EncloseShape::diamond);
  EXPECT_EQ(enclose_shape_by_name("oval"), std::nullopt);
  EXPECT_EQ(enclose_style_by_name(" Enlarge"), EncloseStyle::enlarge);
  EXPECT_EQ(enclose_style_by_name("grow"), std::nullopt);
  EXPECT_EQ(enclose_shape_of_text(" \u25CA "), EncloseShape::diamond);
  EXPECT_EQ(enclose_shape_of_text("\u25CB\u25CB"), std::nullopt);
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"", false},        {"A", true},          {"AB", true},       {"ABC", false},
      {"\u4E00", true},   {"\u4E00\u4E8C", false}, {"\u4E00A", false}, {"\uFF21\uFF22", false},
      {"\uFF21", true},   {"\t", false},        {"A\u0085", false}, {"\uFFFC", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_enclosable_text(c.text), c.ok) << c.text;
}

}  // namespace
}  // namespace penloom::doc
