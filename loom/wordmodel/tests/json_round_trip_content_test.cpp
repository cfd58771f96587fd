// Round trips of inline objects, paragraphs, tables, block lists, parts and style sheets with every field set.
#include "json_round_trip.hpp"

namespace {

using loom::wordmodel::round_trip::expect_full_round_trip;
using loom::wordmodel::round_trip::expect_round_trip;
namespace wm = loom::wordmodel;
namespace js = loom::json;
namespace sm = loom::wordmodel::samples;

TEST(WordmodelJsonRoundTrip, ContentFamilyWithEveryFieldSet) {
  int i = 0;
  for (const auto& obj : sm::inline_objects()) expect_round_trip(obj, "InlineObject " + std::to_string(i++), false);
  expect_full_round_trip(sm::paragraph(), "Paragraph");
  expect_full_round_trip(sm::table(), "Table");
  wm::BlockList blocks{wm::make_block(sm::paragraph()), wm::make_block(sm::table())};
  expect_round_trip(blocks, "BlockList", false);
  wm::Part part{wm::PartKind::TextBox, blocks, wm::TextBody{wm::TextVert::Vert270, wm::TextAnchor::Bottom, 3,
                                                           std::array<uint32_t, 4>{1, 2, 3, 4}, true, wm::Rgb{1, 2, 3}}};
  SCOPED_TRACE("Part");
  std::string ptext = js::to_compact(part);
  auto pback = js::from_text<wm::Part>(ptext);
  ASSERT_TRUE(pback);
  EXPECT_EQ(js::to_compact(*pback), ptext);
  EXPECT_EQ(pback->body, part.body);
  expect_full_round_trip(sm::style_sheet(), "StyleSheet");
  expect_round_trip(wm::default_style_sheet(), "default StyleSheet");
}

}  // namespace
