#pragma once
// Helpers shared by the conversion files of this component.

#include <optional>
#include <string>

#include "loom/flow/from_wordmodel.hpp"
#include "loom/wordmodel/resolve.hpp"

namespace loom::flow::detail {

std::optional<unsigned> heading_id_level(std::string_view id);
int16_t to_twentieths(float pt);
std::optional<FlowListInfo> list_info(const wm::WordDocument& doc, const wm::NumRef& ref);
FlowClassification classify(const wm::WordDocument& doc, const wm::ParaProps& own, bool empty,
                            const wm::ResolvedParaProps& effective);
// The effective properties of paragraph properties, remembered for the next paragraph.
const wm::ResolvedParaProps& effective_para_props(const wm::WordDocument& doc, const wm::ParaProps& props,
                                                 FlowTextBudget& budget);
// The paragraph conversion with the paragraph's effective properties already resolved.
FlowBlocks paragraph_blocks(const wm::WordDocument& doc, const wm::Paragraph& p, FlowExportOptions options,
                            FlowTextBudget& budget, const wm::ResolvedParaProps& effective);
bool paragraph_is_empty(const wm::Paragraph& p);
// The text of an equation's node tree.
std::string math_text(const wm::Math& m);

}  // namespace loom::flow::detail
