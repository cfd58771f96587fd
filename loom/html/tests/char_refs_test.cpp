#include "loom/html/char_refs.hpp"

#include <gtest/gtest.h>

namespace loom::html {
namespace {

struct RefCase {
  const char* in;
  CharRefMode mode;
  const char* out;
};

TEST(HtmlCharRefs, DecodesByTheReferenceRules) {
  const RefCase cases[] = {
      {"&lt;b&gt;", CharRefMode::Text, "<b>"},
      {"&amp;amp;", CharRefMode::Text, "&amp;"},
      {"&#65;&#x41;&#X41&#0065", CharRefMode::Text, "AAAA"},
      {"&#;&#x;", CharRefMode::Text, "&#;&#x;"},
      {"a&#", CharRefMode::Text, "a&#"},
      {"&#128;", CharRefMode::Text, "\u20AC"},
      {"&#129;", CharRefMode::Text, "\u0081"},
      {"&#0;&#xD800;&#1114112;&#99999999999;", CharRefMode::Text, "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"&copy;&COPY;&Copy;", CharRefMode::Text, "\u00A9\u00A9&Copy;"},
      {"&notin;&not;&not", CharRefMode::Text, "\u2209\u00AC&not"},
      {"&ampx", CharRefMode::Text, "&x"},
      {"&ampx", CharRefMode::Attribute, "&ampx"},
      {"&amp=1", CharRefMode::Attribute, "&amp=1"},
      {"&ampfoo;", CharRefMode::Text, "&foo;"},
      {"&frac13;&frac13", CharRefMode::Text, "\u2153&frac13"},
      {"&lang;&OElig;", CharRefMode::Text, "&lang;&OElig;"},
      {"&Omega;&sigmaf;&Sigma;", CharRefMode::Text, "\u03A9\u03C2\u03A3"},
      {"&yuml;&nbsp;&EURO;", CharRefMode::Text, "\u00FF\u00A0\u20AC"},
      {"no refs", CharRefMode::Text, "no refs"},
  };
  for (const RefCase& c : cases) EXPECT_EQ(html_decode_char_refs(c.in, c.mode), c.out) << c.in;
}

TEST(HtmlCharRefs, LongLetterRunsAreNotLookedUpWhole) {
  const std::string run(40, 'q');
  EXPECT_EQ(html_decode_char_refs("&" + run + ";", CharRefMode::Text), "&" + run + ";");
  EXPECT_EQ(html_decode_char_refs("&amp" + run, CharRefMode::Text), "&" + run);
  EXPECT_EQ(html_decode_char_refs("&amp" + run, CharRefMode::Attribute), "&amp" + run);
}

}  // namespace
}  // namespace loom::html
