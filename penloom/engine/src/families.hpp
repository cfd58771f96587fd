#pragma once
// The command tables of the families, in the order the catalogue lists them.

#include <span>

#include "penloom/doc/position.hpp"
#include "penloom/engine/catalog.hpp"

namespace penloom::engine {

std::span<const CommandRecord> text_command_table();
std::span<const CommandRecord> caret_command_table();
std::span<const CommandRecord> edit_command_table();
std::span<const CommandRecord> format_command_table();
std::span<const CommandRecord> file_command_table();
std::span<const CommandRecord> png_export_command_table();
std::span<const CommandRecord> info_command_table();
std::span<const CommandRecord> reference_command_table();
std::span<const CommandRecord> paragraph_command_table();
std::span<const CommandRecord> developer_command_table();
std::span<const CommandRecord> equation_command_table();
std::span<const CommandRecord> list_command_table();
std::span<const CommandRecord> inspector_command_table();
std::span<const CommandRecord> view_command_table();
std::span<const CommandRecord> insert_command_table();
std::span<const CommandRecord> layout_command_table();
std::span<const CommandRecord> review_command_table();
std::span<const CommandRecord> object_command_table();
std::span<const CommandRecord> mixed_command_table();
// The catalogue's own records, in the order the builder places them.
std::span<const CommandRecord> own_command_table();

// Handlers that live in files of their own.
CmdResult tools_search(Session& s, const loom::json::Tree& params);
CmdResult edit_repeat(Session& s, const loom::json::Tree& params);
CmdResult review_show_markup(Session& s, const loom::json::Tree& params);
CmdResult file_properties(Session& s, const loom::json::Tree& params);
CmdResult text_tab(Session& s, const loom::json::Tree& params);
CmdResult text_back_tab(Session& s, const loom::json::Tree& params);
CmdResult text_insert_tab(Session& s, const loom::json::Tree& params);
// Enter at `pos` as the text family does it (lists, the style's next style, tracked changes);
// the start of the new paragraph. With `end_lists`, Enter in an empty list item leaves the list.
loom::Result<doc::Pos, CmdError> start_paragraph_at(Session& s, std::string_view id, const doc::Pos& pos,
                                                    bool end_lists);

}  // namespace penloom::engine
