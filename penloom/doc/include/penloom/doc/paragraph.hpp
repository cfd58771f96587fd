#pragma once
// The paragraph: one UTF-8 text, runs of character properties that tile it, the inline objects
// anchored in it by U+FFFC, its paragraph and mark properties, an optional section break and a
// change stamp.
//
// Every edit leaves the paragraph normalised (runs tile the text, none empty, no two neighbours
// equal, an empty text has no runs) and gives it a new stamp; an edit that fails or changes
// nothing leaves the stamp alone. Offsets are byte offsets on character boundaries; the only
// error is `BadOffset`, reported before anything changes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/base/owned.hpp"
#include "loom/base/shared.hpp"
#include "penloom/doc/char_props.hpp"
#include "penloom/doc/error.hpp"
#include "penloom/doc/inline_object.hpp"
#include "penloom/doc/para_props.hpp"
#include "penloom/doc/section_props.hpp"

namespace penloom::doc {

using loom::Owned;
using loom::Shared;

// The UTF-8 form of U+FFFC, the anchor of an inline object.
inline constexpr std::string_view kObjectMark = "\xEF\xBF\xBC";

// A new stamp from the process-wide counter (starts at 1; never repeats in a process).
uint64_t next_stamp();

struct Run {
  uint64_t len = 0;
  Shared<CharProps> props;  // shared with every run and mark of the same format until edited
  friend bool operator==(const Run&, const Run&) = default;
};

using CharPropsEdit = std::function<void(CharProps&)>;

// Applies one format edit to many runs: each distinct format record is edited once and its
// result shared by every run that held it; a format the edit leaves as it was stays shared.
class FormatEditor {
 public:
  explicit FormatEditor(const CharPropsEdit& edit) : edit_(edit) {}
  Shared<CharProps> operator()(const Shared<CharProps>& from);

 private:
  // Documents use a handful of formats; past this many, further ones are edited without memory.
  static constexpr std::size_t kRemembered = 16;
  const CharPropsEdit& edit_;
  std::vector<std::pair<Shared<CharProps>, Shared<CharProps>>> done_;  // the source is kept alive
};

struct Paragraph {
  std::string text;
  std::vector<Run> runs;
  ParaProps props;
  Shared<CharProps> mark;  // shared as a run's properties are
  std::vector<InlineObject> objects;
  Owned<SectionProps> section;
  uint64_t stamp = next_stamp();

  Paragraph() = default;
  // The text without U+FFFC in one run of `props`, which is also the mark.
  static Paragraph from_text(std::string_view text, Shared<CharProps> props);
  Paragraph with_style(std::string style) &&;

  // Editing.
  DocResult<std::size_t> insert_text(std::size_t off, std::string_view text, const Shared<CharProps>& props);
  DocResult<void> insert_object(std::size_t off, InlineObject object, const Shared<CharProps>& props);
  DocResult<void> delete_range(std::size_t a, std::size_t b);
  DocResult<void> delete_range_keeping_markers(std::size_t a, std::size_t b, std::span<const std::size_t> keep);
  DocResult<void> update_runs_in_range(std::size_t a, std::size_t b, const CharPropsEdit& edit);
  DocResult<void> update_runs_in_range(std::size_t a, std::size_t b, FormatEditor& edit);
  DocResult<Paragraph> split_off(std::size_t off);
  void append(Paragraph following);
  void normalize_runs();
  void drop_orphan_markers();
  // Flips the note references to the given note parts between footnote and endnote, with the
  // note styles of the runs holding them; `note_text` also swaps the paragraph's and its mark's
  // note styles (a paragraph of a converted note). Without it, a paragraph that refers to none
  // of the notes is left alone, stamp included.
  void convert_note_marks(const std::set<uint32_t>& converted, bool note_text);

  // Queries.
  const Shared<CharProps>& props_at(std::size_t off) const;
  const InlineObject* object_at(std::size_t off) const;
  InlineObject* object_at_mut(std::size_t off);
  Paragraph excerpt(std::size_t start, std::size_t end, bool without_section) const;
  std::string display_text() const;
  std::string display_text_mapped() const;
  std::string display_text_without(std::vector<std::pair<std::size_t, std::size_t>> ranges) const;

  // Whether `off` is 0, the text length or the start of a character.
  bool is_boundary(std::size_t off) const;
  // The number of U+FFFC characters that begin before `off`.
  std::size_t markers_before(std::size_t off) const;
  // The byte offsets of the U+FFFC characters, in order.
  std::vector<std::size_t> marker_offsets() const;
  // Gives the paragraph a new stamp; for code that changes members directly.
  void renew_stamp() { stamp = next_stamp(); }

  // Equality ignores the stamp.
  friend bool operator==(const Paragraph& a, const Paragraph& b) {
    return a.text == b.text && a.runs == b.runs && a.props == b.props && a.mark == b.mark &&
           a.objects == b.objects && a.section == b.section;
  }
};

// Exchanges "FootnoteText"/"EndnoteText" and "FootnoteReference"/"EndnoteReference"; any other
// style stays.
void note_style_swap(std::optional<std::string>& style);

// The text with every U+FFFC removed.
std::string strip_object_marks(std::string_view text);

}  // namespace penloom::doc
