#include <gtest/gtest.h>

#include "loom/msdoc/doc_error.hpp"

using namespace loom::msdoc;

TEST(MsdocLimits, ErrorTexts) {
  EXPECT_EQ(DocBinaryError::not_compound_file("not a compound file").message(),
            "not a Word document (compound file): not a compound file");
  EXPECT_EQ(DocBinaryError::not_word97("x").message(), "not a Word 97-2003 document: x");
  EXPECT_EQ(DocBinaryError::password_required().message(), "this document is protected with a password");
  EXPECT_EQ(DocBinaryError::wrong_password().message(), "the password is incorrect");
  EXPECT_EQ(DocBinaryError::encrypted("x").message(), "encrypted document: x");
  EXPECT_EQ(paragraph_limit_error().message(), "limit exceeded: the document has more than 2000000 paragraphs and table cells");
  EXPECT_EQ(DocBinaryError::malformed("x").message(), "malformed document: x");
}

TEST(MsdocLimits, Budgets) {
  EXPECT_EQ(CharacterBudget::for_stream(100).remaining, 200u);
  EXPECT_EQ(CharacterBudget::for_stream(40'000'000).remaining, 67'108'864u);
  CharacterBudget chars{1};
  EXPECT_TRUE(take_character(chars));
  EXPECT_FALSE(take_character(chars));

  ParagraphLimit paragraphs{1, false};
  EXPECT_TRUE(count_paragraph(paragraphs));
  EXPECT_FALSE(paragraphs.exceeded);
  EXPECT_FALSE(count_paragraph(paragraphs));
  EXPECT_TRUE(paragraphs.exceeded);

  CopyBudget copies;
  copies.remaining = 100;
  EXPECT_TRUE(charge_copy(copies, 100, LossNote::LinkDropped));  // exactly what is left
  EXPECT_EQ(copies.remaining, 0u);
  EXPECT_TRUE(charge_copy(copies, 0, LossNote::LinkDropped));
  EXPECT_FALSE(charge_copy(copies, 1, LossNote::LinkDropped));
  EXPECT_FALSE(charge_copy(copies, 5, LossNote::LinkDropped));
  EXPECT_FALSE(charge_copy(copies, 5, LossNote::PartialFormatting));

  std::vector<std::string> warnings;
  emit_loss_warnings(copies, [&](std::string_view target, std::string_view m) {
    EXPECT_EQ(target, "loom_doc_binary");
    warnings.emplace_back(m);
  });
  ASSERT_EQ(warnings.size(), 2u);  // once per note, in flag order
  EXPECT_EQ(warnings[0], ".doc: the document repeats more than Penloom copies (67108864 bytes): some text keeps only part of its formatting");
  EXPECT_EQ(warnings[1], ".doc: the document repeats more than Penloom copies (67108864 bytes): some hyperlinks' text is kept without its link");
}
