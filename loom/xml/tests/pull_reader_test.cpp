#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "loom/xml/pull_reader.hpp"
#include "render.hpp"

namespace loom::xml {
namespace {

using testing::render_events;

struct Case {
  const char* input;
  std::function<void(XmlReadOptions&)> set;
  const char* expected;
};


template <std::size_t N>
void check(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    XmlReadOptions o;
    if (c.set) c.set(o);
    EXPECT_EQ(render_events(c.input, o), c.expected) << c.input;
  }
}

const auto lenient = [](XmlReadOptions&) {};
const auto strict = [](XmlReadOptions& o) { o.strict = true; };
const auto end_tags = [](XmlReadOptions& o) { o.check_end_tags = true; };

TEST(XmlPullReader, EventsAndLeniency) {
  const Case cases[] = {
      {"<a x='1' y=\"2\">t<b/></a>", lenient, "S(a x=1 y=2) T(t) S(b) E(b) E(a)"},
      {"<a><b></a>", lenient, "S(a) S(b) E(b)"},
      {"<a><b></a>", end_tags,
       "S(a) S(b) error: malformed XML at byte 6: the end tag `a` does not match its start tag"},
      {"<a></a >", end_tags, "S(a) E(a)"},
      {"</a><b/>", lenient, "S(b) E(b)"},
      {"</a>", strict, "error: malformed XML at byte 0: an end tag has no start tag"},
      {"<a/><b/>", strict, "S(a) E(a) error: malformed XML at byte 4: more than one root element"},
      {"x<a/>", strict, "error: malformed XML at byte 0: text outside the root element"},
      {"\n<a/>", strict, "T(\n) S(a) E(a)"},
      {"<a/><![CDATA[]]>", strict, "S(a) E(a) error: malformed XML at byte 4: text outside the root element"},
      {"<a>1 &lt; 2</a>", lenient, "S(a) T(1 ) T(<) T( 2) E(a)"},
      {"<a>&nbsp;</a>", lenient, "S(a) E(a)"},
      {"<a>&nbsp;</a>", [](XmlReadOptions& o) { o.unknown_entities = XmlEntityPolicy::Keep; }, "S(a) T(&nbsp;) E(a)"},
      {"<a>&nbsp;</a>", [](XmlReadOptions& o) { o.unknown_entities = XmlEntityPolicy::Refuse; },
       "S(a) error: the entity `&nbsp;` at byte 3 is not defined"},
      {"<a>&#X41;</a>", lenient, "S(a) T(A) E(a)"},
      {"<a>&#X41;</a>", strict, "S(a) error: malformed XML at byte 3: an ampersand starts no reference"},
      {"<a x='a&b'/>", lenient, "S(a x=a&b) E(a)"},
      {"<a x='a&b'/>", strict, "error: malformed XML at byte 0: an ampersand starts no reference"},
      {"<a>AT&T</a>", lenient, "S(a) T(AT&T) E(a)"},
      {"<a>AT&T</a>", strict, "S(a) error: malformed XML at byte 5: an ampersand starts no reference"},
      {"<a x='1' x='2'/>", strict, "error: malformed XML at byte 0: duplicate attribute `x`"},
      {"<a x='1' x='2'/>", lenient, "S(a x=1 x=2) E(a)"},
      {"<a xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>", strict,
       "error: malformed XML at byte 0: duplicate expanded attribute `q:x`"},
      {"<a xmlns:p='u' xmlns:q='v' p:x='1' q:x='2'/>", strict, "S(a xmlns:p=u xmlns:q=v p:x=1 q:x=2) E(a)"},
      {"<?xml version=\"9\"?><a/>", strict, "S(a) E(a)"},
      {"<a>", lenient, "S(a)"},
      {"<a>", strict, "S(a) error: malformed XML at byte 3: an element is not closed"},
      {"<a>x\r\ny\rz</a>", lenient, "S(a) T(x\ny\nz) E(a)"},
      {"<a x='1\r\n2\t3'/>", lenient, "S(a x=1 2 3) E(a)"},
      {"<a><!--x--y--><?pi   some content ?></a>", lenient, "S(a) M(x--y) P(pi|some content ) E(a)"},
      {"<a><![CDATA[<&>\r\n]]></a>", lenient, "S(a) C(<&>\n) E(a)"},
      {"<a b c='1' d=2 e='3'/>", lenient, "S(a c=1 e=3) E(a)"},
      {"<a b c='1'/>", strict, "error: malformed XML at byte 0: an attribute has no value"},
      {"<a x='<'/>", strict, "error: malformed XML at byte 0: an attribute value holds `<`"},
      {"<a><!DOCTYPE x [<!ENTITY e 'y'>]></a>", lenient, "S(a) E(a)"},
  };
  check(cases);
}

TEST(XmlPullReader, NameModes) {
  XmlNamespaceTable table;
  table.entries = {{"w", "u"}, {"", "plain"}};
  table.fallback_prefix = "?";
  const auto canonical = [&table](XmlReadOptions& o) {
    o.name_mode = XmlNameMode::Canonical;
    o.namespace_table = &table;
  };
  const Case cases[] = {
      {"<w:p w:val='1'/>", [](XmlReadOptions& o) { o.name_mode = XmlNameMode::LocalName; }, "S(p val=1) E(p)"},
      {"<x:p xmlns:x='u' x:val='1'/>", canonical, "S(w:p xmlns:x=u w:val=1) E(w:p)"},
      {"<x:p xmlns:x='other' x:val='1'/>", canonical, "S(?:p xmlns:x=other ?:val=1) E(?:p)"},
      {"<x:p y:val='1'/>", canonical, "S(p val=1) E(p)"},
      {"<p xmlns='u' val='1'><q xmlns=''/></p>", canonical, "S(w:p xmlns=u val=1) S(q xmlns=) E(q) E(w:p)"},
      {"<p xmlns='plain'/>", canonical, "S(p xmlns=plain) E(p)"},
      {"<xml:p xml:lang='en'/>", canonical, "S(xml:p xml:lang=en) E(xml:p)"},
      {"<a:p xmlns:a='u'><a:q xmlns:a='v'/><a:r/></a:p>", canonical,
       "S(w:p xmlns:a=u) S(?:q xmlns:a=v) E(?:q) S(w:r) E(w:r) E(w:p)"},
      // One written name reported three ways as its prefix is bound, rebound and unbound again.
      {"<a:p xmlns:a='u' a:x='0'><a:p xmlns:a='v' a:x='1'/><a:p a:x='2'/></a:p>", canonical,
       "S(w:p xmlns:a=u w:x=0) S(?:p xmlns:a=v ?:x=1) E(?:p) S(w:p w:x=2) E(w:p) E(w:p)"},
      {"<x:p xmlns:x='u' x:val='1'/>",
       [&table](XmlReadOptions& o) {
         o.name_mode = XmlNameMode::Canonical;
         o.namespace_table = &table;
         o.keep_namespace_declarations = false;
       },
       "S(w:p w:val=1) E(w:p)"},
  };
  check(cases);
}

// Past a handful of bindings the reader looks prefixes and URIs up through its indexes; scoping
// and identities must not change.
TEST(XmlPullReader, ManyBindingsInScope) {
  std::string root = "<r";
  for (int i = 0; i < 20; ++i) root += " xmlns:p" + std::to_string(i) + "='u" + std::to_string(i % 10) + "'";
  root += ">";
  XmlNamespaceTable table;
  table.entries = {{"w", "u3"}, {"v", "new"}};
  table.fallback_prefix = "?";
  XmlReadOptions o;
  o.name_mode = XmlNameMode::Canonical;
  o.namespace_table = &table;
  o.keep_namespace_declarations = false;
  o.strict = true;
  const std::string input = root + "<p3:a><p13:b xmlns:p3='new'><p3:c/></p13:b><p3:d/></p3:a></r>";
  EXPECT_EQ(render_events(input, o), "S(r) S(w:a) S(w:b) S(v:c) E(v:c) E(w:b) S(w:d) E(w:d) E(w:a) E(r)");
  // p1 and p11 share the URI u1, so their x attributes are one expanded name.
  EXPECT_EQ(render_events(root + "<e p1:x='1' p11:x='2'/></r>", o),
            "S(r) error: malformed XML at byte " + std::to_string(root.size()) + ": duplicate expanded attribute `p11:x`");
}

TEST(XmlPullReader, HooksSeeParentAndBindings) {
  XmlNamespaceTable table;
  table.entries = {{"w", "u"}};
  table.element_prefix_hook = [](std::string_view prefix, std::string_view, std::string_view local,
                                 std::optional<std::string_view> parent) -> std::optional<std::string> {
    if (local == "q" && parent == "w:p") return std::string("inner");
    (void)prefix;
    return std::nullopt;
  };
  table.attribute_value_hook = [](std::string_view element, std::string_view attribute, std::string_view value,
                                  std::span<const XmlNamespaceBinding> bindings) -> std::optional<std::string> {
    if (attribute == "w:val") return std::string(element) + "/" + std::string(value) + "/" + std::to_string(bindings.size());
    return std::nullopt;
  };
  XmlReadOptions o;
  o.name_mode = XmlNameMode::Canonical;
  o.namespace_table = &table;
  o.keep_namespace_declarations = false;
  EXPECT_EQ(render_events("<p xmlns='u'><q w:val='1' xmlns:w='u'/></p>", o), "S(w:p) S(inner:q w:val=inner:q/1/2) E(inner:q) E(w:p)");
}

// Names the hook renamed are kept per parent: the same written name under another parent, at the
// root, or after a rebinding of its prefix is asked again.
TEST(XmlPullReader, HookedNamesFollowParentRootAndBindings) {
  XmlNamespaceTable table;
  table.entries = {{"w", "u"}, {"v", "x"}};
  table.element_prefix_hook = [](std::string_view, std::string_view, std::string_view local,
                                 std::optional<std::string_view> parent) -> std::optional<std::string> {
    if (local != "q") return std::nullopt;
    if (!parent) return std::string("root");
    if (*parent == "w:p") return std::string("inner");
    return std::nullopt;
  };
  XmlReadOptions o;
  o.name_mode = XmlNameMode::Canonical;
  o.namespace_table = &table;
  o.keep_namespace_declarations = false;
  const struct {
    const char* xml;
    const char* events;
  } cases[] = {
      {"<q xmlns='u'/>", "S(root:q) E(root:q)"},
      {"<a:r xmlns:a='u'><a:p><a:q/><a:q/></a:p><a:q/><a:p><a:q/></a:p></a:r>",
       "S(w:r) S(w:p) S(inner:q) E(inner:q) S(inner:q) E(inner:q) E(w:p) S(w:q) E(w:q) S(w:p) S(inner:q) E(inner:q) "
       "E(w:p) E(w:r)"},
      {"<a:p xmlns:a='u'><a:q/><a:q xmlns:a='x'/><a:q/></a:p>",
       "S(w:p) S(inner:q) E(inner:q) S(inner:q) E(inner:q) S(inner:q) E(inner:q) E(w:p)"},
      {"<a:r xmlns:a='u'><a:q/><b:p xmlns:b='x'><a:q/><b:q/></b:p></a:r>",
       "S(w:r) S(w:q) E(w:q) S(v:p) S(w:q) E(w:q) S(v:q) E(v:q) E(v:p) E(w:r)"},
  };
  for (const auto& c : cases) EXPECT_EQ(render_events(c.xml, o), c.events) << c.xml;
}

TEST(XmlPullReader, OffsetsAndEndNames) {
  XmlPullReader reader(XmlReadOptions{}, "\xEF\xBB\xBF<a>xy</a>");
  XmlEvent ev;
  ASSERT_TRUE(*reader.next_into(ev));
  EXPECT_EQ(reader.event_start(), 0u);
  EXPECT_EQ(reader.event_end(), 3u);
  ASSERT_TRUE(*reader.next_into(ev));
  EXPECT_EQ(ev.text, "xy");
  EXPECT_EQ(reader.event_start(), 3u);
  reader.set_report_end_names(false);
  ASSERT_TRUE(*reader.next_into(ev));
  EXPECT_EQ(ev.kind, XmlEventKind::End);
  EXPECT_EQ(ev.name, "");
  EXPECT_FALSE(*reader.next_into(ev));
}

// Start tags are split by a quick scan for the usual form and by a general one for everything
// else; both must give the same attributes, errors and recovery.
TEST(XmlPullReader, TagSyntax) {
  struct TagCase {
    const char* input;
    const char* lenient;
    const char* strict;
    const char* two_attributes;  // max_attributes_per_element = 2
    const char* local_names;
  };
  const TagCase cases[] = {
      {"<a x='1' y=\"2\"/>",
       "S(a x=1 y=2) E(a)",
       "S(a x=1 y=2) E(a)",
       "S(a x=1 y=2) E(a)",
       "S(a x=1 y=2) E(a)"},
      {"<a x='1'y='2'/>",
       "S(a x=1 y=2) E(a)",
       "error: malformed XML at byte 0: attributes are not separated by white space",
       "S(a x=1 y=2) E(a)",
       "S(a x=1 y=2) E(a)"},
      {"<a x = '1' />",
       "S(a x=1) E(a)",
       "S(a x=1) E(a)",
       "S(a x=1) E(a)",
       "S(a x=1) E(a)"},
      {"<a x='1' / >",
       "S(a x=1)",
       "error: malformed XML at byte 0: an attribute has no value",
       "S(a x=1)",
       "S(a x=1)"},
      {"<a x='1'/ >",
       "S(a x=1)",
       "error: malformed XML at byte 0: attributes are not separated by white space",
       "S(a x=1)",
       "S(a x=1)"},
      {"<a x='1'/x>",
       "S(a x=1)",
       "error: malformed XML at byte 0: attributes are not separated by white space",
       "S(a x=1)",
       "S(a x=1)"},
      {"<a x='1>'>t</a>",
       "S(a x=1>) T(t) E(a)",
       "S(a x=1>) T(t) E(a)",
       "S(a x=1>) T(t) E(a)",
       "S(a x=1>) T(t) E(a)"},
      {"<a x='a<b'/>",
       "S(a x=a<b) E(a)",
       "error: malformed XML at byte 0: an attribute value holds `<`",
       "S(a x=a<b) E(a)",
       "S(a x=a<b) E(a)"},
      {"<a x=1/>",
       "S(a) E(a)",
       "error: malformed XML at byte 0: an attribute value is not quoted",
       "S(a) E(a)",
       "S(a) E(a)"},
      {"<a x/>",
       "S(a) E(a)",
       "error: malformed XML at byte 0: an attribute has no value",
       "S(a) E(a)",
       "S(a) E(a)"},
      {"<a =\"1\"/>",
       "S(a) E(a)",
       "error: malformed XML at byte 0: an attribute has no name",
       "S(a) E(a)",
       "S(a) E(a)"},
      {"<a x='1' y='2",
       "error: malformed XML at byte 11: an attribute value is not closed",
       "error: malformed XML at byte 11: an attribute value is not closed",
       "error: malformed XML at byte 11: an attribute value is not closed",
       "error: malformed XML at byte 11: an attribute value is not closed"},
      {"<a x='1",
       "error: malformed XML at byte 5: an attribute value is not closed",
       "error: malformed XML at byte 5: an attribute value is not closed",
       "error: malformed XML at byte 5: an attribute value is not closed",
       "error: malformed XML at byte 5: an attribute value is not closed"},
      {"<a x='1' <b/>",
       "error: malformed XML at byte 9: a tag holds `<`",
       "error: malformed XML at byte 9: a tag holds `<`",
       "error: malformed XML at byte 9: a tag holds `<`",
       "error: malformed XML at byte 9: a tag holds `<`"},
      {"<a a/b='1' c>d='2'/>",
       "S(a a/b=1) T(d='2'/>)",
       "error: malformed XML at byte 0: an attribute has no value",
       "S(a a/b=1) T(d='2'/>)",
       "S(a a/b=1) T(d='2'/>)"},
      {"<a\tx='1'\r\ny='2'\n/>",
       "S(a x=1 y=2) E(a)",
       "S(a x=1 y=2) E(a)",
       "S(a x=1 y=2) E(a)",
       "S(a x=1 y=2) E(a)"},
      {"<a x='&amp;&#x41;&unknown;'/>",
       "S(a x=&A) E(a)",
       "S(a x=&A) E(a)",
       "S(a x=&A) E(a)",
       "S(a x=&A) E(a)"},
      {"<a x='t\tn\nr\r'/>",
       "S(a x=t n r ) E(a)",
       "S(a x=t n r ) E(a)",
       "S(a x=t n r ) E(a)",
       "S(a x=t n r ) E(a)"},
      {"<a x='\xc3\xa9' \xc3\xa9='1'/>",
       "S(a x=\xc3\xa9 \xc3\xa9=1) E(a)",
       "S(a x=\xc3\xa9 \xc3\xa9=1) E(a)",
       "S(a x=\xc3\xa9 \xc3\xa9=1) E(a)",
       "S(a x=\xc3\xa9 \xc3\xa9=1) E(a)"},
      {"<a x='\xff'/>",
       "S(a x=\xef\xbf\xbd) E(a)",
       "error: the XML is not valid UTF-8 at byte 6",
       "S(a x=\xef\xbf\xbd) E(a)",
       "S(a x=\xef\xbf\xbd) E(a)"},
      {"<a/b x='1'/>",
       "S(a x=1) E(a)",
       "error: malformed XML at byte 0: an attribute has no value",
       "S(a x=1) E(a)",
       "S(a x=1) E(a)"},
      {"<a x='1''2'/>",
       "S(a x=1) E(a)",
       "error: malformed XML at byte 0: attributes are not separated by white space",
       "S(a x=1) E(a)",
       "S(a x=1) E(a)"},
      {"<a x='1'>",
       "S(a x=1)",
       "S(a x=1) error: malformed XML at byte 9: an element is not closed",
       "S(a x=1)",
       "S(a x=1)"},
      {"<a/",
       "error: malformed XML at byte 0: the input ends inside a tag",
       "error: malformed XML at byte 0: the input ends inside a tag",
       "error: malformed XML at byte 0: the input ends inside a tag",
       "error: malformed XML at byte 0: the input ends inside a tag"},
      {"<a x='1'/",
       "error: malformed XML at byte 0: the input ends inside a tag",
       "error: malformed XML at byte 0: the input ends inside a tag",
       "error: malformed XML at byte 0: the input ends inside a tag",
       "error: malformed XML at byte 0: the input ends inside a tag"},
      {"<a x='1' y='2' z='3'/>",
       "S(a x=1 y=2 z=3) E(a)",
       "S(a x=1 y=2 z=3) E(a)",
       "error: an XML element has more than 2 attributes",
       "S(a x=1 y=2 z=3) E(a)"},
      {"<a b:c.d-e_f='1' _g='2' h9='3'/>",
       "S(a b:c.d-e_f=1 _g=2 h9=3) E(a)",
       "S(a b:c.d-e_f=1 _g=2 h9=3) E(a)",
       "error: an XML element has more than 2 attributes",
       "S(a c.d-e_f=1 _g=2 h9=3) E(a)"},
  };
  XmlReadOptions strict_o, limit_o, local_o;
  strict_o.strict = true;
  limit_o.max_attributes_per_element = 2;
  local_o.name_mode = XmlNameMode::LocalName;
  for (const TagCase& c : cases) {
    EXPECT_EQ(render_events(c.input), c.lenient) << c.input;
    EXPECT_EQ(render_events(c.input, strict_o), c.strict) << c.input;
    EXPECT_EQ(render_events(c.input, limit_o), c.two_attributes) << c.input;
    EXPECT_EQ(render_events(c.input, local_o), c.local_names) << c.input;
  }
}

}  // namespace
}  // namespace loom::xml
