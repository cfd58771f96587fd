// Web archives: recognition, the MIME tree, resources and the plain-text fallback.
#include <gtest/gtest.h>

#include <string>

#include "penloom/formats/mhtml.hpp"

namespace {

namespace fmt = penloom::formats;
namespace doc = penloom::doc;

std::span<const uint8_t> bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }
std::string body_of(const fmt::MimePart& p) { return {p.body->begin(), p.body->end()}; }

TEST(FormatsMhtml, Sniffing) {
  EXPECT_TRUE(fmt::formats_sniff_mhtml(bytes("MIME-Version: 1.0\r\n")));
  EXPECT_TRUE(fmt::formats_sniff_mhtml(bytes("mime-VERSION: 1.0\r\n")));
  EXPECT_TRUE(fmt::formats_sniff_mhtml(bytes("Content-Type: multipart/related; boundary=x\r\n")));
  EXPECT_TRUE(fmt::formats_sniff_mhtml(bytes("From: a\nContent-Type: multipart/related; boundary=x\n")));
  EXPECT_FALSE(fmt::formats_sniff_mhtml(bytes("From: a\nContent-Type: text/html\n")));
  const std::string late = "From: a\n" + std::string(4100, 'x') + "\nContent-Type: multipart/related\n";
  EXPECT_FALSE(fmt::formats_sniff_mhtml(bytes(late)));
}

const char* kArchive =
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/related; boundary=\"=_b\"; start=\"<page2@x>\"\r\n"
    "\r\n"
    "preamble\r\n"
    "--=_b\r\n"
    "Content-Type: text/html; charset=\"utf-8\"\r\n"
    "Content-ID: <page1@x>\r\n"
    "\r\n"
    "<p>first</p>\r\n"
    "--=_b\r\n"
    "Content-Type: text/html\r\n"
    "Content-ID: <page2@x>\r\n"
    "Content-Location: http://example.test/dir/page.html\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "<p>sec=3Dond</p>=\r\n"
    "!\r\n"
    "--=_b\r\n"
    "Content-Type: image/png\r\n"
    "Content-ID: <a b@x>\r\n"
    "Content-Location: http://example.test/dir/img/a.png\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "UE5H\r\n"
    "ZGF0YQ==\r\n"
    "--=_b--\r\n"
    "epilogue\r\n";

TEST(FormatsMhtml, PartsAndTheStartPart) {
  fmt::MimeContext ctx;
  const fmt::MimePart m = fmt::mime_parse_parts(ctx, bytes(kArchive), true, 0);
  EXPECT_FALSE(ctx.cut);
  ASSERT_TRUE(m.multipart);
  ASSERT_EQ(m.children.size(), 3u);
  EXPECT_EQ(m.media_type, "multipart/related");
  EXPECT_EQ(m.children[0].param("charset"), "utf-8");
  EXPECT_EQ(body_of(m.children[0]), "<p>first</p>");
  EXPECT_EQ(body_of(m.children[1]), "<p>sec=ond</p>!");
  EXPECT_EQ(body_of(m.children[2]), "PNGdata");
  EXPECT_EQ(fmt::mime_find_start_part(m), &m.children[1]);
  EXPECT_EQ(fmt::mime_collect_leaf_parts(m).size(), 3u);
}

TEST(FormatsMhtml, ResourcesByIdAndRelativeLocationWithinTheBudget) {
  fmt::MimeContext ctx;
  const fmt::MimePart m = fmt::mime_parse_parts(ctx, bytes(kArchive), true, 0);
  const fmt::MimeLocationIndex index = fmt::mime_location_index(m);
  uint64_t budget = 10;
  auto lookup = fmt::mhtml_resource_lookup(index, "http://example.test/dir/page.html", budget);
  auto by_id = lookup(" cid:a%20b@x ");
  ASSERT_TRUE(by_id);
  EXPECT_EQ(std::string((*by_id)->begin(), (*by_id)->end()), "PNGdata");
  EXPECT_EQ(budget, 3u);
  EXPECT_FALSE(lookup("img/a.png"));  // found, but over what is left of the budget
  EXPECT_EQ(budget, 3u);
  budget = 100;
  EXPECT_TRUE(lookup("img/./a.png"));
  EXPECT_TRUE(lookup("../dir/img/a.png"));
  EXPECT_FALSE(lookup("img/missing.png"));
}

TEST(FormatsMhtml, WithoutAPageTheTextPartIsTheDocument) {
  doc::SectionProps s;
  s.pageW = 595;
  const std::string text_only =
      "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: image/gif\n\nGIF\n--b\n"
      "Content-Type: plain\n\nline one\nline two\n--b--\n";
  auto d = fmt::formats_read_mhtml(bytes(text_only), s);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->body.size(), 2u);
  EXPECT_EQ(d->body[1]->para()->text, "line two");
  EXPECT_EQ(d->lastSection.pageW, 595);

  auto picture_only = fmt::formats_read_mhtml_default_page(
      bytes("Content-Type: multipart/related; boundary=b\n\n--b\nContent-Type: image/png\n\nPNG\n--b--\n"));
  ASSERT_TRUE(picture_only);
  ASSERT_EQ(picture_only->body.size(), 1u);
  EXPECT_EQ(picture_only->body[0]->para()->text, "");
  EXPECT_EQ(picture_only->lastSection.pageH, 792);
  EXPECT_EQ(picture_only->lastSection.marginTop, 72);
}

TEST(FormatsMhtml, HostileMessagesAreBounded) {
  // Nesting past the limit and more parts than allowed are cut, not followed.
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\n\n--b" + std::to_string(i) + "\n";
  fmt::MimeContext ctx;
  (void)fmt::mime_parse_parts(ctx, bytes(deep), true, 0);
  EXPECT_TRUE(ctx.cut);

  std::string many = "Content-Type: multipart/mixed; boundary=b\n\n";
  for (int i = 0; i < 1500; ++i) many += "--b\n\nx\n";
  fmt::MimeContext ctx2;
  const fmt::MimePart m = fmt::mime_parse_parts(ctx2, bytes(many), true, 0);
  EXPECT_TRUE(ctx2.cut);
  EXPECT_LE(ctx2.parts, fmt::kMimeMaxParts);
  EXPECT_LT(m.children.size(), 1000u);

  fmt::MimeContext small;
  small.limits.max_body_bytes = 4;
  (void)fmt::mime_parse_parts(small, bytes("Content-Type: text/plain\n\ntoo long"), true, 0);
  EXPECT_TRUE(small.cut);
}

}  // namespace

namespace {

// A page whose charset is only in its part header, with one picture by relative location and one
// by Content-ID; the picture is a PNG header of 8 by 4 pixels.
const char* kPageArchive =
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/related; boundary=\"b\"\r\n"
    "\r\n"
    "--b\r\n"
    "Content-Type: text/html; charset=windows-1251\r\n"
    "Content-Location: http://example.test/dir/page.html\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "<p>=C0=E1</p><p><img src=3D\"img/a.png\" alt=3Dx><img src=3D\"cid:pic@x\" alt=3Dy>"
    "<img src=3D\"missing.png\" alt=3Dgone></p>\r\n"
    "--b\r\n"
    "Content-Type: image/png\r\n"
    "Content-ID: <pic@x>\r\n"
    "Content-Location: http://example.test/dir/img/a.png\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAE\r\n"
    "--b--\r\n";

TEST(FormatsMhtml, PageOpensWithItsPicturesAndThePartCharset) {
  auto d = fmt::formats_read_mhtml_default_page(bytes(kPageArchive));
  ASSERT_TRUE(d) << d.error();
  ASSERT_GE(d->body.size(), 2u);
  ASSERT_TRUE(d->body[0]->para());
  EXPECT_EQ(d->body[0]->para()->text, "\u0410\u0431");
  ASSERT_TRUE(d->body[1]->para());
  EXPECT_NE(d->body[1]->para()->text.find("gone"), std::string::npos);
  // Both references name the same bytes: one media entry.
  EXPECT_EQ(d->media.size(), 1u);
}

}  // namespace
