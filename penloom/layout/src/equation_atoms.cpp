// The atom pass: one list of sibling nodes into atoms, within the node budget and the depth limit,
// numbering caret positions and dispatching each node to its kind's layout.

#include <penloom/layout/equation_layout.hpp>

#include <loom/base/utf8.hpp>

namespace penloom::layout {

namespace {

MathBox layout_node(MathLayoutContext& ctx, const MNode& node, MathStyle style, uint32_t depth) {
  using namespace loom::math;
  if (auto* n = node.get_if<MFrac>()) return layout_math_fraction(ctx, *n, style, depth);
  if (auto* n = node.get_if<MScript>()) return layout_math_script(ctx, *n, style, depth);
  if (auto* n = node.get_if<MLim>()) return layout_math_limit(ctx, *n, style, depth);
  if (auto* n = node.get_if<MRad>()) return layout_math_radical(ctx, *n, style, depth);
  if (auto* n = node.get_if<MAcc>()) return layout_math_accent(ctx, *n, style, depth);
  if (auto* n = node.get_if<MBar>()) return layout_math_bar(ctx, *n, style, depth);
  if (auto* n = node.get_if<MBorderBox>()) return layout_math_border_box(ctx, *n, style, depth);
  if (auto* n = node.get_if<MBoxed>()) return layout_math_boxed(ctx, *n, style, depth);
  if (auto* n = node.get_if<MGroupChr>()) return layout_math_group_char(ctx, *n, style, depth);
  if (auto* n = node.get_if<MPhant>()) return layout_math_phantom(ctx, *n, style, depth);
  if (auto* n = node.get_if<MDelim>()) return layout_math_delimiter(ctx, *n, style, depth);
  if (auto* n = node.get_if<MMatrix>()) return layout_math_matrix(ctx, *n, style, depth);
  if (auto* n = node.get_if<MEqArr>()) return layout_math_array(ctx, n->rows, style, depth + 2).box;
  return MathBox{};
}

}  // namespace

std::vector<MathAtom> layout_math_atoms(MathLayoutContext& ctx, const MList& nodes, MathStyle style, uint32_t depth,
                                        uint64_t caretBase) {
  std::vector<MathAtom> atoms;
  if (depth > MATH_MAX_DEPTH) return atoms;
  uint64_t column = 0, caret = caretBase, nodeIndex = 0;
  const MathPath path = ctx.path;
  for (const MNode& node : nodes) {
    if (++ctx.nodeCount > MATH_NODE_BUDGET) break;
    if (auto* run = node.get_if<loom::math::MRun>()) {
      auto entries = layout_math_run(ctx, *run, style, caret, path);
      for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].alignmentMark) ++column;
        if (i == 0 && run->brk) {
          entries[i].box.manualBreak = true;
          entries[i].box.alignIndex = *run->brk;
        }
        atoms.push_back({std::move(entries[i].box), column});
      }
      // Counted as the run layout walks the text (a stray byte is one character).
      for (size_t i = 0; i < run->text.size(); ++caret) loom::utf8::decode(run->text, i);
    } else if (node.get_if<loom::math::MNary>() || node.get_if<loom::math::MFunc>()) {
      ctx.nodeIndexStack.push_back(nodeIndex);
      auto [op, operand] = layout_math_operator(ctx, node, style, depth);
      ctx.nodeIndexStack.pop_back();
      op.caretStops.push_back(MathCaretStop{path, caret, 0, 0, 0, 0});
      operand.caretStops.push_back(MathCaretStop{path, caret + 1, operand.width, 0, 0, 0});
      atoms.push_back({std::move(op), column});
      atoms.push_back({std::move(operand), column});
      caret += 1;
    } else {
      ctx.nodeIndexStack.push_back(nodeIndex);
      MathBox box = depth == MATH_MAX_DEPTH ? MathBox{} : layout_node(ctx, node, style, depth);
      ctx.nodeIndexStack.pop_back();
      box.caretStops.push_back(MathCaretStop{path, caret, 0, 0, 0, 0});
      box.caretStops.push_back(MathCaretStop{path, caret + 1, box.width, 0, 0, 0});
      atoms.push_back({std::move(box), column});
      caret += 1;
    }
    ++nodeIndex;
  }
  return atoms;
}

MathBox layout_math_inline(MathLayoutContext& ctx, const MList& nodes, MathStyle style, uint32_t depth) {
  auto atoms = layout_math_atoms(ctx, nodes, style, depth, 0);
  std::vector<MathBox> boxes;
  boxes.reserve(atoms.size());
  for (auto& a : atoms) boxes.push_back(std::move(a.box));
  float s = math_level_size(ctx, style);
  MathBox row = join_math_row(std::move(boxes), style, s);
  complete_math_caret_stops(ctx, row, s);
  return row;
}

MathBox layout_math_child(MathLayoutContext& ctx, const MList& list, uint64_t slot, MathStyle style, uint32_t depth,
                          bool shallow) {
  uint64_t top = ctx.nodeIndexStack.empty() ? 0 : ctx.nodeIndexStack.back();
  ctx.path.emplace_back(top, slot);
  MathBox box = list.empty() ? make_math_placeholder(ctx, style)
                             : layout_math_inline(ctx, list, style, depth + (shallow ? 1 : 2));
  ctx.path.pop_back();
  return box;
}

}  // namespace penloom::layout
