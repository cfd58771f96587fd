#pragma once
// Operations on flow content that the readers, the import and the writers share: import notices
// and bounded names, text filters, inline list editing and the plain-text walks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "loom/flow/types.hpp"

namespace loom::flow {

// ---- import notices: one fixed text per kind of limit, at most once per kind and thread
// between two resets (each import entry resets them).
enum class ImportNotice : uint8_t {
  FontNameTooLong, LinkTooLong, LinkTextBudget, StyleNameTooLong, SpaceRunBudget, MarkdownTableLimits
};
inline constexpr std::size_t kFontNameLimit = 256;
inline constexpr std::size_t kLinkLimit = 8192;
inline constexpr uint64_t kLinkTextBudget = 67108864;
inline constexpr std::size_t kStyleNameLimit = 256;

std::string import_notice_text(ImportNotice kind);
void flow_import_warn_once(ImportNotice kind);
// The calling thread's notice flags (bit k: notice k taken); import entries write 0 here first.
uint8_t& flow_import_warned_flags();
std::optional<SharedText> flow_checked_font_name(std::string_view text);
std::optional<SharedText> flow_checked_link(std::string_view text);

// ---- text filters
// Drops U+FFFC and control characters except tab, line feed, form feed and shift out.
std::string flow_text_clean(std::string_view text);
// The first `n` characters that are not control characters.
std::string flow_text_printable_prefix(std::string_view text, std::size_t n);
std::string flow_text_strip_object_marks(std::string_view text);

// ---- inline list editing
// Appends to the last inline when it is text of an equal style, else pushes a new text inline.
void flow_push_text(std::vector<FlowInline>& inlines, std::string_view text, const FlowRunStyle& style);
void flow_trim_inlines(std::vector<FlowInline>& inlines, std::u32string_view start_set, std::u32string_view end_set);
// Nothing when the list holds no ruby (equation): the caller keeps its own list.
std::optional<std::vector<FlowInline>> flow_fold_ruby(const std::vector<FlowInline>& inlines);
std::optional<std::vector<FlowInline>> flow_fold_equations(const std::vector<FlowInline>& inlines);

// ---- plain text and walks
std::string flow_inlines_text(const std::vector<FlowInline>& inlines);
// For plain-text export: symbol-font text mapped to Unicode, set and ask field results left out.
std::string flow_inlines_export_text(const std::vector<FlowInline>& inlines);
std::string flow_paragraph_plain_text(const FlowParagraph& paragraph);
std::string flow_blocks_text(const FlowBlocks& blocks);
// A field whose instruction's first word is SET or ASK (any ASCII case).
bool flow_field_hides_result(std::string_view instr);
std::vector<FlowParagraph> flow_collect_paragraphs(const FlowBlocks& blocks);
std::unordered_set<std::string> flow_closed_bookmarks(const FlowBlocks& blocks);

// ---- pictures given inline by the readers
inline constexpr std::size_t kDataUriLimit = 268435456;  // decoded bytes; larger pictures are refused
// "data:...,<payload>" with ";base64" just before the comma (standard or URL-safe alphabet, white
// space skipped, stops at "="), else percent-encoded. None for anything else, or over `max_bytes`.
std::optional<std::vector<uint8_t>> flow_decode_data_uri(std::string_view text,
                                                         std::size_t max_bytes = kDataUriLimit);
// A picture inline of a given or requested size, at most 468 pt wide and within 1-1584 pt.
inl::Image flow_image_new(SharedBytes data, std::string format, std::optional<FlowSize> size,
                          std::optional<float> req_w, std::optional<float> req_h, std::string alt);

}  // namespace loom::flow
