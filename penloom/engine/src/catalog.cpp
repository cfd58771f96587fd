#include "penloom/engine/catalog.hpp"

#include "families.hpp"
#include "penloom/engine/results.hpp"

namespace penloom::engine {

std::optional<std::string> always_available(const Session&) { return std::nullopt; }

std::optional<std::string> not_built(const Session&) { return std::string(kNotBuiltReason); }

CmdResult refuse_not_built(Session&, const loom::json::Tree&) {
  return loom::fail(CmdError::not_available(std::string(kNotBuiltReason)));
}

CommandCatalog CommandCatalog::build() {
  using Table = std::span<const CommandRecord> (*)();
  const std::span<const CommandRecord> own = own_command_table();
  CommandCatalog c;
  auto add = [&c](std::span<const CommandRecord> records) {
    c.records.insert(c.records.end(), records.begin(), records.end());
  };
  auto add_tables = [&add](std::initializer_list<Table> tables) {
    for (Table t : tables) add(t());
  };
  // The family tables in the listing's order, with the own records at their fixed points.
  add_tables({&text_command_table, &caret_command_table});
  add(own.subspan(0, 1));  // select.column
  add_tables({&edit_command_table});
  add(own.subspan(1, 1));  // edit.pasteSpecial
  add_tables({&format_command_table});
  add(own.subspan(2, 1));  // format.phonetic
  add_tables({&paragraph_command_table, &list_command_table, &inspector_command_table, &view_command_table});
  add(own.subspan(3, 2));  // view.markdownSource, view.markdownSourceText
  add_tables({&insert_command_table, &equation_command_table, &layout_command_table});
  add(own.subspan(5, 3));  // table.draw, table.eraser, table.resizeDrag
  add_tables({&review_command_table, &file_command_table, &png_export_command_table, &info_command_table});
  add(own.subspan(8, 2));  // file.options, text.overtype
  add_tables({&reference_command_table});
  add_tables({&object_command_table});
  add(own.subspan(10, 1));  // shape.fill
  add(own.subspan(11, 1));  // shape.connect
  add_tables({&mixed_command_table});
  add(own.subspan(12, 2));  // file.listTemplates, review.restrict
  add_tables({&developer_command_table});
  c.index.reserve(c.records.size());
  for (std::size_t i = 0; i < c.records.size(); ++i) c.index[c.records[i].id] = i;
  return c;
}

const CommandRecord* CommandCatalog::find(std::string_view id) const {
  auto it = index.find(id);
  if (it == index.end() || it->second >= records.size()) return nullptr;
  return &records[it->second];
}

std::string catalog_json(const CommandCatalog& catalog) {
  Tree list = Tree::array();
  for (const CommandRecord& r : catalog.records) {
    Tree t = Tree::object();
    t.insert("id", Tree::string(std::string(r.id)));
    t.insert("label", Tree::string(std::string(r.label)));
    t.insert("location", Tree::string(std::string(r.location)));
    t.insert("shortcut", Tree::string(std::string(r.shortcut)));
    t.insert("params", Tree::string(std::string(r.params)));
    t.insert("mutates", Tree::boolean(r.mutates));
    list.push(std::move(t));
  }
  return result_pretty(list);
}

namespace {

// Pads to `width` characters (UTF-8 sequences count once); longer texts stay whole.
void pad(std::string& out, std::string_view s, std::size_t width) {
  out += s;
  std::size_t chars = 0;
  for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
  if (chars < width) out.append(width - chars, ' ');
}

}  // namespace

std::string catalog_text(const CommandCatalog& catalog) {
  std::string out;
  for (const CommandRecord& r : catalog.records) {
    pad(out, r.id, 32);
    out += ' ';
    pad(out, r.label, 36);
    out += ' ';
    pad(out, r.shortcut, 24);
    out += ' ';
    out += r.location;
    out += '\n';
  }
  return out;
}

}  // namespace penloom::engine
