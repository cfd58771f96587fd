#pragma once
// A relationship list of one part being written: ids "rId1", "rId2"... in order of first use;
// asking again for the same (type, target, external) gives the same id. Both lookups go through
// hash indexes, so a story of many hyperlinks writes its list in linear time.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace loom::docx {

inline constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

class PartRels {
 public:
  struct Entry {
    std::string id, type, target;
    bool external = false;
  };
  const std::string& add(std::string_view type, std::string_view target, bool external = false);
  // With the caller's id; an id already present is not added again.
  void add_with_id(std::string_view id, std::string_view type, std::string_view target, bool external);
  bool empty() const { return entries_.empty(); }
  const std::vector<Entry>& entries() const { return entries_; }
  // The relationship part's text.
  std::string write() const;

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> by_key_;  // (type, target, external) -> entry
  std::unordered_set<std::string> ids_;
};

// "dir/name" -> "dir/_rels/name.rels".
std::string docx_rels_part_name(std::string_view part);
// A Strict relationship type as its transitional form; other types unchanged.
std::string docx_transitional_rel_type(std::string_view kind);

}  // namespace loom::docx
