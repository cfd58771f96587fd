#include "penloom/engine/command_routines.hpp"

#include <unicode/uchar.h>

#include <charconv>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "penloom/doc/document.hpp"

namespace penloom::engine {

namespace {

struct ComparisonName {
  std::string_view name;
  MergeComparison comparison;
};
constexpr ComparisonName kComparisons[] = {
    {"=", MergeComparison::equal},
    {"==", MergeComparison::equal},
    {"eq", MergeComparison::equal},
    {"equal", MergeComparison::equal},
    {"equals", MergeComparison::equal},
    {"equalto", MergeComparison::equal},
    {"<>", MergeComparison::not_equal},
    {"!=", MergeComparison::not_equal},
    {"ne", MergeComparison::not_equal},
    {"notequal", MergeComparison::not_equal},
    {"notequalto", MergeComparison::not_equal},
    {"<", MergeComparison::less},
    {"lt", MergeComparison::less},
    {"less", MergeComparison::less},
    {"lessthan", MergeComparison::less},
    {">", MergeComparison::greater},
    {"gt", MergeComparison::greater},
    {"greater", MergeComparison::greater},
    {"greaterthan", MergeComparison::greater},
    {"<=", MergeComparison::less_or_equal},
    {"le", MergeComparison::less_or_equal},
    {"lessorequal", MergeComparison::less_or_equal},
    {"lessthanorequal", MergeComparison::less_or_equal},
    {">=", MergeComparison::greater_or_equal},
    {"ge", MergeComparison::greater_or_equal},
    {"greaterorequal", MergeComparison::greater_or_equal},
    {"greaterthanorequal", MergeComparison::greater_or_equal},
    {"blank", MergeComparison::blank},
    {"empty", MergeComparison::blank},
    {"isblank", MergeComparison::blank},
    {"notblank", MergeComparison::not_blank},
    {"notempty", MergeComparison::not_blank},
    {"isnotblank", MergeComparison::not_blank},
    {"contains", MergeComparison::contains},
    {"notcontains", MergeComparison::not_contains},
    {"doesnotcontain", MergeComparison::not_contains},
};

bool alnum(char32_t c) {
  const auto u = static_cast<UChar32>(c);
  return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(u) & U_GC_N_MASK) != 0;
}

std::string_view trim_ascii_space(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<MergeComparison> merge_filter_comparison(std::string_view name) {
  std::string key;
  for (char c : loom::utf8::trim_white_space(name))
    if (c != ' ' && c != '-' && c != '_') key += loom::ascii_lower(c);
  for (const ComparisonName& n : kComparisons)
    if (n.name == key) return n.comparison;
  return std::nullopt;
}

std::optional<uint64_t> clipboard_header_number(std::string_view description, std::string_view key) {
  if (key.empty()) return std::nullopt;
  const auto at = description.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view value = description.substr(at + key.size());
  value = trim_ascii_space(value.substr(0, value.find_first_of("\r\n")));
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  uint64_t n = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return n;
}

std::optional<std::string> meaningful_range_text(std::string_view text, std::size_t from, std::size_t to) {
  if (from > to || to > text.size() || !loom::utf8::is_char_boundary(text, from) ||
      !loom::utf8::is_char_boundary(text, to))
    return std::nullopt;
  std::string kept;
  for (std::string_view rest = text.substr(from, to - from); !rest.empty();) {
    const auto mark = rest.find(doc::kObjectMark);
    kept += rest.substr(0, mark);
    rest = mark == std::string_view::npos ? std::string_view() : rest.substr(mark + doc::kObjectMark.size());
  }
  const std::string_view trimmed = loom::utf8::trim_white_space(kept);
  for (std::size_t i = 0; i < trimmed.size();)
    if (alnum(loom::utf8::decode(trimmed, i))) return std::string(trimmed);
  return std::nullopt;
}

CmdError clipboard_empty_error() { return CmdError::message("the clipboard is empty"); }
CmdError bad_html_error(std::string_view reader_error) { return CmdError::message("bad HTML: " + std::string(reader_error)); }
CmdError bad_rtf_error(std::string_view reader_error) { return CmdError::message("bad RTF: " + std::string(reader_error)); }
CmdError object_not_laid_out_error() { return CmdError::message("the object isn't laid out"); }

void clear_revision_marks(bool insertion, bool deletion, doc::CharProps& props) {
  if (insertion) props.ins.reset();
  if (deletion) props.del.reset();
}

void mark_paragraph_inserted(uint32_t revision, doc::Paragraph& paragraph) {
  for (doc::Run& run : paragraph.runs) {
    doc::CharProps& props = run.props.edit();
    props.ins = revision;
    props.fmtChange = nullptr;
  }
  if (paragraph.mark->ins || paragraph.mark->del) {
    doc::CharProps& mark = paragraph.mark.edit();
    mark.ins.reset();
    mark.del.reset();
  }
}

void quote_style_to_indents(float left, float right, doc::Paragraph& paragraph) {
  doc::ParaProps& p = paragraph.props;
  if (p.style != "Quote") return;
  p.style.reset();
  if (!p.indentLeft) p.indentLeft = left;
  if (!p.indentRight) p.indentRight = right;
  paragraph.renew_stamp();
}

void clear_list_formatting(bool keep_list_style, doc::ParaProps& props) {
  props.numbering = doc::NumRef{0, 0};
  props.indentLeft.reset();
  props.indentFirst.reset();
  props.indentLeftChars.reset();
  props.indentFirstChars.reset();
  if (!keep_list_style && props.style == "ListParagraph") props.style.reset();
}

bool paragraph_has_inline_picture(bool& found, const doc::Paragraph& paragraph) {
  for (const doc::InlineObject& o : paragraph.objects)
    if (const auto* image = std::get_if<doc::object::Image>(&o.value); image && image->float_.wrap == doc::WrapKind::inline_) {
      found = true;
      return false;
    }
  return true;
}

std::optional<std::size_t> section_of_block(const doc::Document& document, std::size_t block) {
  const auto ends = document.section_ends();
  for (std::size_t i = 0; i < ends.size(); ++i)
    if (ends[i].first >= block) return i;
  return std::nullopt;
}

}  // namespace penloom::engine
