// The protection gate and the editable-region check of protected documents.

#include "penloom/engine/protection.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <set>
#include <variant>

#include "loom/base/ascii.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

using loom::json::Kind;
using loom::json::Tree;

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool has_member(const Tree& params, std::string_view key) {
  return params.kind() == Kind::object && params.find(key) != nullptr;
}

bool is_comment_command(std::string_view id) {
  return (starts_with(id, "review.") && id.find("Comment") != std::string_view::npos) || id == "review.reply";
}

bool is_review_decision(std::string_view id) {
  return id == "review.accept" || id == "review.reject" || id == "review.acceptAll" || id == "review.rejectAll" ||
         id == "review.acceptAndNext" || id == "review.rejectAndNext" || id == "review.trackChanges";
}

bool is_control_insert(std::string_view id) {
  static constexpr std::string_view kIds[] = {
      "developer.richText", "developer.plainText", "developer.picture",    "developer.checkBox",
      "developer.comboBox", "developer.dropDown",  "developer.datePicker", "developer.buildingBlock",
      "developer.repeatingSection"};
  for (std::string_view k : kIds)
    if (id == k) return true;
  return false;
}

// The text without the Unicode white space at its ends.
std::string_view trim_unicode(std::string_view s) {
  auto is_space_at = [&](int32_t i, int32_t& next) {
    UChar32 c;
    next = i;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), next, static_cast<int32_t>(s.size()), c);
    return c >= 0 && u_isUWhiteSpace(c);
  };
  int32_t a = 0, next = 0;
  while (a < static_cast<int32_t>(s.size()) && is_space_at(a, next)) a = next;
  int32_t b = static_cast<int32_t>(s.size());
  while (b > a) {
    int32_t start = b - 1;
    while (start > a && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    if (!is_space_at(start, next) || next != b) break;
    b = start;
  }
  return s.substr(a, b - a);
}

// The style that a style-applying command names, if it is one.
std::optional<std::string> applied_style(std::string_view id, const Tree& params) {
  if (id == "para.style" || id == "table.style" || id == "format.charStyle") {
    const Tree* st = params.kind() == Kind::object ? params.find("style") : nullptr;
    if (st && st->kind() == Kind::string) return st->as_string();
    return std::nullopt;
  }
  if (id == "para.normal") return "Normal";
  if (id == "para.heading1") return "Heading1";
  if (id == "para.heading2") return "Heading2";
  if (id == "para.heading3") return "Heading3";
  return std::nullopt;
}

bool is_direct_formatting(std::string_view id, const Tree& params) {
  if (starts_with(id, "format.")) return id != "format.state" && id != "format.changeCase" && id != "format.fontDialog";
  if (starts_with(id, "para.")) return id != "para.dialog" && id != "para.sort";
  for (std::string_view p : {"styles.create", "styles.modify", "styles.update", "styles.delete"})
    if (starts_with(id, p)) return true;
  static constexpr std::string_view kIds[] = {
      "styles.copyFrom",  "edit.pasteFormat", "layout.fitOnePage", "tools.updateStyles", "table.shading",
      "table.borders",    "table.borderPainter", "table.newStyle", "table.modifyStyle",  "table.deleteStyle",
      "table.properties", "table.cellAlign",  "table.cellMargins", "table.rowHeight",    "table.textDirection"};
  for (std::string_view k : kIds)
    if (id == k) return true;
  if (id == "tools.attachTemplate" && params.kind() == Kind::object)
    if (const Tree* u = params.find("update"); u && u->kind() == Kind::boolean && u->as_bool()) return true;
  return false;
}

CmdError refuse(std::string_view id, std::string_view message) {
  return CmdError::not_available(std::string(id) + ": " + std::string(message));
}

}  // namespace

bool protection_exempt(std::string_view id, const Tree& params) {
  if (id == "edit.undo" || id == "edit.redo" || id == "review.restrict") return true;
  if (!starts_with(id, "file.")) return false;
  if (id == "file.setAuthor" || id == "file.properties" || id == "file.privacyOptions") return false;
  if (id == "file.inspect" && params.kind() == Kind::object) {
    const Tree* remove = params.find("remove");
    if (remove && remove->kind() == Kind::array && !remove->items().empty()) return false;
  }
  return true;
}

bool exception_applies(std::string_view group, std::string_view editor, std::optional<std::string_view> user) {
  if (!user) return false;
  if (doc::perm_group_is_everyone(group)) return true;
  return !editor.empty() && loom::ascii_iequals(editor, trim_unicode(*user));
}

EditableAreas editable_areas(const Session& session) {
  const doc::Document& d = session.cur.doc;
  std::vector<doc::StoryRef> stories{doc::StoryRef::body()};
  for (const auto& [key, part] : d.parts) stories.push_back(doc::StoryRef::part(key));
  EditableAreas a;
  a.controls = doc::count_editable_controls(d, stories, 0);
  for (const doc::PermRange& r : d.permission_ranges())
    if (exception_applies(r.group, r.editor, session.author)) {
      a.user_exception = true;
      break;
    }
  return a;
}

GateResult protection_gate(const Session& session, std::string_view id, const Tree& params) {
  const doc::Settings& settings = session.cur.doc.settings;
  if (!settings.protection) return false;
  if (protection_exempt(id, params)) return false;
  if (id == "file.setAuthor")
    return loom::fail(CmdError::not_available("file.setAuthor: stop protection before changing the user name"));
  if (id == "developer.properties" && (has_member(params, "lockEdit") || has_member(params, "lockDelete")))
    return loom::fail(refuse(id, "stop protection before changing a content control's locks"));
  if (id == "file.inspect") return loom::fail(refuse(id, "stop protection before removing content with the inspector"));
  if (id == "file.privacyOptions") return loom::fail(refuse(id, "stop protection before changing the privacy options"));
  if (id == "file.properties") return loom::fail(refuse(id, "stop protection before changing the document's properties"));
  const std::string& mode = *settings.protection;
  if (mode == "forms") {
    if (is_control_insert(id)) return loom::fail(refuse(id, "stop protection before inserting a content control"));
    if (id == "developer.properties")
      return loom::fail(refuse(id, "stop protection before changing a content control's properties"));
    if (id == "developer.removeControl") return loom::fail(refuse(id, "stop protection before removing a content control"));
  }
  const bool comment = is_comment_command(id);
  if (mode == "forms") {
    if (editable_areas(session).controls == 0) return loom::fail(refuse(id, "the document is protected (read only)"));
  } else if (mode == "trackedChanges") {
    if (is_review_decision(id)) return loom::fail(refuse(id, "changes to this document are tracked"));
  } else if (mode == "readOnly") {
    if (!editable_areas(session).user_exception) return loom::fail(refuse(id, "the document is protected (read only)"));
  } else if (mode == "comments") {
    if (!comment && !editable_areas(session).user_exception)
      return loom::fail(refuse(id, "only comments are allowed in this document"));
  }
  if (settings.protectFormatting) {
    if (auto style = applied_style(id, params)) {
      for (const doc::Style& st : session.cur.doc.styles->styles)
        if (st.locked && (st.id == *style || loom::ascii_iequals(st.name, *style)))
          return loom::fail(refuse(id, "the style " + *style + " is locked in this document"));
    } else if (is_direct_formatting(id, params)) {
      return loom::fail(refuse(id, "formatting is limited to the document's styles"));
    }
  }
  if (mode == "forms" || mode == "readOnly") return true;
  if (mode == "comments") return !comment;
  return false;
}

// The editable-region check.

namespace {

struct TextItem {
  doc::CharProps props;
  std::string text;
  friend bool operator==(const TextItem&, const TextItem&) = default;
};
struct ObjectItem {
  doc::InlineObject object;
  friend bool operator==(const ObjectItem&, const ObjectItem&) = default;
};
struct MarkItem {
  doc::ParaProps props;
  doc::CharProps mark;
  friend bool operator==(const MarkItem&, const MarkItem&) = default;
};
// A block list nested too deep for the walks, compared whole.
struct DeepItem {
  doc::Blocks blocks;
  friend bool operator==(const DeepItem& a, const DeepItem& b) { return doc::blocks_eq(a.blocks, b.blocks); }
};
struct TableItem {
  doc::TableProps props;
  std::vector<float> grid;
  friend bool operator==(const TableItem&, const TableItem&) = default;
};
struct RowItem {
  doc::RowProps props;
  friend bool operator==(const RowItem&, const RowItem&) = default;
};
struct CellItem {
  doc::CellProps props;
  friend bool operator==(const CellItem&, const CellItem&) = default;
};
using ProtectedItem = std::variant<TextItem, ObjectItem, MarkItem, DeepItem, TableItem, RowItem, CellItem>;

// Builds the protected fingerprint of one document, story by story.
class Fingerprint {
 public:
  Fingerprint(const doc::Document& d, std::optional<std::string_view> user) : d_(d), user_(user) {
    if (user_)
      for (const doc::PermRange& r : d.permission_ranges())
        if (exception_applies(r.group, r.editor, user_)) applicable_.insert(r.id);
  }

  std::vector<ProtectedItem> build() {
    story(doc::StoryRef::body(), d_.body);
    for (const auto& [key, part] : d_.parts) story(doc::StoryRef::part(key), part.blocks);
    return std::move(items_);
  }

 private:
  void story(const doc::StoryRef& ref, const doc::Blocks& blocks) {
    open_.clear();
    stack_.clear();
    visited_.clear();
    protected_.clear();
    control_starts_.clear();
    control_ends_.clear();
    story_ = ref;
    if (!user_) {
      for (const doc::ControlSpan& c : d_.content_controls(ref)) {
        const bool editable = c.control.lock == doc::ControlLock::unlocked || c.control.lock == doc::ControlLock::sdtLocked;
        control_starts_.emplace(c.start, editable);
        control_ends_.insert(c.end);
      }
    }
    doc::BlockPath prefix;
    paragraphs(blocks, prefix);
    prefix.clear();
    tables(blocks, prefix, 0);
  }

  bool editable() const {
    if (user_) return !open_.empty();
    return !stack_.empty() && stack_.back();
  }

  void flush(const doc::CharProps& props, std::string& pending) {
    if (!pending.empty()) items_.push_back(TextItem{props, std::move(pending)});
    pending.clear();
  }

  void paragraphs(const doc::Blocks& blocks, doc::BlockPath& prefix) {
    uint32_t i = 0;
    for (const doc::SharedBlock& b : blocks) {
      prefix.push_back(i++);
      if (const doc::Paragraph* p = b->para()) {
        paragraph(*p, prefix);
      } else if (const doc::Table* t = b->table(); t && doc::path_depth(prefix) < doc::kMaxWalkDepth) {
        for (uint32_t r = 0; r < t->rows.size(); ++r)
          for (uint32_t c = 0; c < t->rows[r].cells.size(); ++c) {
            prefix.push_back(r);
            prefix.push_back(c);
            paragraphs(t->rows[r].cells[c].blocks, prefix);
            prefix.resize(prefix.size() - 2);
          }
      }
      prefix.pop_back();
    }
  }

  void paragraph(const doc::Paragraph& p, const doc::BlockPath& path) {
    const std::size_t length0 = items_.size();
    std::size_t off = 0;
    std::string pending;
    for (const doc::Run& run : p.runs) {
      const std::size_t end = std::min<std::size_t>(off + run.len, p.text.size());
      while (off < end) {
        const doc::InlineObject* o = p.text.compare(off, doc::kObjectMark.size(), doc::kObjectMark) == 0 ? p.object_at(off) : nullptr;
        if (!o) {
          if (!editable()) pending += p.text[off];
          ++off;
          continue;
        }
        object(*o, doc::Pos{story_, path, off}, run.props, pending);
        off += doc::kObjectMark.size();
      }
      if (!editable()) flush(run.props, pending);
      pending.clear();
    }
    if (!editable()) items_.push_back(MarkItem{p.props, p.mark});
    if (path.size() > 1) {
      const bool grew = items_.size() != length0;
      for (std::size_t n = 1; n < path.size(); ++n) {
        doc::BlockPath pre(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n));
        if (grew) protected_.insert(pre);
        visited_.insert(std::move(pre));
      }
    }
  }

  void object(const doc::InlineObject& o, const doc::Pos& at, const doc::CharProps& props, std::string& pending) {
    if (user_) {
      if (auto* ps = o.get<doc::object::PermStart>(); ps && applicable_.contains(ps->id)) {
        if (open_.empty()) flush(props, pending);
        open_.push_back(ps->id);
        return;
      }
      if (auto* pe = o.get<doc::object::PermEnd>(); pe && applicable_.contains(pe->id)) {
        if (open_.empty()) flush(props, pending);
        for (auto it = open_.rbegin(); it != open_.rend(); ++it)
          if (*it == pe->id) {
            open_.erase(std::next(it).base());
            break;
          }
        return;
      }
    } else {
      if (auto it = control_starts_.find(at); it != control_starts_.end() && o.is<doc::object::ControlStart>()) {
        if (!editable()) flush(props, pending);
        stack_.push_back(it->second);
        return;
      }
      if (control_ends_.contains(at) && o.is<doc::object::ControlEnd>()) {
        if (!editable()) flush(props, pending);
        if (!stack_.empty()) stack_.pop_back();
        return;
      }
    }
    if (editable()) return;
    flush(props, pending);
    items_.push_back(ObjectItem{o});
  }

  bool keep(const doc::BlockPath& path) const { return !visited_.contains(path) || protected_.contains(path); }

  void tables(const doc::Blocks& blocks, doc::BlockPath& prefix, uint32_t level) {
    if (level > doc::kMaxWalkDepth) {
      if (blocks.size() != 0) items_.push_back(DeepItem{blocks});
      return;
    }
    uint32_t i = 0;
    for (const doc::SharedBlock& b : blocks) {
      prefix.push_back(i++);
      if (const doc::Table* t = b->table()) {
        if (keep(prefix)) items_.push_back(TableItem{t->props, t->grid});
        for (uint32_t r = 0; r < t->rows.size(); ++r) {
          prefix.push_back(r);
          if (keep(prefix)) items_.push_back(RowItem{t->rows[r].props});
          for (uint32_t c = 0; c < t->rows[r].cells.size(); ++c) {
            prefix.push_back(c);
            if (keep(prefix)) items_.push_back(CellItem{t->rows[r].cells[c].props});
            tables(t->rows[r].cells[c].blocks, prefix, level + 1);
            prefix.pop_back();
          }
          prefix.pop_back();
        }
      }
      prefix.pop_back();
    }
  }

  const doc::Document& d_;
  std::optional<std::string_view> user_;
  std::set<uint32_t> applicable_;
  doc::StoryRef story_ = doc::StoryRef::body();
  std::vector<uint32_t> open_;
  std::vector<bool> stack_;
  std::map<doc::Pos, bool> control_starts_;
  std::set<doc::Pos> control_ends_;
  std::set<doc::BlockPath> visited_;
  std::set<doc::BlockPath> protected_;
  std::vector<ProtectedItem> items_;
};

// The section breaks the body's paragraphs carry, in document order.
void collect_sections(const doc::Blocks& blocks, uint32_t depth, std::vector<const doc::Paragraph*>& out) {
  for (const doc::SharedBlock& b : blocks) {
    if (const doc::Paragraph* p = b->para()) {
      out.push_back(p);
    } else if (const doc::Table* t = b->table(); t && depth < doc::kMaxWalkDepth) {
      for (const doc::Row& r : t->rows)
        for (const doc::Cell& c : r.cells) collect_sections(c.blocks, depth + 1, out);
    }
  }
}

bool sections_equal(const doc::Document& a, const doc::Document& b) {
  std::vector<const doc::Paragraph*> pa, pb;
  collect_sections(a.body, 0, pa);
  collect_sections(b.body, 0, pb);
  auto next = [](const std::vector<const doc::Paragraph*>& ps, std::size_t& i) -> const doc::Paragraph* {
    while (i < ps.size() && !ps[i]->section) ++i;
    return i < ps.size() ? ps[i++] : nullptr;
  };
  std::size_t i = 0, j = 0;
  while (true) {
    const doc::Paragraph* x = next(pa, i);
    const doc::Paragraph* y = next(pb, j);
    if (!x || !y) return !x && !y;
    if (!(*x->section == *y->section)) return false;
  }
}

template <class T> bool contains_equal(const std::vector<T>& list, const T& value) {
  for (const T& v : list)
    if (v == value) return true;
  return false;
}

}  // namespace

bool edits_confined_to_editable_regions(const doc::Document& before, const doc::Document& after,
                                        std::optional<std::string_view> user) {
  if (before.settings.protection == std::optional<std::string>("forms")) user.reset();
  if (!(before.lastSection == after.lastSection)) return false;
  if (!sections_equal(before, after)) return false;
  const doc::StyleSheet& sb = *before.styles;
  const doc::StyleSheet& sa = *after.styles;
  if (!(sb.defaultChr == sa.defaultChr) || !(sb.defaultPara == sa.defaultPara)) return false;
  for (const doc::Style& st : sb.styles) {
    const doc::Style* now = sa.get(st.id);
    if (!now || !(*now == st)) return false;
  }
  if (!(before.settings == after.settings)) return false;
  if (!(before.core == after.core)) return false;
  if (!(before.customProps == after.customProps)) return false;
  if (!(before.glossary == after.glossary)) return false;
  for (const auto& [id, c] : before.comments) {
    auto it = after.comments.find(id);
    if (it == after.comments.end() || it->second.resolved != c.resolved) return false;
  }
  for (const doc::AbstractNum& a : before.numbering->abstracts)
    if (!contains_equal(after.numbering->abstracts, a)) return false;
  for (const doc::Num& n : before.numbering->nums)
    if (!contains_equal(after.numbering->nums, n)) return false;
  for (const doc::Source& s : before.sources)
    if (!contains_equal(after.sources, s)) return false;
  return Fingerprint(before, user).build() == Fingerprint(after, user).build();
}

}  // namespace penloom::engine
