// The document edit error's texts, with stories and block paths in their text forms.

#include <gtest/gtest.h>

#include "penloom/doc/error.hpp"
#include "penloom/doc/position.hpp"

namespace penloom::doc {
namespace {

TEST(DocError, DisplayTexts) {
  const std::pair<DocError, const char*> rows[] = {
      {DocError::bad_offset(7), "offset 7 is not a character boundary in the paragraph"},
      {DocError::no_paragraph(fmt_block_path({3})), "no paragraph at 3"},
      {DocError::no_paragraph(fmt_block_path({3, 0, 1, 2})), "no paragraph at 3/0/1/2"},
      {DocError::no_paragraph(fmt_block_path({})), "no paragraph at "},
      {DocError::no_story(StoryRef::body()), "no story Body"},
      {DocError::no_story(StoryRef::part(12)), "no story Part(12)"},
      {DocError::other("the table is too deep"), "the table is too deep"},
  };
  for (const auto& [e, text] : rows) EXPECT_EQ(e.message(), text);
}

}  // namespace
}  // namespace penloom::doc
