// Office Math XML: a table of equations read, written back and read again; the reader's
// defaults and limits; the writer's exact forms, kept XML and row numbering.

#include <gtest/gtest.h>

#include "builders.hpp"
#include "equations.hpp"
#include "loom/math/linear.hpp"
#include "loom/math/omml.hpp"

namespace {
using namespace mt;

Math read_one(std::string_view body) {
  auto m = omml_read_first_math(wrap_omath(body));
  EXPECT_TRUE(m) << (m ? "" : m.error().message());
  if (!m || !*m) return Math{};
  return **m;
}

TEST(MathOmml, EquationTableRoundTrips) {
  for (const auto& eq : equation_table()) {
    SCOPED_TRACE(eq.name);
    Math first = read_one(eq.omml);
    ASSERT_FALSE(first.nodes.empty());
    std::string written;
    omml_write(written, first.nodes);
    Math second = read_one(written);
    EXPECT_EQ(second.nodes, first.nodes) << written;
    EXPECT_EQ(unicodemath_string(first.nodes), eq.linear);
  }
}

TEST(MathOmml, KeptXmlIsTheElementAsWritten) {
  std::string xml = wrap_omath("<m:r><m:t>x</m:t></m:r>");
  Math m = read_one("<m:r><m:t>x</m:t></m:r>");
  EXPECT_EQ(m.omml, xml);
  EXPECT_TRUE(omml_is_kept_omath(m.omml));
}

TEST(MathOmml, ReaderDefaults) {
  Math d = read_one("<m:d/>");
  ASSERT_EQ(d.nodes.size(), 1u);
  const MDelim& delim = *d.nodes[0].get_if<MDelim>();
  EXPECT_EQ(delim.beg, U'(');
  EXPECT_EQ(delim.end, U')');
  EXPECT_EQ(delim.sep, U'|');
  EXPECT_TRUE(delim.grow);
  EXPECT_EQ(delim.elems.size(), 1u);
  EXPECT_FALSE(read_one("<m:d><m:dPr><m:begChr m:val=\"\"/></m:dPr><m:e/></m:d>").nodes[0].get_if<MDelim>()->beg);
  Math nary_math = read_one("<m:nary><m:e/></m:nary>");
  const MNary& n = *nary_math.nodes[0].get_if<MNary>();
  EXPECT_EQ(n.chr, U'∫');
  EXPECT_FALSE(n.lim_loc);
  EXPECT_TRUE(read_one("<m:r><m:rPr><m:sty m:val=\"b\"/></m:rPr></m:r>").nodes.empty());

  auto run = [&](std::string_view body) { return *read_one(body).nodes.at(0).get_if<MRun>(); };
  EXPECT_EQ(run("<m:r><m:rPr><m:sty m:val=\"bi\"/></m:rPr><m:t>x</m:t></m:r>").sty, Sty::boldItalic);
  EXPECT_FALSE(run("<m:r><m:rPr><m:sty m:val=\"B\"/></m:rPr><m:t>x</m:t></m:r>").sty);
  EXPECT_EQ(run("<m:r><m:rPr><m:scr m:val=\"double-struck\"/></m:rPr><m:t>x</m:t></m:r>").scr, Scr::doubleStruck);
  EXPECT_EQ(run("<m:r><m:rPr><m:scr m:val=\"roman\"/></m:rPr><m:t>x</m:t></m:r>").scr, Scr::roman);
  const char* wprops = "<w:rPr><w:rFonts w:ascii=\"Arial\"/><w:b/><w:i w:val=\"0\"/><w:sz w:val=\"24\"/></w:rPr>";
  MRun nor = run(std::string("<m:r><m:rPr><m:nor/></m:rPr>") + wprops + "<m:t>x</m:t></m:r>");
  EXPECT_EQ(nor.sty, Sty::bold);
  EXPECT_EQ(nor.font, "Arial");
  EXPECT_EQ(nor.size, 12.0f);
  MRun math_run = run(std::string("<m:r>") + wprops + "<m:t>x</m:t></m:r>");
  EXPECT_FALSE(math_run.sty);
  EXPECT_FALSE(math_run.font);
  EXPECT_FALSE(run("<m:r><w:rPr><w:sz w:val=\"4000\"/></w:rPr><m:t>x</m:t></m:r>").size);
  EXPECT_EQ(run("<m:r><w:rPr><w:rFonts w:ascii=\"Symbol\"/></w:rPr><m:t>ab</m:t></m:r>").text, "αβ");
  EXPECT_EQ(run("<m:r><w:sym w:font=\"Symbol\" w:char=\"F0B3\"/></m:r>").text, "≥");
  EXPECT_EQ(run("<m:r><m:rPr><m:brk m:alnAt=\"300\"/></m:rPr><m:t>x</m:t></m:r>").brk, 255);
  MRun drawing = run("<m:r><m:rPr><m:nor/></m:rPr><a:rPr sz=\"1200\" b=\"1\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
                     "<a:latin typeface=\"Calibri\"/></a:rPr><m:t>x</m:t></m:r>");
  EXPECT_EQ(drawing.size, 12.0f);
  EXPECT_EQ(drawing.color, (Rgb{255, 0, 0}));
  EXPECT_EQ(drawing.font, "Calibri");
  EXPECT_EQ(drawing.sty, Sty::bold);
  MRun wr = run("<w:r><w:t>if</w:t></w:r>");
  EXPECT_TRUE(wr.nor);
  EXPECT_EQ(wr.sty, Sty::plain);
}

TEST(MathOmml, StructureRules) {
  Math matrix_math = read_one(
      "<m:m><m:mPr><m:mcs><m:mc><m:mcPr><m:count m:val=\"0\"/><m:mcJc m:val=\"left\"/></m:mcPr></m:mc>"
      "<m:mc><m:mcPr><m:count m:val=\"100\"/></m:mcPr></m:mc></m:mcs></m:mPr><m:mr><m:e/></m:mr></m:m>");
  const MMatrix& m = *matrix_math.nodes[0].get_if<MMatrix>();
  ASSERT_EQ(m.col_jc.size(), 64u);
  EXPECT_EQ(m.col_jc[0], ColJc::left);
  EXPECT_EQ(m.col_jc[1], ColJc::center);
  EXPECT_EQ(read_one("<mc:AlternateContent><mc:Choice Requires=\"x\"><m:r><m:t>a</m:t></m:r></mc:Choice>"
                     "<mc:Fallback><m:r><m:t>b</m:t></m:r></mc:Fallback></mc:AlternateContent>").nodes,
            L({r("a")}));
  EXPECT_EQ(read_one("<w:del><m:r><m:t>a</m:t></m:r></w:del><w:ins><m:r><m:t>b</m:t></m:r></w:ins>").nodes, L({r("b")}));
  // 33 fractions, each in the numerator of the one before: cut at the equation depth budget, the
  // last level still made, empty.
  std::string body = "<m:r><m:t>x</m:t></m:r>";
  for (int i = 0; i < 33; ++i) body = "<m:f><m:num>" + body + "</m:num><m:den/></m:f>";
  Math deep = read_one(body);
  const MNode* n = &deep.nodes[0];
  int levels = 1;
  while (const MFrac* f = n->get_if<MFrac>()) {
    if (f->num.empty()) break;
    n = &f->num[0];
    ++levels;
  }
  EXPECT_EQ(levels, static_cast<int>(kMathMaxDepth));
  EXPECT_NE(n->get_if<MFrac>(), nullptr);
}

TEST(MathOmml, PartsSettingsAndJustification) {
  std::string part = std::string("<w:document ") + kNamespaces + "><w:body><w:p>" + wrap_omath("<m:r><m:t>a</m:t></m:r>", false) +
                     "<m:oMathPara><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr>" +
                     wrap_omath("<m:r><m:t>b</m:t></m:r>", false) + "</m:oMathPara>" +
                     "<m:oMathPara><m:oMathParaPr><m:jc m:val=\"Center\"/></m:oMathParaPr>" +
                     wrap_omath("<m:r><m:t>c</m:t></m:r>", false) + "</m:oMathPara></w:p></w:body></w:document>";
  auto eqs = omml_read_part(part);
  ASSERT_TRUE(eqs);
  ASSERT_EQ(eqs->size(), 3u);
  EXPECT_FALSE((*eqs)[0].display);
  EXPECT_TRUE((*eqs)[1].display);
  EXPECT_EQ((*eqs)[1].math.jc, Jc::left);
  EXPECT_EQ((*eqs)[2].math.jc, Jc::centerGroup);
  struct Case {
    std::string_view val;
    float points;
  };
  for (auto c : {Case{"1440", 72}, Case{"2in", 144}, Case{"5000pt", 1584}, Case{"-20", 72}, Case{"abc", 72}}) {
    auto p = omml_read_math_props(std::string("<m:mathPr ") + kNamespaces + "><m:wrapIndent m:val=\"" +
                                  std::string(c.val) + "\"/><m:brkBin m:val=\"repeat\"/></m:mathPr>");
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->wrapIndent, c.points) << c.val;
    EXPECT_EQ(p->brkBin, BrkBin::repeat);
  }
}

TEST(MathOmml, StreamingEntriesLeaveTheReaderAfterTheElement) {
  std::string doc = std::string("<w:p ") + kNamespaces + ">" + wrap_omath(R("a"), false) +
                    "<m:oMathPara><m:oMath>" + R("b") + "</m:oMath><m:oMathParaPr><m:jc m:val=\"right\"/></m:oMathParaPr>"
                    "</m:oMathPara><m:mathPr><m:wrapRight/></m:mathPr><w:r/></w:p>";
  loom::xml::XmlPullReader pull(omml_default_options(), doc);
  loom::xml::XmlEvent ev;
  std::vector<std::string> seen;
  while (true) {
    auto more = pull.next_into(ev);
    ASSERT_TRUE(more);
    if (!*more) break;
    if (ev.kind != loom::xml::XmlEventKind::Start) continue;
    seen.push_back(ev.name);
    if (ev.name == "m:oMath") {
      auto m = omml_read_math(pull, Jc::center);
      ASSERT_TRUE(m);
      EXPECT_EQ(m->nodes, L({r("a")}));
      EXPECT_EQ(m->jc, Jc::center);
    } else if (ev.name == "m:oMathPara") {
      auto para = omml_read_para(pull);
      ASSERT_TRUE(para);
      ASSERT_EQ(para->size(), 1u);
      EXPECT_EQ((*para)[0].jc, Jc::right);
    } else if (ev.name == "m:mathPr") {
      auto p = omml_read_math_props(pull);
      ASSERT_TRUE(p);
      EXPECT_TRUE(p->wrapRight);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"w:p", "m:oMath", "m:oMathPara", "m:mathPr", "w:r"}));
}

TEST(MathOmml, WriterForms) {
  auto w = [](MNode n) {
    std::string s;
    omml_write(s, L({std::move(n)}));
    return s;
  };
  const std::string ctrl =
      "<m:ctrlPr><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/><w:i/></w:rPr></m:ctrlPr>";
  const std::string run_x = "<m:r><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/></w:rPr>"
                            "<m:t xml:space=\"preserve\">x</m:t></m:r>";
  EXPECT_EQ(w(frac({}, {r("x")})), "<m:f><m:fPr>" + ctrl + "</m:fPr><m:num/><m:den>" + run_x + "</m:den></m:f>");
  MDelim d;
  d.beg.reset();
  d.grow = false;
  d.elems = {{}};
  EXPECT_EQ(w(MNode(d)), "<m:d><m:dPr><m:begChr m:val=\"\"/><m:sepChr m:val=\"\"/><m:grow m:val=\"0\"/>" + ctrl +
                             "</m:dPr><m:e/></m:d>");
  EXPECT_NE(w(nary(U'∑', {}, {}, {})).find("<m:chr m:val=\"∑\"/>"), std::string::npos);
  EXPECT_EQ(w(nary(U'∫', {}, {}, {})).find("<m:chr"), std::string::npos);
  std::string m = w(MNode(MMatrix{{{{r("a")}, {r("b")}}, {{r("c")}, {r("d")}, {r("e")}}}, {ColJc::left}}));
  EXPECT_NE(m.find("<m:mcJc m:val=\"left\"/></m:mcPr></m:mc><m:mc><m:mcPr><m:count m:val=\"1\"/><m:mcJc m:val=\"center\"/>"
                   "</m:mcPr></m:mc><m:mc><m:mcPr><m:count m:val=\"1\"/><m:mcJc m:val=\"center\"/></m:mcPr></m:mc></m:mcs>"),
            std::string::npos);
  EXPECT_NE(m.find("b</m:t></m:r></m:e><m:e/></m:mr>"), std::string::npos);
  MMatrix wide;
  wide.rows.emplace_back(70, MList{});
  std::string ws = w(MNode(wide));
  std::size_t mcs = 0, es = 0;
  for (std::size_t p = 0; (p = ws.find("<m:mc>", p)) != std::string::npos; ++p) ++mcs;
  for (std::size_t p = 0; (p = ws.find("<m:e/>", p)) != std::string::npos; ++p) ++es;
  EXPECT_EQ(mcs, 64u);
  EXPECT_EQ(es, 64u);

  MRun nor;
  nor.text = "a<&\f";
  nor.nor = true;
  nor.sty = Sty::bold;
  nor.font = "Arial";
  nor.size = 11;
  EXPECT_EQ(w(MNode(nor)), "<m:r><m:rPr><m:nor/></m:rPr><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:b/>"
                           "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr><m:t xml:space=\"preserve\">a&lt;&amp;</m:t></m:r>");
  nor.nor = false;
  nor.size = 0.5f;
  EXPECT_EQ(w(MNode(nor)), "<m:r><m:rPr><m:sty m:val=\"b\"/></m:rPr><w:rPr><w:rFonts w:ascii=\"Cambria Math\" "
                           "w:hAnsi=\"Cambria Math\"/><w:sz w:val=\"2\"/><w:szCs w:val=\"2\"/></w:rPr>"
                           "<m:t xml:space=\"preserve\">a&lt;&amp;</m:t></m:r>");

  std::string pr;
  omml_write_math_pr(pr, MathProps{});
  EXPECT_EQ(pr, "<m:mathPr><m:brkBin m:val=\"before\"/><m:brkBinSub m:val=\"--\"/><m:wrapIndent m:val=\"1440\"/></m:mathPr>");
  pr.clear();
  omml_write_math_pr(pr, MathProps{BrkBin::after, BrkBinSub::plusMinus, -5, false});
  EXPECT_NE(pr.find("<m:wrapIndent m:val=\"0\"/>"), std::string::npos);
  pr.clear();
  omml_write_math_pr(pr, MathProps{BrkBin::after, BrkBinSub::plusMinus, 10, true});
  EXPECT_EQ(pr.find("wrapIndent"), std::string::npos);
}

TEST(MathOmml, KeptXmlAndColour) {
  const std::string red_run = "<m:r><w:rPr><w:color w:val=\"FF0000\"/></w:rPr><m:t>x</m:t></m:r>";
  auto m = omml_read_first_math(wrap_omath(red_run));
  ASSERT_TRUE(m && *m);
  Math math = **m;
  std::optional<Rgb> color = math.take_common_color();
  ASSERT_EQ(color, (Rgb{255, 0, 0}));
  std::string out;
  omml_write_equation(out, "", false, math, color);
  EXPECT_EQ(out, math.omml);
  out.clear();
  omml_write_equation(out, "", false, math, Rgb{0, 0, 255});
  EXPECT_NE(out, math.omml);
  EXPECT_NE(out.find("<w:color w:val=\"0000FF\"/>"), std::string::npos);
  // Display form with justification.
  out.clear();
  math.jc = Jc::right;
  omml_write_equation(out, "", true, math, color);
  EXPECT_TRUE(out.starts_with("<m:oMathPara><m:oMathParaPr><m:jc m:val=\"right\"/></m:oMathParaPr><m:oMath"));

  EXPECT_TRUE(omml_is_kept_omath("<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>"));
  EXPECT_FALSE(omml_is_kept_omath("<m:oMathPara><m:oMath/></m:oMathPara>"));
  EXPECT_FALSE(omml_is_kept_omath("<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>\n"));
  EXPECT_FALSE(omml_is_kept_omath("<m:oMath><q:r/></m:oMath>"));
  EXPECT_TRUE(omml_is_kept_omath("<m:oMath xmlns:q=\"urn:q\"><q:r/></m:oMath>"));
  EXPECT_FALSE(omml_is_kept_omath("<m:oMath><m:r></m:oMath>"));
  EXPECT_FALSE(omml_is_kept_omath("<m:oMath/><m:oMath/>"));
  // An equation without nodes is written from its linear text.
  out.clear();
  Math empty;
  omml_write_equation(out, "a/b", false, empty, std::nullopt);
  EXPECT_NE(out.find("<m:f>"), std::string::npos);
}

TEST(MathOmml, RowNumbering) {
  Math m;
  m.nodes = {MNode(MEqArr{{{r("a#")}, {r("x#")}, {r("y#z")}}})};
  uint32_t counter = 4;
  auto numbered = omml_number_rows(m, true, counter);
  ASSERT_TRUE(numbered);
  EXPECT_EQ(counter, 7u);
  const MEqArr& a = *numbered->nodes[0].get_if<MEqArr>();
  EXPECT_EQ(a.rows[0].size(), 2u);
  EXPECT_EQ(a.rows[0][1].get_if<MDelim>()->elems[0], L({r("5")}));
  EXPECT_EQ(a.rows[1][1].get_if<MDelim>()->elems[0], L({r("6")}));
  EXPECT_EQ(a.rows[2].size(), 1u);
  EXPECT_FALSE(omml_number_rows(m, false, counter));
  std::string out;
  omml_write(out, numbered->nodes);
  EXPECT_NE(out.find("<m:maxDist m:val=\"1\"/>"), std::string::npos);
}

TEST(MathOmml, HostileInputEndsInAResultOrAnError) {
  // 10,000 nested fractions: the XML reader's depth bound, or with a larger bound the reader's
  // own 64 levels, without recursion beyond them.
  std::string open, close;
  for (int i = 0; i < 10000; ++i) {
    open += "<m:f><m:num>";
    close += "</m:num></m:f>";
  }
  std::string xml = wrap_omath(open + close);
  auto refused = omml_read_first_math(xml);
  EXPECT_FALSE(refused);
  auto options = omml_default_options();
  options.max_depth = 100000;
  auto bounded = omml_read_first_math(xml, options);
  ASSERT_TRUE(bounded && *bounded);
  EXPECT_EQ((*bounded)->nodes.size(), 1u);
  // One megabyte of one token.
  std::string big(1 << 20, 'x');
  auto one = omml_read_first_math(wrap_omath("<m:r><m:t>" + big + "</m:t></m:r>"));
  ASSERT_TRUE(one && *one);
  EXPECT_EQ((*one)->nodes[0].get_if<MRun>()->text.size(), big.size());
  // Unbalanced markup: read as far as it goes, or refused when end tags are checked.
  auto open_only = omml_read_part("<m:oMath><m:f><m:num><m:r><m:t>x</m:t>");
  ASSERT_TRUE(open_only);
  EXPECT_EQ(open_only->size(), 1u);
  auto strict = omml_default_options();
  strict.check_end_tags = true;
  EXPECT_FALSE(omml_read_part("<m:oMath><m:r><m:t>x</m:t>", strict));
  EXPECT_FALSE(omml_read_part("<m:oMath></m:r></m:oMath>", strict));
}

}  // namespace
