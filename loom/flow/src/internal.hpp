#pragma once
// Helpers shared by the conversion files of this component.

#include <optional>
#include <string>

#include "loom/flow/from_wordmodel.hpp"

namespace loom::flow::detail {

std::optional<unsigned> heading_id_level(std::string_view id);
int16_t to_twentieths(float pt);
std::optional<FlowListInfo> list_info(const wm::WordDocument& doc, const wm::NumRef& ref);
FlowClassification classify(const wm::WordDocument& doc, const wm::ParaProps& own, bool empty);
bool paragraph_is_empty(const wm::Paragraph& p);
// The text of an equation's node tree.
std::string math_text(const wm::Math& m);

}  // namespace loom::flow::detail
