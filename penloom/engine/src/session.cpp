#include "penloom/engine/session.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string_view>
#include <filesystem>
#include <limits>

namespace penloom::engine {

namespace {

std::atomic<uint64_t>& document_ids() {
  static std::atomic<uint64_t> next{1};
  return next;
}

constexpr std::size_t kMaxEvents = 64;

}  // namespace

void SecretText::wipe() {
  volatile char* p = text_.data();
  for (std::size_t i = 0; i < text_.capacity(); ++i) p[i] = 0;
  text_.clear();
}

uint64_t peek_next_document_id() { return document_ids().load(); }

DocState DocState::make(doc::Document document, uint32_t untitled_number) {
  DocState s;
  s.id = document_ids().fetch_add(1);
  s.untitled_number = untitled_number;
  s.anchor = s.focus = document.story_start(doc::StoryRef::body());
  s.doc = std::move(document);
  return s;
}

Session Session::create(doc::Document document) {
  auto catalog = std::make_shared<const CommandCatalog>(CommandCatalog::build());
  return construct(std::move(document), std::move(catalog));
}

Session Session::construct(doc::Document document, std::shared_ptr<const CommandCatalog> catalog) {
  Session s;
  s.catalog = std::move(catalog);
  s.cur = DocState::make(std::move(document), 1);
  s.open_order = {s.cur.id};
  return s;
}

void Session::push_event(Tree event) {
  if (events.size() >= kMaxEvents) events.pop_front();
  events.push_back(std::move(event));
}

std::pair<std::string, std::string> Session::document_title() const {
  if (cur.path) {
    std::filesystem::path p(*cur.path);
    std::string file = p.filename().string();
    return {file.empty() ? *cur.path : file, *cur.path};
  }
  if (cur.name) return {*cur.name, *cur.name};
  std::string t = "Document" + std::to_string(std::max<uint32_t>(cur.untitled_number, 1));
  return {t, t};
}

std::string Session::user_initials() const {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  std::size_t a = 0, b = initials.size();
  while (a < b && blank(initials[a])) ++a;
  while (b > a && blank(initials[b - 1])) --b;
  if (a < b) return initials.substr(a, b - a);
  // The first character of each word of the author's name.
  std::string out;
  bool start = true;
  for (std::size_t i = 0; i < author.size(); ++i) {
    if (blank(author[i])) { start = true; continue; }
    if (start) {
      std::size_t len = 1;
      unsigned char c = static_cast<unsigned char>(author[i]);
      if (c >= 0xF0) len = 4; else if (c >= 0xE0) len = 3; else if (c >= 0xC0) len = 2;
      out += author.substr(i, len);
      start = false;
    }
  }
  return out;
}

void Session::normalize_selection() {
  cur.anchor = cur.doc.clamp_pos(cur.anchor);
  cur.focus = cur.doc.clamp_pos(cur.focus);
  // Equation editing lasts only while an equation still stands where it began.
  if (const auto& eq = cur.equation_editing) {
    const doc::Paragraph* p = cur.doc.paragraph_at(eq->equation.story, eq->equation.path);
    const doc::InlineObject* o = p ? p->object_at(eq->equation.off) : nullptr;
    if (!o || !o->is<doc::object::Equation>()) cur.equation_editing.reset();
  }
}

std::optional<Session::TypingRun> Session::typing_run_at_caret() {
  auto& hint = cur.typing_hint;
  if (!hint) return std::nullopt;
  const doc::Paragraph* p = cur.doc.paragraph_at(hint->paragraph.story, hint->paragraph.path);
  const bool caret_there = cur.anchor == cur.focus && cur.focus.story == hint->paragraph.story &&
                           cur.focus.path == hint->paragraph.path;
  if (p && caret_there) {
    auto word = word_range_before(p->text, cur.focus.off);
    if (word && word->first == hint->start && word->second == hint->end) return TypingRun{p->stamp, hint->start, hint->end};
  }
  hint.reset();
  return std::nullopt;
}

std::vector<doc::StoryRef> Session::word_count_roots() const {
  if (!word_count_text_boxes) return {doc::StoryRef::body()};
  return cur.doc.reachable_stories({doc::StoryRef::body()}, doc::Document::text_box_visitor());
}

std::string Session::word_count_text() const {
  std::string out;
  bool first = true;
  for (const doc::StoryRef& root : word_count_roots()) {
    if (!first) out += '\n';
    first = false;
    out += cur.doc.story_text(root);
  }
  return out;
}

Locale locale_parse(std::string_view tag) {
  Locale l;
  auto cut = tag.find_first_of("_-.@");
  std::string lang(tag.substr(0, cut));
  for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lang.empty()) return l;
  l.language = lang;
  l.region.clear();
  if (cut != std::string_view::npos && (tag[cut] == '_' || tag[cut] == '-')) {
    std::string_view rest = tag.substr(cut + 1);
    std::string_view region = rest.substr(0, rest.find_first_of("_-.@"));
    if (region.size() == 2 && std::isalpha(static_cast<unsigned char>(region[0])) && std::isalpha(static_cast<unsigned char>(region[1])))
      for (char c : region) l.region += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return l;
}

bool region_uses_letter(std::string_view region) {
  for (std::string_view r : {"BZ", "CA", "CL", "CO", "CR", "GT", "MX", "NI", "PA", "PH", "PR", "SV", "US", "VE"})
    if (region == r) return true;
  return false;
}

doc::Document Session::new_blank_document() const {
  doc::Document d;
  const bool letter = region.paper == RegionSettings::Paper::Letter ||
                      (region.paper == RegionSettings::Paper::FollowRegion && region_uses_letter(region.locale.region));
  if (!letter) {
    // A4 as word processors store it: 11906 by 16838 twips.
    d.lastSection.pageW = 595.3f;
    d.lastSection.pageH = 841.9f;
  }
  return d;
}

uint32_t Session::next_untitled_number() {
  if (untitled_count < std::numeric_limits<uint32_t>::max()) ++untitled_count;
  return untitled_count;
}

uint64_t Session::open_beside(doc::Document document, uint32_t untitled_number) {
  document.ensure_final_paragraphs();
  DocState next = DocState::make(std::move(document), untitled_number);
  const uint64_t id = next.id;
  open_order.push_back(id);
  exchange_state(next);
  background.push_back(std::move(next));
  return id;
}

loom::Result<void, CmdError> Session::activate_document(uint64_t id) {
  if (cur.id == id) return {};
  auto it = std::ranges::find(background, id, &DocState::id);
  if (it == background.end()) return loom::fail(CmdError::bad_params("no open document has id " + std::to_string(id)));
  DocState taken = std::move(*it);
  *it = std::move(background.back());
  background.pop_back();
  exchange_state(taken);
  background.push_back(std::move(taken));
  return {};
}

loom::Result<void, CmdError> Session::switch_document(uint64_t id) { return activate_document(id); }

void Session::exchange_state(DocState& state) { std::swap(cur, state); }

bool Session::close_background(uint64_t id) {
  auto it = std::ranges::find(background, id, &DocState::id);
  if (it == background.end()) return false;
  *it = std::move(background.back());
  background.pop_back();
  std::erase(open_order, id);
  return true;
}

loom::Result<void, CmdError> Session::close_document(uint64_t id) {
  if (cur.id != id) {
    if (!close_background(id)) return loom::fail(CmdError::bad_params("no open document has id " + std::to_string(id)));
    return {};
  }
  auto at = std::ranges::find(open_order, id);
  std::optional<uint64_t> next;
  if (at != open_order.end()) {
    if (at != open_order.begin()) next = *(at - 1);
    else if (at + 1 != open_order.end()) next = *(at + 1);
  }
  if (next) {
    if (auto r = activate_document(*next); !r) return r;
    close_background(id);
    return {};
  }
  doc::Document blank = new_blank_document();
  blank.ensure_final_paragraphs();
  cur = DocState::make(std::move(blank), next_untitled_number());
  open_order = {cur.id};
  return {};
}

std::optional<uint64_t> Session::find_open_document(const std::string& path) const {
  std::error_code ec;
  auto same = [&](const std::optional<std::string>& p) {
    if (!p) return false;
    if (*p == path) return true;
    return std::filesystem::equivalent(*p, path, ec);
  };
  for (uint64_t id : open_order) {
    if (id == cur.id && same(cur.path)) return id;
    for (const DocState& d : background)
      if (d.id == id && same(d.path)) return id;
  }
  return std::nullopt;
}

void Session::replace_document(doc::Document document) {
  const uint64_t old = cur.id;
  cur.id = DocState::make(doc::Document(), 0).id;
  std::ranges::replace(open_order, old, cur.id);
  document.ensure_final_paragraphs();
  cur.doc = std::move(document);
  cur.password.reset();
  cur.name.reset();
  cur.anchor = cur.focus = cur.doc.story_start(doc::StoryRef::body());
  cur.typing_hint.reset();
  cur.extend_anchor.reset();
  clear_pending_props();
  cur.edit_positions.clear();
  cur.go_back_count = 0;
  cur.history.undo.clear();
  cur.history.redo.clear();
  cur.history.typing_step_open = cur.history.step_open = false;
  ++cur.revision;
  cur.clean_revision = cur.revision;
  cur.dirty = false;
}

std::optional<std::string> Session::replaceable_reason() const {
  if (cur.path) return "it has a file";
  if (cur.name) return "it has a name";
  if (cur.dirty) return "it has unsaved changes";
  if (!cur.history.undo.empty() || !cur.history.redo.empty()) return "it has undo or redo steps";
  if (cur.revision != cur.clean_revision) return "it changed since it was made";
  std::string text = cur.doc.story_text(doc::StoryRef::body());
  const bool blank = std::ranges::all_of(text, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; });
  if (cur.doc.paragraph_paths(doc::StoryRef::body()).size() > 1 || !blank) return "it has text";
  return std::nullopt;
}

}  // namespace penloom::engine
