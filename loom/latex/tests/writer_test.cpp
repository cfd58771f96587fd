#include <gtest/gtest.h>

#include "loom/flow/to_wordmodel.hpp"
#include "loom/latex/reader.hpp"
#include "loom/latex/writer.hpp"

namespace {

using namespace loom::latex;

std::string export_of(std::string_view latex) { return latex_export(latex_import_text(latex)); }

std::string body_of(const std::string& tex) {
  const std::size_t a = tex.find("\\begin{document}\n\n");
  const std::size_t b = tex.rfind("\n\n\\end{document}\n");
  return a == std::string::npos || b == std::string::npos ? tex : tex.substr(a + 18, b - a - 18);
}

TEST(LatexWriterEscaping, TextAndTargets) {
  const std::pair<const char*, const char*> cases[] = {
      {"50% & $5 #1 a_b", "50\\% \\& \\$5 \\#1 a\\_b"},
      {"a\tb", "a\\quad{}b"},
      {"a\nb", "a\\\\\nb"},
      {"\nb", "\\mbox{}\\\\\nb"},
      {"a  b", "a \\ b"},
      {"''--", "'{}'-{}-"},
      {"[x] y[z]", "{[}x] y[z]"},
      {"<>\\^`{|}~", "\\textless{}\\textgreater{}\\textbackslash{}\\textasciicircum{}\\textasciigrave{}\\{\\textbar{}\\}"
                     "\\textasciitilde{}"},
      {"a\u00A0b\x01", "a~b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(latex_escape_text(in), out) << in;
  EXPECT_EQ(latex_escape_target("a#b%c\\{}^^^d\x01"), "a\\#b\\%c\\\\\\{\\}^d");
}

TEST(LatexWriterDocument, PreambleFlagsAndInformation) {
  const std::string plain = latex_export(loom::flow::flow_to_wordmodel({}));
  EXPECT_EQ(plain.substr(plain.find('\n') + 1),
            "\\documentclass{article}\n\\usepackage[T1]{fontenc}\n\\usepackage{hyperref}\n\n\\begin{document}\n\n\n\n"
            "\\end{document}\n");
  EXPECT_TRUE(plain.starts_with("% Written by Penloom"));
  const std::string all = export_of("\\sout{s} \\textcolor{red}{r} $x$ "
                                    "\\begin{tabular}{ll}\\multirow{2}{*}{m} & a\\\\ & b\\end{tabular}");
  for (const char* line : {"\\usepackage[normalem]{ulem}\n\\usepackage[table]{xcolor}\n\\usepackage{multirow}\n"
                           "\\usepackage{amsmath}\n\\usepackage{amssymb}\n\\usepackage{hyperref}\n"})
    EXPECT_NE(all.find(line), std::string::npos) << all;
  loom::flow::FlowDocument info;
  info.title = "50% & more";
  info.keywords = "  a, b  ";
  const std::string with_info = latex_export(loom::flow::flow_to_wordmodel(info));
  EXPECT_NE(with_info.find("\\hypersetup{pdftitle={50\\% \\& more}, pdfkeywords={a, b}}\n"), std::string::npos)
      << with_info;
}

TEST(LatexWriterBlocks, HeadingsListsVerbatimAndTables) {
  const std::string b = body_of(export_of(
      "\\subsection{Results}\n\\begin{itemize}\\item A\\begin{itemize}\\item B\\end{itemize}\\item C\\end{itemize}\n"
      "\\begin{verbatim}\nx = 1\n\\end{verbatim}\n"
      "\\begin{tabular}{|l|l|}a & b \\\\ c & d\\end{tabular}"));
  EXPECT_NE(b.find("\\subsection*{Results}\n\n"), std::string::npos) << b;
  EXPECT_NE(b.find("\\begin{itemize}\n  \\item A\n  \\begin{itemize}\n    \\item B\n  \\end{itemize}\n  \\item C\n"
                   "\\end{itemize}\n\n"),
            std::string::npos)
      << b;
  EXPECT_NE(b.find("\\begin{verbatim}\nx = 1\n\\end{verbatim}\n\n"), std::string::npos) << b;
  EXPECT_NE(b.find("\\noindent\\begin{tabular}{|p{160.5pt}|p{160.5pt}|}\n\\hline\na & b \\\\\n\\hline\nc & d \\\\\n\\hline\n"
                   "\\end{tabular}"),
            std::string::npos)
      << b;
}

TEST(LatexWriterRoundTrip, WrittenLatexReadsBackWithItsStructure) {
  const std::string src =
      "\\section{Head}\nText with \\textbf{bold} and a note\\footnote{the note}.\n\n"
      "\\begin{enumerate}\\item one\\item two\\end{enumerate}\n"
      "\\begin{tabular}{ll}\\multicolumn{2}{l}{wide}\\\\ \\cellcolor[HTML]{00FF00}g & h\\end{tabular}";
  const auto first = latex_parse_flow(src);
  const auto second = latex_parse_flow(latex_export(latex_import_text(src)));
  auto count = [](const loom::flow::FlowDocument& d, auto pred) {
    return std::count_if(d.blocks.begin(), d.blocks.end(), pred);
  };
  auto headings = [](const auto& b) { return b.para() && b.para()->kind == loom::flow::FlowParaKind::Heading; };
  auto items = [](const auto& b) { return b.para() && b.para()->list.has_value(); };
  auto tables = [](const auto& b) { return b.table() != nullptr; };
  EXPECT_EQ(count(second, headings), count(first, headings));
  EXPECT_EQ(count(second, items), count(first, items));
  EXPECT_EQ(count(second, tables), 1);
  const auto* t = std::find_if(second.blocks.begin(), second.blocks.end(), tables)->table();
  EXPECT_EQ(t->rows.at(0).cells.at(0).col_span, 2u);
  EXPECT_EQ(t->rows.at(1).cells.at(0).shading, (loom::flow::Rgb{0, 255, 0}));
}

}  // namespace
