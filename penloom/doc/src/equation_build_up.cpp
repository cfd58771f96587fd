// Build-up at the caret: the plain text typed just before the caret read into structures.

#include <algorithm>

#include "equation_forms.hpp"
#include "equation_nodes.hpp"
#include "penloom/doc/equation_edit.hpp"

namespace penloom::doc::math_edit {

namespace lm = loom::math;

namespace {

// Formatting the user gave a run on purpose keeps it out of the text read back.
bool stops_scan(const MNode& node) {
  if (node.get_if<lm::MEqArr>() || node.get_if<lm::MMatrix>()) return true;
  const auto* r = node.get_if<MRun>();
  return r && (r->nor || r->lit || r->scr != lm::Scr::roman || r->color || r->size || r->font);
}

// Characters that make typed text worth reading as linear notation; closing brackets, letters,
// digits and the ordinary operators are not among them.
bool is_build_up_char(char32_t c) {
  switch (c) {
    case 0x28: case 0x2F: case 0x5B: case 0x5E: case 0x5F: case 0x7B: case 0x7C: case 0xA6: case 0xAF:
    case 0x2016: case 0x2044: case 0x2061: case 0x2215: case 0x2308: case 0x230A: case 0x23DE: case 0x23DF:
    case 0x251C: case 0x252C: case 0x2534: case 0x2581: case 0x2588: case 0x2592: case 0x25A0: case 0x25A1:
    case 0x25AD: case 0x27E1: case 0x27E8: case 0x2A04: case 0x2A06: case 0x2A0C: case 0x3016:
      return true;
    default:
      break;
  }
  return (c >= 0x300 && c <= 0x36F) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0x220F && c <= 0x2211) ||
         (c >= 0x221A && c <= 0x221C) || (c >= 0x222B && c <= 0x2233) || (c >= 0x22C0 && c <= 0x22C3) ||
         (c >= 0x2A00 && c <= 0x2A02);
}

bool worth_reading_as_linear(std::string_view text) {
  for (std::size_t b = 0; b < text.size(); ++b)
    if ((static_cast<unsigned char>(text[b]) & 0xC0) != 0x80 && is_build_up_char(decode_at(text, b))) return true;
  for (std::string_view name : lm::math_function_names())
    if (text.find(name) != std::string_view::npos) return true;
  return false;
}

}  // namespace

bool has_unfinished_input(const MNode& node, uint32_t depth) {
  if (const auto* r = node.get_if<MRun>()) return r->text.find('\\') != std::string::npos;
  if (const auto* d = node.get_if<lm::MDelim>(); d && d->beg && !d->end) return true;
  if (depth + 1 > kMaxTidyDepth) return false;
  // Every child slot, hidden ones too.
  for (uint32_t s = 0;; ++s) {
    const MList* l = child_list(node, s);
    if (!l) break;
    for (const MNode& c : *l)
      if (has_unfinished_input(c, depth + 1)) return true;
  }
  return false;
}

std::optional<MathPos> build_up_at_caret(MList& root, const MathPos& caret, bool latex_input) {
  const MathPos p = normalize_pos(root, caret);
  MList* list = list_at_mut(root, p.path);
  if (!list) return std::nullopt;
  const std::size_t at = split_at_char(*list, p.off);
  // The caller keeps its caret when nothing is built, so only the caret's own list is tidied (which
  // joins the split again): tidying the lists above it could move the structures on its path.
  auto nothing = [&]() -> std::optional<MathPos> {
    tidy_nodes(*list, static_cast<uint32_t>(p.path.size()));
    return std::nullopt;
  };
  std::size_t start = at;
  while (start > 0 && !stops_scan((*list)[start - 1])) --start;
  if (start == at) return nothing();

  MList segment(list->begin() + static_cast<std::ptrdiff_t>(start), list->begin() + static_cast<std::ptrdiff_t>(at));
  const std::string text = forms::write_linear(segment);
  MList built;
  if (latex_input) {
    built = forms::read_latex(text);
  } else {
    if (!worth_reading_as_linear(text)) return nothing();
    built = forms::read_linear(text);
  }
  // The readers wrap a numbered equation in a one-row array; a segment is never wrapped.
  if (built.size() == 1)
    if (auto* arr = built.front().get_if<lm::MEqArr>(); arr && arr->rows.size() == 1 && lm::has_number_mark(arr->rows[0])) {
      MList row = std::move(arr->rows[0]);
      built = std::move(row);
    }
  built = merge_equal_runs(std::move(built));
  if (built == merge_equal_runs(segment)) return nothing();
  if (latex_input) {
    if (std::count(text.begin(), text.end(), '{') != std::count(text.begin(), text.end(), '}')) return nothing();
  } else {
    for (const MNode& n : built)
      if (has_unfinished_input(n, 0)) return nothing();
  }

  MathPos out;
  out.path = p.path;
  out.off = offset_of_index(*list, start) + list_char_len(built);
  list->erase(list->begin() + static_cast<std::ptrdiff_t>(start), list->begin() + static_cast<std::ptrdiff_t>(at));
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(start), std::make_move_iterator(built.begin()),
               std::make_move_iterator(built.end()));
  return tidy_keeping_caret(root, out);
}

}  // namespace penloom::doc::math_edit
