#pragma once
// SmartArt diagrams as stored: layout templates, names and labels, normalising, and item colours.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/wordmodel/drawing.hpp"

namespace penloom::doc {

using loom::wordmodel::SmartArtColors;
using loom::wordmodel::SmartArtItem;
using loom::wordmodel::SmartArtLayout;
using loom::wordmodel::SmartArtSpec;

// "Basic List", "Basic Process", ...; "Accent 1" ... "Colorful".
std::string_view smart_art_layout_label(SmartArtLayout layout);
std::string_view smart_art_colors_label(SmartArtColors colors);

// A new diagram of `layout`: its starter items, colours "accent1".
SmartArtSpec smart_art_template(SmartArtLayout layout);

// At most 100 items with cleaned texts; the first at level 0, each at most one level below
// the one before, none deeper than 7.
void smart_art_normalize(SmartArtSpec& spec);
// Leading blanks and controls dropped, at most 255 characters, controls as spaces, trailing
// white space dropped.
std::string clean_smart_art_text(std::string_view text);
// Each item's parent: the nearest earlier item one level up.
std::vector<std::optional<std::size_t>> smart_art_parents(const SmartArtSpec& spec);

// The accent (1 to 6) item `n` is drawn with; nothing when it takes no colour of its own.
std::optional<int> smart_art_item_accent(const SmartArtSpec& spec, std::size_t n);

// A layout or colour scheme by key or label, ignoring ASCII case, white space, hyphens and
// underscores ("basic-venn", "Basic Venn"); "list" names the basic list.
std::optional<SmartArtLayout> parse_smart_art_layout(std::string_view text);
std::optional<SmartArtColors> parse_smart_art_colors(std::string_view text);

}  // namespace penloom::doc
