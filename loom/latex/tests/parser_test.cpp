#include <gtest/gtest.h>

#include "loom/flow/text.hpp"
#include "loom/latex/reader.hpp"

namespace {

using namespace loom::flow;
using loom::latex::latex_parse_flow;

const FlowParagraph& para(const FlowDocument& d, std::size_t i) { return *d.blocks.at(i).para(); }

TEST(LatexParser, HeadingsStylesAndTitle) {
  auto d = latex_parse_flow(
      "\\documentclass{article}\\usepackage{x}\\title{The title}\\author{Me}\n\\begin{document}\n\\maketitle\n"
      "\\section{One}\nPlain \\textbf{bold \\emph{both}} ``quoted'' --- dash \\'e\\\"o.\n\n"
      "\\subsection*{Two}\\href{http://a.example}{link}~\\url{http://b.example}\n\\end{document}\nafter end");
  ASSERT_EQ(d.blocks.size(), 6u) << flow_blocks_text(d.blocks);
  EXPECT_EQ(d.title, "The title");
  EXPECT_EQ(para(d, 0).kind, FlowParaKind::Title);
  EXPECT_EQ(flow_paragraph_plain_text(para(d, 1)), "Me");
  EXPECT_EQ(para(d, 2).kind, FlowParaKind::Heading);
  EXPECT_EQ(para(d, 2).heading_level, 1);
  const FlowParagraph& p = para(d, 3);
  EXPECT_EQ(flow_paragraph_plain_text(p), "Plain bold both \u201Cquoted\u201D \u2014 dash \u00E9\u00F6.");
  const auto* both = p.inlines.at(2).get_if<inl::Text>();
  ASSERT_TRUE(both);
  EXPECT_EQ(both->text, "both");
  EXPECT_TRUE(both->style.is_bold() && both->style.is_italic());
  EXPECT_EQ(para(d, 4).heading_level, 2);
  EXPECT_EQ(flow_paragraph_plain_text(para(d, 5)), "link\u00A0http://b.example") << "text after \\end{document} is not read";
  const auto* link = para(d, 5).inlines.at(0).get_if<inl::Text>();
  ASSERT_TRUE(link && link->style.link);
  EXPECT_EQ(**link->style.link, "http://a.example");
}

TEST(LatexParser, ListsNotesMathAndVerbatim) {
  auto d = latex_parse_flow(
      "\\begin{enumerate}\\item one\\footnote{note}\n\\item two\n\\begin{itemize}\\item inner\\end{itemize}"
      "\\end{enumerate}\nMath $x^2$ and\n\\begin{verbatim}\ncode 1\ncode 2\n\\end{verbatim}\nend \\verb|v|");
  ASSERT_GE(d.blocks.size(), 7u);
  const FlowParagraph& one = para(d, 0);
  ASSERT_TRUE(one.list);
  EXPECT_TRUE(one.list->ordered);
  EXPECT_EQ(one.list->start, 1u);
  EXPECT_TRUE(std::any_of(one.inlines.begin(), one.inlines.end(), [](const auto& i) { return i.template get_if<inl::NoteRef>(); }));
  EXPECT_EQ(para(d, 1).list->start, 2u);
  ASSERT_TRUE(para(d, 2).list);
  EXPECT_FALSE(para(d, 2).list->ordered);
  EXPECT_EQ(para(d, 2).list->level, 1);
  const FlowParagraph& math = para(d, 3);
  EXPECT_FALSE(math.list);
  const auto* eq = math.inlines.at(1).get_if<inl::Equation>();
  ASSERT_TRUE(eq);
  EXPECT_FALSE(eq->text.empty());
  EXPECT_EQ(para(d, 4).kind, FlowParaKind::Code);
  EXPECT_EQ(flow_paragraph_plain_text(para(d, 5)), "code 2");
  const auto* v = para(d, 6).inlines.back().get_if<inl::Text>();
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->style.monospace);
}

TEST(LatexParser, TabularWithSpansAndShading) {
  auto d = latex_parse_flow(
      "\\begin{tabular}{|l|c|r|}\\hline\n\\multicolumn{2}{c|}{wide} & x \\\\\n"
      "\\multirow{2}{*}{tall} & \\cellcolor[HTML]{FF0000} red & y\\\\\n & b & c \\\\ \\hline\n\\end{tabular}");
  ASSERT_EQ(d.blocks.size(), 1u);
  const FlowTable* t = d.blocks[0].table();
  ASSERT_TRUE(t);
  ASSERT_EQ(t->rows.size(), 3u);
  EXPECT_EQ(t->rows[0].cells.at(0).col_span, 2u);
  EXPECT_EQ(flow_blocks_text(t->rows[0].cells[0].blocks), "wide");
  EXPECT_EQ(t->rows[1].cells.at(0).row_span, 2u);
  EXPECT_EQ(t->rows[1].cells.at(1).shading, (Rgb{255, 0, 0}));
  EXPECT_EQ(flow_blocks_text(t->rows[1].cells[1].blocks), "red");
  EXPECT_TRUE(t->rows[2].cells.at(0).merged_from_above);
}

TEST(LatexParser, HostileInputEndsAsDocuments) {
  // Groups far past the depth limit keep their text.
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "\\textbf{";
  deep += "core";
  for (int i = 0; i < 200; ++i) deep += "}";
  EXPECT_EQ(flow_blocks_text(latex_parse_flow(deep).blocks), "core");
  // Unterminated math and verbatim, \verb at the very end, a 10,000-column layout argument.
  for (std::string_view src : {"text $unterminated", "\\begin{verbatim}\nnever ends", "tail \\verb", "\\verb|",
                               "\\begin{tabular}{" , "\\begin{itemize}\\item x", "}}}{{{", "\\end{document}"}) {
    auto d = latex_parse_flow(src);
    EXPECT_FALSE(d.blocks.empty()) << src;
  }
  // A "[" after \item that never closes stays text instead of swallowing the document.
  auto open = latex_parse_flow("\\begin{itemize}\\item [not closed\n\n\\item b\\end{itemize}");
  EXPECT_EQ(flow_blocks_text(open.blocks), "[not closed\nb");
  std::string wide = "\\begin{tabular}{" + std::string(10000, 'c') + "}";
  for (int i = 0; i < 100; ++i) wide += "a&";
  wide += "z\\end{tabular}";
  auto w = latex_parse_flow(wide);
  const FlowTable* t = w.blocks.at(0).table();
  ASSERT_TRUE(t);
  EXPECT_LE(t->rows.at(0).cells.size(), loom::latex::kMaxColumns);
}

}  // namespace
