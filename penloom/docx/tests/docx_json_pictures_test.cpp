// The missing-picture record in both models' JSON forms and across the bridge: three required
// keys, the capitalised reason names, one entry at a time.

#include <gtest/gtest.h>

#include "loom/wordmodel/document.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/docx/bridge.hpp"

namespace {

namespace wm = loom::wordmodel;
namespace doc = penloom::doc;

template <class T> std::string via(std::string_view input) {
  auto r = loom::json::from_text<T>(input);
  if (!r) return r.error().message();
  return "ok: " + loom::json::to_compact(*r);
}

TEST(DocxJsonMissingPicture, BothModelsReadTheSameForm) {
  const struct {
    const char* input;
    const char* want;
  } cases[] = {
      {R"({"part":"word/media/a.png","story":"body","reason":"UnsupportedFormat"})",
       R"(ok: {"part":"word/media/a.png","story":"body","reason":"UnsupportedFormat"})"},
      {R"({"reason":"LinkOnly","x":[1,{}],"story":"","part":""})", R"(ok: {"part":"","story":"","reason":"LinkOnly"})"},
      {R"(["p","s","LinkOnly"])", R"(ok: {"part":"p","story":"s","reason":"LinkOnly"})"},
      {R"({"part":"p","story":"s","reason":{"LinkOnly":null}})", R"(ok: {"part":"p","story":"s","reason":"LinkOnly"})"},
      {"{}", "missing field `part` at line 1 column 2"},
      {R"({"reason":"LinkOnly"})", "missing field `part` at line 1 column 21"},
      {R"({"part":"p","story":"s"})", "missing field `reason` at line 1 column 24"},
      {R"({"part":"p","reason":"MissingPart"})", "missing field `story` at line 1 column 35"},
      {R"(["p","s"])", "invalid length 2, expected struct MissingPicture with 3 elements at line 1 column 9"},
      {R"({"part":"p","part":"q"})", "duplicate field `part` at line 1 column 18"},
      {R"({"part":null})", "invalid type: null, expected a string at line 1 column 12"},
      {R"({"part":"p","story":"s","reason":"linkOnly"})",
       "unknown variant `linkOnly`, expected one of `MissingPart`, `ExternalTarget`, `LinkOnly`, `Undecodable`, "
       "`UnsupportedFormat` at line 1 column 43"},
      {R"({"part":"p","story":"s","reason":{"LinkOnly":1}})",
       "invalid type: integer `1`, expected unit at line 1 column 46"},
      {"1", "invalid type: integer `1`, expected struct MissingPicture at line 1 column 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(via<wm::MissingPicture>(c.input), c.want) << "shared: " << c.input;
    EXPECT_EQ(via<doc::MissingPicture>(c.input), c.want) << "product: " << c.input;
  }
}

TEST(BridgeMissingPictures, CrossBothRoadsEntryByEntry) {
  wm::WordDocument w;
  w.picture_issues.entries = {{"word/media/image1.emf", "word/header1.xml", wm::StrictPictureReason::UnsupportedFormat},
                              {"http://example.com/a.png", "body", wm::StrictPictureReason::ExternalTarget}};
  w.picture_issues.total = 300;
  w.picture_issues.truncated = true;
  auto product = penloom::docx::docx_bridge_from_wordmodel(w);
  ASSERT_TRUE(product) << product.error().message();
  const doc::MissingPictures want{{{"word/media/image1.emf", "word/header1.xml", doc::StrictReason::UnsupportedFormat},
                                   {"http://example.com/a.png", "body", doc::StrictReason::ExternalTarget}},
                                  300,
                                  true};
  EXPECT_EQ(product->missingPictures, want);
  auto back = penloom::docx::docx_bridge_to_wordmodel(*product);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(back->picture_issues, w.picture_issues);
}

}  // namespace
