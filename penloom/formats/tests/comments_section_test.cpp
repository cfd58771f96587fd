// The comments section appended to text, HTML and Markdown exports.
#include <gtest/gtest.h>

#include <string>

#include "penloom/formats/comments_section.hpp"

namespace {

namespace fmt = penloom::formats;
namespace doc = penloom::doc;

// A paragraph of text pieces and comment marks: "[n" opens comment n, "]n" closes it.
doc::Paragraph marked(std::vector<std::string> pieces) {
  doc::Paragraph p;
  for (const std::string& s : pieces) {
    if (s.size() > 1 && (s[0] == '[' || s[0] == ']')) {
      const uint32_t id = static_cast<uint32_t>(std::stoul(s.substr(1)));
      doc::InlineObject o = s[0] == '[' ? doc::InlineObject(doc::object::CommentStart{id}) : doc::InlineObject(doc::object::CommentEnd{id});
      EXPECT_TRUE(p.insert_object(p.text.size(), o, {}));
    } else {
      EXPECT_TRUE(p.insert_text(p.text.size(), s, {}));
    }
  }
  return p;
}

void add_comment(doc::Document& d, uint32_t id, std::string author, std::string text, std::optional<uint32_t> parent = {}) {
  doc::Blocks blocks;
  blocks.push_back(doc::share(doc::Paragraph::from_text(text, {})));
  doc::Comment c;
  c.part = d.add_part_or_log(doc::PartKind::comment, blocks);
  c.author = std::move(author);
  c.parent = parent;
  d.comments[id] = c;
}

doc::Document sample() {
  doc::Document d;
  d.body.clear();
  d.body.push_back(doc::share(marked({"Intro ", "[1", "first  passage", "]1", " and ", "[2", "two"})));
  d.body.push_back(doc::share(marked({"lines", "]2", " end"})));
  add_comment(d, 1, "Ann", "  Check\nthis ");
  add_comment(d, 2, "   ", "Spans");
  add_comment(d, 3, "Bob", "Agreed", 1);
  add_comment(d, 4, "Cy", "Reply to reply", 3);
  add_comment(d, 5, "Dee", "No anchor");
  return d;
}

std::string as_text(const fmt::Bytes& b) { return {b.begin(), b.end()}; }
fmt::Bytes as_bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(FormatsComments, CollectsTopLevelCommentsWithAnchorsAndReplies) {
  const auto entries = fmt::comments_collect_entries(sample());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], (fmt::CommentEntry{"Ann", "first passage", "Check this", {{"Bob", "Agreed"}, {"Cy", "Reply to reply"}}}));
  EXPECT_EQ(entries[1], (fmt::CommentEntry{"Author", "two lines", "Spans", {}}));
  EXPECT_EQ(entries[2], (fmt::CommentEntry{"Dee", "", "No anchor", {}}));
}

TEST(FormatsComments, SectionInEachMarkup) {
  const doc::Document d = sample();
  EXPECT_EQ(as_text(fmt::comments_append_section("txt", d, as_bytes("Body"))),
            "Body\r\n\r\nComments\r\n"
            "\r\n[1] Ann on \xE2\x80\x9C" "first passage\xE2\x80\x9D: Check this\r\n"
            "    Bob: Agreed\r\n    Cy: Reply to reply\r\n"
            "\r\n[2] Author on \xE2\x80\x9Ctwo lines\xE2\x80\x9D: Spans\r\n"
            "\r\n[3] Dee: No anchor\r\n");
  EXPECT_EQ(as_text(fmt::comments_append_section("md", d, as_bytes("# T"))),
            "# T\n\n## Comments\n\n"
            "1. **Ann** on \xE2\x80\x9C" "first passage\xE2\x80\x9D: Check this\n"
            "    - **Bob**: Agreed\n    - **Cy**: Reply to reply\n"
            "2. **Author** on \xE2\x80\x9Ctwo lines\xE2\x80\x9D: Spans\n"
            "3. **Dee**: No anchor\n");
  const std::string html = as_text(fmt::comments_append_section("html", d, as_bytes("<body><p>x</p></body></body>")));
  EXPECT_EQ(html,
            "<body><p>x</p></body><section class=\"comments\">\n<h2>Comments</h2>\n<ol>\n"
            "<li id=\"comment-1\"><p><strong>Ann</strong> on <q>first passage</q>: Check this</p>"
            "<ul><li><strong>Bob</strong>: Agreed</li><li><strong>Cy</strong>: Reply to reply</li></ul></li>\n"
            "<li id=\"comment-2\"><p><strong>Author</strong> on <q>two lines</q>: Spans</p></li>\n"
            "<li id=\"comment-3\"><p><strong>Dee</strong>: No anchor</p></li>\n"
            "</ol>\n</section>\n</body>");
}

TEST(FormatsComments, OutputUnchangedWhenNothingApplies) {
  const doc::Document d = sample();
  for (std::string_view kind : {"TXT", "odt", "pdf", ""})
    EXPECT_EQ(as_text(fmt::comments_append_section(kind, d, as_bytes("same"))), "same") << kind;
  EXPECT_EQ(as_text(fmt::comments_append_section("txt", doc::Document(), as_bytes("same"))), "same");
  EXPECT_EQ(as_text(fmt::comments_append_section("html", d, as_bytes("bad \xFF"))), "bad \xFF");
  const std::string appended = as_text(fmt::comments_append_section("html", d, as_bytes("<p>no body</p>")));
  EXPECT_TRUE(appended.starts_with("<p>no body</p><section")) << appended;
  EXPECT_TRUE(appended.ends_with("</section>\n"));
}

TEST(FormatsComments, EscapesAndLimits) {
  doc::Document d;
  d.body.clear();
  d.body.push_back(doc::share(marked({"[1", std::string(250, 'x'), "]1"})));
  add_comment(d, 1, "A & <B>", "*bold_*");
  // Comments that name each other as parent are both top level.
  add_comment(d, 7, "P", "p", 8);
  add_comment(d, 8, "Q", "q", 7);
  const auto entries = fmt::comments_collect_entries(d);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].anchor, std::string(200, 'x') + "\xE2\x80\xA6");
  EXPECT_EQ(entries[1].author, "P");
  EXPECT_EQ(entries[2].author, "Q");
  const std::string html = as_text(fmt::comments_append_section("htm", d, {}));
  EXPECT_NE(html.find("<strong>A &amp; &lt;B&gt;</strong>"), std::string::npos);
  const std::string md = as_text(fmt::comments_append_section("markdown", d, {}));
  EXPECT_NE(md.find("\\*bold\\_\\*"), std::string::npos);
}

TEST(FormatsComments, SixtyFifthOpenRangeCollectsNoAnchor) {
  doc::Document d;
  d.body.clear();
  std::vector<std::string> pieces;
  for (uint32_t id = 1; id <= 65; ++id) {
    pieces.push_back("[" + std::to_string(id));
    add_comment(d, id, "A", "c");
  }
  pieces.push_back("text");
  d.body.push_back(doc::share(marked(pieces)));
  const auto entries = fmt::comments_collect_entries(d);
  ASSERT_EQ(entries.size(), 65u);
  EXPECT_EQ(entries[63].anchor, "text");
  EXPECT_EQ(entries[64].anchor, "");
}

}  // namespace
