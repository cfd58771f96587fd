// The developer family: inserting content controls of each kind at the selection, around whole
// paragraphs, around the selected text, or as a new control at the caret.

#include <set>
#include <string>

#include "families.hpp"
#include "penloom/engine/content_controls.hpp"
#include "penloom/engine/results.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

namespace ck = doc::control_kind;
using doc::kObjectMark;

// List items past this many array elements are not looked at.
constexpr std::size_t kMaxListItemsRead = 1000;
// New control ids start here, above the small ids other programs give.
constexpr int64_t kFirstControlId = 1000000;

// The ids set on the controls of a block list: start objects, and the controls wrapped around
// tables, rows and cells, entering nested tables down to the walk depth.
void collect_control_ids(const doc::Blocks& blocks, uint32_t depth, std::set<int64_t>& ids) {
  auto add_wrap = [&](const doc::ControlWrap& w) {
    for (const doc::ContentControl& c : w.open)
      if (c.id) ids.insert(*c.id);
  };
  for (const doc::SharedBlock& b : blocks) {
    if (const doc::Paragraph* p = b->para()) {
      for (const doc::InlineObject& o : p->objects)
        if (auto* cs = o.get<doc::object::ControlStart>(); cs && cs->control && cs->control->id)
          ids.insert(*cs->control->id);
    } else if (const doc::Table* t = b->table()) {
      add_wrap(t->controls);
      for (const doc::Row& r : t->rows) {
        add_wrap(r.controls);
        for (const doc::Cell& c : r.cells) {
          add_wrap(c.controls);
          if (depth + 1 < doc::kMaxWalkDepth) collect_control_ids(c.blocks, depth + 1, ids);
        }
      }
    }
  }
}

int64_t next_control_id(const doc::Document& d) {
  std::set<int64_t> ids;
  collect_control_ids(d.body, 0, ids);
  for (const auto& [id, part] : d.parts) collect_control_ids(part.blocks, 0, ids);
  int64_t candidate = kFirstControlId + static_cast<int64_t>(ids.size());
  while (ids.contains(candidate)) ++candidate;
  return candidate;
}

// The properties of the run that covers byte `off`: the first run ending after it; past the
// last run, the mark's.
const doc::CharProps& props_covering(const doc::Paragraph& p, std::size_t off) {
  std::size_t end = 0;
  for (const doc::Run& r : p.runs) {
    end += r.len;
    if (end > off) return r.props;
  }
  return p.mark;
}

// Items from a JSON array: a string gives display and value alike; an object needs a string
// "display" and takes a string "value" (else the display). Items without a display are skipped.
std::vector<doc::ListItem> list_items_from_json(const Tree& array) {
  std::vector<doc::ListItem> items;
  const auto& elems = array.items();
  for (std::size_t i = 0; i < elems.size() && i < kMaxListItemsRead; ++i) {
    const Tree& e = elems[i];
    doc::ListItem item;
    if (e.kind() == loom::json::Kind::string) {
      item.display = strip_control_chars(e.as_string(), kMaxControlText);
      item.value = item.display;
    } else if (e.kind() == loom::json::Kind::object) {
      const Tree* display = e.find("display");
      if (!display || display->kind() != loom::json::Kind::string) continue;
      item.display = strip_control_chars(display->as_string(), kMaxControlText);
      const Tree* value = e.find("value");
      item.value = value && value->kind() == loom::json::Kind::string
                       ? strip_control_chars(value->as_string(), kMaxControlText)
                       : item.display;
    } else {
      continue;
    }
    if (!item.display.empty()) items.push_back(std::move(item));
  }
  return items;
}

const Tree* string_param(const Tree& params, std::string_view key) {
  const Tree* v = params.kind() == loom::json::Kind::object ? params.find(key) : nullptr;
  return v && v->kind() == loom::json::Kind::string ? v : nullptr;
}

// The new control: the kind's defaults, a fresh id, and the common and kind parameters.
doc::ContentControl build_control(const doc::Document& d, const Tree& params, doc::ControlKind kind) {
  doc::ContentControl c = doc::ContentControl::create(std::move(kind));
  c.id = next_control_id(d);
  if (params.kind() != loom::json::Kind::object) return c;
  if (const Tree* t = string_param(params, "title")) c.title = strip_control_chars(t->as_string(), kMaxControlText);
  if (const Tree* t = string_param(params, "tag")) c.tag = strip_control_chars(t->as_string(), kMaxControlText);
  const Tree* items = params.find("items");
  if (items && items->kind() != loom::json::Kind::array) items = nullptr;
  if (auto* k = std::get_if<ck::ComboBox>(&c.kind); k && items) k->items = list_items_from_json(*items);
  if (auto* k = std::get_if<ck::DropDown>(&c.kind); k && items) k->items = list_items_from_json(*items);
  if (auto* k = std::get_if<ck::CheckBox>(&c.kind)) {
    const Tree* checked = params.find("checked");
    if (checked && checked->kind() == loom::json::Kind::boolean) k->checked = checked->as_bool();
  }
  if (auto* k = std::get_if<ck::Date>(&c.kind)) {
    if (const Tree* f = string_param(params, "format")) {
      std::string format = strip_control_chars(f->as_string(), kMaxControlText);
      if (format.find_first_not_of(" \t\n\r\f\v") != std::string::npos) k->format = std::move(format);
    }
  }
  return c;
}

// The placeholder a control shows: its own text, else its kind's default.
std::string displayed_placeholder(const doc::ContentControl& c) {
  if (!c.placeholderText.empty()) return c.placeholderText;
  return doc::ContentControl::create(c.kind).placeholderText;
}

std::string utf8_of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

CmdError doc_failure(const doc::DocError& e) { return CmdError::message(e.message()); }

doc::InlineObject start_object(doc::ContentControl c) { return doc::object::ControlStart{std::move(c)}; }

template <class K> bool is_kind(const doc::ContentControl& c) { return std::holds_alternative<K>(c.kind); }

// Around whole paragraphs: the start object at offset 0 of the first, the end object at the end
// of the last (a repeating section with its item inside).
CmdResult place_block(Session& s, doc::ContentControl control, const doc::Pos& start, const doc::Pos& end) {
  doc::Document& d = s.cur.doc;
  const doc::StoryRef story = start.story;
  const doc::BlockPath first = start.path;
  doc::BlockPath last = start.path;
  if (end.path.size() == start.path.size() &&
      std::equal(start.path.begin(), start.path.end() - 1, end.path.begin()))
    last = end.path;
  control.block = true;
  const doc::Paragraph* fp = d.paragraph_at(story, first);
  doc::CharProps start_props = fp->mark;
  for (const doc::Run& r : fp->runs)
    if (r.len != 0) {
      start_props = r.props;
      break;
    }
  start_props = strip_placeholder_style(*d.styles, std::move(start_props));
  std::optional<doc::ContentControl> item;
  if (is_kind<ck::RepeatingSection>(control)) {
    item = doc::ContentControl::create(ck::RepeatingSectionItem{});
    item->block = true;
    item->id = *control.id + 1;
  }
  if (first == last && fp->text.empty()) {
    const std::string placeholder = displayed_placeholder(control);
    if (!placeholder.empty()) {
      control.showingPlaceholder = true;
      doc::CharProps pp = placeholder_props(s, start_props);
      if (auto r = d.insert_text(doc::Pos{story, first, 0}, placeholder, pp); !r) return loom::fail(doc_failure(r.error()));
    }
  }
  const doc::Paragraph* lp = d.paragraph_at(story, last);
  doc::CharProps end_props = lp->mark;
  for (auto it = lp->runs.rbegin(); it != lp->runs.rend(); ++it)
    if (it->len != 0) {
      end_props = it->props;
      break;
    }
  doc::Pos at{story, last, lp->text.size()};
  if (item) {
    auto r = d.insert_object(at, doc::object::ControlEnd{}, end_props);
    if (!r) return loom::fail(doc_failure(r.error()));
    at = *r;
  }
  if (auto r = d.insert_object(at, doc::object::ControlEnd{}, end_props); !r) return loom::fail(doc_failure(r.error()));
  auto r = d.insert_object(doc::Pos{story, first, 0}, start_object(std::move(control)), start_props);
  if (!r) return loom::fail(doc_failure(r.error()));
  doc::Pos caret = *r;
  if (item) {
    auto ri = d.insert_object(caret, start_object(std::move(*item)), start_props);
    if (!ri) return loom::fail(doc_failure(ri.error()));
    caret = *ri;
  }
  s.cur.anchor = s.cur.focus = caret;
  return selection_result(s);
}

// Around the selected text of one paragraph.
CmdResult place_wrapping(Session& s, doc::ContentControl control, const doc::Pos& start, const doc::Pos& end) {
  doc::Document& d = s.cur.doc;
  const doc::CharProps props =
      strip_placeholder_style(*d.styles, props_covering(*d.paragraph_at(start.story, start.path), start.off));
  if (auto r = d.insert_object(end, doc::object::ControlEnd{}, props); !r) return loom::fail(doc_failure(r.error()));
  if (auto r = d.insert_object(start, start_object(std::move(control)), props); !r)
    return loom::fail(doc_failure(r.error()));
  const std::size_t mark = kObjectMark.size();
  s.cur.anchor = doc::Pos{start.story, start.path, start.off + mark};
  s.cur.focus = doc::Pos{end.story, end.path, end.off + mark};
  return selection_result(s);
}

// A new control at the caret (the selection removed first) with its content or placeholder.
CmdResult place_new(Session& s, const Tree& params, doc::ContentControl control, const doc::Pos& start,
                    const doc::Pos& end) {
  doc::Document& d = s.cur.doc;
  const doc::CharProps props =
      strip_placeholder_style(*d.styles, props_covering(*d.paragraph_at(start.story, start.path), start.off));
  doc::Pos at = start;
  if (!(start == end)) {
    auto r = d.delete_range(start, end);
    if (!r) return loom::fail(doc_failure(r.error()));
    at = *r;
  }
  at = d.caret_into_block_controls(at);
  s.cur.anchor = s.cur.focus = at;
  std::string content;
  doc::CharProps content_props = props;
  if (auto* k = std::get_if<ck::CheckBox>(&control.kind)) {
    content = utf8_of(k->checked ? k->checkedChar : k->uncheckedChar);
  } else if (const Tree* date = is_kind<ck::Date>(control) ? string_param(params, "date") : nullptr) {
    auto parsed = parse_iso_date(date->as_string());
    if (!parsed) return loom::fail(date_param_error());
    auto& k = std::get<ck::Date>(control.kind);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT00:00:00Z", parsed->year, parsed->month, parsed->day);
    k.fullDate = buf;
    content = control_date_text(k.format, *parsed);
  } else {
    control.showingPlaceholder = true;
    if (!is_kind<ck::Picture>(control)) content = displayed_placeholder(control);
    content_props = placeholder_props(s, props);
  }
  auto r = d.insert_object(at, start_object(std::move(control)), props);
  if (!r) return loom::fail(doc_failure(r.error()));
  const doc::Pos caret = *r;
  doc::Pos after = caret;
  if (!content.empty()) {
    auto rt = d.insert_text(caret, content, content_props);
    if (!rt) return loom::fail(doc_failure(rt.error()));
    after = *rt;
  }
  if (auto re = d.insert_object(after, doc::object::ControlEnd{}, props); !re) return loom::fail(doc_failure(re.error()));
  s.cur.anchor = s.cur.focus = caret;
  return selection_result(s);
}

CmdResult insert_content_control(Session& s, const Tree& params, doc::ControlKind kind) {
  doc::Document& d = s.cur.doc;
  doc::ContentControl control = build_control(d, params, std::move(kind));
  const doc::Pos start = std::min(s.cur.anchor, s.cur.focus);
  const doc::Pos end = std::max(s.cur.anchor, s.cur.focus);
  if (!(start.story == end.story) || !d.paragraph_at(start.story, start.path) || !d.paragraph_at(end.story, end.path))
    return loom::fail(CmdError::message("no paragraph at the selection"));
  if (auto at = d.control_at(start); at && at->control.locks_content())
    return loom::fail(content_control_refusal(s, "The contents of this content control can't be edited."));

  const bool same_paragraph = start.path == end.path;
  const bool blockable =
      is_kind<ck::RichText>(control) || is_kind<ck::Gallery>(control) || is_kind<ck::RepeatingSection>(control);
  const std::size_t para_len = d.paragraph_at(start.story, start.path)->text.size();
  const bool whole_paragraph = same_paragraph && start.off == 0 && end.off == para_len && para_len > 0;
  if (blockable && (!same_paragraph || !is_kind<ck::RichText>(control) || whole_paragraph))
    return place_block(s, std::move(control), start, end);
  const bool wrappable = is_kind<ck::RichText>(control) || is_kind<ck::Text>(control) || is_kind<ck::Picture>(control);
  if (!(start == end) && same_paragraph && wrappable) return place_wrapping(s, std::move(control), start, end);
  return place_new(s, params, std::move(control), start, end);
}

template <class K> CmdResult insert_kind(Session& s, const Tree& params) { return insert_content_control(s, params, K{}); }

CmdResult insert_building_block(Session& s, const Tree& params) {
  return insert_content_control(s, params, ck::Gallery{true, "Quick Parts", "General", false});
}

CmdResult insert_date_picker(Session& s, const Tree& params) {
  return insert_content_control(s, params, ck::Date{"", "M/d/yyyy", "en-US", "gregorian", "dateTime"});
}

constexpr std::string_view kControls = "Developer › Controls";
constexpr std::string_view kTitleTag = "{\"title\"?: string, \"tag\"?: string}";
constexpr std::string_view kListHint =
    "{\"title\"?: string, \"tag\"?: string, \"items\"?: [string | {\"display\": string, \"value\"?: string}]}";

const CommandRecord kTable[] = {
    {"developer.richText", "Rich Text Content Control", kControls, "", kTitleTag, always_available,
     insert_kind<ck::RichText>, true},
    {"developer.plainText", "Plain Text Content Control", kControls, "", kTitleTag, always_available,
     insert_kind<ck::Text>, true},
    {"developer.picture", "Picture Content Control", kControls, "", kTitleTag, always_available,
     insert_kind<ck::Picture>, true},
    {"developer.buildingBlock", "Building Block Gallery Content Control", kControls, "", kTitleTag, always_available,
     insert_building_block, true},
    {"developer.checkBox", "Check Box Content Control", kControls, "",
     "{\"title\"?: string, \"tag\"?: string, \"checked\"?: bool}", always_available, insert_kind<ck::CheckBox>, true},
    {"developer.comboBox", "Combo Box Content Control", kControls, "", kListHint, always_available,
     insert_kind<ck::ComboBox>, true},
    {"developer.dropDown", "Drop-Down List Content Control", kControls, "", kListHint, always_available,
     insert_kind<ck::DropDown>, true},
    {"developer.datePicker", "Date Picker Content Control", kControls, "",
     "{\"title\"?: string, \"tag\"?: string, \"format\"?: \"M/d/yyyy\", \"date\"?: \"YYYY-MM-DD\"}", always_available,
     insert_date_picker, true},
    {"developer.repeatingSection", "Repeating Section Content Control", kControls, "", kTitleTag, always_available,
     insert_kind<ck::RepeatingSection>, true},
    {"developer.designMode", "Design Mode", "Developer › Controls", "",
     "{\"value\"?: bool}",
     not_built, refuse_not_built, false},
    {"developer.properties", "Properties", "Developer › Controls", "",
     "{\"control\"?: tag or title, \"title\"?: string, \"tag\"?: string, \"lockDelete\"?: bool, \"lockEdit\"?: bool, \"temporary\"?: bool, \"multiLine\"?: bool, \"placeholder\"?: string, \"items\"?: [string | {\"display\", \"value\"}], \"format\"?: \"M/d/yyyy\", \"checkedSymbol\"?: char, \"uncheckedSymbol\"?: char}",
     not_built, refuse_not_built, true},
    {"developer.control", "Content Control at Selection", "Developer › Controls", "",
     "{\"control\"?: tag or title, \"at\"?: pos}",
     not_built, refuse_not_built, false},
    {"developer.toggleCheckBox", "Toggle Check Box", "Developer › Controls", "",
     "{\"control\"?: tag or title, \"at\"?: pos, \"value\"?: bool}",
     not_built, refuse_not_built, true},
    {"developer.chooseItem", "Choose List Item", "Developer › Controls", "",
     "{\"control\"?: tag or title, \"at\"?: pos, \"index\"?: number, \"value\"?: string, \"text\"?: string}",
     not_built, refuse_not_built, true},
    {"developer.setDate", "Set Date", "Developer › Controls", "",
     "{\"control\"?: tag or title, \"at\"?: pos, \"date\": \"YYYY-MM-DD\"}",
     not_built, refuse_not_built, true},
    {"developer.removeControl", "Remove Content Control", "Developer › Controls", "",
     "{\"control\"?: tag or title, \"at\"?: pos}",
     not_built, refuse_not_built, true},
};

}  // namespace

std::span<const CommandRecord> developer_command_table() { return kTable; }

}  // namespace penloom::engine
