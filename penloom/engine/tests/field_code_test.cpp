// Field codes: tokens, the parsed record and the quick switch test, as tables of codes.

#include <gtest/gtest.h>

#include "penloom/engine/field_code.hpp"

namespace penloom::engine {
namespace {

FieldSwitch sw(char32_t letter) { return {letter, std::nullopt}; }
FieldSwitch sw(char32_t letter, std::string arg) { return {letter, std::move(arg)}; }

TEST(EngineFieldCode, Parses) {
  struct Row {
    std::string code;
    FieldCode expected;
  };
  const Row rows[] = {
      {"REF bm1 \\h", {"REF", {"bm1"}, {sw('h')}}},
      {"TOC \\o \"1-9\" \\u", {"TOC", {}, {sw('o', "1-9"), sw('u')}}},
      {"date \\@ \"M/d/yyyy\"", {"DATE", {}, {sw('@', "M/d/yyyy")}}},
      {"page \\* roman \\* Upper", {"PAGE", {}, {sw('*', "roman"), sw('*', "Upper")}}},
      {"SEQ Figure \\* ARABIC", {"SEQ", {"Figure"}, {sw('*', "ARABIC")}}},
      {"XE Term \\b", {"XE", {"Term"}, {sw('b')}}},
      {"", {}},
      {" \t\u3000 ", {}},
      {"\"a b\" c", {"A B", {"c"}, {}}},
      {"X \"say \\\"hi\\\" \\\\ ok\"", {"X", {"say \"hi\" \\ ok"}, {}}},
      {"X \"open \\", {"X", {"open \\"}, {}}},
      {"X \\a \"\"", {"X", {}, {sw('a', "")}}},
      {"X \\a \\b", {"X", {}, {sw('a'), sw('b')}}},
      {"X \\a \\ x", {"X", {"\\", "x"}, {sw('a')}}},
      {"X \\ABC y", {"X", {}, {sw('a', "y")}}},
      {"X a\u00A0b\u3000c", {"X", {"a", "b", "c"}, {}}},
      {"==ref", {"REF", {}, {}}},
      {"= 2 + 3", {"", {"2", "+", "3"}, {}}},
      {"=SUM(ABOVE)", {"SUM(ABOVE)", {}, {}}},
      {"\u00e9t\u00e9 x", {"\u00e9T\u00e9", {"x"}, {}}},
      {"X abc\"def\"", {"X", {"abc", "def"}, {}}},
      {"X \"a\"b", {"X", {"a", "b"}, {}}},
      {"X \\h \"\\x\"", {"X", {}, {sw('h', "x")}}},
  };
  for (const Row& row : rows) EXPECT_EQ(field_code_parse(row.code), row.expected) << row.code;
  EXPECT_EQ(field_code_tokens("a\"b\""), (std::vector<FieldToken>{{"a", false}, {"b", true}}));
}

TEST(EngineFieldCode, QuickSwitchTest) {
  struct Row {
    const char* code;
    char32_t letter;
    bool found;
  };
  const Row rows[] = {
      {"TOC \\H", 'h', true},     {"\\h", 'h', true},          {"REF bm \\hx", 'h', false},
      {"REF x \\h \\p", 'p', true}, {"REF x \\h \\p", 'h', true}, {"\\pp", 'p', false},
      {"\\p2", 'p', false},       {"\\p\u00e9", 'p', false},     {"\\p\u2014", 'p', true},
      {"\\p\\q", 'p', true},      {"\"\\h\"", 'h', true},        {"trailing \\", 'h', false},
  };
  for (const Row& row : rows) EXPECT_EQ(field_code_has_switch(row.code, row.letter), row.found) << row.code;
}

}  // namespace
}  // namespace penloom::engine
