#pragma once
// Helpers of the layout tests: a font database of the compiled-in faces only (so every machine
// chooses the same faces), small documents built in code, and expected widths computed from the
// faces' own advance tables.

#include <string>
#include <string_view>
#include <vector>

#include <penloom/doc/document.hpp>
#include <penloom/fonts/font_database.hpp>
#include <penloom/layout/lines.hpp>

namespace penloom::layout::testing {

fonts::FontDatabase& test_db();

// A run format in this family and size (points).
doc::CharProps run_format(std::string family = "Source Sans 3", float size = 10);

// A paragraph of one run.
doc::Paragraph make_para(std::string_view text, const doc::CharProps& props = run_format());
// A paragraph of several runs: (text, format) pairs.
doc::Paragraph make_para_runs(const std::vector<std::pair<std::string, doc::CharProps>>& runs);

// A document whose body holds these paragraphs.
doc::Document make_doc(std::vector<doc::Paragraph> paras);

// The paragraph laid out at a width with the test database.
ParaLayout lay(const doc::Paragraph& p, float width, const doc::Document* d = nullptr,
               std::optional<ListLabel> label = std::nullopt);

// The advance of `text` shaped alone in the face the database gives for the family, at the size
// (points): the width the text's items must add up to. The built-in Normal style kerns from 1 pt.
float face_width(std::string_view family, float size, std::string_view text, bool kerning = true,
                 bool bold = false);

// The text of the items of a line.
std::string line_text(const doc::Paragraph& p, const ParaLayout& pl, size_t line);

}  // namespace penloom::layout::testing
