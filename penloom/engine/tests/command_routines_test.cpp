// The commands' shared vocabulary: filter comparisons, clipboard header numbers, meaningful
// ranges, failure texts and the paragraph visitors.

#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "penloom/engine/command_routines.hpp"

namespace penloom::engine {
namespace {

using namespace penloom::engine::testing;
using MC = MergeComparison;

TEST(EngineCommandRoutines, MergeFilterComparisonNames) {
  const std::pair<std::string_view, std::optional<MC>> cases[] = {
      {"=", MC::equal},
      {"Equal To", MC::equal},
      {"  Less-Than-Or_Equal  ", MC::less_or_equal},
      {"Greater than or equal", MC::greater_or_equal},
      {"not_equal", MC::not_equal},
      {"<>", MC::not_equal},
      {"Is-Blank", MC::blank},
      {"\u00A0notempty\u00A0", MC::not_blank},
      {"Does Not Contain", MC::not_contains},
      {"CONTAINS", MC::contains},
      {"gt", MC::greater},
      {"\u2264", std::nullopt},
      {"between", std::nullopt},
      {"", std::nullopt},
      {"= =x", std::nullopt},
  };
  for (const auto& [name, want] : cases) EXPECT_EQ(merge_filter_comparison(name), want) << name;
}

TEST(EngineCommandRoutines, ClipboardHeaderNumbers) {
  const std::string header = "Version:0.9\r\nStartHTML:0000000105\r\nStartFragment:000000123\r\nEndFragment: +7 \n";
  EXPECT_EQ(clipboard_header_number(header, "StartFragment:"), 123u);
  EXPECT_EQ(clipboard_header_number(header, "StartHTML:"), 105u);
  EXPECT_EQ(clipboard_header_number(header, "EndFragment:"), 7u);
  EXPECT_EQ(clipboard_header_number("EndFragment:42", "EndFragment:"), 42u);  // the value ends the text
  for (std::string_view bad : {"StartFragment:-7\r\n", "StartFragment:+\r\n", "StartFragment:1 2\r\n",
                               "StartFragment:\r\n", "StartFragment:99999999999999999999\r\n", "Other:5"})
    EXPECT_FALSE(clipboard_header_number(bad, "StartFragment:")) << bad;
}

TEST(EngineCommandRoutines, MeaningfulRangeText) {
  const std::string text = "a  (word)  \xEF\xBF\xBC !? caf\xC3\xA9 \xE6\x97\xA5";
  EXPECT_EQ(meaningful_range_text(text, 1, 11), "(word)");
  EXPECT_EQ(meaningful_range_text(text, 11, 18), std::nullopt);  // an anchor and punctuation
  EXPECT_EQ(meaningful_range_text(text, 1, 3), std::nullopt);    // spaces
  EXPECT_EQ(meaningful_range_text(text, 18, text.size()), "caf\xC3\xA9 \xE6\x97\xA5");
  EXPECT_EQ(meaningful_range_text(text, 22, 24), std::nullopt);  // off a character boundary
  EXPECT_EQ(meaningful_range_text(text, 5, text.size() + 1), std::nullopt);
  EXPECT_EQ(meaningful_range_text(text, 6, 5), std::nullopt);
  EXPECT_EQ(meaningful_range_text("\xD9\xA3", 0, 2), "\xD9\xA3");  // an Arabic-Indic digit
}

TEST(EngineCommandRoutines, FailureTexts) {
  EXPECT_EQ(clipboard_empty_error(), CmdError::message("the clipboard is empty"));
  EXPECT_EQ(bad_html_error("unclosed tag").display(), "bad HTML: unclosed tag");
  EXPECT_EQ(bad_rtf_error("no header").display(), "bad RTF: no header");
  EXPECT_EQ(object_not_laid_out_error().display(), "the object isn't laid out");
}

TEST(EngineCommandRoutines, ParagraphVisitors) {
  doc::CharProps c;
  c.ins = 1;
  c.del = 2;
  clear_revision_marks(true, false, c);
  EXPECT_FALSE(c.ins);
  EXPECT_EQ(c.del, 2u);
  clear_revision_marks(false, true, c);
  EXPECT_FALSE(c.del);

  doc::Paragraph p = doc::Paragraph::from_text("ab", doc::CharProps{});
  ASSERT_TRUE(p.update_runs_in_range(0, 1, [](doc::CharProps& r) {
    r.bold = true;
    r.fmtChange = doc::PropChange<doc::CharProps>{};
  }));
  p.mark.edit().ins = 3;
  p.mark.edit().del = 4;
  mark_paragraph_inserted(9, p);
  ASSERT_EQ(p.runs.size(), 2u);
  for (const auto& r : p.runs) {
    EXPECT_EQ(r.props->ins, 9u);
    EXPECT_FALSE(r.props->fmtChange);
  }
  EXPECT_EQ(p.runs[0].props->bold, true);
  EXPECT_FALSE(p.mark->ins);
  EXPECT_FALSE(p.mark->del);

  doc::Paragraph quote = doc::Paragraph::from_text("q", doc::CharProps{});
  quote.props.style = "Quote";
  quote.props.indentRight = 5;
  const uint64_t stamp = quote.stamp;
  quote_style_to_indents(36, 24, quote);
  EXPECT_FALSE(quote.props.style);
  EXPECT_EQ(quote.props.indentLeft, 36.f);
  EXPECT_EQ(quote.props.indentRight, 5.f);  // a set indent stays
  EXPECT_NE(quote.stamp, stamp);
  doc::Paragraph other = doc::Paragraph::from_text("q", doc::CharProps{});
  other.props.style = "Quote2";
  const doc::Paragraph before = other;
  quote_style_to_indents(36, 24, other);
  EXPECT_EQ(other.props, before.props);
  EXPECT_EQ(other.stamp, before.stamp);

  for (bool keep : {false, true}) {
    doc::ParaProps lp;
    lp.style = "ListParagraph";
    lp.numbering = doc::NumRef{4, 2};
    lp.indentLeft = lp.indentFirst = lp.indentLeftChars = lp.indentFirstChars = lp.indentRight = 3;
    clear_list_formatting(keep, lp);
    EXPECT_EQ(lp.numbering, (doc::NumRef{0, 0}));
    EXPECT_FALSE(lp.indentLeft || lp.indentFirst || lp.indentLeftChars || lp.indentFirstChars);
    EXPECT_EQ(lp.indentRight, 3.f);
    EXPECT_EQ(lp.style.has_value(), keep);
  }

  doc::Paragraph pictures = doc::Paragraph::from_text("x", doc::CharProps{});
  doc::object::Image floating;
  floating.float_.wrap = doc::WrapKind::square;
  ASSERT_TRUE(pictures.insert_object(0, floating, doc::CharProps{}));
  bool found = false;
  EXPECT_TRUE(paragraph_has_inline_picture(found, pictures));
  EXPECT_FALSE(found);
  ASSERT_TRUE(pictures.insert_object(0, doc::object::Image{}, doc::CharProps{}));
  EXPECT_FALSE(paragraph_has_inline_picture(found, pictures));
  EXPECT_TRUE(found);
}

TEST(EngineCommandRoutines, SectionOfBlock) {
  doc::Document d = doc_of({"a", "b", "c", "d"});
  (*d.paragraph_mut(doc::StoryRef::body(), {1}))->section = doc::SectionProps{};
  EXPECT_EQ(section_of_block(d, 0), 0u);
  EXPECT_EQ(section_of_block(d, 1), 0u);
  EXPECT_EQ(section_of_block(d, 2), 1u);
  EXPECT_EQ(section_of_block(d, 3), 1u);
  EXPECT_EQ(section_of_block(d, 4), std::nullopt);
}

}  // namespace
}  // namespace penloom::engine
