#pragma once
// The command catalogue: every engine command is one `CommandRecord`, and the catalogue is the
// one list of them in a fixed order with an index from id to position.
//
// A command family is a table of records (its ids, texts, availability tests, handlers and
// flags) plus its handlers; adding a family means adding its table to the builder's list. The
// texts are static, so building the catalogue copies no text. When two records share an id the
// later one is found and the listing shows both; the built-in tables repeat no id.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "penloom/engine/cmd_error.hpp"

namespace penloom::engine {

class Session;

// Nothing when the command can run now, else the reason ("not in Read Mode").
using Availability = std::optional<std::string> (*)(const Session&);
using Handler = CmdResult (*)(Session&, const loom::json::Tree&);

struct CommandRecord {
  std::string_view id;        // "file.save": a family, a dot and a camel-case action
  std::string_view label;     // "Save"
  std::string_view location;  // "File", "Editing › Selection"
  std::string_view shortcut;  // "Mod+S"; empty when none
  std::string_view params;    // the parameter hint
  Availability available = nullptr;
  Handler run = nullptr;
  bool mutates = false;
};

std::optional<std::string> always_available(const Session&);

// The one rule for a command that is listed but whose handler is not part of this build: it is
// refused, always with the reason `kNotBuiltReason`, so the listing is whole and no call of a
// listed id fails silently or differently. `refuse_not_built` is its handler, refusing the same
// way should a caller reach it without asking the rule first.
inline constexpr std::string_view kNotBuiltReason = "not built in this version";
std::optional<std::string> not_built(const Session&);
CmdResult refuse_not_built(Session&, const loom::json::Tree&);

struct CommandCatalog {
  std::vector<CommandRecord> records;
  std::unordered_map<std::string_view, std::size_t> index;

  // The records of every family, in the builder's order.
  static CommandCatalog build();
  // The record an id runs (exact, case-sensitive match), or null.
  const CommandRecord* find(std::string_view id) const;
};

// The listing as JSON: an array of {"id","label","location","shortcut","params","mutates"},
// pretty-printed with two spaces.
std::string catalog_json(const CommandCatalog& catalog);
// The plain listing: id padded to 32 characters, label to 36, shortcut to 24, then the location.
std::string catalog_text(const CommandCatalog& catalog);

}  // namespace penloom::engine
