#pragma once
// The byte length of a record's compact JSON form, counted by the record's own writer into a
// counting sink: no text is built. Counts saturate at the largest 64-bit value.

#include <cstdint>

#include "penloom/doc/block.hpp"
#include "penloom/doc/content_control.hpp"

namespace penloom::doc {

uint64_t json_length(const CharProps& v);
uint64_t json_length(const ParaProps& v);
uint64_t json_length(const SectionProps& v);
uint64_t json_length(const ContentControl& v);
uint64_t json_length(const Paragraph& v);
uint64_t json_length(const Table& v);

}  // namespace penloom::doc
