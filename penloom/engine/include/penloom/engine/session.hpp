#pragma once
// The engine session: the documents a user has open, the active one's selection, undo history
// and per-document state, the user's settings, and the command catalogue.
//
// Every command runs through `Session::execute` as a transaction: a command that fails leaves
// the session exactly as it was (document, selection, history, dirty flag, revision); a
// changing command records at most one undo step, consecutive typing shares one, and one that
// changed nothing records none. Undo steps are whole copies of the document, which cost one
// shared pointer per block chunk (the document's blocks are copied on write), so a step costs
// the same however large the document is. A session is used by one thread at a time.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/arc.hpp"
#include "loom/json/value.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/engine/autocorrect.hpp"
#include "penloom/engine/catalog.hpp"
#include "penloom/engine/cmd_error.hpp"
#include "penloom/engine/file_access.hpp"
#include "penloom/engine/view_state.hpp"
#include "penloom/layout/layout.hpp"

namespace penloom::engine {

using doc::Pos;
using loom::json::Tree;

// A password kept for saving again: its bytes are zero-filled before they are released.
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string text) : text_(std::move(text)) {}
  SecretText(const SecretText&) = default;
  SecretText& operator=(const SecretText& o) {
    if (this != &o) { wipe(); text_ = o.text_; }
    return *this;
  }
  ~SecretText() { wipe(); }
  const std::string& text() const { return text_; }
  void wipe();

 private:
  std::string text_;
};

// A column (block) selection: the selection it was made with (it is valid while that stays) and
// the range of each row.
struct ColumnRow {
  Pos start;
  Pos end;
  friend bool operator==(const ColumnRow&, const ColumnRow&) = default;
};
struct ColumnSelection {
  Pos anchor;
  Pos focus;
  std::vector<ColumnRow> rows;
  friend bool operator==(const ColumnSelection&, const ColumnSelection&) = default;
};

// One undo step: a complete copy of the document and the selection around it.
struct HistoryStep {
  std::string label;
  doc::Document doc;
  Pos anchor;
  Pos focus;
  std::optional<doc::CharProps> pending_props;
  std::optional<Pos> pending_props_at;
  std::optional<ColumnSelection> column_selection;
};
using StepRef = loom::Arc<HistoryStep>;

struct History {
  static constexpr std::size_t kMaxSteps = 500;  // bounds the memory of a long session
  std::vector<StepRef> undo;  // oldest first
  std::vector<StepRef> redo;  // the step to redo next last
  bool typing_step_open = false;
  bool step_open = false;
  uint64_t dropped = 0;
};

// The per-document part of a session; the active document's is `Session::cur`.
struct DocState {
  doc::Document doc;
  uint64_t id = 0;
  uint64_t revision = 1;
  uint64_t clean_revision = 1;
  uint32_t untitled_number = 1;
  std::optional<std::string> path;
  std::optional<std::string> name;
  bool dirty = false;
  std::optional<SecretText> password;
  Pos anchor;
  Pos focus;
  // Character properties the next typed text gets, and the caret they belong to.
  std::optional<doc::CharProps> pending_props;
  std::optional<Pos> pending_props_at;
  std::string citation_style = "APA";
  ViewState view;
  History history;
  // The paragraph last typed into and the byte range of the word that ends at the caret.
  struct TypingHint {
    Pos paragraph;
    std::size_t start = 0;
    std::size_t end = 0;
    // The paragraph's stamp when the word was read: the next keystroke there reads only what
    // it typed.
    uint64_t stamp = 0;
  };
  std::optional<TypingHint> typing_hint;
  // The layout cache: two slots, the most recently used first, and the context whose caches
  // survive between layouts (shared so that a copied state keeps using it).
  struct LayoutSlot {
    LayoutKey key;
    std::shared_ptr<const layout::LaidOutDocument> layout;
  };
  std::array<std::optional<LayoutSlot>, 2> layout_slots;
  std::shared_ptr<layout::LayoutContext> layout_context;
  // What a caret command with "extend" left: the selection it made and the anchor to extend
  // from, valid while the selection stays exactly so.
  struct ExtendAnchor {
    Pos anchor;
    Pos focus;
    Pos from;
  };
  std::optional<ExtendAnchor> extend_anchor;
  // A column (block) selection; `column_mode` makes caret moves grow the block.
  using ColumnRow = engine::ColumnRow;
  using ColumnSelection = engine::ColumnSelection;
  std::optional<ColumnSelection> column_selection;
  bool column_mode = false;
  // Header-and-footer editing, and the body selection (anchor, focus) to return to after it.
  bool hf_editing = false;
  std::optional<std::pair<Pos, Pos>> hf_return_selection;
  std::vector<Pos> edit_positions;  // newest last, at most 4
  uint32_t go_back_count = 0;
  bool continues_step = false;  // set by a handler before a nested command joins its step
  // The tracked change review navigation last visited.
  std::optional<Pos> review_cursor;
  // The open equation editing session: the equation's object character, the path from its root
  // to the element holding the caret, the caret's offset in characters there, and a stamp.
  struct EquationEditing {
    Pos equation;
    std::vector<std::pair<uint64_t, uint64_t>> path;
    uint64_t caret = 0;
    uint64_t stamp = 0;
    friend bool operator==(const EquationEditing&, const EquationEditing&) = default;
  };
  std::optional<EquationEditing> equation_editing;
  // How typed equation input is read (LaTeX, else the linear notation), and whether it goes in
  // as normal (non-math) text without build-up.
  bool equation_latex_input = false;
  bool equation_normal_text = false;
  // What the last paste did, for the paste commands.
  struct PasteOptions {
    std::string kind;
    std::string source;
    uint32_t count = 0;
    friend bool operator==(const PasteOptions&, const PasteOptions&) = default;
  };
  std::optional<PasteOptions> paste_options;
  // The documents kept by document comparison and combination.
  struct CompareSource {
    std::string label;
    std::string path;
    doc::Document doc;
  };
  std::vector<CompareSource> compare_sources;
  // Objects added to the selection with `select.addObject` (their object characters).
  std::vector<Pos> added_objects;
  // The canvas member picked with `select.member`, valid while the selection stays the one it
  // was picked with.
  struct MemberPick {
    Pos canvas;
    std::size_t member = 0;
    Pos anchor;
    Pos focus;
  };
  std::optional<MemberPick> member_pick;

  // A fresh state with the next process-wide document id.
  static DocState make(doc::Document document, uint32_t untitled_number);
};

// The current time as "YYYY-MM-DDTHH:MM:SSZ" (UTC); SOURCE_DATE_EPOCH, when it holds a whole
// number of seconds, stands in for the clock.
std::string document_timestamp_now();

// The clock's current time in the same form (tracked changes and comments are dated by it).
std::string now_timestamp_text();

// The tracked-change record for an edit of `kind` ("insert", "delete") by the session's author
// now: the newest record of the same kind, author and second, or a new one; its index.
uint32_t revision_timestamp(Session& session, std::string_view kind);

// A locale as far as paper and units need it: language and region ("en", "US").
struct Locale {
  std::string language = "en";
  std::string region = "US";
  friend bool operator==(const Locale&, const Locale&) = default;
};
// "pl-PL", "de_DE.UTF-8", "en_US@euro": language, then a two-letter region when one follows.
Locale locale_parse(std::string_view tag);

// The paper documents made without a page size follow.
struct RegionSettings {
  enum class Paper : uint8_t { FollowRegion, A4, Letter };
  enum class Measurement : uint8_t { FollowRegion, Metric, UsCustomary };
  Locale locale;
  Paper paper = Paper::FollowRegion;
  Measurement measurement = Measurement::FollowRegion;
};
// Letter in BZ, CA, CL, CO, CR, GT, MX, NI, PA, PH, PR, SV, US and VE; A4 elsewhere.
bool region_uses_letter(std::string_view region);

// The process-wide document-id counter's next value (ids start at 1 and are never reused).
uint64_t peek_next_document_id();

class Session {
 public:
  // Builds the catalogue and the first document's state.
  static Session create(doc::Document document);
  static Session construct(doc::Document document, std::shared_ptr<const CommandCatalog> catalog);

  // Runs one command by id as a transaction.
  CmdResult execute(std::string_view id, const Tree& params);

  // Appends to the event log, which keeps the newest 64.
  void push_event(Tree event);
  // (title, full name): the path's last component and the path; the name; or "Document" + n.
  std::pair<std::string, std::string> document_title() const;
  std::string user_initials() const;

  // The selection made valid for the current document.
  void normalize_selection();

  // Selection queries.
  // The pending properties while they still belong to the caret.
  std::optional<doc::CharProps> valid_pending_props() const;
  void clear_pending_props();
  // What text typed at the focus gets: the pending properties, else those of the run before the
  // caret (a link extended only from inside it), never a note reference's style.
  doc::CharProps typing_props() const;
  // The properties format commands report and toggle: those of the run holding the selection's
  // start (without a link or a note reference's style), or the typing properties for a caret or
  // a selection starting at the end of its paragraph.
  doc::CharProps selection_props() const;
  // The anchor a caret command with "extend" extends from: the remembered one while the
  // selection is still the one it left, else the current anchor.
  Pos extend_anchor() const;
  // The selection from the current anchor to `focus`, remembered as an extension.
  void extend_selection(const Pos& focus);
  // The rows of the column selection while it is valid, else null.
  const std::vector<DocState::ColumnRow>* column_ranges() const;
  // The plain text between the selection's ends, in document order; of a valid column
  // selection, its rows' texts joined with "\n".
  std::string selection_text() const;
  bool selection_covers_story() const;
  // The stories a word count covers: the body, and with `word_count_text_boxes` the text boxes
  // it reaches (and those they reach), in the order they are found.
  std::vector<doc::StoryRef> word_count_roots() const;
  // The text of those stories joined with "\n".
  std::string word_count_text() const;
  // The key a layout of the active document for the current view is made under.
  LayoutKey layout_key() const { return engine::layout_key(cur.view, cur.revision); }
  // The layout of the active document for the current view, from the cache when it matches.
  std::shared_ptr<const layout::LaidOutDocument> layout();
  // A fresh layout of `document` for export, printing and saving; never cached.
  std::shared_ptr<const layout::LaidOutDocument> layout_for_output(const doc::Document& document, bool markup,
                                                                    bool printing) const;
  // The layout options of the current view.
  layout::LayoutOptions layout_options() const;
  // Empties both cache slots and the layout context's caches.
  void invalidate_render_caches();
  // (hidden text shown, field codes shown): which hidden runs caret movement steps over.
  std::pair<bool, bool> hidden_text_flags() const;
  // The width a picture or canvas inserted at the position may take, 36..4000 points.
  float available_width_at(const Pos& pos);
  // The paragraph typed into (its stamp) and the byte range of the word being typed, while the
  // selection is a caret there at the end of exactly that word; otherwise the hint is dropped.
  struct TypingRun {
    uint64_t paragraph_stamp = 0;
    std::size_t start = 0;
    std::size_t end = 0;
  };
  std::optional<TypingRun> typing_run_at_caret();
  // Walks back through the recent edit positions, skipping the caret's own.
  std::optional<Pos> go_back();

  // Open documents (the active one is `cur`; `open_order` keeps the order they were opened in).
  std::size_t document_count() const { return 1 + background.size(); }
  // Opens a document beside the others and makes it active; its id.
  uint64_t open_beside(doc::Document document, uint32_t untitled_number);
  // Errors read "no open document has id N" (bad parameters).
  loom::Result<void, CmdError> activate_document(uint64_t id);
  // Activation as the document switcher does it.
  loom::Result<void, CmdError> switch_document(uint64_t id);
  // Makes `state` the active document's state; `state` then holds the former active one. Each
  // keeps its own history, caches and selection.
  void exchange_state(DocState& state);
  // Closing the active document shows the one opened before it (or after it, when it was the
  // first); closing the only one leaves a new blank document.
  loom::Result<void, CmdError> close_document(uint64_t id);
  bool close_background(uint64_t id);
  // The first open document whose file is the same file as `path`.
  std::optional<uint64_t> find_open_document(const std::string& path) const;
  // Drops the documents kept by comparison.
  void clear_compare_sources() { cur.compare_sources.clear(); }
  // Puts a document in the active one's place, with a new id, a fresh history and selection.
  void replace_document(doc::Document document);
  // Nothing when the active document is a pristine blank one that may be replaced.
  std::optional<std::string> replaceable_reason() const;
  // A new empty document on the paper of the session's region.
  doc::Document new_blank_document() const;
  // The next untitled number (staying at the largest once reached).
  uint32_t next_untitled_number();

  // Undo history of the active document.
  // Pushing never drops a step: the dispatcher trims the oldest ones after the command, so
  // putting the history back after a failure only takes pushed steps off the end.
  bool history_push(std::string_view label);
  static void history_trim(History& h);
  bool history_undo();
  bool history_redo();
  void history_restore_revision(uint64_t revision) { cur.revision = revision; }

  // What a saved file carries about its last save: the time (created too when empty), who
  // saved it, and one more revision.
  void stamp_for_save();

  std::shared_ptr<const CommandCatalog> catalog;
  DocState cur;
  std::vector<DocState> background;
  std::vector<uint64_t> open_order;
  uint32_t untitled_count = 1;
  RegionSettings region;
  std::string author = "Penloom User";
  std::string initials;
  AutoCorrectOptions autocorrect;
  std::deque<Tree> events;
  struct RepeatableCommand {
    std::string id;
    Tree params;
  };
  std::optional<RepeatableCommand> last_repeatable;
  // Present while a macro is being recorded: its name and the commands recorded so far.
  struct MacroRecording {
    std::string name;
    std::vector<RepeatableCommand> steps;
  };
  std::optional<MacroRecording> macro_recording;
  // The proofing language future blank documents get (a BCP 47 tag).
  std::optional<std::string> preferred_language;
  std::string last_error;
  // A one-line text commands set to tell the user what happened.
  std::string status_message;
  // Whether word counts take in text boxes (the word count command's "includeTextBoxes").
  bool word_count_text_boxes = true;
  // The read and write roots of a headless automation session; unset: no confinement.
  std::optional<AutomationScope> scope;

 private:
  CmdResult dispatch(std::string_view id, const Tree& params);
  // Runs the handler, extending the selection for caret commands asked to.
  CmdResult invoke(std::string_view id, const CommandRecord& rec, const Tree& params);
};

}  // namespace penloom::engine
