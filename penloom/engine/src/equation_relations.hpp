#pragma once
// The typed characters that end an expression in an equation: relations and arrows.

namespace penloom::engine {

// ':', '<', '=', '>', U+2A7D, U+2A7E and the arrows, set relations, orderings and turnstiles of
// U+2190 to U+27FC that read as relations (178 characters in all).
bool is_relation_character(char32_t c);

}  // namespace penloom::engine
