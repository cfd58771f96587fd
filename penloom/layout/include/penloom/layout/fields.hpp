#pragma once
// Field results that depend on where text lands: page numbers, page counts, section numbers,
// page references and style references, formatted in the field's number format and then through
// its capitalisation switches. Everything here is a pure function of its arguments; the page
// pass fills a `FieldContext` for each page and the line builder asks for each simple field.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "penloom/doc/number_format.hpp"

namespace penloom::doc {
struct Document;
}

namespace penloom::layout {

// The page a bookmark starts on, as displayed there.
struct BookmarkPage {
  int32_t number = 1;
  doc::NumFormat format = doc::NumFormat::Decimal;
  friend bool operator==(const BookmarkPage&, const BookmarkPage&) = default;
};
using BookmarkPageMap = std::map<std::string, BookmarkPage>;

inline constexpr std::string_view kBookmarkErrorText = "Error! Bookmark not defined.";
inline constexpr std::string_view kStyleRefErrorText = "Error: no paragraph in this style.";

// The body's paragraphs by style, for style references. Records are the body's top-level
// block indices; a table's index has no style.
struct StyleRefIndex {
  std::size_t count = 0;                                           // body blocks
  std::map<std::string, std::pair<std::string, bool>> by_name;     // lower-cased name -> (id, character style)
  std::map<std::string, std::vector<std::size_t>> by_paragraph_style;
  std::map<std::string, std::vector<std::size_t>> by_character_style;
  std::vector<std::string> text;                                   // display text per block
  std::vector<std::map<std::string, std::string>> char_text;       // per block: first run text per character style
};
StyleRefIndex layout_styleref_index(const doc::Document& document);

// Where a style reference looks from: a body block, the blocks shown on a page, or (a page
// without body paragraphs) the block that comes next.
struct StyleRefLocation {
  enum class Kind : uint8_t { in_body, on_page, before_page } kind = Kind::in_body;
  std::size_t first = 0, last = 0;  // in_body: first; on_page: [first, last]; before_page: first = next
};

// What field evaluation knows of the page being laid out.
struct FieldContext {
  // STYLEREF: the index of the body's styled paragraphs and where this field looks from.
  std::shared_ptr<const StyleRefIndex> styleref_index;
  std::optional<StyleRefLocation> styleref;
  std::string title, author;
  std::optional<std::string> file_name, file_path;
  std::shared_ptr<const BookmarkPageMap> bookmarks;
  std::shared_ptr<const std::set<std::string>> defined_bookmarks;
  std::string undefined_bookmark_text;
  int32_t page = 1;
  uint32_t num_pages = 1;
  uint32_t section_pages = 1;
  uint32_t section = 1;
  bool report_undefined = false;
  doc::NumFormat page_format = doc::NumFormat::Decimal;
  // The mark each note reference shows, by note part; a note not listed shows "*".
  std::shared_ptr<const std::map<uint32_t, std::string>> note_marks;
};

struct FieldResult {
  std::string text;
  bool page_dependent = false;
};

// Capitalisation: 0 upper, 1 lower, 2 caps (each word's first letter), 3 first capital.
enum class CaseSwitch : uint8_t { upper, lower, caps, firstcap };

// The text in the given case; never fails.
std::string field_case_convert(std::string_view text, CaseSwitch mode);
// The cheque-style words of an amount ("one hundred twenty-three and 45/100"); none out of range.
std::optional<std::string> dollar_text(double amount);
// The format named by the instruction's first recognised `\*` format word; none without one.
std::optional<doc::NumFormat> numeric_format_switch(std::string_view instr);
// The text after every `\*` capitalisation switch of the instruction, in order.
std::string apply_case_switches(std::string_view instr, std::string text);
// `value` in `format`, then through the instruction's capitalisation switches.
std::string format_number_by_numfmt(std::string_view instr, doc::NumFormat format, uint32_t value);

// The field's first argument (a bookmark name); none when absent.
std::optional<std::string> field_argument(std::string_view instr);
// Whether the instruction carries a `\p` switch.
bool field_has_p_switch(std::string_view instr);
// The field name: the first word, leading "=" removed, ASCII upper case.
std::string field_name(std::string_view instr);

// The result a simple field shows on the page that `context` describes; `page` is the PAGE
// number at the field's position.
FieldResult layout_field_result(std::string_view instr, std::string_view stored, const FieldContext& context,
                                int32_t page);

// The text of a style reference: the nearest paragraph of the style the instruction names, seen
// from the location; with `\p` followed by "above" or "below"; the error text when none.
std::string fields_eval_ref(const StyleRefIndex& index, std::string_view instr, const StyleRefLocation& at);

}  // namespace penloom::layout
