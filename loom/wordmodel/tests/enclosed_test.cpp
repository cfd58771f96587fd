#include "loom/wordmodel/enclosed.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace wm = loom::wordmodel;
using S = wm::EnclosureShape;

namespace {

TEST(WordmodelEnclosed, SymbolsRecognised) {
  const std::pair<const char*, std::optional<S>> cases[] = {
      {"\u25CB", S::Circle},   {"  \u25EF\u3000", S::Circle}, {"\u3007", S::Circle},   {"\u2B58", S::Circle},
      {"\u25A1", S::Square},   {"\u2B1C", S::Square},         {"\u25FD", S::Square},   {"\u22BF", S::Triangle},
      {"\u25B5", S::Triangle}, {"\u22C4", S::Diamond},        {"\u2B26", S::Diamond},  {"\u25CA", S::Diamond},
      {"\u25CB\u25CB", std::nullopt}, {"", std::nullopt},      {"   ", std::nullopt},   {"o", std::nullopt},
      {"\u5B57", std::nullopt},
  };
  for (const auto& [text, shape] : cases) EXPECT_EQ(wm::wordmodel_enclosure_shape_of(text), shape) << text;
}

TEST(WordmodelEnclosed, FieldCodeWrittenAndReadBack) {
  wm::EnclosedChars one{"1", false, S::Circle};
  EXPECT_EQ(wm::wordmodel_enclosed_field_code(one), "eq \\o\\ac(\u25CB,1)");
  wm::EnclosedChars big{"1", true, S::Circle};
  EXPECT_EQ(wm::wordmodel_enclosed_field_code(big), "eq \\o\\ac(\u25CB,1) \\* enlarge");
  wm::EnclosedChars comma{"a,b", false, S::Square};
  EXPECT_EQ(wm::wordmodel_enclosed_field_code(comma), "eq \\o\\ac(\u25A1,a\\,b)");
  for (const wm::EnclosedChars& r : {one, big, comma, wm::EnclosedChars{"(x;\\y) ", true, S::Diamond},
                                     wm::EnclosedChars{"\u5B57", false, S::Triangle}})
    EXPECT_EQ(wm::wordmodel_parse_enclosed_field(wm::wordmodel_enclosed_field_code(r)), r) << r.text;
}

TEST(WordmodelEnclosed, FieldCodesParsed) {
  using R = wm::EnclosedChars;
  const std::pair<const char*, std::optional<R>> cases[] = {
      {"EQ \\O \\AR(\u25A1,\u5B57)", R{"\u5B57", false, S::Square}},
      {"eq \\o\\ac(\u5B57,\u25C7)", R{"\u5B57", false, S::Diamond}},
      {"eq \\o\\ac(\u25CB,\u25A1)", R{"\u25A1", false, S::Circle}},  // both symbols: the first is the shape
      {"  eq  \\o \\al \\ar (\u25CB, 2 )", R{" 2 ", false, S::Circle}},
      {"eq \\o\\ac(\u25CB,1) \\* ENLARGE ", R{"1", true, S::Circle}},
      {"eq \\o\\ac(\u25CB,1) \\* mergeformat", R{"1", false, S::Circle}},
      {"eq \\o\\ac(\u25CB,\\s\\up 1(\u5B57))", R{"\u5B57", false, S::Circle}},
      {"eq \\o\\ac(\u25CB,\\up -3.5 z)", R{" z", false, S::Circle}},
      {"eq \\o\\ac(\u25CB;x)", R{"x", false, S::Circle}},
      {"eq \\o\\ac(\u5B57,x)", std::nullopt},
      {"eq \\o\\ac(\u25CB,   )", std::nullopt},
      {"eq \\o\\ac(\u25CB)", std::nullopt},
      {"eq \\o\\ac(\u25CB,,x)", std::nullopt},  // an empty argument is kept: three arguments
      {"eq \\o\\ac(\u25CB,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)", std::nullopt},
      {"eq \\o\\ac(\u25CB,1", std::nullopt},
      {"eq \\o\\ac(\u25CB,1\\", std::nullopt},
      {"eq \\o\\ax(\u25CB,1)", std::nullopt},
      {"eq \\f(\u25CB,1)", std::nullopt},
      {"eqn \\o(\u25CB,1)", std::nullopt},
      {"eq \\o \u25CB,1)", std::nullopt},
      {"eq", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [code, rec] : cases) EXPECT_EQ(wm::wordmodel_parse_enclosed_field(code), rec) << code;
}

}  // namespace
