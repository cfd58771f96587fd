// The built-in style names that Word reserves, with the type each requires.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "definition_readers.hpp"

namespace penloom::validate {

namespace {

std::vector<std::pair<std::string, std::string_view>> build_reserved_names() {
  std::vector<std::pair<std::string, std::string_view>> t;
  auto add = [&](std::string name, std::string_view type) { t.emplace_back(std::move(name), type); };
  auto numbered = [&](const std::string& stem, int from, int to, std::string_view type) {
    for (int i = from; i <= to; ++i) add(stem + " " + std::to_string(i), type);
  };
  for (const char* n : {"annotation reference", "book title", "default paragraph font", "emphasis", "endnote reference",
                        "followedhyperlink", "footnote reference", "html acronym", "html cite", "html code",
                        "html definition", "html keyboard", "html sample", "html typewriter", "html variable", "hyperlink",
                        "intense emphasis", "intense reference", "line number", "page number", "placeholder text", "strong",
                        "subtle emphasis", "subtle reference"}) {
    add(n, "character");
  }
  for (const char* n : {"no list", "outline list 1", "outline list 2", "outline list 3"}) add(n, "numbering");
  add("normal table", "table");
  add("table grid", "table");
  numbered("table grid", 1, 8, "table");
  numbered("table 3d effects", 1, 3, "table");
  numbered("table classic", 1, 4, "table");
  numbered("table colorful", 1, 3, "table");
  numbered("table columns", 1, 5, "table");
  add("table contemporary", "table");
  add("table elegant", "table");
  numbered("table list", 1, 8, "table");
  add("table professional", "table");
  numbered("table simple", 1, 3, "table");
  numbered("table subtle", 1, 2, "table");
  add("table theme", "table");
  numbered("table web", 1, 3, "table");
  for (const char* family : {"light shading", "light list", "light grid", "medium shading 1", "medium shading 2",
                             "medium list 1", "medium list 2", "medium grid 1", "medium grid 2", "medium grid 3",
                             "dark list", "colorful shading", "colorful list", "colorful grid"}) {
    add(family, "table");
    numbered(std::string(family) + " accent", 1, 6, "table");
  }
  for (const char* n : {"annotation subject", "annotation text", "balloon text", "bibliography", "block text", "body text",
                        "body text 2", "body text 3", "body text first indent", "body text first indent 2",
                        "body text indent", "body text indent 2", "body text indent 3", "caption", "closing", "date",
                        "document map", "e-mail signature", "endnote text", "envelope address", "envelope return", "footer",
                        "footnote text", "header", "html address", "html bottom of form", "html preformatted",
                        "html top of form", "index heading", "intense quote", "list", "list bullet", "list continue",
                        "list number", "list paragraph", "macro", "message header", "no spacing", "normal", "normal (web)",
                        "normal indent", "note heading", "plain text", "quote", "revision", "salutation", "signature",
                        "subtitle", "table of authorities", "table of figures", "title", "toa heading", "toc heading"}) {
    add(n, "paragraph");
  }
  numbered("heading", 1, 9, "paragraph");
  numbered("index", 1, 9, "paragraph");
  numbered("toc", 1, 9, "paragraph");
  numbered("list", 2, 5, "paragraph");
  numbered("list bullet", 2, 5, "paragraph");
  numbered("list continue", 2, 5, "paragraph");
  numbered("list number", 2, 5, "paragraph");
  std::sort(t.begin(), t.end());
  return t;
}

const std::vector<std::pair<std::string, std::string_view>>& reserved_names() {
  static const auto table = build_reserved_names();
  return table;
}

}  // namespace

std::size_t reserved_style_name_count() { return reserved_names().size(); }

std::optional<std::string_view> reserved_style_type(std::string_view lower_name) {
  const auto& t = reserved_names();
  const auto it = std::lower_bound(t.begin(), t.end(), lower_name,
                                   [](const auto& row, std::string_view key) { return row.first < key; });
  if (it == t.end() || it->first != lower_name) return std::nullopt;
  return it->second;
}

}  // namespace penloom::validate
