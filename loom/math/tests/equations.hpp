#pragma once
// A table of equations in Office Math XML with their linear text, shared by the format tests.

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kNamespaces =
    "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";

inline std::string wrap_omath(std::string_view body, bool with_namespaces = true) {
  return std::string("<m:oMath") + (with_namespaces ? std::string(" ") + kNamespaces : "") + ">" + std::string(body) +
         "</m:oMath>";
}

struct TableEquation {
  std::string_view name;
  std::string omml;    // the content of one m:oMath
  std::string linear;  // its linear text
};

inline std::string R(std::string_view t) { return "<m:r><m:t>" + std::string(t) + "</m:t></m:r>"; }
inline std::string P(std::string_view t) {
  return "<m:r><m:rPr><m:sty m:val=\"p\"/></m:rPr><m:t>" + std::string(t) + "</m:t></m:r>";
}
inline std::string el(std::string_view name, std::string_view content) {
  return "<" + std::string(name) + ">" + std::string(content) + "</" + std::string(name) + ">";
}

inline std::vector<TableEquation> equation_table() {
  return {
      {"fraction", el("m:f", el("m:num", R("a+b")) + el("m:den", R("2"))), "(a+b)/2"},
      {"skewed fraction", el("m:f", "<m:fPr><m:type m:val=\"skw\"/></m:fPr>" + el("m:num", R("1")) + el("m:den", R("2"))),
       "1\u20442"},
      {"linear fraction", el("m:f", "<m:fPr><m:type m:val=\"lin\"/></m:fPr>" + el("m:num", R("x")) + el("m:den", R("y"))),
       "x\u2215y"},
      {"fraction without bar",
       el("m:f", "<m:fPr><m:type m:val=\"noBar\"/></m:fPr>" + el("m:num", R("n")) + el("m:den", R("k"))), "n\u00A6k"},
      {"superscript", el("m:sSup", el("m:e", R("x")) + el("m:sup", R("2"))), "x^2"},
      {"subscript", el("m:sSub", el("m:e", R("a")) + el("m:sub", R("ij"))), "a_ij"},
      {"both scripts", el("m:sSubSup", el("m:e", R("x")) + el("m:sub", R("i")) + el("m:sup", R("2"))), "x_i^2"},
      {"prescripts", el("m:sPre", el("m:sub", R("a")) + el("m:sup", R("b")) + el("m:e", R("X"))), "_a^b\u2592X"},
      {"square root", el("m:rad", "<m:radPr><m:degHide/></m:radPr><m:deg/>" + el("m:e", R("x"))), "\u221Ax"},
      {"cube root", el("m:rad", el("m:deg", R("3")) + el("m:e", R("x+1"))), "\u221A(3&x+1)"},
      {"sum with limits",
       el("m:nary", "<m:naryPr><m:chr m:val=\"\u2211\"/><m:limLoc m:val=\"undOvr\"/></m:naryPr>" + el("m:sub", R("i=1")) +
                        el("m:sup", R("n")) + el("m:e", el("m:sSup", el("m:e", R("i")) + el("m:sup", R("2"))))),
       "\u2211_(i=1)^n\u2592(i^2)"},
      {"integral", el("m:nary", el("m:sub", R("0")) + el("m:sup", R("1")) + el("m:e", R("f(x)dx"))),
       "\u222B_0^1\u2592(f(x)dx)"},
      {"parentheses with separator", el("m:d", el("m:e", R("a")) + el("m:e", R("b"))), "(a\u2502b)"},
      {"brackets",
       el("m:d", "<m:dPr><m:begChr m:val=\"[\"/><m:endChr m:val=\"]\"/></m:dPr>" + el("m:e", R("x"))), "[x]"},
      {"opening brace alone",
       el("m:d", "<m:dPr><m:begChr m:val=\"{\"/><m:endChr m:val=\"\"/><m:grow m:val=\"0\"/></m:dPr>" + el("m:e", R("x"))),
       "\u251C{x\u2524"},
      {"matrix",
       el("m:m", "<m:mPr><m:mcs><m:mc><m:mcPr><m:count m:val=\"2\"/><m:mcJc m:val=\"right\"/></m:mcPr></m:mc></m:mcs></m:mPr>" +
                     el("m:mr", el("m:e", R("a")) + el("m:e", R("b"))) + el("m:mr", el("m:e", R("c")) + el("m:e", R("d")))),
       "\u25A0(a&b@c&d)"},
      {"accent", el("m:acc", "<m:accPr><m:chr m:val=\"\u20D7\"/></m:accPr>" + el("m:e", R("v"))), "v\u20D7"},
      {"overbar", el("m:bar", "<m:barPr><m:pos m:val=\"top\"/></m:barPr>" + el("m:e", R("z"))), "\u00AFz"},
      {"border box",
       el("m:borderBox", "<m:borderBoxPr><m:hideTop/><m:strikeBLTR/></m:borderBoxPr>" + el("m:e", R("E"))), "\u25ADE"},
      {"box", el("m:box", el("m:e", R("x"))), "\u25A1x"},
      {"group character", el("m:groupChr", el("m:e", R("a+b"))), "\u23DF(a+b)"},
      {"function", el("m:func", el("m:fName", P("sin")) + el("m:e", R("x"))), "sin\u2061x"},
      {"lower limit", el("m:limLow", el("m:e", P("lim")) + el("m:lim", R("n\u2192\u221E"))), "lim\u252C(n\u2192\u221E)"},
      {"text run",
       R("x") + "<m:r><m:rPr><m:nor/></m:rPr><w:rPr><w:rFonts w:ascii=\"Times New Roman\"/><w:i/></w:rPr>"
                "<m:t xml:space=\"preserve\"> if </m:t></m:r>",
       "x if "},
      {"alignment", el("m:eqArr", el("m:e", R("a&=b")) + el("m:e", R("c&=d"))), "\u2588(a&=b@c&=d)"},
      {"phantom", el("m:phant", "<m:phantPr><m:show m:val=\"0\"/><m:zeroWid/></m:phantPr>" + el("m:e", R("x"))),
       "\u27E1x"},
      {"script then letter", el("m:sSup", el("m:e", R("x")) + el("m:sup", R("2"))) + R("y"), "x^2 y"},
      {"coloured, sized and styled runs",
       "<m:r><m:rPr><m:scr m:val=\"fraktur\"/><m:sty m:val=\"b\"/></m:rPr><w:rPr><w:color w:val=\"00AA00\"/>"
       "<w:sz w:val=\"28\"/></w:rPr><m:t>g</m:t></m:r>",
       "g"},
  };
}
