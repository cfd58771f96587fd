#pragma once
// Merging a nested document (an alternative-format chunk of a DOCX file) into the document being
// read: styles, lists, pictures, revisions, notes, comments, permission ranges and text-box
// stories move over under ids that cannot collide with the receiving document's, and every
// reference inside the moved content follows.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "loom/wordmodel/document.hpp"

namespace loom::wordmodel {

struct MergeMaps {
  std::map<std::string, std::string> media_names;
  std::map<uint32_t, uint32_t> list_ids, part_ids, comment_ids;
  // The nested document's text-box stories under their old ids: the source of the copies that
  // merged shapes receive (story_copy.hpp).
  std::map<uint32_t, Part> text_boxes;
  std::map<std::string, std::string> style_ids;
  std::optional<std::string> default_style;
  uint32_t perm_offset = 0, revision_offset = 0, revision_limit = 0;
};

// The nested body's blocks, moved over and rewritten, ready to be inserted into `into`'s body.
// `match_source`: a nested style whose id is taken arrives under a new id (else the receiving
// style wins). `perm_counter` carries permission range ids across the chunks of one read.
std::vector<BlockRef> merge_nested_document(WordDocument& into, WordDocument& nested, bool match_source,
                                            uint32_t& perm_counter);

std::optional<std::string> style_id_candidate_free(const StyleSheet& into, const StyleSheet& nested,
                                                   const std::set<std::string>& given, const std::string& old_id,
                                                   uint64_t n);
// One more than the largest permission range id of the lists (0 when there is none).
uint32_t next_permission_id(const std::vector<const BlockList*>& lists);
void remap_style_ref(const MergeMaps& maps, std::optional<std::string>& id);
void remap_merged_block(const MergeMaps& maps, Block& block);
void remap_merged_object(const MergeMaps& maps, InlineObject& obj, uint32_t depth);

}  // namespace loom::wordmodel
