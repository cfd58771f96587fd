// Typing in equations: text at the caret, control words, n-ary operators before the caret.

#include "equation_forms.hpp"
#include "equation_nodes.hpp"
#include "penloom/doc/equation_edit.hpp"

namespace penloom::doc::math_edit {

namespace lm = loom::math;

namespace {

// Typed text joins a run of its own kind that is not literal; other properties are taken on.
MRun* compatible_run(MNode& node, bool normal) {
  auto* r = node.get_if<MRun>();
  return r && r->nor == normal && !r->lit ? r : nullptr;
}

MNode typed_run(std::string_view text, bool normal) {
  MRun r;
  r.text = std::string(text);
  r.nor = normal;
  if (normal) r.sty = lm::Sty::plain;
  return MNode(std::move(r));
}

bool is_nary_char(char32_t c) {
  return c == 0x220F || c == 0x2210 || c == 0x2211 || (c >= 0x222B && c <= 0x2233) || c == 0x2A00 || c == 0x2A01 ||
         c == 0x2A02 || c == 0x2A04 || c == 0x2A06 || c == 0x2A0C || (c >= 0x22C0 && c <= 0x22C3);
}

bool ascii_alnum(std::string_view s) {
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// The node just before a caret at a node boundary; null inside a run or at offset 0.
const MNode* node_before_boundary(const MList& list, std::size_t off) {
  if (off == 0) return nullptr;
  const ListLoc at = locate(list, off);
  if (at.index < list.size() && at.inner > 0) return nullptr;
  return &list[at.index - 1];
}

}  // namespace

MathPos insert_text(MList& root, const MathPos& caret, std::string_view text, bool normal_text) {
  MathPos p = normalize_pos(root, caret);
  const std::size_t n = utf8_char_count(text);
  if (n == 0) return p;
  MList* list = list_at_mut(root, p.path);
  if (!list) return p;
  const ListLoc loc = locate(*list, p.off);
  if (loc.index < list->size() && loc.inner > 0) {
    if (MRun* r = compatible_run((*list)[loc.index], normal_text)) {
      r->text.insert(char_to_byte(r->text, loc.inner), text);
    } else {
      const std::size_t at = split_at_char(*list, p.off);
      list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), typed_run(text, normal_text));
    }
  } else {
    const std::size_t i = loc.index;
    if (MRun* before = i > 0 ? compatible_run((*list)[i - 1], normal_text) : nullptr) {
      before->text.append(text);
    } else if (MRun* after = i < list->size() ? compatible_run((*list)[i], normal_text) : nullptr) {
      after->text.insert(0, text);
    } else {
      list->insert(list->begin() + static_cast<std::ptrdiff_t>(i), typed_run(text, normal_text));
    }
  }
  p.off += n;
  return p;
}

std::optional<MathPos> replace_control_word(MList& root, const MathPos& caret) {
  MathPos p = normalize_pos(root, caret);
  MList* list = list_at_mut(root, p.path);
  if (!list || p.off == 0) return std::nullopt;
  const ListLoc loc = locate(*list, p.off - 1);
  auto* run = (*list)[loc.index].get_if<MRun>();
  if (!run || run->nor || run->lit) return std::nullopt;
  const std::size_t end = char_to_byte(run->text, loc.inner + 1);
  const std::string_view upto(run->text.data(), end);
  const std::size_t slash = upto.rfind('\\');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view word = upto.substr(slash + 1);
  if (word.empty() || !ascii_alnum(word)) return std::nullopt;
  const auto sym = forms::symbol_for_name(word);
  if (!sym) return std::nullopt;
  std::string replacement;
  append_utf8(replacement, *sym);
  const std::size_t word_len = word.size();  // ASCII: one byte a character
  run->text.replace(slash, end - slash, replacement);
  p.off -= word_len;
  return p;
}

bool nary_char_before(const MList& root, const MathPos& caret) {
  const MathPos p = normalize_pos(root, caret);
  const MList* list = list_at(root, p.path);
  if (!list || p.off == 0) return false;
  const ListLoc loc = locate(*list, p.off - 1);
  const auto* run = (*list)[loc.index].get_if<MRun>();
  return run && !run->nor && !run->lit && is_nary_char(char_at(run->text, loc.inner));
}

bool nary_before(const MList& root, const MathPos& caret) {
  const MathPos p = normalize_pos(root, caret);
  const MList* list = list_at(root, p.path);
  if (!list) return false;
  const MNode* before = node_before_boundary(*list, p.off);
  return before && before->get_if<lm::MNary>();
}

MathPos enter_nary_operand(const MList& root, const MathPos& caret) {
  MathPos cur = normalize_pos(root, caret);
  while (cur.path.size() < kMaxCaretSteps) {
    const MList* list = list_at(root, cur.path);
    if (!list) break;
    const MNode* before = node_before_boundary(*list, cur.off);
    const auto* nary = before ? before->get_if<lm::MNary>() : nullptr;
    if (!nary) break;
    cur.path.push_back({static_cast<uint32_t>(before - list->data()), 2});
    if (nary->e.empty()) {
      cur.off = 0;
      return cur;
    }
    cur.off = list_char_len(nary->e);
  }
  return caret;
}

}  // namespace penloom::doc::math_edit
