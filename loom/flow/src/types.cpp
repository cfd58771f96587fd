// The flow document's blocks and inlines, copied and destroyed in one place.
#include "loom/flow/types.hpp"

namespace loom::flow {

FlowInline::FlowInline(const FlowInline&) = default;
FlowInline::FlowInline(FlowInline&&) noexcept = default;
FlowInline& FlowInline::operator=(const FlowInline&) = default;
FlowInline& FlowInline::operator=(FlowInline&&) noexcept = default;
FlowInline::~FlowInline() = default;

FlowBlock::FlowBlock(const FlowBlock&) = default;
FlowBlock::FlowBlock(FlowBlock&&) noexcept = default;
FlowBlock& FlowBlock::operator=(const FlowBlock&) = default;
FlowBlock& FlowBlock::operator=(FlowBlock&&) noexcept = default;
FlowBlock::~FlowBlock() = default;

}  // namespace loom::flow
