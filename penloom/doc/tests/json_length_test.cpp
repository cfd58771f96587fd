// Counted JSON lengths equal the lengths of the written texts.

#include "penloom/doc/json_length.hpp"

#include <gtest/gtest.h>

#include "penloom/doc/content_json.hpp"
#include "test_util.hpp"

namespace penloom::doc {
namespace {

TEST(DocJsonLength, MatchesTheText) {
  CharProps c = test::bold();
  c.font = "Tab\there \x01";
  c.size = -12;
  EXPECT_EQ(json_length(c), loom::json::to_compact(c).size());
  EXPECT_EQ(json_length(CharProps{}), loom::json::to_compact(CharProps{}).size());
  ParaProps p;
  p.spaceAfter = 1.5f;
  p.style = "Quote";
  EXPECT_EQ(json_length(p), loom::json::to_compact(p).size());
  SectionProps s;
  EXPECT_EQ(json_length(s), loom::json::to_compact(s).size());
  ContentControl cc;
  cc.tag = "t\"q";
  EXPECT_EQ(json_length(cc), loom::json::to_compact(cc).size());
  Paragraph para = test::para_with("a@b", {test::field("result")});
  EXPECT_EQ(json_length(para), loom::json::to_compact(para).size());
  Table t = test::grid(2, 2);
  EXPECT_EQ(json_length(t), loom::json::to_compact(t).size());
}

}  // namespace
}  // namespace penloom::doc
