#include "loom/docx/sdt_writer.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace loom::docx {
namespace {

namespace wm = wordmodel;

TEST(DocxWriteSdt, ControlTable) {
  struct Case {
    const char* name;
    std::function<void(wm::ContentControl&)> build;
    std::string_view xml;
  };
  const Case cases[] = {
      {"tag only", [](auto& c) { c.tag = "t"; }, "<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>"},
      {"id zero and lock",
       [](auto& c) {
         c.id = 0;
         c.lock = wm::ControlLock::SdtContentLocked;
         c.title = "A&B";
       },
       "<w:sdt><w:sdtPr><w:alias w:val=\"A&amp;B\"/><w:id w:val=\"0\"/><w:lock w:val=\"sdtContentLocked\"/></w:sdtPr>"
       "<w:sdtContent>"},
      {"check box",
       [](auto& c) {
         wm::CtlCheckBox box;
         box.checked = true;
         box.uncheckedChar = U'A';
         box.checkedFont = "MS Gothic";
         c.kind = box;
       },
       "<w:sdt><w:sdtPr><w14:checkbox><w14:checked w14:val=\"1\"/><w14:checkedState w14:val=\"2612\" "
       "w14:font=\"MS Gothic\"/><w14:uncheckedState w14:val=\"0041\"/></w14:checkbox></w:sdtPr><w:sdtContent>"},
      {"radio button",
       [](auto& c) {
         c.kind = wm::CtlCheckBox{};
         c.radio = wm::RadioState{1, "g", false};
         c.title = "Yes";
         c.block = true;
       },
       "<w:sdt><w:sdtPr><w:alias w:val=\"Yes\"/><w:lock w:val=\"contentLocked\"/></w:sdtPr><w:sdtContent>"
       "<w:p><w:r><w:t xml:space=\"preserve\">Yes </w:t></w:r></w:p>"},
      {"drop-down",
       [](auto& c) {
         c.kind = wm::CtlDropDown{{{"One", ""}, {"Two", "2"}}, "2"};
       },
       "<w:sdt><w:sdtPr><w:dropDownList w:lastValue=\"2\"><w:listItem w:displayText=\"One\" w:value=\"One\"/>"
       "<w:listItem w:displayText=\"Two\" w:value=\"2\"/></w:dropDownList></w:sdtPr><w:sdtContent>"},
      {"date format only",
       [](auto& c) {
         wm::CtlDate d;
         d.format = "d/M/yyyy";
         c.kind = d;
       },
       "<w:sdt><w:sdtPr><w:date><w:dateFormat w:val=\"d/M/yyyy\"/></w:date></w:sdtPr><w:sdtContent>"},
      {"kept children and order",
       [](auto& c) {
         c.kind = wm::CtlText{true};
         c.rprXml = "<w:rPr><w:b/></w:rPr>";
         c.extra = {"<w15:appearance w15:val=\"hidden\"/>", "<w:labelx/>", "<w:dataBinding w:xpath=\"/a\"/>",
                    "<w:label w:val=\"1\"/>"};
         c.placeholder = "DefaultPlaceholder";
         c.temporary = true;
         c.showingPlaceholder = true;
         c.endPrXml = "<w:sdtEndPr/>";
       },
       "<w:sdt><w:sdtPr><w:rPr><w:b/></w:rPr><w:placeholder><w:docPart w:val=\"DefaultPlaceholder\"/></w:placeholder>"
       "<w:temporary/><w:showingPlcHdr/><w:dataBinding w:xpath=\"/a\"/><w:label w:val=\"1\"/>"
       "<w:text w:multiLine=\"1\"/><w15:appearance w15:val=\"hidden\"/><w:labelx/></w:sdtPr><w:sdtEndPr/>"
       "<w:sdtContent>"},
      {"gallery", [](auto& c) { c.kind = wm::CtlGallery{true, "Table of Contents", "", true}; },
       "<w:sdt><w:sdtPr><w:docPartList><w:docPartGallery w:val=\"Table of Contents\"/><w:docPartUnique/>"
       "</w:docPartList></w:sdtPr><w:sdtContent>"},
      {"repeating section", [](auto& c) { c.kind = wm::CtlRepeatingSection{"Rows", true}; },
       "<w:sdt><w:sdtPr><w15:repeatingSection><w15:sectionTitle w:val=\"Rows\"/>"
       "<w15:doNotAllowInsertDeleteSection/></w15:repeatingSection></w:sdtPr><w:sdtContent>"},
  };
  for (const auto& c : cases) {
    wm::ContentControl control;
    control.kind = wm::CtlRichText{};
    c.build(control);
    std::string out;
    docx_write_sdt_start(out, control);
    EXPECT_EQ(out, c.xml) << c.name;
  }
}

}  // namespace
}  // namespace loom::docx
