#include <gtest/gtest.h>

#include <penloom/doc/document.hpp>
#include <penloom/pdf/inline_objects.hpp>

using namespace penloom::pdf;
namespace doc = penloom::doc;

namespace {
// The text with U+FFFC marks and `objects` objects, without the normal-form repair.
doc::Document with_paragraph(std::string text, size_t objects) {
  doc::Document d;
  d.body = doc::Blocks{};
  doc::Paragraph p = doc::Paragraph::from_text("", {});
  p.text = std::move(text);
  p.objects.resize(objects);
  d.body.push_back(doc::share(std::move(p)));
  return d;
}
const std::string M = "\xEF\xBF\xBC";
}  // namespace

TEST(PdfInlineObjects, MarksAnchorObjectsInOrder) {
  auto d = with_paragraph("a" + M + "b" + M, 2);
  const auto& objects = d.body[0]->para()->objects;
  InlineObjectIndex index(d);
  doc::BlockPath path{0};
  // Asking for the second first: the text is scanned once, up to that mark.
  EXPECT_EQ(index.inline_object_at(doc::StoryRef::body(), path, 5), &objects[1]);
  EXPECT_EQ(index.inline_object_at(doc::StoryRef::body(), path, 1), &objects[0]);
  EXPECT_EQ(index.scanned_bytes(), 8u);
  EXPECT_EQ(index.inline_object_at(doc::StoryRef::body(), path, 0), nullptr);  // no mark there
  EXPECT_EQ(index.inline_object_at(doc::StoryRef::body(), path, 2), nullptr);  // inside a mark
  EXPECT_EQ(index.inline_object_at(doc::StoryRef::body(), path, 99), nullptr);
  EXPECT_EQ(index.inline_object_at(doc::StoryRef::part(3), path, 1), nullptr);  // no such story
  EXPECT_EQ(index.inline_object_at(doc::StoryRef::body(), doc::BlockPath{4}, 1), nullptr);

  auto three = with_paragraph(M + M + M, 2);
  InlineObjectIndex more(three);
  EXPECT_NE(more.inline_object_at(doc::StoryRef::body(), path, 3), nullptr);
  EXPECT_EQ(more.inline_object_at(doc::StoryRef::body(), path, 6), nullptr);  // a mark without an object
}
