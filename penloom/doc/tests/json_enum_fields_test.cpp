// Enumeration fields of equations, drawing objects, inline objects and controls as the
// document's JSON form writes them: the names, and when a field is left out or written as null.

#include "json_conformance_test_util.hpp"
#include "penloom/doc/content_json.hpp"

namespace penloom::doc {
namespace {

using conformance::From;

std::string object(std::string_view json) { return conformance::run<InlineObject>(From::text, json); }

struct Row {
  const char* what;
  std::string input;
  std::string written;  // "ok <compact>" or "err <message>"
};

TEST(DocJsonEnumFields, EquationEnumerations) {
  const std::string eq = R"({"type":"equation","linear":"x","display":true,"math":)";
  const Row rows[] = {
      {"centerGroup left out", eq + R"({"nodes":[{"t":"run","text":"x"}],"jc":"centerGroup"}})",
       "ok " + eq + R"({"nodes":[{"t":"run","text":"x"}]}})"},
      {"jc left written", eq + R"({"nodes":[{"t":"run","text":"x"}],"jc":"left"}})",
       "ok " + eq + R"({"nodes":[{"t":"run","text":"x"}],"jc":"left"}})"},
      {"unset sty left out", eq + R"({"nodes":[{"t":"run","text":"x"}]}})",
       "ok " + eq + R"({"nodes":[{"t":"run","text":"x"}]}})"},
      {"sty written", eq + R"({"nodes":[{"t":"run","text":"x","sty":"boldItalic"}]}})",
       "ok " + eq + R"({"nodes":[{"t":"run","text":"x","sty":"boldItalic"}]}})"},
  };
  for (const Row& r : rows) EXPECT_EQ(object(r.input), r.written) << r.what;

  // An n-ary node always has "lim_loc": null when unset, the name otherwise.
  for (const char* loc : {"null", "\"undOvr\"", "\"subSup\""}) {
    const std::string out =
        object(eq + R"({"nodes":[{"t":"nary","chr":"∑","e":[],"lim_loc":)" + std::string(loc) + "}]}}");
    EXPECT_NE(out.find(R"("lim_loc":)" + std::string(loc)), std::string::npos) << out;
  }
  const std::string unset = object(eq + R"({"nodes":[{"t":"nary","chr":"∑","e":[]}]}})");
  EXPECT_NE(unset.find(R"("lim_loc":null)"), std::string::npos) << unset;
}

TEST(DocJsonEnumFields, DrawingAndObjectEnumerations) {
  const std::string shape = R"({"type":"shape","kind":"curvedConnector","w":1.0,"h":1.0})";
  const std::string shape_out = object(shape);
  EXPECT_TRUE(shape_out.starts_with(R"(ok {"type":"shape","kind":"curvedConnector",)")) << shape_out;

  const Row rows[] = {
      {"ruby align", R"({"type":"ruby","base":"b","ruby":"r","align":"rightVertical","size":1,"raise":2,"base_size":3})",
       R"(ok {"type":"ruby","base":"b","ruby":"r","align":"rightVertical","size":1.0,"raise":2.0,"base_size":3.0})"},
      {"ruby align case", R"({"type":"ruby","base":"b","ruby":"r","align":"Center","size":1,"raise":2,"base_size":3})",
       "err unknown variant `Center`, expected one of `center`, `distributeLetter`, `distributeSpace`, `left`, "
       "`right`, `rightVertical` at line 1 column 87"},
      {"positional tab", R"({"type":"positionalTab","align":"center","relative_to":"indent","leader":"dot"})",
       R"(ok {"type":"positionalTab","align":"center","relative_to":"indent","leader":"dot"})"},
      {"note kind", R"({"type":"noteRef","kind":"endnote","id":3,"custom":""})",
       R"(ok {"type":"noteRef","kind":"endnote","id":3,"custom":""})"},
      {"graphic kind", R"({"type":"graphic","w":1,"h":1,"graphic":{"kind":"ink","items":[],"w":2,"h":3}})",
       R"(ok {"type":"graphic","w":1.0,"h":1.0,"alt":"","float":)"},
  };
  for (const Row& r : rows) {
    const std::string out = object(r.input);
    if (std::string_view(r.what) == "graphic kind") {
      EXPECT_TRUE(out.starts_with(r.written)) << out;
      EXPECT_TRUE(out.ends_with(R"("graphic":{"kind":"ink","items":[],"w":2.0,"h":3.0}})")) << out;
    } else {
      EXPECT_EQ(out, r.written) << r.what;
    }
  }
}

}  // namespace
}  // namespace penloom::doc
