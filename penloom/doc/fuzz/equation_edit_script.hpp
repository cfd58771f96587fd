#pragma once
// One equation edit script: a tree read from linear text, then one operation per byte (the low
// four bits pick the operation, the high four its argument). After every operation the caret
// must be in normal form against the changed tree; at the end the tree must read back from its
// JSON form unchanged. As the editor does, an operation that would take the tree past the depth
// budget is undone, and a tree read deeper than the budget is not edited at all. Shared by the
// edit fuzzer and the scripted tests.

#include <cstdint>
#include <span>
#include <string_view>

#include "loom/base/panic.hpp"
#include "loom/json/record.hpp"
#include "loom/math/json.hpp"
#include "loom/math/linear.hpp"
#include "penloom/doc/equation_edit.hpp"

namespace penloom::doc::math_edit::script {

namespace lm = loom::math;

inline lm::MList structure(uint8_t k) {
  using lm::MNode;
  switch (k % 9) {
    case 0: return {MNode(lm::MFrac{})};
    case 1: return {MNode(lm::MScript{lm::ScriptKind::sup, {lm::mrun_text("x")}, {}, {}})};
    case 2: return {MNode(lm::MScript{lm::ScriptKind::pre, {}, {}, {}})};
    case 3: return {MNode(lm::MRad{{}, true, {}})};
    case 4: {
      lm::MNary n;
      n.chr = U'\u2211';
      return {MNode(n)};
    }
    case 5: {
      lm::MDelim d;
      d.elems.resize(2);
      return {MNode(d)};
    }
    case 6: return {MNode(lm::MEqArr{{{}, {lm::mrun_text("a")}}})};
    case 7: return {MNode(lm::MMatrix{{{{}, {}}, {{}, {}}}, {}})};
    default: return {lm::mrun_text("q"), MNode(lm::MFunc{{lm::mrun_text("sin")}, {}})};
  }
}

inline void run(std::string_view linear, std::span<const uint8_t> ops) {
  static constexpr std::string_view kTexts[] = {"a", "/", "x^2", "\\alpha", "(", "#", "\u2211", " ",
                                                "\u03b1\u03b2", "\\", "sin", "_", "{", "}", "1", "&"};
  lm::Math math;
  math.nodes = lm::unicodemath_read(linear);
  MList& root = math.nodes;
  if (lm::math_list_exceeds_depth(root)) return;
  MathPos caret;
  for (uint8_t b : ops) {
    const uint8_t arg = b >> 4;
    // Operations that build structures may deepen the tree: they can be undone.
    const bool builds = (b & 15) >= 8 && (b & 15) <= 13;
    std::optional<MList> before;
    if (builds) before = root;
    std::optional<MathPos> next;
    switch (b & 15) {
      case 0: next = move_right(root, caret); break;
      case 1: next = move_left(root, caret); break;
      case 2: next = move_vertical(root, caret, arg & 1); break;
      case 3: next = move_home_end(root, caret, arg & 1); break;
      case 4: next = jump_to_empty_slot(root, caret, arg & 1); break;
      case 5: next = insert_text(root, caret, kTexts[arg], arg == 15); break;
      case 6: next = delete_backward(root, caret); break;
      case 7: next = delete_forward(root, caret); break;
      case 8: next = insert_nodes(root, caret, structure(arg)); break;
      case 9: {
        const auto actions = structure_actions(root, caret);
        if (!actions.empty()) {
          const StructureAction& a = actions[arg % actions.size()];
          next = apply_structure_action(root, caret, a.level, a.action);
        }
        break;
      }
      case 10: next = build_up_at_caret(root, caret, arg & 1); break;
      case 11: next = replace_control_word(root, caret); break;
      case 12: next = enter_nary_operand(root, caret); break;
      case 13: (void)wrap_numbered_in_eqarr(root); next = normalize_pos(root, caret); break;
      case 14: {
        // A caret kept from an older tree.
        MathPos stale = caret;
        stale.path.push_back({arg, static_cast<uint32_t>(arg % 3)});
        stale.off += arg;
        next = normalize_pos(root, stale);
        break;
      }
      default: next = tidy_keeping_caret(root, caret); break;
    }
    if (before && lm::math_list_exceeds_depth(root)) {
      root = std::move(*before);
      continue;
    }
    if (next) caret = *next;
    if (!(normalize_pos(root, caret) == caret))
      loom::panic("equation caret not in normal form after edit " + std::to_string(b & 15) + " with " +
                  std::to_string(arg) + ": " + loom::json::to_compact(caret) + " in " + loom::json::to_compact(math));
  }
  const std::string text = loom::json::to_compact(math);
  auto back = loom::json::from_text<lm::Math>(text);
  if (!back || !(*back == math)) loom::panic("edited equation does not read back from its JSON form");
}

}  // namespace penloom::doc::math_edit::script
