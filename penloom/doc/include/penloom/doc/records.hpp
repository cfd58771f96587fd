#pragma once
// The document-level records that the document carries beside its stories. The core reads few
// of their members; the style sheet, numbering and the rest are filled in by the components
// that own them, and are kept here in the form those components need so far.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "loom/base/arc.hpp"
#include "penloom/doc/block.hpp"
#include "penloom/doc/char_props.hpp"
#include "penloom/doc/para_props.hpp"
#include "penloom/doc/section_props.hpp"

namespace penloom::doc {

using MediaBytes = loom::Arc<std::vector<uint8_t>>;

enum class StyleKind : uint8_t { paragraph, character, table, numbering };
LOOM_ENUM_NAMES(StyleKind, "StyleKind", "paragraph", "character", "table", "numbering");

struct Style {
  std::string id;
  std::string name;
  StyleKind kind = StyleKind::paragraph;
  std::optional<std::string> basedOn;
  std::optional<std::string> next;
  std::optional<std::string> linked;
  ParaProps para;
  CharProps chr;
  std::optional<uint32_t> priority;
  bool quick = false;
  bool hidden = false;
  bool builtin = false;
  bool locked = false;
  bool default_ = false;
  friend bool operator==(const Style&, const Style&) = default;
};

struct StyleSheet {
  CharProps defaultChr;
  ParaProps defaultPara;
  bool defaultParaPresent = false;
  std::vector<Style> styles;
  std::optional<std::string> latentStyles;

  // The sheet of a new document.
  static StyleSheet builtin();
  const Style* find(std::string_view id) const;
  friend bool operator==(const StyleSheet&, const StyleSheet&) = default;
};

struct AbstractNum {
  uint32_t id = 0;
  friend bool operator==(const AbstractNum&, const AbstractNum&) = default;
};
struct Num {
  uint32_t id = 0;
  uint32_t abstractId = 0;
  friend bool operator==(const Num&, const Num&) = default;
};
struct Numbering {
  std::vector<AbstractNum> abstracts;
  std::vector<Num> nums;
  friend bool operator==(const Numbering&, const Numbering&) = default;
};

struct Comment {
  uint32_t part = 0;  // the story holding the comment's text
  std::string author;
  std::string initials;
  std::string date;
  friend bool operator==(const Comment&, const Comment&) = default;
};

struct Revision {
  std::string kind;
  std::string author;
  std::string date;
  friend bool operator==(const Revision&, const Revision&) = default;
};

struct Settings {
  std::optional<std::string> majorFont;
  std::optional<std::string> minorFont;
  std::vector<Rgb> themeColors;
  std::optional<std::string> themeName;
  float defaultTab = 36;
  float hyphenationZone = 18;
  bool trackChanges = false;
  bool trackMoves = true;
  bool evenOddHeaders = false;
  bool mirrorMargins = false;
  bool gutterAtTop = false;
  bool autoHyphenation = false;
  bool hyphenateCaps = true;
  uint32_t consecutiveHyphenLimit = 0;
  NoteProps footnotePr;
  NoteProps endnotePr;
  NumFormat footnoteFormat = NumFormat::Decimal;
  NumFormat endnoteFormat = NumFormat::LowerRoman;

  static Settings new_default();
  friend bool operator==(const Settings&, const Settings&) = default;
};

struct CoreProps {
  std::string title, subject, creator, keywords, description, lastModifiedBy, created, modified;
  uint32_t revision = 0;
  friend bool operator==(const CoreProps&, const CoreProps&) = default;
};

struct Source {
  std::string tag;
  std::string xml;
  friend bool operator==(const Source&, const Source&) = default;
};

struct CustomProp {
  std::string name;
  std::string kind;
  std::string value;
  std::optional<std::string> linkTarget;
  bool odfUserField = false;
  friend bool operator==(const CustomProp&, const CustomProp&) = default;
};

struct NoteSeparators {
  std::optional<Blocks> separator;
  std::optional<Blocks> continuationSeparator;
  std::optional<Blocks> continuationNotice;
  bool all_absent() const { return !separator && !continuationSeparator && !continuationNotice; }
  friend bool operator==(const NoteSeparators& a, const NoteSeparators& b);
};

struct BuildingBlock {
  std::string name;
  std::string gallery;
  std::string category;
  Blocks blocks;
  friend bool operator==(const BuildingBlock& a, const BuildingBlock& b) {
    return a.name == b.name && a.gallery == b.gallery && a.category == b.category && blocks_eq(a.blocks, b.blocks);
  }
};

struct FitState {
  uint32_t steps = 0;
  friend bool operator==(const FitState&, const FitState&) = default;
};

}  // namespace penloom::doc
