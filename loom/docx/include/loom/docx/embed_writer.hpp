#pragma once
// Writing back the parts a package kept from its source: kept parts and every kept part they
// reach through their own relationships, each under a fresh unique name, their relationships
// rebuilt with the new names; and the registry that names every part without a fixed name.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "loom/docx/embedded_fonts.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::docx {

class PartRels;

// One part queued for the package.
struct PendingPart {
  std::string name, content_type;
  std::string bytes;
  std::vector<KeptRelationship> rels;  // ids as they stand; internal targets relative to the part
};

class EmbedWriter {
 public:
  explicit EmbedWriter(const wordmodel::WordDocument& doc);

  // Names: a kept part's source name made safe and unique; a new numbered part.
  std::string kept_part_name(std::string_view source);
  std::string new_part_name(std::string_view prefix, std::string_view suffix);
  void reserve_name(std::string_view name);
  // Names that share one number: the smallest from 1 with every name free, all reserved.
  std::vector<std::string> new_part_names(const std::vector<std::string_view>& prefixes, std::string_view suffix);

  // The new name of a kept part (queued with everything it reaches), or nothing.
  std::optional<std::string> kept_part_write(std::string_view source, std::map<std::string, std::string>& renames);
  // A kept font table queued with its fonts; the fontTable relationship added to `doc_rels`.
  bool kept_font_table_write(PartRels& doc_rels);
  // The kept custom XML or unmodelled roots of the main document ('D') or the package ('P').
  void kept_roots_write(bool custom_xml, char source, PartRels& rels);
  bool is_kept_part(std::string_view name) const;

  std::vector<PendingPart>& queued() { return queue_; }

  // Kept glossary parts cleaned on save when the settings ask to remove personal information or
  // dates: false (with a warning) when one of its XML parts cannot be cleaned. Cleaned bytes
  // replace the kept ones; parts cleaned before a failure keep theirs.
  bool kept_glossary_clean(bool remove_personal, bool remove_dates);
  // Whether a kept glossary is already being written back or can be.
  bool kept_glossary_pending() const;
  // The kept glossary root is left out of the unmodelled roots written back.
  void leave_out_kept_glossary() { skip_glossary_ = true; }

 private:
  const wordmodel::KeptData& kept_;
  std::map<std::string, KeptPartRecord> records_;
  std::set<std::string> used_;
  std::map<std::string, uint32_t> counters_;
  std::map<std::string, std::string> renames_;
  std::vector<PendingPart> queue_;
  std::map<std::string, std::string> replacements_;  // cleaned bytes by source part name
  bool skip_glossary_ = false;
};

bool is_reserved_part_name(std::string_view lower_name);

}  // namespace loom::docx
