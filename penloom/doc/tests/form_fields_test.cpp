// Legacy form fields read from their kept text.

#include <gtest/gtest.h>

#include "penloom/doc/form_fields.hpp"

namespace penloom::doc {
namespace {

std::optional<form::CheckBox> box(std::string text) {
  auto f = parse_legacy_form_field(text);
  if (!f || !std::holds_alternative<form::CheckBox>(*f)) return std::nullopt;
  return std::get<form::CheckBox>(*f);
}

TEST(DocFormFields, CheckBoxes) {
  auto b = box(R"(<w:ffData><w:checkBox><w:size w:val="20"/><w:default w:val="1"/></w:checkBox><w:ddList></w:ddList></w:ffData>)");
  ASSERT_TRUE(b);
  EXPECT_EQ(*b, (form::CheckBox{"", true, 10.0f}));
  struct Case {
    std::string inner;
    bool checked;
  };
  for (const Case& c : std::vector<Case>{{R"(<w:checked/>)", true},
                                         {R"(<w:default w:val="1"/><w:checked w:val="false"/>)", false},
                                         {R"(<w:checked w:val="off"/>)", false},
                                         {R"(<w:checked w:val="0"/>)", false},
                                         {R"(<w:checked w:val="no"/>)", true},
                                         {R"(<w:checked w:val="true"/>)", true}})
    EXPECT_EQ(box("<w:checkBox>" + c.inner + "</w:checkBox>")->checked, c.checked) << c.inner;
  struct Size {
    std::string val;
    std::optional<float> want;
  };
  for (const Size& s : std::vector<Size>{{"4000", 1584.0f}, {"0", std::nullopt}, {"-4", std::nullopt}, {"x", std::nullopt}})
    EXPECT_EQ(box(R"(<w:checkBox><w:size w:val=")" + s.val + R"("/></w:checkBox>)")->size, s.want) << s.val;
  EXPECT_FALSE(box(R"(<w:checkBox><w:sizeAuto w:val="20"/></w:checkBox>)")->size);
  EXPECT_FALSE(parse_legacy_form_field("<w:checkBox><w:checked/>"));
}

TEST(DocFormFields, DropDownsAndTextInputs) {
  std::string entries;
  for (int i = 0; i < 70; ++i) entries += R"(<w:listEntry w:val="e)" + std::to_string(i) + R"("/>)";
  auto dd = [&](std::string extra) {
    auto f = parse_legacy_form_field(R"(<w:name w:val="pick"/><w:ddList>)" + extra + "</w:ddList>");
    return std::get<form::DropDown>(*f);
  };
  form::DropDown many = dd(entries);
  EXPECT_EQ(many.name, "pick");
  EXPECT_EQ(many.entries.size(), 64u);
  std::string three = R"(<w:listEntry w:val="a"/><w:listEntry/><w:listEntry w:val="b"/><w:listEntry w:val="c"/>)";
  EXPECT_EQ(dd(three).entries, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(dd(three + R"(<w:result w:val="5"/><w:default w:val="2"/>)").selected, 0u);
  EXPECT_EQ(dd(three + R"(<w:result w:val="x"/><w:default w:val="2"/>)").selected, 2u);
  EXPECT_EQ(dd(three + R"(<w:result w:val="+2"/>)").selected, 2u);

  auto text = [](std::string s) { return std::get<form::TextInput>(*parse_legacy_form_field(s)); };
  EXPECT_EQ(text("<w:textInput/>").maxLength, std::nullopt);
  EXPECT_EQ(text(R"(<w:textInput><w:maxLength w:val="12"/></w:textInput>)").maxLength, 12u);
  EXPECT_EQ(text(R"(<w:textInput><w:maxLength w:val="4294967296"/></w:textInput>)").maxLength, std::nullopt);
  EXPECT_FALSE(parse_legacy_form_field("<w:ffData><w:name w:val=\"x\"/></w:ffData>"));
}

TEST(DocFormFields, ValueDecoding) {
  struct Case {
    std::string tag;
    std::optional<std::string> want;
  };
  for (const Case& c : std::vector<Case>{{R"(<w:x w:val="A&amp;B"/>)", "A&B"},
                                         {R"(<w:x w:val="&#x41;&#66;"/>)", "AB"},
                                         {R"(<w:x w:val="&#0;&bogus;a&b"/>)", "&#0;&bogus;a&b"},
                                         {R"(<w:x w:val='&lt;&gt;&quot;&apos;'/>)", "<>\"'"},
                                         {R"(<w:x w:val="open/>)", std::nullopt},
                                         {R"(<w:x/>)", std::nullopt}})
    EXPECT_EQ(w_val_attribute(c.tag), c.want) << c.tag;
}

}  // namespace
}  // namespace penloom::doc
