// Extension markup made self-contained: declarations from the ancestors, ignorable namespaces,
// undeclared prefixes.
#include <gtest/gtest.h>

#include "loom/docx/extension_markup.hpp"

namespace loom::docx {
namespace {

xml::XmlDocument parse(std::string_view text) {
  auto options = xml::xml_default_options();
  options.name_mode = xml::XmlNameMode::AsWritten;
  options.keep_namespace_declarations = true;
  options.keep_cdata = true;
  auto doc = xml::xml_parse_document(options, text);
  EXPECT_TRUE(doc);
  return std::move(*doc);
}

// The capture of the first grandchild of the root (root > entry > subtree).
std::optional<std::string> capture(std::string_view text, uint64_t budget = 1 << 20) {
  const auto doc = parse(text);
  const xml::XmlElement root = doc.root();
  xml::XmlElement entry, subtree;
  for (const auto n : root.children())
    if ((entry = n.element())) break;
  for (const auto n : entry.children())
    if ((subtree = n.element())) break;
  const xml::XmlElement ancestors[] = {root, entry};
  return capture_extension_markup(subtree, ancestors, budget);
}

TEST(DocxExtensionMarkup, CarriesTheDeclarationsItNeeds) {
  struct Case {
    std::string_view xml;
    std::optional<std::string_view> want;
  } cases[] = {
      {"<r xmlns:w15=\"u15\"><e><w15:x xml:space=\"preserve\"><w15:y/></w15:x></e></r>",
       "<w15:x xml:space=\"preserve\" xmlns:w15=\"u15\"><w15:y/></w15:x>"},
      {"<r><e><w99:x/></e></r>", std::nullopt},
      {"<r><e><x a=\"w99:foo\">w98:bar</x></e></r>", "<x a=\"w99:foo\">w98:bar</x>"},
      {"<r xmlns:w14=\"u14\"><e><x a=\"w14:foo\"/></e></r>", "<x a=\"w14:foo\" xmlns:w14=\"u14\"/>"},
      {"<r xmlns:w14=\"u14\"><e><x><![CDATA[w14:foo]]></x></e></r>", "<x><![CDATA[w14:foo]]></x>"},
      {"<r xmlns:w15=\"u15\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"w15\">"
       "<e><w15:x/></e></r>",
       "<w15:x mc:Ignorable=\"w15\" xmlns:w15=\"u15\" "
       "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"/>"},
      {"<r xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><e><x>"
       "<mc:AlternateContent><mc:Choice Requires=\"w14\"/></mc:AlternateContent></x></e></r>",
       std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = capture(c.xml);
    EXPECT_EQ(got, c.want ? std::optional<std::string>(std::string(*c.want)) : std::nullopt) << c.xml;
  }
}

TEST(DocxExtensionMarkup, IgnorableNamespacesUnderNewPrefixes) {
  // The subtree makes the ignorable namespace its default: it is listed under a fresh prefix,
  // and the MC prefix rebound below gets a fresh one too.
  const auto got = capture(
      "<r xmlns:w15=\"u15\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"w15\">"
      "<e><x xmlns=\"u15\" xmlns:w15=\"other\" xmlns:mc=\"other\"/></e></r>");
  ASSERT_TRUE(got);
  EXPECT_NE(got->find("xmlns:ns=\"u15\""), std::string::npos) << *got;
  EXPECT_NE(got->find("xmlns:mc1=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""), std::string::npos) << *got;
  EXPECT_NE(got->find("mc1:Ignorable=\"ns\""), std::string::npos) << *got;
  // An existing list is merged, single-spaced.
  const auto merged = capture(
      "<r xmlns:w15=\"u15\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"w15\">"
      "<e><x mc:Ignorable=\"a  w15\" xmlns:a=\"ua\"/></e></r>");
  ASSERT_TRUE(merged);
  EXPECT_NE(merged->find("mc:Ignorable=\"a w15\""), std::string::npos) << *merged;
  // Elements to process inside ignored ones follow when their namespace is listed ignorable.
  constexpr std::string_view kProcess =
      "<r xmlns:w15=\"u15\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
      "mc:Ignorable=\"w15\" mc:ProcessContent=\"w15:*\"><e><x><w15:y/></x></e></r>";
  const auto processed = capture(kProcess);
  ASSERT_TRUE(processed);
  EXPECT_NE(processed->find("mc:Ignorable=\"w15\" mc:ProcessContent=\"w15:*\""), std::string::npos) << *processed;
  EXPECT_FALSE(capture(kProcess, 3));
  const auto not_ignorable = capture(
      "<r xmlns:w15=\"u15\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
      "mc:ProcessContent=\"w15:*\"><e><x><w15:y/></x></e></r>");
  ASSERT_TRUE(not_ignorable);
  EXPECT_EQ(not_ignorable->find("ProcessContent"), std::string::npos);
  // The comments-extensible attributes, prefixed or not.
  const auto doc = parse("<r xmlns:c=\"http://schemas.microsoft.com/office/word/2018/wordml/cex\"><e c:durableId=\"1A\" dateUtc=\"d\"/></r>");
  NamespaceScope scope;
  push_scope_declarations(scope, doc.root());
  xml::XmlElement e;
  for (const auto n : doc.root().children())
    if ((e = n.element())) break;
  EXPECT_EQ(cex_attribute(e, scope, "durableId"), std::optional<std::string_view>("1A"));
  EXPECT_EQ(cex_attribute(e, scope, "dateUtc"), std::optional<std::string_view>("d"));
  EXPECT_FALSE(cex_attribute(e, NamespaceScope{}, "durableId"));
}

}  // namespace
}  // namespace loom::docx
