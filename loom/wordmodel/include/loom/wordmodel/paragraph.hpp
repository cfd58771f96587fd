#pragma once
// The shared model's paragraph: one UTF-8 text, runs of character formatting that tile it,
// inline objects anchored by U+FFFC, paragraph and mark properties, an optional section break
// and a hidden change stamp.
//
// Invariants kept by every editing operation: the runs tile the text exactly, end on character
// boundaries, are never empty, and no two neighbours have equal properties; the n-th U+FFFC of
// the text anchors the n-th object. Operations that take byte offsets check all of them first
// and leave the paragraph untouched on failure. The stamp is renewed exactly when an operation
// changes the paragraph.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/owned.hpp"
#include "loom/base/result.hpp"
#include "loom/base/shared.hpp"
#include "loom/wordmodel/char_props.hpp"
#include "loom/wordmodel/inline_object.hpp"
#include "loom/wordmodel/para_props.hpp"
#include "loom/wordmodel/section.hpp"

namespace loom::wordmodel {

inline constexpr std::string_view kObjectMarker = "\xEF\xBF\xBC";  // U+FFFC

// The next value of the process-wide paragraph stamp counter (starts at 1, never repeats).
uint64_t next_paragraph_stamp() noexcept;

// The error of shared-model edits.
struct EditError {
  enum class Kind : uint8_t { BadOffset, NoParagraph, NoStory, Message };
  Kind kind = Kind::BadOffset;
  uint64_t offset = 0;  // for BadOffset
  std::string text;     // for Message; for NoParagraph the path, its indices joined with "/"
  std::optional<uint32_t> story_part;  // for NoStory: the part the story names
  static EditError bad_offset(uint64_t off) { return EditError{Kind::BadOffset, off, {}, {}}; }
  static EditError message_of(std::string t) { return EditError{Kind::Message, 0, std::move(t), {}}; }
  static EditError no_paragraph(const std::vector<uint32_t>& path);
  static EditError no_story(std::optional<uint32_t> part) { return EditError{Kind::NoStory, 0, {}, part}; }
  std::string message() const;
  friend bool operator==(const EditError&, const EditError&) = default;
};

// A run's properties are shared with the runs that have the same ones (see `Shared`): copying
// or splitting runs copies a reference, and a document read from JSON shares the formats that
// recur. Change one through `props.edit()`.
struct Run {
  uint64_t len = 0;
  Shared<CharProps> props;
  friend bool operator==(const Run&, const Run&) = default;
};

class Paragraph {
 public:
  std::string text;
  std::vector<Run> runs;
  ParaProps props;
  Shared<CharProps> mark;  // shared as a run's properties are
  std::vector<InlineObject> objects;
  Owned<SectionProps> section;
  uint64_t stamp;

  // An empty paragraph with a fresh stamp.
  Paragraph();
  // Copied and destroyed out of line: inline, every file that copies a paragraph would compile
  // the copy of every record it holds.
  Paragraph(const Paragraph&);
  Paragraph(Paragraph&&) noexcept;
  Paragraph& operator=(const Paragraph&);
  Paragraph& operator=(Paragraph&&) noexcept;
  ~Paragraph();
  static Paragraph create() { return Paragraph(); }
  // `text` without its U+FFFC characters as one run of `props`; the mark is `props`.
  static Paragraph from_text(std::string_view text, Shared<CharProps> props);

  // Content equality: every field but the stamp.
  bool same_content(const Paragraph& o) const;

  Result<uint64_t, EditError> insert_text(uint64_t off, std::string_view t, Shared<CharProps> props);
  Result<void, EditError> insert_object(uint64_t off, InlineObject obj, Shared<CharProps> props);
  Result<void, EditError> delete_range(uint64_t a, uint64_t b);
  Result<void, EditError> update_runs_in_range(uint64_t a, uint64_t b, const std::function<void(CharProps&)>& edit);
  Result<Paragraph, EditError> split_off(uint64_t off);
  void append(Paragraph other);
  void normalize_runs();
  std::string plain_text() const;
  const InlineObject* object_at(uint64_t off) const;

  // True when `off` is at most the text's length and on a character boundary.
  bool valid_offset(uint64_t off) const;
  // Number of U+FFFC markers in the text before byte `off`.
  std::size_t markers_before(uint64_t off) const;

 private:
  explicit Paragraph(uint64_t s) : stamp(s) {}
  void insert_run(uint64_t off, uint64_t len, Shared<CharProps> props);
  const Shared<CharProps>& props_at(uint64_t off) const;
};

}  // namespace loom::wordmodel
