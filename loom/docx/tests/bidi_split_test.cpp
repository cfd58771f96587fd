#include "loom/docx/bidi_split.hpp"

#include <gtest/gtest.h>

#include "loom/docx/package.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

const std::string kHebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";  // shalom
const std::string kArabic = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // salam

std::vector<wm::Run> one_run(std::string_view text, wm::CharProps props = {}) {
  return {wm::Run{text.size(), Shared<wm::CharProps>(std::move(props))}};
}

std::vector<BidiPiece> split(std::string_view text, const std::vector<wm::Run>& runs, bool style_lang = false,
                             const wm::StyleSheet& sheet = wm::wordmodel_style_sheet_empty()) {
  return docx_split_bidi_runs(text, false, runs, sheet, style_lang);
}

TEST(DocxWriteBidi, SplitsAtDirectionChanges) {
  const std::string latin = "plain text";
  const auto runs = one_run(latin);
  const auto same = docx_split_bidi_runs(latin, true, runs, wm::wordmodel_style_sheet_empty(), false);
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(same[0].shared, &*runs[0].props);
  EXPECT_FALSE(same[0].owned);

  const std::string mixed = "abc " + kHebrew;
  const auto mixed_runs = one_run(mixed);
  const auto pieces = split(mixed, mixed_runs);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].start, 0u);
  EXPECT_EQ(pieces[0].len, 4u);
  EXPECT_FALSE(pieces[0].owned);
  EXPECT_EQ(pieces[1].len, kHebrew.size());
  EXPECT_EQ(pieces[1].props().rtl, std::optional<bool>(true));
  EXPECT_EQ(*pieces[1].props().langBidi, "he-IL");

  wm::CharProps off;
  off.rtl = false;
  EXPECT_EQ(split(kArabic, one_run(kArabic, off)).size(), 1u);
}

TEST(DocxWriteBidi, LanguageTags) {
  wm::CharProps egypt;
  egypt.lang = std::string("ar-EG");
  EXPECT_EQ(*split(kArabic, one_run(kArabic, egypt))[0].props().langBidi, "ar-EG");
  wm::CharProps english;
  english.lang = std::string("en-US");
  EXPECT_EQ(*split(kArabic, one_run(kArabic, english))[0].props().langBidi, "ar-SA");

  // Provided by the paragraph style: rtl only.
  const auto provided = split(kHebrew, one_run(kHebrew), true);
  EXPECT_EQ(provided[0].props().rtl, std::optional<bool>(true));
  EXPECT_FALSE(provided[0].props().langBidi);

  // Former properties of a change record get the same marks.
  wm::CharProps changed;
  changed.fmtChange = wm::PropChange<wm::CharProps>{1, wm::CharProps{}};
  const auto change = split(kHebrew, one_run(kHebrew, changed));
  EXPECT_EQ(change[0].props().fmtChange->old.rtl, std::optional<bool>(true));
  EXPECT_EQ(*change[0].props().fmtChange->old.langBidi, "he-IL");

  const std::pair<std::string, std::optional<std::string_view>> tags[] = {
      {"x\xDC\x90", "syr-SY"}, {"\xDE\x80", "dv-MV"}, {"\xEF\xAC\x9D", "he-IL"}, {"abc", std::nullopt}};
  for (const auto& [text, tag] : tags) EXPECT_EQ(docx_script_lang_tag(text), tag) << text;

  wm::StyleSheet sheet = wm::wordmodel_style_sheet_empty();
  wm::Style normal;
  normal.id = "Normal";
  normal.chr.langBidi = std::string("he-IL");
  sheet.styles.push_back(normal);
  EXPECT_TRUE(docx_style_has_bidi_lang(sheet, std::nullopt));
  EXPECT_TRUE(docx_style_has_bidi_lang(sheet, "Missing"));
  EXPECT_FALSE(docx_style_has_bidi_lang(wm::wordmodel_style_sheet_empty(), std::nullopt));
}

TEST(DocxWriteBidi, RunsWrittenByDirection) {
  wm::WordDocument doc;
  doc.body = wm::BlockList{wm::make_block(wm::Paragraph::from_text("ab " + kHebrew, Shared<wm::CharProps>(wm::CharProps{})))};
  auto parts = docx_write_parts(doc, DocxKind::Document);
  ASSERT_TRUE(parts);
  std::string body;
  for (const auto& p : *parts)
    if (p.name == "word/document.xml") body = p.data;
  EXPECT_NE(body.find("<w:r><w:t xml:space=\"preserve\">ab </w:t></w:r><w:r><w:rPr><w:rtl/><w:lang w:bidi=\"he-IL\"/>"
                      "</w:rPr><w:t>" + kHebrew + "</w:t></w:r>"),
            std::string::npos)
      << body;
}

}  // namespace
}  // namespace loom::docx
