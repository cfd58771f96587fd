#include "penloom/engine/catalog.hpp"

#include "families.hpp"
#include "penloom/engine/results.hpp"

namespace penloom::engine {

std::optional<std::string> always_available(const Session&) { return std::nullopt; }

CommandCatalog CommandCatalog::build() {
  using Table = std::span<const CommandRecord> (*)();
  static constexpr Table kFamilies[] = {
      &text_command_table,
      &caret_command_table,
      &edit_command_table,
      &file_command_table,
      &png_export_command_table,
      &info_command_table,
      &paragraph_command_table,
      &reference_command_table,
      &equation_command_table,
      &developer_command_table,
  };
  CommandCatalog c;
  for (Table t : kFamilies)
    for (const CommandRecord& r : t()) c.records.push_back(r);
  // Later records win: the index keeps the last position of an id.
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
