#pragma once
// Table assembly: the paragraphs of a story, with their table markers, grouped into tables of
// rows and cells.
#include <vector>

#include "loom/msdoc/story.hpp"
#include "loom/wordmodel/block_list.hpp"

namespace loom::msdoc {

std::vector<wordmodel::BlockRef> assemble_tables(std::vector<StoryParagraph> paragraphs);

}  // namespace loom::msdoc
