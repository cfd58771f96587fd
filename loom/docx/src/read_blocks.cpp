// Stories: block-level content (paragraphs, tables, block content controls and the wrappers
// around them) and paragraph content (runs, text, breaks, tabs, symbols, fields, range markers,
// hyperlinks, inline content controls, drawings). Whatever cannot be used is dropped; nesting is
// bounded so that hostile markup cannot exhaust the stack.
#include <algorithm>
#include <cstring>

#include "loom/base/enum_names.hpp"
#include "loom/docx/values.hpp"
#include "loom/xml/tree_writer.hpp"
#include "loom/docx/chart_part.hpp"
#include "loom/docx/drawing_reader.hpp"
#include "loom/docx/locked_canvas.hpp"
#include "loom/docx/table_grid.hpp"
#include "loom/docx/text_box_chains.hpp"
#include "loom/docx/custom_geometry.hpp"
#include "loom/docx/vml_reader.hpp"
#include "loom/wordmodel/nesting.hpp"
#include "loom/math/linear.hpp"
#include "loom/math/omml.hpp"
#include "read_internal.hpp"
#include "vml_shapes.hpp"

namespace loom::docx::read {

loom::Shared<wm::CharProps> Reader::share_format(wm::CharProps props) {
  constexpr std::size_t kRecent = 16;
  if (last_format < recent_formats.size() && *recent_formats[last_format] == props) return recent_formats[last_format];
  for (std::size_t i = 0; i < recent_formats.size(); ++i)
    if (*recent_formats[i] == props) {
      last_format = i;
      return recent_formats[i];
    }
  loom::Shared<wm::CharProps> shared(std::move(props));
  if (recent_formats.size() < kRecent) {
    recent_formats.push_back(shared);
  } else {
    recent_formats[next_format_slot] = shared;
    next_format_slot = (next_format_slot + 1) % kRecent;
  }
  return shared;
}

namespace {

// A `w:rPr` rarely holds more than a dozen elements; a larger one is read each time.
constexpr std::size_t kMaxKeyedNodes = 64;
constexpr int kMaxKeyedDepth = 6;
// Distinct run formats remembered; the table starts again when full.
constexpr std::size_t kMaxRunFormats = 4096;

void key_text(std::string& key, char tag, std::string_view text) {
  const auto n = static_cast<uint32_t>(text.size());
  key += tag;
  key.append(reinterpret_cast<const char*>(&n), sizeof n);
  key += text;
}

bool key_element(std::string& key, xml::XmlElement e, int depth, std::size_t& nodes) {
  if (depth > kMaxKeyedDepth || ++nodes > kMaxKeyedNodes) return false;
  key_text(key, 'E', e.name());
  for (const auto a : e.attributes()) {
    key_text(key, 'A', a.name);
    key_text(key, 'V', a.value);
  }
  for (const auto n : e.children()) {
    if (const auto child = n.element()) {
      if (!key_element(key, child, depth + 1, nodes)) return false;
    } else {
      if (++nodes > kMaxKeyedNodes) return false;
      key_text(key, 'T', n.text());
    }
  }
  key += '>';
  return true;
}

}  // namespace

bool Reader::make_run_format_key(xml::XmlElement rpr) {
  run_format_key.clear();
  std::size_t nodes = 0;
  return key_element(run_format_key, rpr, 0, nodes);
}

std::optional<std::string> resolve_picture(Reader& r, const opc::OpcRels& rels, std::string_view rel_id) {
  // A picture that cannot be taken over is noted for the strict export report.
  const auto issue = [&](std::string_view text, bool external) {
    wm::picture_issues_add(r.doc.picture_issues,
                           {std::string(text), r.current_part,
                            external ? wm::StrictPictureReason::ExternalTarget : wm::StrictPictureReason::MissingPart});
    return std::nullopt;
  };
  if (!r.package) return std::nullopt;
  const auto* rel = opc::opc_rels_by_id(rels, rel_id);
  if (!rel) return issue(rel_id, false);
  if (rel->external) return issue(rel->target, true);
  const auto stored = opc::opc_find_part(r.package->package, rel->target_part);
  if (!stored) return issue(rel->target_part, false);
  if (auto it = r.media_by_part.find(*stored); it != r.media_by_part.end()) return it->second;
  // Named after the part's file in safe characters; parts of the same file name in other folders
  // get a counter before the extension.
  const auto slash = stored->rfind('/');
  std::string base;
  for (const char c : std::string_view(*stored).substr(slash == std::string::npos ? 0 : slash + 1))
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_')
      base += c;
  if (base.empty() || base.front() == '.') base = "image" + base;
  std::string name = base;
  const auto dot = base.rfind('.');
  for (uint32_t n = 2; r.doc.media.contains(name); ++n)
    name = dot == std::string::npos ? base + "_" + std::to_string(n)
                                    : base.substr(0, dot) + "_" + std::to_string(n) + base.substr(dot);
  r.media_by_part.emplace(*stored, name);
  const opc::PartBytes* bytes = r.package->package.part(*stored);
  if (!bytes) return std::nullopt;
  const auto& buf = **bytes;
  r.doc.media.insert_or_assign(name, wm::SharedBytes::make(std::vector<uint8_t>(buf.data(), buf.data() + buf.size())));
  return name;
}

namespace {

constexpr std::size_t kMaxListItems = 1'000;
constexpr std::size_t kMaxControlText = 4'096;

std::string control_text(std::optional<std::string_view> v) {
  return std::string(v.value_or("").substr(0, kMaxControlText));
}

char32_t hex_char(std::optional<std::string_view> v, char32_t fallback) {
  if (!v || v->empty() || v->size() > 6) return fallback;
  uint32_t cp = 0;
  for (char c : *v) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return fallback;
    cp = cp * 16 + static_cast<uint32_t>(d);
  }
  return cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? fallback : static_cast<char32_t>(cp);
}

std::vector<wm::ListItem> list_items(xml::XmlElement list) {
  std::vector<wm::ListItem> items;
  for (auto n : list.children()) {
    const auto e = n.element();
    if (e.name() != "w:listItem" || items.size() >= kMaxListItems) continue;
    items.push_back(wm::ListItem{control_text(docx_xml_attr(e, "w:displayText")), control_text(docx_xml_attr(e, "w:value"))});
  }
  return items;
}

}  // namespace

// A content control's properties (`w:sdtPr`): identity, lock, placeholder and its kind.
wm::ContentControl read_control_props(Reader& r, xml::XmlElement pr, bool block) {
  wm::ContentControl control;
  control.block = block;
  if (auto id = docx_parse_int(docx_xml_attr(docx_xml_child(pr, "w:id"), "w:val").value_or(""))) control.id = *id;
  control.tag = control_text(docx_xml_attr(docx_xml_child(pr, "w:tag"), "w:val"));
  control.title = control_text(docx_xml_attr(docx_xml_child(pr, "w:alias"), "w:val"));
  const auto lock = docx_xml_attr(docx_xml_child(pr, "w:lock"), "w:val").value_or("");
  control.lock = lock == "sdtLocked"          ? wm::ControlLock::SdtLocked
                 : lock == "contentLocked"    ? wm::ControlLock::ContentLocked
                 : lock == "sdtContentLocked" ? wm::ControlLock::SdtContentLocked
                                              : wm::ControlLock::Unlocked;
  control.placeholder = control_text(docx_xml_attr(docx_xml_child(docx_xml_child(pr, "w:placeholder"), "w:docPart"), "w:val"));
  control.showingPlaceholder = docx_xml_child(pr, "w:showingPlcHdr") && docx_toggle_val(docx_xml_child(pr, "w:showingPlcHdr"));
  control.temporary = docx_xml_child(pr, "w:temporary") && docx_toggle_val(docx_xml_child(pr, "w:temporary"));
  if (auto rpr = docx_xml_child(pr, "w:rPr")) control.runProps = docx_read_run_props(r.props, rpr);
  for (auto n : pr.children()) {
    const auto e = n.element();
    const auto name = e.name();
    if (name == "w:richText") {
      control.kind = wm::CtlRichText{};
    } else if (name == "w:text") {
      const auto multi = docx_xml_attr(e, "w:multiLine");
      control.kind = wm::CtlText{multi && !docx_is_off_value(docx_trim(*multi))};
    } else if (name == "w14:checkbox") {
      wm::CtlCheckBox box;
      box.checked = docx_xml_child(e, "w14:checked") && docx_toggle_val(docx_xml_child(e, "w14:checked"));
      const auto on = docx_xml_child(e, "w14:checkedState"), off = docx_xml_child(e, "w14:uncheckedState");
      box.checkedChar = hex_char(docx_xml_attr(on, "w14:val"), box.checkedChar);
      box.checkedFont = control_text(docx_xml_attr(on, "w14:font"));
      box.uncheckedChar = hex_char(docx_xml_attr(off, "w14:val"), box.uncheckedChar);
      box.uncheckedFont = control_text(docx_xml_attr(off, "w14:font"));
      control.kind = std::move(box);
    } else if (name == "w:comboBox") {
      control.kind = wm::CtlComboBox{list_items(e), control_text(docx_xml_attr(e, "w:lastValue"))};
    } else if (name == "w:dropDownList") {
      control.kind = wm::CtlDropDown{list_items(e), control_text(docx_xml_attr(e, "w:lastValue"))};
    } else if (name == "w:date") {
      wm::CtlDate date;
      date.fullDate = control_text(docx_xml_attr(e, "w:fullDate"));
      date.format = control_text(docx_xml_attr(docx_xml_child(e, "w:dateFormat"), "w:val"));
      date.lid = control_text(docx_xml_attr(docx_xml_child(e, "w:lid"), "w:val"));
      date.calendar = control_text(docx_xml_attr(docx_xml_child(e, "w:calendar"), "w:val"));
      date.storeAs = control_text(docx_xml_attr(docx_xml_child(e, "w:storeMappedDataAs"), "w:val"));
      control.kind = std::move(date);
    } else if (name == "w:picture") {
      control.kind = wm::CtlPicture{};
    } else if (name == "w:docPartObj" || name == "w:docPartList") {
      wm::CtlGallery gallery;
      gallery.list = name == "w:docPartList";
      gallery.gallery = control_text(docx_xml_attr(docx_xml_child(e, "w:docPartGallery"), "w:val"));
      gallery.category = control_text(docx_xml_attr(docx_xml_child(e, "w:docPartCategory"), "w:val"));
      gallery.unique = static_cast<bool>(docx_xml_child(e, "w:docPartUnique"));
      control.kind = std::move(gallery);
    } else if (name == "w15:repeatingSection") {
      wm::CtlRepeatingSection section;
      section.title = control_text(docx_xml_attr(docx_xml_child(e, "w15:sectionTitle"), "w15:val"));
      section.noInsertDelete = static_cast<bool>(docx_xml_child(e, "w15:doNotAllowInsertDeleteSection"));
      control.kind = std::move(section);
    } else if (name == "w15:repeatingSectionItem") {
      control.kind = wm::CtlRepeatingSectionItem{};
    }
  }
  return control;
}

uint32_t Reader::revision(std::string_view kind, xml::XmlElement change, std::optional<std::string> move_name) {
  auto cut = [](std::string_view text, std::size_t chars) {
    std::size_t i = 0, n = 0;
    while (i < text.size() && n < chars) {
      const auto c = static_cast<unsigned char>(text[i]);
      i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      ++n;
    }
    return std::string(text.substr(0, std::min(i, text.size())));
  };
  wm::Revision rev;
  rev.kind = std::string(kind);
  rev.author = cut(docx_xml_attr(change, "w:author").value_or(""), 256);
  rev.date = cut(docx_xml_attr(change, "w:date").value_or(""), 64);
  if (move_name) rev.move_name = *move_name;
  for (const auto attr : change.attributes())
    if (attr.name == "w16du:dateUtc") {
      rev.date_utc = cut(attr.value, 64);
      break;
    }
  auto key = std::make_tuple(rev.kind, rev.author, rev.date, rev.move_name, rev.date_utc);
  if (auto it = revision_index.find(key); it != revision_index.end()) return it->second;
  const auto position = static_cast<uint32_t>(doc.revisions.size());
  doc.revisions.push_back(std::move(rev));
  revision_index.emplace(std::move(key), position);
  return position;
}

void Reader::move_range(xml::XmlElement e) {
  constexpr std::size_t kMaxOpen = 64, kMaxNames = 100'000;
  const auto name = e.name();
  const int kind = name.starts_with("w:moveFrom") ? 0 : 1;
  const bool start = name.ends_with("RangeStart");
  const std::string id(docx_xml_attr(e, "w:id").value_or("").substr(0, 64));
  auto& open = open_moves[kind];
  if (start) {
    const std::string move_name(docx_xml_attr(e, "w:name").value_or("").substr(0, 256));
    if (open.size() < kMaxOpen) open.emplace_back(id, move_name);
    if (move_register.contains(move_name) || move_register.size() < kMaxNames)
      move_register[move_name] |= static_cast<uint8_t>(kind == 0 ? 1 : 4);
    return;
  }
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if (it->first == id) {
      if (auto reg = move_register.find(it->second); reg != move_register.end())
        reg->second |= static_cast<uint8_t>(kind == 0 ? 2 : 8);
      ended_moves[kind] = it->second;
      open.erase(std::next(it).base());
      return;
    }
}

namespace {

constexpr std::string_view kHyperlinkRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

// Prefixes whose markup this reader understands inside `mc:Choice`.
constexpr std::string_view kUnderstood[] = {"v",   "m",   "wps", "wpg", "wpc",  "wpi",    "w14",    "w15",
                                            "a14", "w16", "wp14", "w16se", "w16cid", "w16cex", "w16sdtdh"};

bool understood(std::string_view prefix) {
  return std::find(std::begin(kUnderstood), std::end(kUnderstood), prefix) != std::end(kUnderstood);
}

// The branch of `mc:AlternateContent` to read: the first choice whose requirements are all
// understood, else the fallback.
xml::XmlElement pick_alternate(xml::XmlElement alt) {
  xml::XmlElement fallback;
  for (auto n : alt.children()) {
    const auto e = n.element();
    if (e.name() == "mc:Choice") {
      const auto requires_ = docx_xml_attr(e, "Requires").value_or("");
      bool ok = true;
      std::size_t i = 0;
      while (i < requires_.size()) {
        while (i < requires_.size() && requires_[i] == ' ') ++i;
        std::size_t j = i;
        while (j < requires_.size() && requires_[j] != ' ') ++j;
        if (j > i && !understood(requires_.substr(i, j - i))) ok = false;
        i = j;
      }
      if (ok) return e;
    } else if (e.name() == "mc:Fallback" && !fallback) {
      fallback = e;
    }
  }
  return fallback;
}

// The format change recorded in a `w:rPr`: the old properties and their revision.
void read_rpr_change(Reader& r, xml::XmlElement rpr, wm::CharProps& props) {
  const auto change = docx_xml_child(rpr, "w:rPrChange");
  if (!change) return;
  wm::CharProps old;
  if (auto old_rpr = docx_xml_child(change, "w:rPr")) old = docx_read_run_props(r.props, old_rpr).without_links_and_revisions();
  old.fmtChange = nullptr;
  props.fmtChange = wm::PropChange<wm::CharProps>{r.revision("format", change), std::move(old)};
}

// One piece of a field's result, held until the field ends.
struct FieldItem {
  bool object = false;
  std::string text;
  wm::InlineObject obj;
  loom::Shared<wm::CharProps> props;
};

// A complex field that has begun and not yet ended; fields may span paragraphs.
struct OpenField {
  std::string instr, form;
  std::vector<FieldItem> items;
  loom::Shared<wm::CharProps> props;
  bool separated = false, flushed = false, locked = false, dirty = false, started = false;
};

// The fields open in one story.
struct StoryFields {
  std::vector<OpenField> stack;
  std::size_t overflow = 0;
};

constexpr std::size_t kMaxOpenFields = 32;
constexpr std::size_t kMaxFieldItems = 100'000;
constexpr std::size_t kMaxInstrBytes = 2'097'151;

std::string_view trim(std::string_view s) { return docx_trim(s); }

// The link target of a HYPERLINK instruction, or nothing.
std::optional<std::string> hyperlink_target(std::string_view instr) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < instr.size()) {
    while (i < instr.size() && (instr[i] == ' ' || instr[i] == '\t')) ++i;
    if (i >= instr.size()) break;
    std::string token;
    if (instr[i] == '"') {
      ++i;
      while (i < instr.size() && instr[i] != '"') token += instr[i++];
      ++i;
    } else {
      while (i < instr.size() && instr[i] != ' ' && instr[i] != '\t') token += instr[i++];
    }
    tokens.push_back(std::move(token));
  }
  if (tokens.empty()) return std::nullopt;
  std::string first = tokens[0];
  for (auto& c : first) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (first != "HYPERLINK") return std::nullopt;
  std::string target, anchor;
  for (std::size_t k = 1; k < tokens.size(); ++k) {
    const auto& t = tokens[k];
    if (t.size() == 2 && t[0] == '\\') {
      const char sw = static_cast<char>(t[1] | 0x20);
      if (sw == 'l' && k + 1 < tokens.size()) anchor = tokens[++k];
      else if ((sw == 'o' || sw == 't' || sw == 'm') && k + 1 < tokens.size() && sw != 'm') ++k;
    } else if (target.empty()) {
      target = t;
    }
  }
  if (!anchor.empty()) target += "#" + anchor;
  if (target.empty()) return std::nullopt;
  return target;
}

// Appends text and objects to one paragraph.
class ParagraphReader {
 public:
  ParagraphReader(Reader& r, const opc::OpcRels& rels, uint64_t depth, StoryFields& fields)
      : r_(r), rels_(rels), depth_(depth), fields_(fields) {}

  wm::Paragraph read(xml::XmlElement p) {
    // Only a move range ended inside this paragraph can name its mark's move.
    r_.ended_moves[0].reset();
    r_.ended_moves[1].reset();
    xml::XmlElement mark_moves[2];
    std::optional<wm::CharProps> mark;
    if (auto ppr = docx_xml_child(p, "w:pPr")) {
      auto pm = docx_read_para_props(r_.props, ppr);
      if (auto mark_rpr = docx_xml_child(ppr, "w:rPr")) {
        if (auto ins = docx_xml_child(mark_rpr, "w:ins")) pm.mark.ins = r_.revision("insert", ins);
        if (auto del = docx_xml_child(mark_rpr, "w:del")) pm.mark.del = r_.revision("delete", del);
        for (auto n : mark_rpr.children()) {
          const auto c = n.element();
          if (c && c.name() == "w:moveFrom") mark_moves[0] = c;
          else if (c && c.name() == "w:moveTo") mark_moves[1] = c;
        }
        read_rpr_change(r_, mark_rpr, pm.mark);
      }
      if (auto change = docx_xml_child(ppr, "w:pPrChange")) {
        wm::ParaProps old;
        if (auto old_ppr = docx_xml_child(change, "w:pPr")) old = docx_read_para_props(r_.props, old_ppr).para;
        old.fmtChange = nullptr;
        old.numChange = nullptr;
        pm.para.fmtChange = wm::PropChange<wm::ParaProps>{r_.revision("format", change), std::move(old)};
      }
      para_.props = std::move(pm.para);
      if (mark_moves[0] || mark_moves[1]) mark = std::move(pm.mark);
      else para_.mark = r_.share_format(std::move(pm.mark));
      if (auto sect = docx_xml_child(ppr, "w:sectPr")) {
        auto read = docx_read_section_props(r_.props, sect);
        attach_header_footers(read);
        para_.section = std::move(read.section);
      }
    }
    base_ = wm::CharProps{};
    content(p, 0);
    flush_fields();
    if (mark) {
      // A moved mark: its move is named by the range still open or the one last ended here.
      for (int kind = 0; kind < 2; ++kind) {
        if (!mark_moves[kind]) continue;
        const auto& open = r_.open_moves[kind];
        const std::optional<std::string> name = open.empty() ? r_.ended_moves[kind] : open.back().second;
        const uint32_t id = r_.revision(kind == 0 ? "delete" : "insert", mark_moves[kind], name);
        if (kind == 0) mark->del = id;
        else mark->ins = id;
      }
      para_.mark = r_.share_format(std::move(*mark));
    }
    para_.normalize_runs();
    return std::move(para_);
  }

  // A block-level `m:oMath` or `m:oMathPara`: a paragraph holding only its equations.
  wm::Paragraph read_math(xml::XmlElement m) {
    base_ = wm::CharProps{};
    math_element(m);
    flush_fields();
    para_.normalize_runs();
    return std::move(para_);
  }

  void attach_header_footers(SectionAndRefs& read) {
    for (const auto& ref : read.refs) {
      auto id = read_header_footer(r_, rels_, ref.rel_id, ref.footer);
      if (!id) continue;
      auto& set = ref.footer ? read.section.footers : read.section.headers;
      if (ref.kind == "first") set.first = id;
      else if (ref.kind == "even") set.even = id;
      else if (ref.kind == "default") set.default_ = id;
    }
  }

  // Content goes to the paragraph, or into the result of the innermost field that has not
  // emitted its start; instruction content is dropped.
  void push_object(wm::InlineObject obj, const loom::Shared<wm::CharProps>& props) {
    if (capture_) {
      capture_->emplace_back(std::move(obj), props);
      return;
    }
    if (OpenField* f = route()) {
      if (!f->separated || f->items.size() >= kMaxFieldItems) return;
      f->items.push_back(FieldItem{true, {}, std::move(obj), props});
      return;
    }
    append_object(std::move(obj), props);
  }

  void append_object(wm::InlineObject obj, const loom::Shared<wm::CharProps>& props) {
    para_.objects.push_back(std::move(obj));
    append_text(wm::kObjectMarker, props);
  }

 private:
  OpenField* route() {
    for (auto it = fields_.stack.rbegin(); it != fields_.stack.rend(); ++it) {
      if (it->started) continue;
      return it->flushed ? nullptr : &*it;
    }
    return nullptr;
  }

  void push_text(std::string_view text, const loom::Shared<wm::CharProps>& props) {
    if (text.empty()) return;
    if (OpenField* f = route()) {
      if (!f->separated || f->items.size() >= kMaxFieldItems) return;
      if (!f->items.empty() && !f->items.back().object && f->items.back().props == props) f->items.back().text += text;
      else f->items.push_back(FieldItem{false, std::string(text), {}, props});
      return;
    }
    append_text(text, props);
  }

  void append_text(std::string_view text, const loom::Shared<wm::CharProps>& props) {
    if (text.empty()) return;
    para_.text += text;
    if (!para_.runs.empty() && para_.runs.back().props == props) para_.runs.back().len += text.size();
    else para_.runs.push_back(wm::Run{text.size(), props});
  }

  bool in_instruction() const {
    return !fields_.stack.empty() && !fields_.stack.back().separated && !fields_.stack.back().flushed;
  }

  static bool stands_in_instruction(const OpenField* outer) {
    return outer && !outer->flushed && !outer->started && !outer->separated;
  }

  void field_begin(loom::Shared<wm::CharProps> props, std::string instr, bool locked, bool dirty, std::string form) {
    if (fields_.stack.size() >= kMaxOpenFields || fields_.overflow > 0) {
      ++fields_.overflow;
      return;
    }
    OpenField f;
    f.props = std::move(props);
    f.instr = std::move(instr);
    f.locked = locked;
    f.dirty = dirty;
    f.form = std::move(form);
    fields_.stack.push_back(std::move(f));
  }

  void field_separate() {
    if (fields_.overflow > 0 || fields_.stack.empty() || fields_.stack.back().started) return;
    OpenField& e = fields_.stack.back();
    e.separated = true;
    const OpenField* outer = fields_.stack.size() > 1 ? &fields_.stack[fields_.stack.size() - 2] : nullptr;
    if (e.flushed || stands_in_instruction(outer)) return;
    if (docx_is_toc_or_addin(e.instr)) {
      e.started = true;
      const auto props = e.props;
      push_object(wm::ObjFieldStart{std::string(trim(e.instr)), e.locked, e.dirty}, props);
    }
  }

  void field_end() {
    if (fields_.overflow > 0) {
      --fields_.overflow;
      return;
    }
    if (fields_.stack.empty()) return;
    OpenField e = std::move(fields_.stack.back());
    fields_.stack.pop_back();
    OpenField* outer = fields_.stack.empty() ? nullptr : &fields_.stack.back();
    const bool in_instr = stands_in_instruction(outer);
    if (e.started) return push_object(wm::ObjFieldEnd{}, e.props);
    if (e.flushed) return;
    const std::string instr(trim(e.instr));
    if (!e.separated && !in_instr && docx_is_toc_or_addin(e.instr)) {
      push_object(wm::ObjFieldStart{instr, e.locked, e.dirty}, e.props);
      return push_object(wm::ObjFieldEnd{}, e.props);
    }
    if (!in_instr) {
      if (auto target = hyperlink_target(e.instr)) {
        for (auto& item : e.items) {
          loom::Shared<wm::CharProps> props = item.props;
          if (!props->link) {
            wm::CharProps linked = *props;
            linked.link = *target;
            props = r_.share_format(std::move(linked));
          }
          if (item.object) push_object(std::move(item.obj), props);
          else push_text(item.text, props);
        }
        return;
      }
    }
    bool structured = false;
    if (!in_instr) {
      for (const auto& item : e.items)
        if (item.props->ins != e.props->ins || item.props->del != e.props->del) structured = true;
      if (!structured && !e.items.empty())
        for (const auto& item : e.items)
          if (item.object && (item.obj.get_if<wm::ObjImage>() || item.obj.get_if<wm::ObjGraphic>() ||
                              item.obj.get_if<wm::ObjShape>() || item.obj.get_if<wm::ObjGroup>()))
            structured = true;
    }
    if (structured) {
      push_object(wm::ObjFieldStart{instr, e.locked, e.dirty}, e.props);
      for (auto& item : e.items) {
        if (item.object) push_object(std::move(item.obj), item.props);
        else push_text(item.text, item.props);
      }
      return push_object(wm::ObjFieldEnd{}, e.props);
    }
    wm::ObjField field;
    field.instr = instr;
    std::optional<loom::Shared<wm::CharProps>> props;
    for (const auto& item : e.items) {
      const std::string_view text = item.object ? item.obj.text() : std::string_view(item.text);
      field.result += text;
      if (!props && !text.empty()) props = item.props;
    }
    field.form = std::move(e.form);
    field.locked = e.locked;
    field.dirty = e.dirty;
    if (in_instr) {
      outer->instr += field.result;
      return;
    }
    push_object(std::move(field), props ? *props : e.props);
  }

  // At a paragraph's end, fields still open give up their structure: each becomes a field
  // without result followed by the result read so far.
  void flush_fields() {
    for (auto& f : fields_.stack) {
      if (f.flushed || f.started) continue;
      f.flushed = true;
      wm::ObjField field;
      field.instr = std::string(trim(f.instr));
      field.form = std::move(f.form);
      field.locked = f.locked;
      field.dirty = f.dirty;
      append_object(std::move(field), f.props);
      for (auto& item : f.items) {
        if (item.object) append_object(std::move(item.obj), item.props);
        else append_text(item.text, item.props);
      }
      f.items.clear();
    }
  }

  loom::Shared<wm::CharProps> props_with(wm::CharProps own) {
    if (base_.is_empty()) return r_.share_format(std::move(own));
    wm::CharProps p = base_;
    p.apply(own);
    return r_.share_format(std::move(p));
  }

  // Paragraph content: runs and the inline wrappers around them.
  void content(xml::XmlElement parent, int depth) {
    if (depth > kMaxInlineDepth) return;
    for (auto n : parent.children()) {
      const auto e = n.element();
      if (!e) continue;
      const auto name = e.name();
      if (name == "w:r") {
        run(e);
      } else if (name == "w:hyperlink") {
        const wm::CharProps saved = base_;
        std::string target;
        if (auto id = docx_xml_attr(e, "r:id")) {
          if (const auto* rel = opc::opc_rels_by_id(rels_, *id)) target = rel->external ? rel->target : rel->target_part;
        }
        if (auto anchor = docx_xml_attr(e, "w:anchor")) target += "#" + std::string(*anchor);
        if (!target.empty()) {
          base_.link = std::move(target);
          if (auto tip = docx_xml_attr(e, "w:tooltip"); tip && !tip->empty())
            base_.linkTooltip = loom::Shared<std::string>(std::string(tip->substr(0, 4096)));
        }
        content(e, depth + 1);
        base_ = saved;
      } else if (name == "w:ins" || name == "w:moveTo" || name == "w:del" || name == "w:moveFrom") {
        const wm::CharProps saved = base_;
        const bool ins = name == "w:ins" || name == "w:moveTo";
        const uint32_t id = r_.revision(ins ? "insert" : "delete", e, move_name_of(name));
        if (ins) base_.ins = id;
        else base_.del = id;
        content(e, depth + 1);
        base_ = saved;
      } else if (name == "w:smartTag" || name == "w:customXml" || name == "w:dir" || name == "w:bdo") {
        content(e, depth + 1);
      } else if (name == "mc:AlternateContent") {
        content(pick_alternate(e), depth + 1);
      } else if (name == "m:oMath" || name == "m:oMathPara") {
        math_element(e);
      } else if (name == "w:fldSimple") {
        simple_field(e, depth);
      } else if (name == "w:sdt") {
        inline_control(e, depth);
      } else if (name == "w:bookmarkStart") {
        if (auto nm = docx_xml_attr(e, "w:name")) {
          r_.bookmark_names[std::string(docx_xml_attr(e, "w:id").value_or(""))] = std::string(*nm);
          append_object(wm::ObjBookmarkStart{std::string(*nm)}, mark_props());
        }
      } else if (name == "w:bookmarkEnd") {
        const std::string id(docx_xml_attr(e, "w:id").value_or(""));
        if (auto b = r_.bookmark_names.find(id); b != r_.bookmark_names.end())
          append_object(wm::ObjBookmarkEnd{b->second}, mark_props());
      } else if (name == "w:commentRangeStart" || name == "w:commentRangeEnd") {
        if (auto c = r_.comment_ids.find(std::string(docx_xml_attr(e, "w:id").value_or(""))); c != r_.comment_ids.end()) {
          if (name == "w:commentRangeStart") append_object(wm::ObjCommentStart{c->second}, mark_props());
          else append_object(wm::ObjCommentEnd{c->second}, mark_props());
        }
      } else if (name == "w:permStart") {
        if (auto id = docx_parse_int(docx_xml_attr(e, "w:id").value_or("")); id && *id >= 0 && *id <= 0xFFFFFFFF)
          append_object(wm::ObjPermStart{static_cast<uint32_t>(*id), std::string(docx_xml_attr(e, "w:edGrp").value_or("")),
                                       std::string(docx_xml_attr(e, "w:ed").value_or(""))},
                      mark_props());
      } else if (name == "w:moveFromRangeStart" || name == "w:moveFromRangeEnd" || name == "w:moveToRangeStart" ||
                 name == "w:moveToRangeEnd") {
        r_.move_range(e);
      } else if (name == "w:permEnd") {
        if (auto id = docx_parse_int(docx_xml_attr(e, "w:id").value_or("")); id && *id >= 0 && *id <= 0xFFFFFFFF)
          append_object(wm::ObjPermEnd{static_cast<uint32_t>(*id)}, mark_props());
      }
    }
  }

  loom::Shared<wm::CharProps> mark_props() { return r_.share_format(base_); }

  void math_element(xml::XmlElement e) {
    if (e.name() == "m:oMath") return equation(e, math::Jc::centerGroup, false);
    // Display equations: each `m:oMath` with the paragraph's justification, also inside the
    // revision wrappers that may stand around them.
    math::Jc jc = math::Jc::centerGroup;
    if (const auto v = docx_xml_attr(docx_xml_child(docx_xml_child(e, "m:oMathParaPr"), "m:jc"), "m:val")) {
      if (*v == "left") jc = math::Jc::left;
      else if (*v == "right") jc = math::Jc::right;
      else if (*v == "center") jc = math::Jc::center;
    }
    for (auto n : e.children()) {
      const auto c = n.element();
      if (!c) continue;
      const auto name = c.name();
      if (name == "m:oMath") {
        equation(c, jc, true);
      } else if (name == "w:ins" || name == "w:moveTo" || name == "w:del" || name == "w:moveFrom") {
        const wm::CharProps saved = base_;
        const bool ins = name == "w:ins" || name == "w:moveTo";
        const uint32_t id = r_.revision(ins ? "insert" : "delete", c, move_name_of(name));
        if (ins) base_.ins = id;
        else base_.del = id;
        for (auto inner : c.children())
          if (const auto m = inner.element(); m && m.name() == "m:oMath") equation(m, jc, true);
        base_ = saved;
      }
    }
  }

  // One equation: its Office Math read into a tree (the element's bytes kept for writing back),
  // a colour shared by all its runs lifted onto the equation's run formatting.
  void equation(xml::XmlElement e, math::Jc jc, bool display) {
    std::string text;
    std::vector<std::size_t> scratch;
    xml::xml_write_element(e, text, scratch);
    auto read = math::omml_read_first_math(text);
    if (!read || !*read) return;
    math::Math m = std::move(**read);
    m.jc = jc;
    loom::Shared<wm::CharProps> props = mark_props();
    if (const auto color = m.take_common_color()) {
      wm::CharProps colored = *props;
      colored.color = wm::Color::of(wm::Rgb{(*color)[0], (*color)[1], (*color)[2]});
      props = r_.share_format(std::move(colored));
    }
    wm::ObjEquation eq;
    eq.linear = math::unicodemath_string(m.nodes);
    eq.display = display;
    eq.math = std::move(m);
    push_object(std::move(eq), props);
  }

  std::optional<std::string> move_name_of(std::string_view wrapper) {
    if (wrapper != "w:moveTo" && wrapper != "w:moveFrom") return std::nullopt;
    const auto& open = r_.open_moves[wrapper == "w:moveFrom" ? 0 : 1];
    if (open.empty()) return std::nullopt;
    return open.back().second;
  }

  void simple_field(xml::XmlElement e, int depth) {
    const auto flag = [&](std::string_view name) {
      const auto v = docx_xml_attr(e, name);
      return v.has_value() && !docx_is_off_value(docx_trim(*v));
    };
    loom::Shared<wm::CharProps> props = mark_props();
    if (auto rpr = docx_xml_child(docx_xml_child(e, "w:r"), "w:rPr")) props = props_with(docx_read_run_props(r_.props, rpr));
    // The result is read as the field's own content, so that it ends as a complex field would.
    field_begin(props, std::string(docx_xml_attr(e, "w:instr").value_or("")), flag("w:fldLock"), flag("w:dirty"), {});
    field_separate();
    content(e, depth + 1);
    field_end();
  }

  void inline_control(xml::XmlElement sdt, int depth) {
    append_object(wm::ObjControlStart{read_control_props(r_, docx_xml_child(sdt, "w:sdtPr"), false)}, mark_props());
    content(docx_xml_child(sdt, "w:sdtContent"), depth + 1);
    append_object(wm::ObjControlEnd{}, mark_props());
  }

  void run(xml::XmlElement r) {
    const auto rpr = docx_xml_child(r, "w:rPr");
    if (!rpr && base_.is_empty()) {
      if (!r_.plain_format) r_.plain_format = r_.share_format(wm::CharProps{});
      return run_children(r, *r_.plain_format, 0);
    }
    const bool keyed = rpr && base_.is_empty() && r_.make_run_format_key(rpr);
    if (keyed)
      if (auto it = r_.run_formats.find(r_.run_format_key); it != r_.run_formats.end())
        return run_children(r, it->second, 0);
    wm::CharProps own;
    if (rpr) {
      own = docx_read_run_props(r_.props, rpr);
      read_rpr_change(r_, rpr, own);
    }
    const loom::Shared<wm::CharProps> props = props_with(std::move(own));
    if (keyed) {
      if (r_.run_formats.size() >= kMaxRunFormats) r_.run_formats.clear();
      r_.run_formats.emplace(r_.run_format_key, props);
    }
    run_children(r, props, 0);
  }

  void run_children(xml::XmlElement r, const loom::Shared<wm::CharProps>& props, int depth) {
    if (depth > kMaxInlineDepth) return;
    for (auto n : r.children()) {
      const auto e = n.element();
      if (!e) continue;
      const auto name = e.name();
      if (name == "w:t" || name == "w:delText") {
        text(xml::xml_element_text(e).view(), props);
      } else if (name == "w:instrText" || name == "w:delInstrText") {
        if (in_instruction() && fields_.stack.back().instr.size() <= kMaxInstrBytes)
          fields_.stack.back().instr += xml::xml_element_text(e).view();
      } else if (name == "w:fldChar") {
        field_char(e, props);
      } else if (name == "w:tab") {
        push_text("\t", props);
      } else if (name == "w:br") {
        if (!std::all_of(fields_.stack.begin(), fields_.stack.end(), [](const OpenField& f) { return f.separated; }))
          continue;
        std::string type(docx_trim(docx_xml_attr(e, "w:type").value_or("")));
        for (auto& c : type) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        push_text(type == "page" ? "\f" : type == "column" ? "\x0E" : "\n", props);
      } else if (name == "w:cr") {
        if (!std::all_of(fields_.stack.begin(), fields_.stack.end(), [](const OpenField& f) { return f.separated; }))
          continue;
        push_text("\n", props);
      } else if (name == "w:softHyphen") {
        push_text("\xC2\xAD", props);
      } else if (name == "w:noBreakHyphen") {
        push_text("\xE2\x80\x91", props);
      } else if (name == "w:sym") {
        symbol(e, props);
      } else if (name == "w:footnoteReference" || name == "w:endnoteReference") {
        const bool foot = name == "w:footnoteReference";
        auto& ids = foot ? r_.footnote_ids : r_.endnote_ids;
        if (auto it = ids.find(std::string(docx_xml_attr(e, "w:id").value_or(""))); it != ids.end())
          push_object(wm::ObjNoteRef{foot ? wm::NoteKind::Footnote : wm::NoteKind::Endnote, it->second, {}}, props);
      } else if (name == "w:drawing") {
        drawing(e, props);
      } else if (name == "w:pict" || name == "w:object") {
        vml(e, props);
      } else if (name == "mc:AlternateContent") {
        if (!alternate_drawing(e, props)) run_children(pick_alternate(e), props, depth + 1);
      } else if (name == "w:contentPart") {
        content_part(e, props);
      } else if (name == "w:ruby") {
        ruby(e, props);
      }
    }
  }

  void ruby(xml::XmlElement e, const loom::Shared<wm::CharProps>& props) {
    auto read = read_ruby(r_, e, *props);
    if (!read) return;
    const auto shared = r_.share_format(std::move(read->props));
    if (read->object) push_object(std::move(*read->object), shared);
    else push_text(read->text, shared);
  }

  void text(std::string_view t, const loom::Shared<wm::CharProps>& props) {
    // Most text needs no cleaning: pass it on without a copy.
    if (std::none_of(t.begin(), t.end(), [](char c) {
          const auto u = static_cast<unsigned char>(c);
          return u < 0x20 || u == 0xEF;
        }))
      return push_text(t, props);
    std::string clean;
    clean.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
      const auto c = static_cast<unsigned char>(t[i]);
      if (c == '\n' || c == '\r') clean += ' ';
      else if (c == '\t' || c >= 0x20) {
        if (c == 0xEF && t.compare(i, 3, wm::kObjectMarker) == 0) {
          i += 2;
          continue;
        }
        clean += static_cast<char>(c);
      }
    }
    push_text(clean, props);
  }

  void symbol(xml::XmlElement e, const loom::Shared<wm::CharProps>& props) {
    std::string_view v = docx_trim(docx_xml_attr(e, "w:char").value_or(""));
    for (std::string_view p : {"0x", "0X"}) if (v.starts_with(p)) { v.remove_prefix(2); break; }
    for (std::string_view p : {"U+", "u+"}) if (v.starts_with(p)) { v.remove_prefix(2); break; }
    for (std::string_view p : {"#x", "#X"}) if (v.starts_with(p)) { v.remove_prefix(2); break; }
    if (v.starts_with('+')) v.remove_prefix(1);
    if (v.empty() || v.size() > 8) return;
    uint32_t cp = 0;
    for (char c : v) {
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return;
      cp = cp * 16 + static_cast<uint32_t>(d);
    }
    if (cp < 32 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return;
    std::string utf8;
    if (cp < 0x80) utf8 += static_cast<char>(cp);
    else if (cp < 0x800) { utf8 += static_cast<char>(0xC0 | (cp >> 6)); utf8 += static_cast<char>(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) {
      utf8 += static_cast<char>(0xE0 | (cp >> 12)); utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | (cp >> 18)); utf8 += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)); utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    }
    if (auto font = docx_xml_attr(e, "w:font"); font && !font->empty()) {
      wm::CharProps p = *props;
      p.symFont = std::string(*font);
      push_text(utf8, loom::Shared<wm::CharProps>(std::move(p)));
    } else {
      push_text(utf8, props);
    }
  }

  void field_char(xml::XmlElement e, const loom::Shared<wm::CharProps>& props) {
    const auto type = docx_xml_attr(e, "w:fldCharType").value_or("");
    if (type == "begin") {
      const auto flag = [&](std::string_view name) {
        const auto v = docx_xml_attr(e, name);
        return v.has_value() && !docx_is_off_value(docx_trim(*v));
      };
      std::string form;
      if (auto ff = docx_xml_child(e, "w:ffData")) {
        std::vector<std::size_t> scratch;
        xml::xml_write_element(ff, form, scratch);
        if (form.size() > 65'536) form.clear();
      }
      field_begin(props, {}, flag("w:fldLock"), flag("w:dirty"), std::move(form));
    } else if (type == "separate") {
      field_separate();
    } else if (type == "end") {
      field_end();
    }
  }

  std::optional<std::string> media_of(std::string_view rel_id) { return resolve_picture(r_, rels_, rel_id); }

  static float emu(xml::XmlElement e, std::string_view attr) {
    const auto v = docx_parse_int(docx_xml_attr(e, attr).value_or(""));
    if (!v) return 0;
    // In double: large extents lose their last EMU in a float before the division.
    return static_cast<float>(static_cast<double>(std::clamp<int64_t>(*v, -27'432'000'000, 27'432'000'000)) / 12700.0);
  }

  // The frame of a `wp:inline` or `wp:anchor`: its extent in points and its placement.
  wm::Float read_placement(xml::XmlElement e, bool anchor, float& w, float& h) {
    const auto extent = docx_xml_child(e, "wp:extent");
    w = std::max(0.0f, emu(extent, "cx"));
    h = std::max(0.0f, emu(extent, "cy"));
    wm::Float placement;
    const auto doc_pr = docx_xml_child(e, "wp:docPr");
    placement.alt.text = std::string(docx_xml_attr(doc_pr, "descr").value_or(""));
    placement.alt.title = std::string(docx_xml_attr(doc_pr, "title").value_or(""));
    if (anchor) {
      placement.wrap = docx_xml_child(e, "wp:wrapSquare")         ? wm::WrapKind::Square
                       : docx_xml_child(e, "wp:wrapTight")        ? wm::WrapKind::Tight
                       : docx_xml_child(e, "wp:wrapThrough")      ? wm::WrapKind::Through
                       : docx_xml_child(e, "wp:wrapTopAndBottom") ? wm::WrapKind::TopAndBottom
                       : docx_toggle_val_attr(e, "behindDoc")     ? wm::WrapKind::BehindText
                                                                  : wm::WrapKind::InFrontOfText;
      const auto pos_h = docx_xml_child(e, "wp:positionH"), pos_v = docx_xml_child(e, "wp:positionV");
      placement.x = offset(pos_h);
      placement.y = offset(pos_v);
      placement.h_rel = anchor_base(docx_xml_attr(pos_h, "relativeFrom").value_or(""), wm::AnchorBase::Column);
      placement.v_rel = anchor_base(docx_xml_attr(pos_v, "relativeFrom").value_or(""), wm::AnchorBase::Paragraph);
      if (auto align = docx_xml_child(pos_h, "wp:align"))
        placement.h_align = docx_parse_float_align(docx_trim(xml::xml_element_text(align).view()));
      if (auto align = docx_xml_child(pos_v, "wp:align"))
        placement.v_align = docx_parse_float_align(docx_trim(xml::xml_element_text(align).view()));
      placement.dist = std::max(0.0f, emu(e, "distL"));
      placement.dist_top = std::max(0.0f, emu(e, "distT"));
      placement.dist_bottom = std::max(0.0f, emu(e, "distB"));
      placement.hidden = docx_toggle_val_attr(doc_pr, "hidden");
      if (const auto in_cell = docx_xml_attr(e, "layoutInCell")) placement.outside_cell = docx_is_off_value(*in_cell);
    }
    return placement;
  }

  void drawing(xml::XmlElement d, const loom::Shared<wm::CharProps>& props) {
    for (auto n : d.children()) {
      const auto e = n.element();
      const bool anchor = e.name() == "wp:anchor";
      if (!anchor && e.name() != "wp:inline") continue;
      if (r_.limits.drawingItems == 0) return;
      --r_.limits.drawingItems;
      float w = 0, h = 0;
      wm::Float placement = read_placement(e, anchor, w, h);
      const auto doc_pr = docx_xml_child(e, "wp:docPr");
      const auto data = docx_xml_child(docx_xml_child(e, "a:graphic"), "a:graphicData");
      // A click link on the drawing goes to the run of the object it makes.
      loom::Shared<wm::CharProps> linked = props;
      if (auto link = docpr_link(doc_pr)) {
        wm::CharProps with_link = *props;
        with_link.link = std::move(*link);
        linked = r_.share_format(std::move(with_link));
      }
      const auto graphic_el = docx_xml_child(e, "a:graphic");
      const std::string_view uri = docx_xml_attr(data, "uri").value_or("");
      // Charts, diagrams and ink the model cannot hold whole travel as their kept `a:graphic`.
      auto kept_graphic = [&](wm::GraphicKind kind, std::optional<wm::ChartSpec> spec,
                              std::span<const std::string> extra_ids) {
        wm::Graphic graphic;
        graphic.kind = kind;
        graphic.w = w;
        graphic.h = h;
        if (spec) {
          graphic.chart = Owned<wm::ChartSpec>(std::move(*spec));
        } else if (auto source = keep_element(r_, graphic_el, rels_, extra_ids)) {
          graphic.source = Owned<wm::Embedded>(std::move(**source));
        } else {
          // Neither a record nor markup that can stand alone (a Strict chart, say): nothing
          // could show it or write it back.
          return;
        }
        if (kind == wm::GraphicKind::Ink) graphic.items.push_back(wm::ItemImage{{0, 0, w, h}, ""});
        wm::ObjGraphic object;
        object.w = w;
        object.h = h;
        object.alt = placement.alt.text;
        object.float_ = std::move(placement);
        object.graphic = Owned<wm::Graphic>(std::move(graphic));
        push_object(std::move(object), linked);
      };

      if (uri == kInkUri) {
        if (ink_part(docx_xml_child(data, "w14:contentPart"))) kept_graphic(wm::GraphicKind::Ink, std::nullopt, {});
      } else if (uri.ends_with("/chart")) {
        kept_graphic(wm::GraphicKind::Chart,
                     chart_spec(docx_xml_attr(docx_xml_child(data, "c:chart"), "r:id").value_or("")), {});
      } else if (uri.ends_with("/diagram")) {
        std::vector<std::string> extra;
        if (auto drawing_rel = diagram_drawing_rel(docx_xml_child(data, "dgm:relIds"))) extra.push_back(*drawing_rel);
        kept_graphic(wm::GraphicKind::Diagram, std::nullopt, extra);
      } else if (auto pic = docx_xml_child(data, "pic:pic")) {
        const auto blip = docx_xml_child(docx_xml_child(pic, "pic:blipFill"), "a:blip");
        auto media = media_of(docx_xml_attr(blip, "r:embed").value_or(""));
        if (!media) continue;
        wm::ObjImage image;
        image.media = *media;
        image.w = w;
        image.h = h;
        image.alt = placement.alt.text;
        image.fx = docx_read_pic_fx(blip);
        image.crop = picture_crop(docx_xml_child(docx_xml_child(pic, "pic:blipFill"), "a:srcRect"));
        image.float_ = std::move(placement);
        push_object(std::move(image), linked);
      } else if (auto wsp = docx_xml_child(data, "wps:wsp")) {
        wm::ObjShape shape;
        shape.w = w;
        shape.h = h;
        shape.float_ = std::move(placement);
        read_shape_look(wsp, shape);
        read_outline(wsp, shape, docx_xml_attr(doc_pr, "name").value_or(""));
        shape.story = shape_text_box(wsp);
        read_body_props(docx_xml_child(wsp, "wps:bodyPr"), shape);
        push_object(std::move(shape), linked);
      } else if (auto wpc = docx_xml_child(data, "wpc:wpc")) {
        // A drawing canvas: a group in the drawing's own coordinates with a background and a border.
        wm::ObjGroup canvas;
        canvas.w = std::min(w, kMaxGroupExtent);
        canvas.h = std::min(h, kMaxGroupExtent);
        canvas.float_ = std::move(placement);
        wm::CanvasStyle style;
        if (const auto [color, transparency] = drawingml_read_effect_colour(
                docx_xml_child(docx_xml_child(wpc, "wpc:bg"), "a:solidFill"));
            color)
          style.fill = wm::Fill::solid(*color, std::clamp(transparency, 0.0f, 100.0f));
        const auto ln = docx_xml_child(docx_xml_child(wpc, "wpc:whole"), "a:ln");
        if (const auto [color, transparency] = drawingml_read_effect_colour(docx_xml_child(ln, "a:solidFill")); color) {
          style.stroke = *color;
          style.stroke_width = std::clamp(emu(ln, "w"), 0.0f, 100.0f);
        }
        canvas.canvas = std::move(style);
        uint32_t members = kMaxGroupMembers;
        read_group(wpc, "", canvas, members, 0);
        push_object(std::move(canvas), linked);
      } else if (auto wgp = docx_xml_child(data, "wpg:wgp")) {
        wm::ObjGroup group;
        group.w = std::min(w, kMaxGroupExtent);
        group.h = std::min(h, kMaxGroupExtent);
        group.float_ = std::move(placement);
        uint32_t members = kMaxGroupMembers;
        read_group(wgp, "wpg:grpSpPr", group, members, 0);
        push_object(std::move(group), linked);
      } else if (auto canvas = docx_xml_child(data, "lc:lockedCanvas")) {
        // Read as the group it would be in WordprocessingML markup.
        auto markup = locked_canvas_group(canvas);
        if (!markup) continue;
        wm::ObjGroup group;
        group.w = std::min(w, kMaxGroupExtent);
        group.h = std::min(h, kMaxGroupExtent);
        group.float_ = std::move(placement);
        uint32_t members = kMaxGroupMembers;
        read_group(markup->root(), "wpg:grpSpPr", group, members, 0);
        push_object(std::move(group), linked);
      }
    }
  }

  // The canvas rewritten and parsed with its names as written; nothing when that fails.
  std::optional<xml::XmlDocument> locked_canvas_group(xml::XmlElement canvas) {
    const std::string markup = lockedcanvas_to_group(canvas, r_.props.theme_colors);
    auto options = xml::xml_default_options();
    options.max_elements = kDocxPartElementLimit;
    options.max_nodes = 2 * kDocxPartElementLimit;
    options.name_mode = xml::XmlNameMode::AsWritten;
    auto parsed = xml::xml_parse_document(options, markup);
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
  }

  // Ink met directly in a run: a graphic of no size that keeps the content part element.
  void content_part(xml::XmlElement e, const loom::Shared<wm::CharProps>& props) {
    if (!ink_part(e)) return;
    auto source = keep_element(r_, e, rels_);
    if (!source) return;
    wm::Graphic graphic;
    graphic.kind = wm::GraphicKind::Ink;
    graphic.source = Owned<wm::Embedded>(std::move(**source));
    wm::ObjGraphic object;
    object.graphic = Owned<wm::Graphic>(std::move(graphic));
    push_object(std::move(object), props);
  }

  using Captured = std::vector<std::pair<wm::InlineObject, loom::Shared<wm::CharProps>>>;
  // The objects that `read` makes, held back from the paragraph.
  template <class F>
  Captured capture(F&& read) {
    Captured out;
    auto* saved = std::exchange(capture_, &out);
    read();
    capture_ = saved;
    return out;
  }

  // The `a:graphicData` of a `w:drawing`'s first frame, and that frame.
  static std::pair<xml::XmlElement, xml::XmlElement> drawing_data(xml::XmlElement d) {
    xml::XmlElement frame = docx_xml_child(d, "wp:inline");
    if (!frame) frame = docx_xml_child(d, "wp:anchor");
    return {docx_xml_child(docx_xml_child(frame, "a:graphic"), "a:graphicData"), frame};
  }

  static bool has_descendant(xml::XmlElement e, std::string_view name) { return bool(first_descendant(e, name, 0)); }

  // The link of a drawing frame's `wp:docPr`, or of the drawing's props when it made one.
  std::optional<std::string> frame_link(xml::XmlElement drawing) {
    const auto frame = drawing_data(drawing).second;
    return frame ? docpr_link(docx_xml_child(frame, "wp:docPr")) : std::nullopt;
  }

  void push_linked(wm::InlineObject obj, const loom::Shared<wm::CharProps>& props, std::optional<std::string> link) {
    if (link && !(props->link && *props->link == *link)) {
      wm::CharProps with = *props;
      with.link = std::move(*link);
      return push_object(std::move(obj), r_.share_format(std::move(with)));
    }
    push_object(std::move(obj), props);
  }

  // Ink with its picture fallback, and chartex charts: one graphic that shows the fallback while
  // the whole alternate content travels with it. False when neither applies.
  bool alternate_drawing(xml::XmlElement alt, const loom::Shared<wm::CharProps>& props) {
    static constexpr std::string_view kChartexUri = "http://schemas.microsoft.com/office/drawing/2014/chartex";
    const auto fallback = docx_xml_child(alt, "mc:Fallback");
    const auto picked = pick_alternate(alt);
    if (picked && picked.name() == "mc:Choice") {
      const auto d = docx_xml_child(picked, "w:drawing");
      if (d && docx_xml_attr(drawing_data(d).first, "uri").value_or("") == kInkUri) {
        Captured ink = capture([&] { drawing(d, props); });
        Captured fallback_vml;
        if (const auto pict = docx_xml_child(fallback, "w:pict")) fallback_vml = capture([&] { vml(pict, props, 1); });
        if (ink.empty() && fallback_vml.empty()) return false;
        if (ink.empty()) {
          push_object(std::move(fallback_vml.front().first), fallback_vml.front().second);
          return true;
        }
        auto& [object, ink_props] = ink.front();
        auto* g = object.get_if<wm::ObjGraphic>();
        if (!g || !g->graphic) return false;
        if (!fallback_vml.empty())
          if (const auto* image = fallback_vml.front().first.get_if<wm::ObjImage>())
            g->graphic->items = {wm::ItemImage{{0, 0, g->w, g->h}, image->media}};
        if (fallback)
          if (auto source = keep_alternate(r_, picked, fallback, rels_)) g->graphic->source = Owned<wm::Embedded>(std::move(**source));
        std::optional<std::string> link;
        if (!ink_props->link) link = frame_link(docx_xml_child(fallback, "w:drawing"));
        push_linked(std::move(object), ink_props, std::move(link));
        return true;
      }
    }
    xml::XmlElement choice, choice_drawing;
    for (auto n : alt.children()) {
      const auto c = n.element();
      if (c.name() != "mc:Choice") continue;
      const auto d = docx_xml_child(c, "w:drawing");
      if (d && docx_xml_attr(drawing_data(d).first, "uri").value_or("") == kChartexUri) {
        choice = c;
        choice_drawing = d;
        break;
      }
    }
    if (!choice || docx_trim(docx_xml_attr(choice, "Requires").value_or("")).empty() || !fallback) return false;
    auto source = keep_alternate(r_, choice, fallback, rels_);
    if (!source) return false;
    auto chart_of = [&](float w, float h) {
      wm::Graphic graphic;
      graphic.kind = wm::GraphicKind::Chart;
      graphic.w = w;
      graphic.h = h;
      graphic.source = Owned<wm::Embedded>(std::move(**source));
      return graphic;
    };
    std::optional<std::string> link = frame_link(choice_drawing);
    if (const auto fallback_drawing = docx_xml_child(fallback, "w:drawing")) {
      Captured picture = capture([&] { drawing(fallback_drawing, props); });
      if (!picture.empty())
        if (const auto* image = picture.front().first.get_if<wm::ObjImage>()) {
          wm::ObjGraphic chart;
          chart.w = image->w;
          chart.h = image->h;
          chart.alt = image->alt;
          chart.float_ = image->float_;
          wm::Graphic graphic = chart_of(image->w, image->h);
          graphic.items.push_back(wm::ItemImage{{0, 0, image->w, image->h}, image->media});
          chart.graphic = Owned<wm::Graphic>(std::move(graphic));
          if (!link && picture.front().second->link) link = std::string(*picture.front().second->link);
          push_linked(std::move(chart), props, std::move(link));
          return true;
        }
    }
    if (has_descendant(fallback, "a:graphic")) return false;
    for (auto n : fallback.children())
      if (const auto c = n.element(); c && c.name() != "w:t" && c.name() != "w:br" && c.name() != "w:cr" &&
                                      c.name() != "w:tab" && c.name() != "w:softHyphen" && c.name() != "w:noBreakHyphen")
        return false;
    const auto frame = drawing_data(choice_drawing).second;
    if (!frame) return false;
    wm::ObjGraphic chart;
    chart.float_ = read_placement(frame, frame.name() == "wp:anchor", chart.w, chart.h);
    chart.alt = chart.float_.alt.text;
    chart.graphic = Owned<wm::Graphic>(chart_of(chart.w, chart.h));
    push_linked(std::move(chart), props, std::move(link));
    return true;
  }

  // The external hyperlink of a `wp:docPr` (`a:hlinkClick`): its target trimmed, 1 to 8192 bytes,
  // while the read's budget for link text lasts.
  std::optional<std::string> docpr_link(xml::XmlElement doc_pr) {
    static constexpr std::size_t kMaxLinkBytes = 8192;
    const auto click = docx_xml_child(doc_pr, "a:hlinkClick");
    if (!click) return std::nullopt;
    const auto* rel = opc::opc_rels_by_id(rels_, docx_xml_attr(click, "r:id").value_or(""));
    if (!rel || !rel->external || !docx_same_part_name(rel->rel_type, kHyperlinkRelType)) return std::nullopt;
    const std::string_view target = docx_trim(rel->target);
    if (target.empty() || target.size() > kMaxLinkBytes || target.size() > r_.link_bytes_left) return std::nullopt;
    r_.link_bytes_left -= target.size();
    return std::string(target);
  }

  // The chart record of a chart part that holds exactly what a chart record describes; charts
  // beyond it are not read (each part is parsed once a read).
  // The first element of that name below `e`, depth first, within the reader's nesting bound.
  static xml::XmlElement first_descendant(xml::XmlElement e, std::string_view name, int depth) {
    if (!e || depth > 256) return {};
    for (auto n : e.children()) {
      const auto c = n.element();
      if (!c) continue;
      if (c.name() == name) return c;
      if (const auto found = first_descendant(c, name, depth + 1)) return found;
    }
    return {};
  }

  static constexpr std::string_view kInkUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingInk";

  // An ink content part: an internal custom XML relationship to a part stored as InkML.
  bool ink_part(xml::XmlElement content_part) {
    const auto* rel = opc::opc_rels_by_id(rels_, docx_xml_attr(content_part, "r:id").value_or(""));
    if (!content_part || !rel || rel->external || !r_.package ||
        !docx_same_part_name(rel->rel_type, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml"))
      return false;
    if (!r_.content_types) r_.content_types = opc::opc_read_content_types(r_.package->package);
    const auto type = opc::opc_content_type(*r_.content_types, rel->target_part);
    return type && *type == "application/inkml+xml";
  }

  // The id of the relationship to a diagram's drawing part: the one its data part names in
  // `dsp:dataModelExt`, else the first drawing part numbered as the data part (data3 and drawing3).
  std::optional<std::string> diagram_drawing_rel(xml::XmlElement rel_ids) {
    static constexpr std::string_view kDataType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData";
    static constexpr std::string_view kDrawingType = "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing";
    const auto* data = opc::opc_rels_by_id(rels_, docx_xml_attr(rel_ids, "r:dm").value_or(""));
    if (!rel_ids || !data || data->external || !r_.package || !docx_same_part_name(data->rel_type, kDataType))
      return std::nullopt;
    if (auto part = read_part_xml(*r_.package, data->target_part); part && *part) {
      const auto ext = first_descendant((*part)->root(), "dsp:dataModelExt", 0);
      const auto* drawing = opc::opc_rels_by_id(rels_, docx_xml_attr(ext, "relId").value_or(""));
      if (ext && drawing && !drawing->external && docx_same_part_name(drawing->rel_type, kDrawingType)) return drawing->id;
    }
    auto digits = [](std::string_view name) {
      std::string out;
      for (const char c : name.substr(name.rfind('/') + 1))
        if (c >= '0' && c <= '9') out += c;
      return out;
    };
    const std::string number = digits(data->target_part);
    if (number.empty()) return std::nullopt;
    for (const auto& rel : rels_.list)
      if (!rel.external && docx_same_part_name(rel.rel_type, kDrawingType) && digits(rel.target_part) == number)
        return rel.id;
    return std::nullopt;
  }

  std::optional<wm::ChartSpec> chart_spec(std::string_view rel_id) {
    const auto* rel = opc::opc_rels_by_id(rels_, rel_id);
    if (!rel || rel->external || !r_.package || !docx_same_part_name(rel->rel_type, kChartRelType)) return std::nullopt;
    if (auto it = r_.chart_specs.find(rel->target_part); it != r_.chart_specs.end()) return it->second;
    std::optional<wm::ChartSpec> spec;
    if (auto part = read_part_xml(*r_.package, rel->target_part); part && *part) spec = docx_read_chart_space((*part)->root());
    r_.chart_specs.emplace(rel->target_part, spec);
    return spec;
  }

  // The cropped share of each side (left, top, right, bottom) of a picture's `a:srcRect`, in
  // 1000ths of a percent in the file; a negative value (a picture extended past its edge) crops nothing.
  static std::array<float, 4> picture_crop(xml::XmlElement src_rect) {
    std::array<float, 4> crop{};
    static constexpr std::string_view kSides[] = {"l", "t", "r", "b"};
    for (std::size_t i = 0; i < 4; ++i)
      if (const auto v = docx_parse_int(docx_trim(docx_xml_attr(src_rect, kSides[i]).value_or(""))))
        crop[i] = static_cast<float>(std::clamp<int64_t>(*v, 0, 100000)) / 100000.0f;
    return crop;
  }

  // A shape's geometry, solid fill and solid outline. Lines and connectors have no fill; colours
  // other than literal ones (theme colours) are left for the defaults.
  static void read_shape_look(xml::XmlElement wsp, wm::ObjShape& shape) {
    static constexpr std::pair<std::string_view, wm::ShapeKind> kPresets[] = {
        {"rect", wm::ShapeKind::Rectangle},          {"roundRect", wm::ShapeKind::RoundedRectangle},
        {"ellipse", wm::ShapeKind::Ellipse},         {"flowChartOr", wm::ShapeKind::FlowchartOr},
        {"triangle", wm::ShapeKind::Triangle},       {"rtTriangle", wm::ShapeKind::RightTriangle},
        {"diamond", wm::ShapeKind::Diamond},         {"line", wm::ShapeKind::Line},
        {"rightArrow", wm::ShapeKind::Arrow},        {"leftArrow", wm::ShapeKind::ArrowLeft},
        {"upArrow", wm::ShapeKind::ArrowUp},         {"downArrow", wm::ShapeKind::ArrowDown},
        {"star5", wm::ShapeKind::Star},              {"heart", wm::ShapeKind::Heart},
        {"frame", wm::ShapeKind::Frame},             {"straightConnector1", wm::ShapeKind::StraightConnector},
        {"bentConnector3", wm::ShapeKind::ElbowConnector}, {"curvedConnector3", wm::ShapeKind::CurvedConnector},
    };
    const auto sp_pr = docx_xml_child(wsp, "wps:spPr");
    if (docx_toggle_val_attr(docx_xml_child(wsp, "wps:cNvSpPr"), "txBox")) {
      shape.kind = wm::ShapeKind::TextBox;
    } else if (const auto preset = docx_xml_attr(docx_xml_child(sp_pr, "a:prstGeom"), "prst")) {
      for (const auto& [name, kind] : kPresets)
        if (name == *preset) {
          shape.kind = kind;
          break;
        }
    }
    const bool line = shape.kind == wm::ShapeKind::Line || shape.kind == wm::ShapeKind::StraightConnector ||
                      shape.kind == wm::ShapeKind::ElbowConnector || shape.kind == wm::ShapeKind::CurvedConnector;
    if (!line) {
      const auto [color, transparency] = drawingml_read_effect_colour(docx_xml_child(sp_pr, "a:solidFill"));
      if (color) shape.fill = wm::Fill::solid(*color, std::clamp(transparency, 0.0f, 100.0f));
      else if (const auto grad = docx_xml_child(sp_pr, "a:gradFill")) shape.fill = read_gradient(grad);
    }
    const auto ln = docx_xml_child(sp_pr, "a:ln");
    if (const auto [color, transparency] = drawingml_read_effect_colour(docx_xml_child(ln, "a:solidFill")); color) {
      shape.stroke = *color;
      shape.stroke_width = std::clamp(emu(ln, "w"), 0.0f, 100.0f);
    }
  }

  // An `a:gradFill` of literal colours: stops, direction or path, tile and flips.
  static std::optional<wm::Fill> read_gradient(xml::XmlElement grad) {
    const auto number = [](xml::XmlElement e, std::string_view name, double divisor) -> std::optional<float> {
      const auto v = docx_parse_int(docx_trim(docx_xml_attr(e, name).value_or("")));
      if (!v) return std::nullopt;
      return static_cast<float>(static_cast<double>(std::clamp<int64_t>(*v, -1'000'000'000, 1'000'000'000)) / divisor);
    };
    wm::Gradient g;
    for (const auto& n : docx_xml_child(grad, "a:gsLst").children()) {
      const auto gs = n.element();
      if (!gs || gs.name() != "a:gs" || g.stops.size() >= 64) continue;
      const auto [color, transparency] = drawingml_read_effect_colour(gs);
      if (color) g.stops.push_back(wm::GradStop{number(gs, "pos", 1000.0).value_or(0.0f), *color, transparency});
    }
    if (const auto path = docx_xml_child(grad, "a:path")) {
      wm::GradientPath p;
      const std::string_view shape = docx_xml_attr(path, "path").value_or("");
      p.shape = shape == "rect" ? wm::GradientPathShape::Rect
                : shape == "shape" ? wm::GradientPathShape::Shape
                                   : wm::GradientPathShape::Circle;
      const auto rect = docx_xml_child(path, "a:fillToRect");
      static constexpr std::string_view kSides[] = {"l", "t", "r", "b"};
      for (std::size_t i = 0; i < 4; ++i) p.focus[i] = number(rect, kSides[i], 1000.0).value_or(0.0f);
      g.kind = p;
    } else {
      wm::GradientLinear lin;
      const auto l = docx_xml_child(grad, "a:lin");
      lin.angle = number(l, "ang", 60000.0).value_or(0.0f);
      lin.scaled = docx_toggle_val_attr(l, "scaled");
      g.kind = lin;
    }
    if (const auto tile = docx_xml_child(grad, "a:tileRect")) {
      static constexpr std::string_view kSides[] = {"l", "t", "r", "b"};
      std::array<float, 4> t{};
      for (std::size_t i = 0; i < 4; ++i) t[i] = number(tile, kSides[i], 1000.0).value_or(0.0f);
      g.tile = t;
    }
    g.rotWithShape = docx_toggle_val_attr(grad, "rotWithShape");
    const std::string_view flip = docx_xml_attr(grad, "flip").value_or("");
    g.flip = flip == "x" ? wm::GradientFlip::X : flip == "y" ? wm::GradientFlip::Y : flip == "xy" ? wm::GradientFlip::Xy : wm::GradientFlip::None;
    return wm::wordmodel_normalize_fill(wm::Fill::gradient(std::move(g)));
  }

  // A text box's direction, anchor, insets and fitting (`wps:bodyPr`) into its story.
  void read_body_props(xml::XmlElement body_pr, const wm::ObjShape& shape) {
    if (!body_pr || !shape.story) return;
    const auto it = r_.doc.parts.find(*shape.story);
    if (it == r_.doc.parts.end()) return;
    wm::TextBody& body = it->second.body;
    const std::string_view vert = docx_xml_attr(body_pr, "vert").value_or("");
    if (vert == "vert" || vert == "eaVert") body.vert = wm::TextVert::Vert;
    else if (vert == "vert270") body.vert = wm::TextVert::Vert270;
    else if (vert == "wordArtVert" || vert == "wordArtVertRtl") body.vert = wm::TextVert::Stacked;
    const std::string_view anchor = docx_xml_attr(body_pr, "anchor").value_or("");
    if (anchor == "ctr") body.anchor = wm::TextAnchor::Center;
    else if (anchor == "b") body.anchor = wm::TextAnchor::Bottom;
    static constexpr std::string_view kInsets[] = {"lIns", "tIns", "rIns", "bIns"};
    static constexpr std::array<uint32_t, 4> kDefaults{91440, 45720, 91440, 45720};
    std::array<uint32_t, 4> inset = kDefaults;
    for (std::size_t i = 0; i < 4; ++i)
      if (const auto v = docx_parse_int(docx_trim(docx_xml_attr(body_pr, kInsets[i]).value_or(""))))
        inset[i] = static_cast<uint32_t>(std::clamp<int64_t>(*v, 0, 20116800));
    if (inset != kDefaults) body.inset = inset;
    body.autoFit = bool(docx_xml_child(body_pr, "a:spAutoFit"));
  }

  // A custom outline makes the shape a freeform, which its drawing's name may mark as ink.
  static void read_outline(xml::XmlElement wsp, wm::ObjShape& shape, std::string_view name) {
    const auto sp_pr = docx_xml_child(wsp, "wps:spPr");
    auto freeform = custom_geometry_freeform(sp_pr, shape.w, shape.h);
    if (!freeform) return;
    freeform->alpha = fill_alpha_opacity(sp_pr);
    if (const auto tool = ink_tool_from_name(name)) {
      freeform->ink = tool;
      freeform->order = ink_stroke_order_from_name(name);
    }
    shape.kind = wm::ShapeKind::Freeform;
    shape.freeform = Owned<wm::Freeform>(std::move(*freeform));
  }

  // Group trees: members are the pictures, shapes and nested groups of a `wpg:wgp` or
  // `wpg:grpSp`, placed in the group's child coordinates (offsets from its child origin).
  static constexpr uint32_t kMaxGroupMembers = 1000;
  static constexpr int kMaxGroupDepth = 24;
  static constexpr float kMaxGroupExtent = 14400;

  static float clamp_extent(float v) { return std::clamp(v, 0.0f, kMaxGroupExtent); }
  static float clamp_offset(float v) { return std::clamp(v, -kMaxGroupExtent, kMaxGroupExtent); }

  void read_group(xml::XmlElement e, std::string_view props_name, wm::ObjGroup& group, uint32_t& members, int depth) {
    const auto xfrm = docx_xml_child(docx_xml_child(e, props_name), "a:xfrm");
    const auto ch_off = docx_xml_child(xfrm, "a:chOff");
    const auto ch_ext = docx_xml_child(xfrm, "a:chExt");
    group.ch_w = clamp_extent(emu(ch_ext, "cx"));
    group.ch_h = clamp_extent(emu(ch_ext, "cy"));
    const float origin_x = emu(ch_off, "x"), origin_y = emu(ch_off, "y");
    for (auto n : e.children()) {
      auto m = n.element();
      if (!m) continue;
      if (m.name() == "mc:AlternateContent") {
        // Ink chosen with a picture fallback stays one member; otherwise the branch read is the member.
        const auto alt = m;
        const auto picked = pick_alternate(alt);
        m = first_element(picked);
        if (picked && picked.name() == "mc:Choice" && m && m.name() == "w14:contentPart") {
          if (ink_member(m, alt, group, members, origin_x, origin_y)) continue;
          m = first_element(docx_xml_child(alt, "mc:Fallback"));
        }
        if (!m) continue;
      }
      if (m.name() == "w14:contentPart") {
        ink_member(m, {}, group, members, origin_x, origin_y);
        continue;
      }
      const auto name = m.name();
      const bool pic = name == "pic:pic", wsp = name == "wps:wsp", sub = name == "wpg:grpSp";
      if (!pic && !wsp && !sub) continue;
      if (members == 0 || r_.limits.drawingItems == 0) return;
      --members;
      --r_.limits.drawingItems;
      const auto member_xfrm =
          docx_xml_child(docx_xml_child(m, pic ? "pic:spPr" : wsp ? "wps:spPr" : "wpg:grpSpPr"), "a:xfrm");
      const auto off = docx_xml_child(member_xfrm, "a:off"), ext = docx_xml_child(member_xfrm, "a:ext");
      wm::GroupChild child;
      child.x = clamp_offset(emu(off, "x") - origin_x);
      child.y = clamp_offset(emu(off, "y") - origin_y);
      const float cw = clamp_extent(emu(ext, "cx")), chh = clamp_extent(emu(ext, "cy"));
      if (pic) {
        const auto blip = docx_xml_child(docx_xml_child(m, "pic:blipFill"), "a:blip");
        auto media = media_of(docx_xml_attr(blip, "r:embed").value_or(""));
        if (!media) continue;
        wm::ObjImage image;
        image.media = *media;
        image.w = cw;
        image.h = chh;
        image.alt = std::string(docx_xml_attr(docx_xml_child(docx_xml_child(m, "pic:nvPicPr"), "pic:cNvPr"), "descr").value_or(""));
        image.fx = docx_read_pic_fx(blip);
        image.crop = picture_crop(docx_xml_child(docx_xml_child(m, "pic:blipFill"), "a:srcRect"));
        child.obj = wm::InlineObject(std::move(image));
      } else if (wsp) {
        wm::ObjShape shape;
        shape.w = cw;
        shape.h = chh;
        shape.float_.alt.text = std::string(docx_xml_attr(docx_xml_child(m, "wps:cNvPr"), "descr").value_or(""));
        read_shape_look(m, shape);
        read_outline(m, shape, docx_xml_attr(docx_xml_child(m, "wps:cNvPr"), "name").value_or(""));
        shape.story = shape_text_box(m);
        child.obj = wm::InlineObject(std::move(shape));
      } else {
        if (depth >= kMaxGroupDepth) continue;
        wm::ObjGroup nested;
        nested.w = cw;
        nested.h = chh;
        nested.float_.alt.text = std::string(docx_xml_attr(docx_xml_child(m, "wpg:cNvPr"), "descr").value_or(""));
        read_group(m, "wpg:grpSpPr", nested, members, depth + 1);
        child.obj = wm::InlineObject(std::move(nested));
      }
      group.children.push_back(std::move(child));
    }
  }

  static xml::XmlElement first_element(xml::XmlElement e) {
    for (auto n : e.children())
      if (const auto c = n.element()) return c;
    return {};
  }

  // An ink content part as a group member: a graphic that keeps the content part (or, chosen in
  // an alternate content with a fallback, both branches) and shows the fallback picture.
  bool ink_member(xml::XmlElement part, xml::XmlElement alt, wm::ObjGroup& group, uint32_t& members, float origin_x,
                  float origin_y) {
    if (members == 0 || r_.limits.drawingItems == 0 || !ink_part(part)) return false;
    std::optional<Arc<wm::Embedded>> source;
    std::string media;
    const auto fallback = docx_xml_child(alt, "mc:Fallback");
    if (alt && fallback) {
      source = keep_alternate(r_, pick_alternate(alt), fallback, rels_);
      const auto blip = docx_xml_child(docx_xml_child(docx_xml_child(fallback, "pic:pic"), "pic:blipFill"), "a:blip");
      if (auto found = media_of(docx_xml_attr(blip, "r:embed").value_or(""))) media = std::move(*found);
    } else {
      source = keep_element(r_, part, rels_);
    }
    if (!source) return false;
    --members;
    --r_.limits.drawingItems;
    const auto xfrm = docx_xml_child(part, "w14:xfrm");
    const auto off = docx_xml_child(xfrm, "a:off"), ext = docx_xml_child(xfrm, "a:ext");
    wm::ObjGraphic ink;
    ink.w = clamp_extent(emu(ext, "cx"));
    ink.h = clamp_extent(emu(ext, "cy"));
    const auto turn = drawingml_read_xfrm(xfrm);
    ink.float_.rot = turn.degrees;
    ink.float_.flip_h = turn.flip_h;
    ink.float_.flip_v = turn.flip_v;
    ink.alt = std::string(docx_xml_attr(docx_xml_child(docx_xml_child(part, "w14:nvContentPartPr"), "w14:cNvPr"), "descr")
                              .value_or("")
                              .substr(0, 10000));
    wm::Graphic graphic;
    graphic.kind = wm::GraphicKind::Ink;
    graphic.w = ink.w;
    graphic.h = ink.h;
    graphic.items.push_back(wm::ItemImage{{0, 0, ink.w, ink.h}, std::move(media)});
    graphic.source = Owned<wm::Embedded>(std::move(**source));
    ink.graphic = Owned<wm::Graphic>(std::move(graphic));
    wm::GroupChild child;
    child.x = clamp_offset(emu(off, "x") - origin_x);
    child.y = clamp_offset(emu(off, "y") - origin_y);
    child.obj = wm::InlineObject(std::move(ink));
    group.children.push_back(std::move(child));
    return true;
  }

  static wm::AnchorBase anchor_base(std::string_view name, wm::AnchorBase fallback) {
    const auto& names = EnumNames<wm::AnchorBase>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<wm::AnchorBase>(i);
    return fallback;
  }

  float offset(xml::XmlElement pos) {
    const auto off = docx_xml_child(pos, "wp:posOffset");
    if (!off) return 0;
    const auto v = docx_parse_int(docx_trim(xml::xml_element_text(off).view()));
    return v ? static_cast<float>(std::clamp<int64_t>(*v, -27'432'000'000, 27'432'000'000)) / 12700.0f : 0.0f;
  }

  static bool docx_toggle_val_attr(xml::XmlElement e, std::string_view name) {
    const auto v = docx_xml_attr(e, name);
    return v && !docx_is_off_value(*v);
  }

  // The text box of a shape: its own content, or an empty box continuing a chain. Both are
  // noted for linking the chains once everything is read.
  std::optional<uint32_t> shape_text_box(xml::XmlElement wsp) {
    if (const auto txbx = docx_xml_child(wsp, "wps:txbx")) {
      const auto content = docx_xml_child(txbx, "w:txbxContent");
      if (!content) return std::nullopt;
      const auto part = text_box(content);
      if (part)
        if (const auto id = docx_parse_chain_number(docx_xml_attr(txbx, "id").value_or("")))
          r_.text_box_links.push_back({*id, 0, *part});
      return part;
    }
    const auto linked = docx_xml_child(wsp, "wps:linkedTxbx");
    if (!linked) return std::nullopt;
    const auto id = docx_parse_chain_number(docx_xml_attr(linked, "id").value_or(""));
    const auto seq = docx_parse_chain_number(docx_xml_attr(linked, "seq").value_or(""));
    if (!id || !seq || *seq == 0 || r_.story_parts >= kDocxMaxStoryParts) return std::nullopt;
    ++r_.story_parts;
    wm::BlockList blocks;
    blocks.push_back(wm::make_block(wm::Paragraph()));
    const uint32_t part = r_.doc.add_part_id(wm::PartKind::TextBox, std::move(blocks));
    r_.text_box_links.push_back({*id, *seq, part});
    return part;
  }

  // A text box's content as a story of its own, unless nested too deep.
  std::optional<uint32_t> text_box(xml::XmlElement content) {
    if (r_.text_box_depth >= kDocxMaxTextBoxDepth || r_.story_parts >= kDocxMaxStoryParts) return std::nullopt;
    ++r_.story_parts;
    ++r_.text_box_depth;
    wm::BlockList blocks = read_blocks(r_, content, rels_, depth_ + 1);
    --r_.text_box_depth;
    if (blocks.empty()) blocks.push_back(wm::make_block(wm::Paragraph()));
    return r_.doc.add_part_id(wm::PartKind::TextBox, std::move(blocks));
  }

  // VML: a `w:pict` is a signature line or up to `limit` objects; a `w:object` is one object (or
  // the picture of its `w:drawing`), a picture keeping the whole object for the writers.
  void vml(xml::XmlElement e, const loom::Shared<wm::CharProps>& props, std::size_t limit = kVmlContainerObjects) {
    VmlReadContext c{r_, rels_, [this](xml::XmlElement content) { return text_box(content); }};
    if (e.name() == "w:object") return vml_object(c, e, props);
    if (limit > 1)
      if (auto sig = read_signature_line(c, e)) return push_linked(std::move(sig->first), props, std::move(sig->second));
    for (auto& [obj, link] : read_vml_objects(c, e, limit, true)) {
      if (r_.limits.drawingItems == 0) return;
      --r_.limits.drawingItems;
      push_linked(std::move(obj), props, retain_link(std::move(link)));
    }
  }

  void vml_object(VmlReadContext& c, xml::XmlElement e, const loom::Shared<wm::CharProps>& props) {
    auto found = read_vml_objects(c, e, 1, true);
    Captured got;
    if (!found.empty()) {
      if (r_.limits.drawingItems == 0) return;
      --r_.limits.drawingItems;
      got = capture([&] { push_linked(std::move(found.front().first), props, retain_link(std::move(found.front().second))); });
    } else if (const auto d = docx_xml_child(e, "w:drawing")) {
      got = capture([&] { drawing(d, props); });
    }
    if (got.empty()) return;
    auto& [obj, obj_props] = got.front();
    if (auto* image = obj.get_if<wm::ObjImage>())
      if (auto kept = keep_element(r_, e, rels_)) image->ole = std::move(*kept);
    push_object(std::move(obj), obj_props);
  }

  // A VML click link kept when it is 1 to 8192 bytes long and the read's link budget holds it.
  std::optional<std::string> retain_link(std::optional<std::string> link) {
    if (!link || link->empty() || link->size() > kVmlLinkMaxBytes || link->size() > r_.link_bytes_left) return std::nullopt;
    r_.link_bytes_left -= link->size();
    return link;
  }

  Reader& r_;
  const opc::OpcRels& rels_;
  uint64_t depth_;
  // While an alternate content's branches are tried: the objects they make, not yet placed.
  std::vector<std::pair<wm::InlineObject, loom::Shared<wm::CharProps>>>* capture_ = nullptr;
  wm::Paragraph para_;
  wm::CharProps base_;
  StoryFields& fields_;
};

// Reads block-level children into `out`, unwrapping transparent containers.
// A drop-cap paragraph longer than this is a framed paragraph of its own, not a letter.
constexpr std::size_t kDropCapMaxBytes = 16;

class BlockReader {
 public:
  BlockReader(Reader& r, const opc::OpcRels& rels, uint64_t depth) : r_(r), rels_(rels), depth_(depth) {}

  void children(xml::XmlElement parent, std::vector<wm::BlockRef>& out, int wrap) {
    if (wrap > kMaxInlineDepth) {
      // Wrappers this deep (content controls in controls...) keep their paragraphs' text.
      flatten_paragraphs(parent, out);
      return;
    }
    for (auto n : parent.children()) {
      const auto e = n.element();
      if (!e) continue;
      const auto name = e.name();
      if (name == "w:p") {
        ParagraphReader pr(r_, rels_, depth_, fields_);
        wm::Paragraph p = pr.read(e);
        flush_pending(p, true);
        if (!merge_drop_cap(out, p)) out.push_back(wm::make_block(std::move(p)));
      } else if (name == "m:oMath" || name == "m:oMathPara") {
        ParagraphReader pr(r_, rels_, depth_, fields_);
        wm::Paragraph p = pr.read_math(e);
        flush_pending(p, true);
        out.push_back(wm::make_block(std::move(p)));
      } else if (name == "w:tbl") {
        if (depth_ >= kDocxMaxBlockDepth || r_.limits.tableNesting >= wm::kMaxTableNesting) {
          flatten_paragraphs(e, out);
          continue;
        }
        ++r_.limits.tableNesting;
        wm::Table t = table(e);
        --r_.limits.tableNesting;
        if (!t.rows.empty()) out.push_back(wm::make_block(std::move(t)));
      } else if (name == "w:sdt") {
        const std::size_t first = out.size();
        children(docx_xml_child(e, "w:sdtContent"), out, wrap + 1);
        wrap_control(e, out, first);
      } else if (name == "w:customXml" || name == "w:ins" || name == "w:moveTo" || name == "w:smartTag") {
        children(e, out, wrap + 1);
      } else if (name == "mc:AlternateContent") {
        children(pick_alternate(e), out, wrap + 1);
      } else if (name == "w:altChunk") {
        read_alt_chunk(r_, e, rels_, out, depth_);
      } else if (name == "w:bookmarkStart") {
        if (auto nm = docx_xml_attr(e, "w:name")) {
          r_.bookmark_names[std::string(docx_xml_attr(e, "w:id").value_or(""))] = std::string(*nm);
          pending_.push_back(wm::ObjBookmarkStart{std::string(*nm)});
        }
      } else if (name == "w:bookmarkEnd") {
        if (auto b = r_.bookmark_names.find(std::string(docx_xml_attr(e, "w:id").value_or("")));
            b != r_.bookmark_names.end())
          pending_end(out, wm::ObjBookmarkEnd{b->second});
      } else if (name == "w:moveFromRangeStart" || name == "w:moveFromRangeEnd" || name == "w:moveToRangeStart" ||
                 name == "w:moveToRangeEnd") {
        r_.move_range(e);
      } else if (name == "w:commentRangeStart" || name == "w:commentRangeEnd") {
        if (auto c = r_.comment_ids.find(std::string(docx_xml_attr(e, "w:id").value_or(""))); c != r_.comment_ids.end()) {
          if (name == "w:commentRangeStart") pending_.push_back(wm::ObjCommentStart{c->second});
          else pending_end(out, wm::ObjCommentEnd{c->second});
        }
      }
    }
  }

  // A dropped capital is stored as a framed paragraph of its own holding the letter: it joins
  // the paragraph that follows it, which takes the drop-cap settings (and, when the letter is set
  // in another font, gives the letter its own font and records the letter's as `dropCapFont`).
  bool merge_drop_cap(std::vector<wm::BlockRef>& out, wm::Paragraph& next) {
    if (out.empty() || next.props.dropCap) return false;
    const wm::Paragraph* last = out.back()->para();
    if (!last || !last->props.dropCap || last->section || last->text.size() > kDropCapMaxBytes) return false;
    wm::Paragraph cap = std::move(*out.back().make_mut().para());
    out.pop_back();
    wm::ParaProps merged = next.props;
    merged.dropCap = cap.props.dropCap;
    merged.dropCapMargin = cap.props.dropCapMargin;
    merged.dropCapDistance = cap.props.dropCapDistance;
    const wm::CharProps* cap_first = cap.runs.empty() ? nullptr : &*cap.runs.front().props;
    const wm::CharProps* next_first = next.runs.empty() ? nullptr : &*next.runs.front().props;
    if (cap_first && cap_first->font && (!next_first || !next_first->font || *next_first->font != *cap_first->font)) {
      const std::string cap_font = *cap_first->font;
      for (auto& run : cap.runs) {
        if (!run.props->font || *run.props->font != cap_font) continue;
        wm::CharProps p = *run.props;
        if (next_first && next_first->font) p.font = *next_first->font;
        else p.font = nullptr;
        run.props = r_.share_format(std::move(p));
      }
      merged.dropCapFont = cap_font;
    }
    cap.append(std::move(next));
    cap.props = std::move(merged);
    out.push_back(wm::make_block(std::move(cap)));
    return true;
  }

  // Markers left when the story ends go to the end of its last paragraph.
  void finish(std::vector<wm::BlockRef>& out) {
    if (pending_.empty()) return;
    if (out.empty() || !out.back()->para()) out.push_back(wm::make_block(wm::Paragraph()));
    flush_pending(*out.back().make_mut().para(), false);
  }

 private:
  // An end marker between blocks closes the range at the end of the previous paragraph.
  void pending_end(std::vector<wm::BlockRef>& out, wm::InlineObject obj) {
    if (!out.empty() && out.back()->para() && pending_.empty()) {
      wm::Paragraph& p = *out.back().make_mut().para();
      append_object(p, std::move(obj), false);
    } else {
      pending_.push_back(std::move(obj));
    }
  }

  static void append_object(wm::Paragraph& p, wm::InlineObject obj, bool at_start) {
    const uint64_t off = at_start ? 0 : p.text.size();
    const auto props = p.runs.empty() ? p.mark : (at_start ? p.runs.front().props : p.runs.back().props);
    (void)p.insert_object(off, std::move(obj), props);
  }

  void flush_pending(wm::Paragraph& p, bool at_start) {
    if (pending_.empty()) return;
    if (at_start) {
      for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) append_object(p, std::move(*it), true);
    } else {
      for (auto& obj : pending_) append_object(p, std::move(obj), false);
    }
    pending_.clear();
  }

  void wrap_control(xml::XmlElement sdt, std::vector<wm::BlockRef>& out, std::size_t first) {
    if (out.size() == first) return;
    wm::ContentControl control = read_control_props(r_, docx_xml_child(sdt, "w:sdtPr"), true);
    if (wm::Table* t = out[first].make_mut().table()) t->controls.open.push_back(std::move(control));
    else if (wm::Paragraph* p = out[first].make_mut().para()) append_object(*p, wm::ObjControlStart{std::move(control)}, true);
    if (wm::Table* t = out.back().make_mut().table()) ++t->controls.close;
    else if (wm::Paragraph* p = out.back().make_mut().para()) append_object(*p, wm::ObjControlEnd{}, false);
  }

  // Content too deep to keep its structure: each paragraph below `e` (those of tables inside
  // included) becomes a plain paragraph of the text it holds, in reading order, so no text is lost.
  static void flatten_paragraphs(xml::XmlElement e, std::vector<wm::BlockRef>& out) {
    std::vector<xml::XmlElement> paras;
    collect_paragraphs(e, paras, 0);
    for (const auto p : paras) {
      std::string text;
      deep_text(p, text, 0);
      out.push_back(wm::make_block(wm::Paragraph::from_text(text, loom::Shared<wm::CharProps>(wm::CharProps{}))));
    }
  }
  static void collect_paragraphs(xml::XmlElement e, std::vector<xml::XmlElement>& out, int depth) {
    if (depth > 256) return;
    for (auto n : e.children()) {
      const auto child = n.element();
      if (!child) continue;
      if (child.name() == "w:p") out.push_back(child);
      else collect_paragraphs(child, out, depth + 1);
    }
  }

  // The text of every text node below `e`, cleaned as run text is.
  static void deep_text(xml::XmlElement e, std::string& out, int depth) {
    if (depth > 256) return;
    for (auto n : e.children()) {
      if (auto child = n.element()) {
        deep_text(child, out, depth + 1);
        continue;
      }
      if (n.kind() != xml::XmlNodeKind::Text && n.kind() != xml::XmlNodeKind::CData) continue;
      const auto t = n.text();
      for (std::size_t i = 0; i < t.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c == '\n' || c == '\r') out += ' ';
        else if (c == 0xEF && t.compare(i, 3, wm::kObjectMarker) == 0) i += 2;
        else if (c == '\t' || c >= 0x20) out += static_cast<char>(c);
      }
    }
  }

  static float twips(xml::XmlElement e, std::string_view attr) {
    const auto v = docx_parse_int(docx_xml_attr(e, attr).value_or(""));
    return v ? static_cast<float>(std::clamp<int64_t>(*v, 0, 31680 * 20)) / 20.0f : 0.0f;
  }

  void collect(xml::XmlElement parent, std::string_view name, std::vector<xml::XmlElement>& out, int wrap) {
    if (wrap > 8) return;
    for (auto n : parent.children()) {
      const auto e = n.element();
      if (e.name() == name) out.push_back(e);
      else if (e.name() == "w:customXml" || e.name() == "w:ins" || e.name() == "w:moveTo") collect(e, name, out, wrap + 1);
      else if (e.name() == "w:sdt") collect(docx_xml_child(e, "w:sdtContent"), name, out, wrap + 1);
      else if (e.name() == "mc:AlternateContent") collect(pick_alternate(e), name, out, wrap + 1);
    }
  }

  wm::Table table(xml::XmlElement tbl) {
    wm::Table t;
    const auto tbl_pr = docx_xml_child(tbl, "w:tblPr");
    t.props = docx_read_table_props(r_.props, tbl_pr);
    // Sides that the table's own margins leave out come from its style, else from the defaults.
    if (const auto mar = docx_xml_child(tbl_pr, "w:tblCellMar")) {
      const auto own = docx_read_cell_margins(mar);
      auto margins = docx_table_style_cell_margins(*r_.doc.styles, r_.no_default_table_style, t.props.style);
      for (std::size_t i = 0; i < 4; ++i)
        if (own[i]) margins[i] = *own[i];
      t.props.cellMargins = margins;
    }
    docx_table_zero_margins(*r_.doc.styles, r_.no_default_table_style, t.props);
    for (auto n : docx_xml_child(tbl, "w:tblGrid").children()) {
      const auto e = n.element();
      if (e.name() == "w:gridCol" && t.grid.size() < 63 * 16) t.grid.push_back(twips(e, "w:w"));
    }
    std::vector<xml::XmlElement> rows;
    collect(tbl, "w:tr", rows, 0);
    BlockReader inner(r_, rels_, depth_ + 1);
    for (const auto tr : rows) {
      wm::Row row;
      row.props = docx_read_row_props(docx_xml_child(tr, "w:trPr"));
      std::vector<xml::XmlElement> cells;
      collect(tr, "w:tc", cells, 0);
      for (const auto tc : cells) {
        auto cm = docx_read_cell_props(r_.props, docx_xml_child(tc, "w:tcPr"));
        if (cm.continues_hmerge && !row.cells.empty()) {
          // A cell continuing a horizontal merge widens the cell it continues.
          auto& prev = row.cells.back().props;
          prev.span = std::max<uint32_t>(prev.span, 1) + std::max<uint32_t>(cm.cell.span, 1);
          continue;
        }
        wm::Cell cell;
        cell.props = std::move(cm.cell);
        std::vector<wm::BlockRef> blocks;
        inner.children(tc, blocks, 0);
        inner.finish(blocks);
        if (blocks.empty() || !blocks.back()->para()) blocks.push_back(wm::make_block(wm::Paragraph()));
        cell.blocks.assign(blocks);
        row.cells.push_back(std::move(cell));
      }
      if (!row.cells.empty()) t.rows.push_back(std::move(row));
    }
    if (t.grid.empty() && !t.rows.empty()) {
      // Columns made up: equal ones when the grid's columns were unusable, else from the cells.
      if (docx_xml_child(tbl, "w:tblGrid"))
        t.grid.assign(table_grid_column_count(t), kTableGridDefaultColumn);
      else
        t.grid = table_grid_from_cells(t);
    }
    return t;
  }

  Reader& r_;
  const opc::OpcRels& rels_;
  uint64_t depth_;
  std::vector<wm::InlineObject> pending_;
  StoryFields fields_;
};

}  // namespace

wm::BlockList read_blocks(Reader& r, xml::XmlElement story, const opc::OpcRels& rels, uint64_t depth) {
  std::vector<wm::BlockRef> out;
  BlockReader reader(r, rels, depth);
  reader.children(story, out, 0);
  reader.finish(out);
  wm::BlockList list;
  list.assign(out);
  return list;
}

}  // namespace loom::docx::read
