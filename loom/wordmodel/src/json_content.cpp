// The JSON forms of paragraphs, tables and blocks, compiled once from their tables, and block
// lists with their format sharing. (Stories and styles, drawings, inline objects and content
// controls have files of their own, json_stories.cpp, json_drawing.cpp, json_objects.cpp and
// json_controls.cpp, so that no one file compiles them all.)
#include "json_content_tables.hpp"

namespace loom::wordmodel {

LOOM_JSON_DEFINE(Run)
LOOM_JSON_DEFINE(Paragraph)
LOOM_JSON_DEFINE(Cell)
LOOM_JSON_DEFINE(Row)
LOOM_JSON_DEFINE(Table)
LOOM_JSON_DEFINE(Block)

}  // namespace loom::wordmodel

namespace loom::json {
bool Codec<loom::wordmodel::BlockList>::read(In& in, loom::wordmodel::BlockList& v) {
  using loom::wordmodel::BlockRef;
  SharingScope<loom::wordmodel::CharProps> sharing(in);  // documents repeat a few run formats
  // Each block is read in place inside its new shared allocation (sole holder: no copy).
  auto add = [](In& e, std::vector<BlockRef>& blocks) {
    return Codec<loom::wordmodel::Block>::read(e, blocks.emplace_back(BlockRef::make()).make_mut());
  };
  return read_buffered_list<BlockRef>(in, "a sequence", add,
                                      [&](std::vector<BlockRef>& blocks) { v.assign(blocks); });
}
}  // namespace loom::json
