#include "loom/rtf/reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "decoding.hpp"
#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "loom/flow/text.hpp"
#include "loom/flow/to_wordmodel.hpp"

namespace loom::rtf {

namespace {

using namespace loom::flow;

enum class Dest : uint8_t {
  Body, Skip, FontTable, ColorTable, StyleSheet, Info, InfoText, CreationTime, ListTable, LevelText,
  ListOverrideTable, FieldInstruction, Picture, BookmarkStart, BookmarkEnd, Annotation, RevisionTable
};

// Information strings (sub-kinds of InfoText) and annotation parts (sub-kinds of Annotation).
enum InfoKind : uint8_t { InfoTitle = 1, InfoAuthor, InfoSubject, InfoKeywords, InfoComment };
enum AnnotationPart : uint8_t { AtrfStart = 1, AtrfEnd = 2, AtnId = 3, AtnAuthor = 4, AtnRef = 6 };

struct ParaState {
  std::optional<uint8_t> align;
  std::optional<int32_t> li, ri, fi, sb, sa, sl;
  bool slmult = false;
  int32_t style = 0;
  bool in_table = false;
  std::optional<int32_t> ls;
  uint8_t ilvl = 0;
  bool page_break_before = false, keep_next = false, rtl = false;
};

struct CharState {
  FlowRunStyle style;
  bool hidden = false;
  std::optional<uint16_t> code_page;  // of the font chosen by the last \f
  int32_t ins_author = 0, del_author = 0;  // revision-table entries of \revauth and \revauthdel
};

struct Group {
  CharState ch;
  ParaState pa;
  Dest dest = Dest::Body;
  uint8_t sub = 0;
  uint32_t uc = 1;
  bool opened_dest = false;  // this group switched the destination
};

struct CellDef {
  int32_t right = 0;
  bool h_first = false, h_merged = false, v_first = false, v_merged = false;
  std::optional<Rgb> shading;
};

// One text flow being filled: the body, or a note or annotation while it is read.
struct Story {
  std::size_t owner_depth = 0;  // the group depth that opened it; closing below ends it
  enum Kind : uint8_t { Body, Footnote, Endnote, Annotation, Header, Footer } kind = Body;
  uint8_t slot = 0;  // headers and footers: 0 default, 1 first page, 2 even pages
  FlowBlocks blocks;
  FlowParagraph para;
  bool para_content = false;
  bool page_break_pending = false;
  // The table being read: finished rows with their cell definitions, the cells of the row
  // being read, and the blocks of the cell being read.
  std::vector<FlowRow> rows;
  std::vector<std::vector<CellDef>> row_defs;
  std::vector<CellDef> row_defs_pending;  // the definitions since the last \trowd
  std::vector<FlowCell> cells;
  FlowBlocks cell_blocks;
  bool table_open = false;
};

struct OpenField {
  std::size_t owner_depth = 0;
  std::size_t story = 0;
  std::string instr;
  bool result_started = false;
  std::size_t result_block = 0;  // paragraph count of the story when the result began
  std::size_t result_inline = 0;
  bool link = false;
};

struct ListLevel {
  uint32_t start = 1;
  bool numbered = true;
};

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

std::optional<float> twips(std::optional<int32_t> v, float lo, float hi) {
  if (!v) return std::nullopt;
  return std::clamp(static_cast<float>(*v) / 20.0f, lo, hi);
}

bool is_alpha(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }
bool is_hex(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hex_value(uint8_t c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The target of a HYPERLINK instruction: its first argument, or "#name" for a `\l name` switch.
std::optional<std::string> field_link_target(std::string_view instr) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < instr.size()) {
    while (i < instr.size() && (instr[i] == ' ' || instr[i] == '\t')) ++i;
    if (i >= instr.size()) break;
    std::string w;
    if (instr[i] == '"') {
      ++i;
      while (i < instr.size() && instr[i] != '"') w.push_back(instr[i++]);
      ++i;
    } else {
      while (i < instr.size() && instr[i] != ' ' && instr[i] != '\t') w.push_back(instr[i++]);
    }
    words.push_back(std::move(w));
  }
  if (words.empty() || !ascii_iequals(words[0], "HYPERLINK")) return std::nullopt;
  std::string url, anchor;
  for (std::size_t k = 1; k < words.size(); ++k) {
    if (words[k] == "\\l" && k + 1 < words.size()) anchor = words[++k];
    else if (words[k].starts_with('\\')) {
      if ((words[k] == "\\o" || words[k] == "\\t") && k + 1 < words.size()) ++k;
    } else if (url.empty()) url = words[k];
  }
  std::string target = url;
  if (!anchor.empty()) target += "#" + anchor;
  if (target.empty()) return std::nullopt;
  std::string out;
  for (std::size_t k = 0; k < target.size(); ++k) {
    if (target.compare(k, 3, "%22") == 0) {
      out.push_back('"');
      k += 2;
    } else {
      out.push_back(target[k]);
    }
  }
  return out;
}

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : in_(in) { stories_.push_back(Story{}); }

  RtfParseResult run(std::size_t start) {
    std::size_t i = start;
    bool first_in_group = false, ignorable = false;
    const std::size_t n = in_.size();
    while (i < n) {
      const uint8_t c = in_[i];
      if (c == 0 || c == '\n' || c == '\r') {
        ++i;
        continue;
      }
      if (c == '{') {
        group_open();
        ignorable = false;
        first_in_group = true;
        ++i;
        continue;
      }
      if (c == '}') {
        group_close();
        ignorable = first_in_group = false;
        ++i;
        continue;
      }
      if (c == '\\') {
        if (i + 1 >= n) break;
        const uint8_t d = in_[i + 1];
        if (is_alpha(d)) {
          i = control_word(i + 1, ignorable, first_in_group);
          first_in_group = false;
          continue;
        }
        i = control_symbol(i + 1, ignorable);
        if (d != '*') first_in_group = false;
        continue;
      }
      // A text run up to the next NUL, line end, backslash or brace.
      std::size_t j = i;
      bool ascii_only = true;
      while (j < n) {
        const uint8_t b = in_[j];
        if (b == 0 || b == '\n' || b == '\r' || b == '\\' || b == '{' || b == '}') break;
        if (b >= 0x80) ascii_only = false;
        ++j;
      }
      const std::string_view run(reinterpret_cast<const char*>(in_.data() + i), j - i);
      if (g_.dest == Dest::Picture) {
        if (skip_ == 0) picture_hex(run);
      } else if (ascii_only && skip_ == 0 && mb_bytes_.empty()) {
        emit_text(run);
      } else {
        text_bytes(run);
      }
      first_in_group = false;
      i = j;
    }
    flush_decoder();
    while (stories_.size() > 1) close_story();
    Story& body = stories_[0];
    if (body.para_content || !body.para.inlines.empty()) end_paragraph();
    close_table(body);
    if (body.blocks.empty()) body.blocks.emplace_back(FlowParagraph{});
    RtfParseResult out;
    out.flow.blocks = std::move(body.blocks);
    out.flow.title = std::move(info_[InfoTitle]);
    out.flow.author = std::move(info_[InfoAuthor]);
    out.flow.subject = std::move(info_[InfoSubject]);
    out.flow.keywords = std::move(info_[InfoKeywords]);
    out.flow.description = std::move(info_[InfoComment]);
    if (created_seen_) out.flow.created = format_date(created_);
    out.section = section_props();
    out.dropped_groups = dropped_total_;
    out.headers = std::move(headers_);
    if (title_page_) out.section.titlePage = true;
    return out;
  }

 private:
  // ---- scanner pieces
  std::size_t control_word(std::size_t i, bool& ignorable, bool first_in_group) {
    const std::size_t n = in_.size();
    const std::size_t start = i;
    while (i < n && i - start < 32 && is_alpha(in_[i])) ++i;
    const std::string_view word(reinterpret_cast<const char*>(in_.data() + start), i - start);
    bool has_param = false;
    int64_t value = 0;
    bool negative = false;
    if (i < n && in_[i] == '-' && i + 1 < n && is_digit(in_[i + 1])) {
      negative = true;
      ++i;
    }
    std::size_t digits = 0;
    while (i < n && digits < 10 && is_digit(in_[i])) {
      value = value * 10 + (in_[i] - '0');
      ++i;
      ++digits;
      has_param = true;
    }
    if (negative) value = -value;
    if ((word == "crdate" || word == "prdate" || word == "revdttm" || word == "revdttmdel") && value >= 2147483648LL &&
        value <= 4294967295LL)
      value -= 4294967296LL;
    const int32_t param = clamp32(value);
    // A 33rd letter ends the word; it is read as text, so no space is swallowed then.
    if (i < n && in_[i] == ' ') ++i;
    if (word == "bin") {
      // Binary data standing as a \u fallback counts as one fallback character.
      if (skip_ > 0 && text_destination()) --skip_;
      if (has_param && param > 0) {
        const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(param), n - i);
        if (g_.dest == Dest::Picture && picture_.size() + take <= kMaxPictureBytes)
          picture_.insert(picture_.end(), in_.begin() + static_cast<std::ptrdiff_t>(i),
                          in_.begin() + static_cast<std::ptrdiff_t>(i + take));
        i += take;
      }
      return i;
    }
    if (skip_ > 0 && text_destination()) {
      --skip_;
      return i;
    }
    flush_decoder();
    handle_word(word, has_param, param, ignorable, first_in_group);
    ignorable = false;
    return i;
  }

  std::size_t control_symbol(std::size_t i, bool& ignorable) {
    const uint8_t s = in_[i];
    if (s == '\'') {
      if (i + 2 < in_.size() && is_hex(in_[i + 1]) && is_hex(in_[i + 2])) {
        const uint8_t b = static_cast<uint8_t>(hex_value(in_[i + 1]) * 16 + hex_value(in_[i + 2]));
        if (g_.dest == Dest::Picture) {
          const char h[2] = {static_cast<char>(in_[i + 1]), static_cast<char>(in_[i + 2])};
          picture_hex(std::string_view(h, 2));
        } else {
          hex_byte(b);
        }
        return i + 3;
      }
      return (i + 1 < in_.size() && is_hex(in_[i + 1])) ? i + 2 : i + 1;
    }
    if (skip_ > 0) {
      --skip_;
      return i + 1;
    }
    switch (s) {
      case '\n': case '\r': {
        bool ig = false;
        handle_word("par", false, 0, ig, false);
        break;
      }
      case '~': case ' ': flush_decoder(); emit_text("\u00A0"); break;
      case '-': flush_decoder(); emit_text("\u00AD"); break;
      case '_': flush_decoder(); emit_text("\u2011"); break;
      case '\\': case '{': case '}': emit_char(s); break;
      case '*': ignorable = true; break;
      default: break;
    }
    return i + 1;
  }

  bool text_destination() const {
    switch (g_.dest) {
      case Dest::Body: case Dest::FontTable: case Dest::InfoText: case Dest::FieldInstruction:
      case Dest::BookmarkStart: case Dest::BookmarkEnd: case Dest::Annotation: case Dest::RevisionTable:
        return true;
      default: return false;
    }
  }

  // ---- groups
  void group_open() {
    skip_ = 0;
    if (stack_.size() >= kMaxGroupDepth) {
      ++overflow_;
      ++dropped_total_;
      return;
    }
    stack_.push_back(g_);
    g_.opened_dest = false;
  }

  void group_close() {
    skip_ = 0;
    if (overflow_ > 0) {
      --overflow_;
      return;
    }
    if (stack_.empty()) return;  // a surplus closing brace
    flush_decoder();
    if (g_.opened_dest) finish_destination();
    g_ = stack_.back();
    stack_.pop_back();
    const std::size_t depth = stack_.size();
    while (!fields_.empty() && depth < fields_.back().owner_depth) close_field();
    while (stories_.size() > 1 && depth < stories_.back().owner_depth) close_story();
  }

  void finish_destination() {
    switch (g_.dest) {
      case Dest::FontTable: font_entry_end(); break;
      case Dest::InfoText:
        if (g_.sub >= InfoTitle && g_.sub <= InfoComment) info_[g_.sub] = utf8::to_valid(trim(info_text_));
        info_text_.clear();
        break;
      case Dest::Picture: picture_end(); break;
      case Dest::BookmarkStart:
      case Dest::BookmarkEnd: {
        std::string name(trim(bookmark_));
        bookmark_.clear();
        if (!name.empty()) {
          if (g_.dest == Dest::BookmarkStart) story().para.inlines.emplace_back(inl::BookmarkStart{std::move(name)});
          else story().para.inlines.emplace_back(inl::BookmarkEnd{std::move(name)});
        }
        break;
      }
      case Dest::Annotation: {
        std::string text(trim(annotation_text_));
        annotation_text_.clear();
        if (g_.sub == AtnId) atn_initials_ = std::move(text);
        else if (g_.sub == AtnAuthor) atn_author_ = std::move(text);
        else if (g_.sub == AtnRef) atn_ref_ = std::move(text);
        else if ((g_.sub == AtrfStart || g_.sub == AtrfEnd) && anchors_.size() < kMaxTableEntries) {
          // Where a commented range starts or ends: the paragraph and the inline position.
          const Story& st = story();
          anchors_[{g_.sub, std::move(text)}] = Anchor{stories_.size(), st.blocks.size(), st.para.inlines.size()};
          split_next_run_ = true;
        }
        break;
      }
      default: break;
    }
  }

  static std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == ';')) s.remove_suffix(1);
    return s;
  }

  void set_dest(Dest d, uint8_t sub = 0) {
    g_.dest = d;
    g_.sub = sub;
    g_.opened_dest = true;
  }

  // ---- control words
  void handle_word(std::string_view w, bool has_param, int32_t p, bool ignorable, bool first_in_group) {
    const int32_t toggle = has_param ? p : 1;
    // Unicode characters act in every destination that takes text.
    if (w == "u") {
      unicode_char(p);
      return;
    }
    if (w == "uc") {
      g_.uc = static_cast<uint32_t>(std::clamp(p, 0, 255));
      return;
    }
    if (destination_word(w, ignorable, first_in_group)) return;
    if (destination_keyword(w, has_param, p)) return;
    if (g_.dest != Dest::Body) {
      // Plain-text destinations take only the words that produce characters.
      if (g_.dest == Dest::InfoText || g_.dest == Dest::FieldInstruction || g_.dest == Dest::Annotation) {
        if (const char* t = special_char(w)) emit_text(t);
      }
      return;
    }
    if (const char* t = special_char(w)) {
      emit_text(t);
      return;
    }
    body_word(w, has_param, p, toggle);
  }

  static const char* special_char(std::string_view w) {
    static const std::pair<std::string_view, const char*> table[] = {
        {"tab", "\t"},          {"line", "\n"},         {"emdash", "\u2014"},  {"endash", "\u2013"},
        {"bullet", "\u2022"},   {"lquote", "\u2018"},   {"rquote", "\u2019"},  {"ldblquote", "\u201C"},
        {"rdblquote", "\u201D"}, {"emspace", "\u2003"}, {"enspace", "\u2002"}, {"qmspace", "\u2005"},
        {"softline", "\n"},     {"zwj", "\u200D"},      {"zwnj", "\u200C"},    {"ltrmark", "\u200E"},
        {"rtlmark", "\u200F"},
    };
    for (const auto& [k, v] : table)
      if (k == w) return v;
    return nullptr;
  }

  bool destination_word(std::string_view w, bool ignorable, bool first_in_group) {
    static const std::string_view skipped[] = {
        "xe", "tc", "do", "sp", "pn", "txe", "vern", "falt", "header", "footer", "pntext", "object", "buptim",
        "edmins", "docvar", "panose", "pgptbl", "headerl", "headerr", "headerf", "footerl", "footerr", "footerf",
        "private", "comment", "shpinst", "company", "manager", "revtime", "printim", "version", "rsidtbl",
        "mmathPr", "filetbl", "objdata", "fontemb", "htmltag", "listtext", "operator", "category", "nofpages",
        "nofwords", "nofchars", "xmlnstbl", "pgdsctbl", "fontfile", "mhtmltag", "pnseclvl", "hlinkbase",
        "themedata", "datastore", "generator", "userprops", "nonshppict", "background", "listpicture",
        "latentstyles", "colorschememapping", "oldcprops", "oldpprops", "oldsprops", "oldtprops",
        "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn"};
    if (g_.dest == Dest::Skip) return true;
    if (w == "fonttbl") return set_dest(Dest::FontTable), true;
    if (w == "colortbl") return set_dest(Dest::ColorTable), true;
    if (w == "stylesheet") return set_dest(Dest::StyleSheet), true;
    if (w == "info") return set_dest(Dest::Info), true;
    if (w == "listtable") return set_dest(Dest::ListTable), true;
    if (w == "listoverridetable") return set_dest(Dest::ListOverrideTable), true;
    if (w == "revtbl") {
      style_name_.clear();
      return set_dest(Dest::RevisionTable), true;
    }
    if (w == "leveltext" && g_.dest == Dest::ListTable) return set_dest(Dest::Skip), true;
    if (g_.dest == Dest::Info) {
      static const std::pair<std::string_view, uint8_t> infos[] = {
          {"title", InfoTitle}, {"author", InfoAuthor}, {"subject", InfoSubject}, {"keywords", InfoKeywords},
          {"doccomm", InfoComment}};
      for (const auto& [k, v] : infos)
        if (w == k) {
          info_text_.clear();
          return set_dest(Dest::InfoText, v), true;
        }
      if (w == "creatim") return set_dest(Dest::CreationTime), true;
    }
    if (w == "pict") {
      picture_.clear();
      nibble_ = -1;
      pict_format_ = 0;
      goal_w_ = goal_h_ = pic_w_ = pic_h_ = 0;
      scale_x_ = scale_y_ = 100;
      return set_dest(Dest::Picture), true;
    }
    if (w == "fldinst") {
      if (!fields_.empty() && g_.dest == Dest::Body) set_dest(Dest::FieldInstruction);
      else set_dest(Dest::Skip);
      return true;
    }
    if (w == "fldrslt") {
      field_result_begins();
      return true;
    }
    if (w == "field") {
      field_begins();
      return true;
    }
    if (w == "bkmkstart" && g_.dest == Dest::Body) {
      bookmark_.clear();
      return set_dest(Dest::BookmarkStart), true;
    }
    if (w == "bkmkend" && g_.dest == Dest::Body) {
      bookmark_.clear();
      return set_dest(Dest::BookmarkEnd), true;
    }
    if (g_.dest == Dest::Body && stories_.size() == 1 && (w.starts_with("header") || w.starts_with("footer")) &&
        w.size() <= 7) {
      const char last = w.size() == 7 ? w[6] : 0;
      if (last == 0 || last == 'l' || last == 'r' || last == 'f') {
        open_story(w.starts_with("header") ? Story::Header : Story::Footer);
        stories_.back().slot = last == 'f' ? 1 : last == 'l' ? 2 : 0;
        return true;
      }
    }
    if ((w == "footnote" || w == "annotation") && g_.dest == Dest::Body) {
      open_story(w == "annotation" ? Story::Annotation : Story::Footnote);
      return true;
    }
    if (w == "atnid" || w == "atnauthor") {
      annotation_text_.clear();
      if (g_.dest == Dest::Body && story().kind != Story::Annotation)
        set_dest(Dest::Annotation, w == "atnid" ? AtnId : AtnAuthor);
      else
        set_dest(Dest::Skip);
      return true;
    }
    if (w == "atrfstart" || w == "atrfend") {
      annotation_text_.clear();
      if (g_.dest == Dest::Body && story().kind != Story::Annotation)
        set_dest(Dest::Annotation, w == "atrfstart" ? AtrfStart : AtrfEnd);
      else
        set_dest(Dest::Skip);
      return true;
    }
    if (w == "atnref") {
      annotation_text_.clear();
      if (g_.dest == Dest::Body && story().kind == Story::Annotation) set_dest(Dest::Annotation, AtnRef);
      else set_dest(Dest::Skip);
      return true;
    }
    if (w == "atndate" || w == "atntime") return set_dest(Dest::Skip), true;
    for (std::string_view s : skipped)
      if (w == s) return set_dest(Dest::Skip), true;
    if (ignorable && first_in_group && w != "shppict") return set_dest(Dest::Skip), true;
    return false;
  }

  bool destination_keyword(std::string_view w, bool has_param, int32_t p) {
    switch (g_.dest) {
      case Dest::Body: return false;
      case Dest::FontTable:
        if (w == "f") {
          font_entry_end();
          font_no_ = p;
          font_name_.clear();
          font_cp_.reset();
        } else if (w == "cpg") {
          if (p >= 0 && rtf_code_page_known(static_cast<uint32_t>(p))) font_cp_ = static_cast<uint16_t>(p);
        } else if (w == "fcharset") {
          font_cp_ = rtf_charset_code_page(p);
        }
        return true;
      case Dest::ColorTable:
        if (w == "red") color_[0] = static_cast<uint8_t>(std::clamp(p, 0, 255)), color_set_ = true;
        else if (w == "green") color_[1] = static_cast<uint8_t>(std::clamp(p, 0, 255)), color_set_ = true;
        else if (w == "blue") color_[2] = static_cast<uint8_t>(std::clamp(p, 0, 255)), color_set_ = true;
        return true;
      case Dest::StyleSheet:
        if (w == "s") style_id_ = p, style_name_.clear();
        else if (w == "cs" || w == "ds" || w == "ts") style_id_ = -(p + 1), style_name_.clear();
        return true;
      case Dest::ListTable:
        if (w == "list") levels_.clear();
        else if (w == "listlevel" && levels_.size() < 9) levels_.push_back(ListLevel{});
        else if ((w == "levelnfc" || w == "levelnfcn") && !levels_.empty()) levels_.back().numbered = p != 23 && p != 255;
        else if (w == "levelstartat" && !levels_.empty()) levels_.back().start = static_cast<uint32_t>(std::clamp(p, 0, 32767));
        else if (w == "listid" && lists_.size() < kMaxTableEntries) lists_[p] = levels_;
        return true;
      case Dest::ListOverrideTable:
        if (w == "listid") override_list_ = p;
        else if (w == "ls" && overrides_.size() < kMaxTableEntries) overrides_[p] = override_list_;
        return true;
      case Dest::Picture:
        if (w == "picw") pic_w_ = p;
        else if (w == "pich") pic_h_ = p;
        else if (w == "picwgoal") goal_w_ = std::clamp(p, 1, 31680);
        else if (w == "pichgoal") goal_h_ = std::clamp(p, 1, 31680);
        else if (w == "picscalex") scale_x_ = std::clamp(p, 1, 1000);
        else if (w == "picscaley") scale_y_ = std::clamp(p, 1, 1000);
        else if (w == "pngblip") pict_format_ = 1;
        else if (w == "jpegblip") pict_format_ = 2;
        else if (w == "wmetafile") pict_format_ = 3;
        else if (w == "emfblip") pict_format_ = 4;
        return true;
      case Dest::CreationTime:
        if (w == "yr" || w == "mo" || w == "dy" || w == "hr" || w == "min") {
          if (!created_seen_) created_ = {0, 1, 1, 0, 0}, created_seen_ = true;
          const int32_t v = std::clamp(p, 0, 9999);
          if (w == "yr") created_[0] = v;
          else if (w == "mo") created_[1] = v;
          else if (w == "dy") created_[2] = v;
          else if (w == "hr") created_[3] = v;
          else created_[4] = v;
        }
        return true;
      default:
        (void)has_param;
        return true;
    }
  }

  void body_word(std::string_view w, bool has_param, int32_t p, int32_t toggle) {
    FlowRunStyle& s = g_.ch.style;
    ParaState& pa = g_.pa;
    auto tri = [&](FlowTri& t) { t = toggle != 0 ? FlowTri::On : FlowTri::Off; };
    if (w == "par") return end_paragraph();
    if (w == "sect") {
      // The paragraph that ends a section carries that section's page setup.
      end_paragraph();
      Story& st = story();
      if (stories_.size() == 1 && !st.table_open && !st.blocks.empty())
        if (FlowParagraph* last = st.blocks.back().para()) last->section = Owned<wm::SectionProps>(section_props());
      return;
    }
    if (w == "page") {
      story().page_break_pending = true;
      return;
    }
    if (w == "cell") return end_cell();
    if (w == "nestcell") return emit_text("\t");
    if (w == "row") return end_row();
    if (w == "trowd") {
      story().row_defs_pending.clear();
      cell_def_ = CellDef{};
      return;
    }
    if (w == "cellx") {
      auto& defs = story().row_defs_pending;
      if (defs.size() < kMaxCellsPerRow) {
        cell_def_.right = p;
        defs.push_back(cell_def_);
      }
      cell_def_ = CellDef{};
      return;
    }
    if (w == "clmgf") return void(cell_def_.h_first = true);
    if (w == "clmrg") return void(cell_def_.h_merged = true);
    if (w == "clvmgf") return void(cell_def_.v_first = true);
    if (w == "clvmrg") return void(cell_def_.v_merged = true);
    if (w == "clcbpat") {
      if (auto c = color_at(p)) cell_def_.shading = c;
      return;
    }
    if (w == "intbl") return void(pa.in_table = true);
    if (w == "pard") {
      pa = ParaState{};
      g_.ch.code_page.reset();
      return;
    }
    if (w == "plain") {
      s = FlowRunStyle{};
      g_.ch.hidden = false;
      apply_font(default_font_);
      return;
    }
    if (w == "b") return tri(s.bold);
    if (w == "i") return tri(s.italic);
    if (w == "strike" || w == "striked") return tri(s.strike);
    if (w == "ulnone") return void(s.underline = false);
    if (w.starts_with("ul") && w.size() <= 8 && w != "ulc") return void(s.underline = toggle != 0);
    if (w == "v") return void(g_.ch.hidden = toggle != 0);
    if (w == "revised") {
      if (toggle != 0) s.inserted = revision_mark(g_.ch.ins_author);
      else s.inserted = nullptr;
      return;
    }
    if (w == "deleted") {
      if (toggle != 0) s.deleted = revision_mark(g_.ch.del_author);
      else s.deleted = nullptr;
      return;
    }
    if (w == "revauth") {
      g_.ch.ins_author = p;
      if (s.inserted) s.inserted = revision_mark(p);
      return;
    }
    if (w == "revauthdel") {
      g_.ch.del_author = p;
      if (s.deleted) s.deleted = revision_mark(p);
      return;
    }
    if (w == "super") return void((s.superscript = true, s.subscript = false));
    if (w == "sub") return void((s.subscript = true, s.superscript = false));
    if (w == "nosupersub") return void((s.subscript = false, s.superscript = false));
    if (w == "fs") {
      if (p >= 1) s.size = std::clamp(static_cast<float>(p) / 2.0f, 1.0f, 1638.0f);
      else s.size.reset();
      return;
    }
    if (w == "f") return apply_font(p);
    if (w == "cf") {
      s.color = color_at(p);
      return;
    }
    if (w == "cb" || w == "highlight" || w == "chcbpat") {
      s.background = color_at(p);
      return;
    }
    if (w == "deff") {
      default_font_ = p;
      return;
    }
    if (w == "ansicpg") {
      if (p > 0 && rtf_code_page_known(static_cast<uint32_t>(p))) doc_cp_ = static_cast<uint16_t>(p);
      return;
    }
    if (w == "mac") return void(doc_cp_ = 10000);
    if (w == "pc") return void(doc_cp_ = 437);
    if (w == "pca") return void(doc_cp_ = 850);
    if (w == "ql") return void(pa.align = 0);
    if (w == "qc") return void(pa.align = 1);
    if (w == "qr") return void(pa.align = 2);
    if (w == "qj") return void(pa.align = 3);
    if (w == "qd") return void(pa.align = 4);
    if (w == "li" || w == "lin") return void(pa.li = p);
    if (w == "ri" || w == "rin") return void(pa.ri = p);
    if (w == "fi") return void(pa.fi = p);
    if (w == "sb") return void(pa.sb = p);
    if (w == "sa") return void(pa.sa = p);
    if (w == "sl") return void(pa.sl = p);
    if (w == "slmult") return void(pa.slmult = toggle != 0);
    if (w == "s") return void(pa.style = p);
    if (w == "ls") return void(pa.ls = p);
    if (w == "ilvl") return void(pa.ilvl = static_cast<uint8_t>(std::clamp(p, 0, 8)));
    if (w == "pagebb") return void(pa.page_break_before = toggle != 0);
    if (w == "keepn") return void(pa.keep_next = toggle != 0);
    if (w == "rtlpar") return void(pa.rtl = true);
    if (w == "ltrpar") return void(pa.rtl = false);
    if (w == "footnote") return;
    if (w == "ftnalt" && stories_.size() > 1 && stories_.back().kind == Story::Footnote)
      return void(stories_.back().kind = Story::Endnote);
    // Page setup of the document and of the current section.
    static const std::string_view page_words[] = {"paperw", "paperh", "margl", "margr", "margt", "margb",
                                                  "pgwsxn", "pghsxn", "marglsxn", "margrsxn", "margtsxn",
                                                  "margbsxn", "headery", "footery", "cols", "colsx"};
    for (std::size_t k = 0; k < std::size(page_words); ++k)
      if (w == page_words[k] && has_param) return void(page_[k] = p);
    if (w == "landscape") return void(landscape_doc_ = true);
    if (w == "titlepg") return void(title_page_ = toggle != 0);
    if (w == "lndscpsxn") return void(landscape_sect_ = true);
    if (w == "sectd") {
      for (std::size_t k = 6; k < 12; ++k) page_[k].reset();
      page_[14].reset();
      page_[15].reset();
      landscape_sect_ = false;
      return;
    }
  }

  void apply_font(int32_t f) {
    if (auto it = font_names_.find(f); it != font_names_.end()) g_.ch.style.font = it->second;
    if (auto it = font_cps_.find(f); it != font_cps_.end()) g_.ch.code_page = it->second;
    else g_.ch.code_page.reset();
  }

  FlowRevisionMark revision_mark(int32_t author) const {
    FlowRevisionMark m;
    if (author >= 0 && static_cast<std::size_t>(author) < authors_.size()) m.author = authors_[static_cast<std::size_t>(author)];
    return m;
  }

  std::optional<Rgb> color_at(int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= colors_.size()) return std::nullopt;
    return colors_[static_cast<std::size_t>(index)];
  }

  // ---- text
  uint16_t code_page() const {
    if (g_.ch.code_page) return *g_.ch.code_page;
    if (auto it = font_cps_.find(default_font_); it != font_cps_.end()) return it->second;
    return doc_cp_ == 0 ? 1252 : doc_cp_;
  }

  void text_bytes(std::string_view run) {
    const std::size_t drop = std::min<std::size_t>(skip_, run.size());
    skip_ -= drop;
    run.remove_prefix(drop);
    if (run.empty()) return;
    const uint16_t cp = code_page();
    if (rtf_is_multibyte_code_page(cp)) {
      if (mb_cp_ != cp) flush_decoder();
      mb_cp_ = cp;
      mb_bytes_.append(run);
      return;
    }
    flush_decoder();
    std::string out;
    out.reserve(run.size() * 2);
    for (unsigned char b : run) utf8::append(out, rtf_decode_single(cp, b));
    emit_text(out);
  }

  void hex_byte(uint8_t b) {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    if (b == ';' && g_.dest == Dest::FontTable) {
      flush_decoder();
      if (font_name_.size() <= kFontNameLimit) font_name_.push_back(';');
      return;
    }
    const uint16_t cp = code_page();
    if (rtf_is_multibyte_code_page(cp)) {
      if (mb_cp_ != cp) flush_decoder();
      mb_cp_ = cp;
      mb_bytes_.push_back(static_cast<char>(b));
      return;
    }
    emit_char(rtf_decode_single(cp, b));
  }

  void flush_decoder() {
    if (mb_bytes_.empty()) return;
    const std::string text = rtf_decode_multibyte(mb_cp_, mb_bytes_);
    mb_bytes_.clear();
    emit_text(text);
  }

  void emit_char(char32_t c) {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    flush_decoder();
    if (c == ';' && g_.dest == Dest::FontTable) {
      if (font_name_.size() <= kFontNameLimit) font_name_.push_back(';');
      return;
    }
    std::string s;
    utf8::append(s, c);
    emit_text(s);
  }

  void unicode_char(int32_t n) {
    int32_t v = n % 65536;
    if (v < 0) v += 65536;
    const char32_t u = static_cast<char32_t>(v);
    if (u >= 0xD800 && u <= 0xDBFF) {
      high_ = u;
    } else {
      const std::optional<char32_t> high = high_;
      high_.reset();
      char32_t c = u;
      if (u >= 0xDC00 && u <= 0xDFFF) c = high ? 0x10000 + ((*high - 0xD800) << 10) + (u - 0xDC00) : 0xFFFD;
      skip_ = 0;
      emit_char(c);
    }
    skip_ = g_.uc;
  }

  void emit_text(std::string_view text) {
    switch (g_.dest) {
      case Dest::Body: {
        if (g_.ch.hidden) return;
        Story& st = story();
        if (st.page_break_pending && !st.para_content && st.para.inlines.empty()) {
          st.para.page_break_before = true;
          st.page_break_pending = false;
        }
        if (split_next_run_) {
          split_next_run_ = false;
          st.para.inlines.emplace_back(inl::Text{g_.ch.style, std::string(text)});
        } else {
          flow_push_text(st.para.inlines, text, g_.ch.style);
        }
        st.para_content = true;
        return;
      }
      case Dest::FontTable:
        for (char c : text) {
          if (c == ';') font_entry_end();
          else if (font_name_.size() <= kFontNameLimit) font_name_.push_back(c);
        }
        return;
      case Dest::ColorTable:
        for (char c : text) {
          if (c != ';') continue;
          if (colors_.size() < kMaxTableEntries) colors_.push_back(color_set_ ? std::optional<Rgb>(Rgb{color_[0], color_[1], color_[2]}) : std::nullopt);
          color_ = {0, 0, 0};
          color_set_ = false;
        }
        return;
      case Dest::StyleSheet:
        for (char c : text) {
          if (c == ';') {
            if (style_names_.size() < kMaxTableEntries) style_names_[style_id_] = std::string(trim(style_name_));
            style_name_.clear();
          } else if (style_name_.size() < kStyleNameLimit) {
            style_name_.push_back(c);
          }
        }
        return;
      case Dest::InfoText:
        if (info_text_.size() < kInfoLimit) info_text_.append(text);
        return;
      case Dest::RevisionTable:
        for (char c : text) {
          if (c == ';') {
            if (authors_.size() < kMaxTableEntries) authors_.push_back(utf8::to_valid(trim(style_name_)));
            style_name_.clear();
          } else if (style_name_.size() < 255) {
            style_name_.push_back(c);
          }
        }
        return;
      case Dest::FieldInstruction:
        if (!fields_.empty() && fields_.back().instr.size() <= kMaxFieldInstructionBytes)
          fields_.back().instr.append(text);
        return;
      case Dest::BookmarkStart:
      case Dest::BookmarkEnd:
        if (bookmark_.size() <= 255) bookmark_.append(text);
        return;
      case Dest::Annotation:
        if (annotation_text_.size() <= 255) annotation_text_.append(text);
        return;
      case Dest::Picture: picture_hex(text); return;
      default: return;
    }
  }

  void font_entry_end() {
    std::string name(utf8::trim_white_space(font_name_));
    font_name_.clear();
    const std::optional<uint16_t> cp = font_cp_;
    font_cp_.reset();
    if (name.size() > kFontNameLimit) {
      flow_import_warn_once(ImportNotice::FontNameTooLong);
      return;
    }
    if (name.empty() || font_names_.size() >= kMaxTableEntries) return;
    font_names_.insert_or_assign(font_no_, SharedText::make(utf8::to_valid(name)));
    if (cp) font_cps_[font_no_] = *cp;
  }

  // ---- pictures
  void picture_hex(std::string_view text) {
    for (char ch : text) {
      const auto c = static_cast<uint8_t>(ch);
      if (!is_hex(c)) continue;
      if (nibble_ < 0) {
        nibble_ = hex_value(c);
      } else {
        if (picture_.size() < kMaxPictureBytes) picture_.push_back(static_cast<uint8_t>(nibble_ * 16 + hex_value(c)));
        nibble_ = -1;
      }
    }
  }

  void picture_end() {
    std::vector<uint8_t> bytes = std::move(picture_);
    picture_.clear();
    nibble_ = -1;
    // Only what the enclosing group puts in the body becomes a picture.
    if (stack_.empty() || stack_.back().dest != Dest::Body || stack_.back().ch.hidden) return;
    std::string format;
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) format = "png";
    else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) format = "jpeg";
    else if (bytes.size() >= 6 && (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0)) format = "gif";
    else if (bytes.size() >= 44 && pict_format_ == 4 && bytes[0] == 1 && bytes[40] == ' ' && bytes[41] == 'E') format = "emf";
    else if (bytes.size() >= 18 && pict_format_ == 3 && (bytes[0] == 1 || bytes[0] == 2) && bytes[1] == 0 &&
             bytes[2] == 9 && bytes[3] == 0) {
      // A bare Windows metafile: the placeable header in front makes it a file of its own, with
      // its frame in twips from the goal size (or the HIMETRIC size).
      const auto twips_of = [](int32_t goal, int32_t himetric) {
        const int64_t t = goal > 0 ? goal : static_cast<int64_t>(himetric) * 1440 / 2540;
        return static_cast<uint16_t>(std::clamp<int64_t>(t, 1, 32767));
      };
      const uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, twips_of(goal_w_, pic_w_), twips_of(goal_h_, pic_h_), 1440, 0, 0};
      uint16_t sum = 0;
      std::vector<uint8_t> file;
      file.reserve(bytes.size() + 22);
      for (uint16_t v : words) {
        sum ^= v;
        file.push_back(static_cast<uint8_t>(v & 0xFF));
        file.push_back(static_cast<uint8_t>(v >> 8));
      }
      file.push_back(static_cast<uint8_t>(sum & 0xFF));
      file.push_back(static_cast<uint8_t>(sum >> 8));
      file.insert(file.end(), bytes.begin(), bytes.end());
      bytes = std::move(file);
      format = "wmf";
    }
    if (format.empty()) return;
    std::optional<float> w, h;
    if (goal_w_ > 0) w = static_cast<float>(goal_w_) / 20.0f * static_cast<float>(scale_x_) / 100.0f;
    if (goal_h_ > 0) h = static_cast<float>(goal_h_) / 20.0f * static_cast<float>(scale_y_) / 100.0f;
    std::optional<FlowSize> size;
    if (w && h) size = FlowSize{*w, *h};
    inl::Image img = flow_image_new(SharedBytes::make(std::move(bytes)), format, size, w, h, "");
    Story& st = stories_[story_index_for(stack_.back())];
    st.para.inlines.emplace_back(std::move(img));
    st.para_content = true;
  }

  std::size_t story_index_for(const Group&) const { return stories_.size() - 1; }

  // ---- stories: body, notes, annotations
  Story& story() { return stories_.back(); }

  void open_story(Story::Kind kind) {
    if (stories_.size() >= 8) {  // notes inside notes: read the text into the note being read
      set_dest(Dest::Body);
      return;
    }
    Story s;
    s.kind = kind;
    s.owner_depth = stack_.size();
    stories_.push_back(std::move(s));
    g_.pa = ParaState{};
  }

  void close_story() {
    Story& st = stories_.back();
    if (st.para_content || !st.para.inlines.empty()) end_paragraph();
    close_table(st);
    FlowBlocks blocks = std::move(st.blocks);
    if (blocks.empty()) blocks.emplace_back(FlowParagraph{});
    const Story::Kind kind = st.kind;
    const uint8_t slot = st.slot;
    stories_.pop_back();
    Story& outer = stories_.back();
    if (kind == Story::Header || kind == Story::Footer) {
      RtfHeaderFooter hf{kind == Story::Header, slot, std::move(blocks)};
      // A later definition of the same slot replaces the earlier one.
      auto same = std::find_if(headers_.begin(), headers_.end(), [&](const RtfHeaderFooter& x) {
        return x.header == hf.header && x.slot == hf.slot;
      });
      if (same != headers_.end()) *same = std::move(hf);
      else headers_.push_back(std::move(hf));
      return;
    }
    if (kind == Story::Annotation) {
      FlowComment c;
      c.author = utf8::to_valid(atn_author_);
      c.initials = utf8::to_valid(atn_initials_);
      c.blocks = std::move(blocks);
      const uint32_t id = ++comment_count_;
      auto& inl = outer.para.inlines;
      // The comment covers its range when the range lies in the paragraph being read; otherwise
      // it marks the place of its reference.
      const auto start = anchors_.find({AtrfStart, atn_ref_});
      const auto end = anchors_.find({AtrfEnd, atn_ref_});
      const auto here = [&](const Anchor& a) {
        return a.story == stories_.size() && a.blocks == outer.blocks.size() && a.inline_ <= inl.size();
      };
      if (!atn_ref_.empty() && start != anchors_.end() && here(start->second)) {
        const std::size_t from = start->second.inline_;
        std::size_t to = end != anchors_.end() && here(end->second) && end->second.inline_ >= from ? end->second.inline_ : inl.size();
        inl.insert(inl.begin() + static_cast<std::ptrdiff_t>(to), inl::CommentEnd{id});
        inl.insert(inl.begin() + static_cast<std::ptrdiff_t>(from), inl::Comment{id, Owned<FlowComment>(std::move(c))});
        // Later anchors of this paragraph move with the two inserted items.
        for (auto& [key, a] : anchors_)
          if (here(a) && &a != &start->second) a.inline_ += (a.inline_ >= from) + (a.inline_ >= to);
        anchors_.erase(start);
        if (end != anchors_.end()) anchors_.erase(end);
      } else {
        inl.emplace_back(inl::Comment{id, Owned<FlowComment>(std::move(c))});
        inl.emplace_back(inl::CommentEnd{id});
      }
      atn_author_.clear();
      atn_initials_.clear();
      atn_ref_.clear();
    } else {
      inl::NoteRef ref;
      ref.note_kind = kind == Story::Endnote ? 1 : 0;
      ref.blocks = std::move(blocks);
      outer.para.inlines.emplace_back(std::move(ref));
    }
    outer.para_content = true;
  }

  // ---- paragraphs and tables
  FlowParagraph take_paragraph() {
    Story& st = story();
    FlowParagraph p = std::move(st.para);
    st.para = FlowParagraph{};
    st.para_content = false;
    const ParaState& pa = g_.pa;
    p.align = pa.align;
    p.space_before = twips(pa.sb, 0, kMaxLength);
    p.space_after = twips(pa.sa, 0, kMaxLength);
    p.indent_left = twips(pa.li, -kMaxLength, kMaxLength);
    p.indent_right = twips(pa.ri, -kMaxLength, kMaxLength);
    p.indent_first = twips(pa.fi, -kMaxLength, kMaxLength);
    if (pa.sl && *pa.sl != 0) {
      const float v = static_cast<float>(*pa.sl);
      if (v < 0) p.line_spacing = wm::LineSpacing{wm::LineSpacingRule::Exactly, std::max(1.0f, std::min(-v / 20, kMaxLength))};
      else if (pa.slmult) p.line_spacing = wm::LineSpacing{wm::LineSpacingRule::Multiple, std::clamp(v / 240, 0.06f, 132.0f)};
      else p.line_spacing = wm::LineSpacing{wm::LineSpacingRule::AtLeast, std::min(v / 20, kMaxLength)};
    }
    if (g_.ch.style.inserted) p.mark_insert = Owned<FlowRevisionMark>(*g_.ch.style.inserted);
    if (g_.ch.style.deleted) p.mark_delete = Owned<FlowRevisionMark>(*g_.ch.style.deleted);
    p.rtl = pa.rtl;
    p.keep_next = pa.keep_next;
    if (pa.page_break_before || st.page_break_pending) p.page_break_before = true;
    st.page_break_pending = st.page_break_pending && !p.inlines.empty() && !p.page_break_before;
    if (auto it = style_names_.find(pa.style); it != style_names_.end()) {
      const std::string name = ascii_lowercase(it->second);
      if (name.starts_with("heading ") && name.size() == 9 && name[8] >= '1' && name[8] <= '9') {
        p.kind = FlowParaKind::Heading;
        p.heading_level = static_cast<uint8_t>(name[8] - '0');
      } else if (name == "title") {
        p.kind = FlowParaKind::Title;
      }
    }
    if (pa.ls && *pa.ls > 0) p.list = list_info(*pa.ls, pa.ilvl);
    return p;
  }

  FlowListInfo list_info(int32_t ls, uint8_t level) {
    FlowListInfo info;
    info.num_id = static_cast<uint32_t>(ls);
    info.level = level;
    const std::vector<ListLevel>* levels = nullptr;
    if (auto o = overrides_.find(ls); o != overrides_.end())
      if (auto l = lists_.find(o->second); l != lists_.end()) levels = &l->second;
    uint32_t start = 1;
    if (levels && level < levels->size()) {
      info.ordered = (*levels)[level].numbered;
      start = (*levels)[level].start;
    }
    // Items are counted per list and level; a shallower item restarts the deeper levels.
    auto& counters = list_counters_[ls];
    for (std::size_t k = level + 1; k < counters.size(); ++k) counters[k] = 0;
    uint32_t& c = counters[level];
    c = c == 0 ? start : c + 1;
    info.start = c;
    return info;
  }

  void end_paragraph() {
    FlowParagraph p = take_paragraph();
    Story& st = story();
    if (g_.pa.in_table) {
      st.table_open = true;
      st.cell_blocks.emplace_back(std::move(p));
      return;
    }
    close_table(st);
    st.blocks.emplace_back(std::move(p));
  }

  void end_cell() {
    Story& st = story();
    st.table_open = true;
    if (st.para_content || !st.para.inlines.empty() || st.cell_blocks.empty()) {
      const bool was = g_.pa.in_table;
      g_.pa.in_table = true;
      end_paragraph();
      g_.pa.in_table = was;
    }
    FlowCell cell;
    cell.blocks = std::move(st.cell_blocks);
    st.cell_blocks.clear();
    if (st.cells.size() < kMaxCellsPerRow) st.cells.push_back(std::move(cell));
  }

  void end_row() {
    Story& st = story();
    if (st.para_content || !st.para.inlines.empty()) end_cell();
    st.table_open = true;
    FlowRow row;
    row.cells = std::move(st.cells);
    st.cells.clear();
    st.cell_blocks.clear();
    if (st.rows.size() < kMaxRows) {
      st.rows.push_back(std::move(row));
      st.row_defs.push_back(st.row_defs_pending);
    }
  }

  void close_table(Story& st) {
    if (!st.table_open) return;
    st.table_open = false;
    if (!st.cells.empty() || !st.cell_blocks.empty()) {
      // A row without its \row: keep its cells as a last row.
      if (!st.cell_blocks.empty()) {
        FlowCell cell;
        cell.blocks = std::move(st.cell_blocks);
        st.cells.push_back(std::move(cell));
      }
      st.rows.push_back(FlowRow{std::move(st.cells)});
      st.row_defs.push_back(st.row_defs_pending);
    }
    st.cells.clear();
    st.cell_blocks.clear();
    if (!st.rows.empty()) st.blocks.emplace_back(build_table(std::move(st.rows), std::move(st.row_defs)));
    st.rows.clear();
    st.row_defs.clear();
  }

  // Merges the cell boundaries of every row into one grid; a cell spans the grid columns up to
  // its right boundary, horizontal merges join cells, vertical merges continue the cell above.
  static FlowTable build_table(std::vector<FlowRow> rows, std::vector<std::vector<CellDef>> defs) {
    std::vector<int32_t> bounds;
    for (const auto& d : defs)
      for (const CellDef& c : d) bounds.push_back(c.right);
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    if (bounds.size() > kMaxCellsPerRow) bounds.resize(kMaxCellsPerRow);
    FlowTable t;
    int32_t left = 0;
    for (int32_t b : bounds) {
      t.column_widths.push_back(std::clamp(static_cast<float>(b - left) / 20.0f, 0.0f, kMaxLength));
      left = b;
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::vector<CellDef>& d = defs[r];
      std::vector<FlowCell> out;
      std::size_t col = 0;
      for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
        FlowCell cell = std::move(rows[r].cells[c]);
        if (c < d.size()) {
          const CellDef& def = d[c];
          const std::size_t end = static_cast<std::size_t>(
              std::upper_bound(bounds.begin(), bounds.end(), def.right - 1) - bounds.begin()) + 1;
          cell.col_span = static_cast<uint32_t>(end > col ? std::min(end, bounds.size()) - std::min(col, bounds.size()) : 1);
          if (cell.col_span == 0) cell.col_span = 1;
          col = std::max(col + 1, end);
          cell.shading = def.shading;
          cell.merged_from_above = def.v_merged;
          cell.merge_start = def.v_first;
          if (def.h_merged && !out.empty()) {
            out.back().col_span += cell.col_span;
            continue;
          }
        } else {
          ++col;
        }
        out.push_back(std::move(cell));
      }
      rows[r].cells = std::move(out);
    }
    t.rows = std::move(rows);
    return t;
  }

  // ---- fields
  void field_begins() {
    if (fields_.size() >= kMaxOpenFields || field_count_ >= kMaxFieldInstructions) return;
    ++field_count_;
    OpenField f;
    f.owner_depth = stack_.size();
    f.story = stories_.size() - 1;
    fields_.push_back(std::move(f));
  }

  void field_result_begins() {
    if (fields_.empty() || g_.dest != Dest::Body) return;
    OpenField& f = fields_.back();
    if (f.result_started || f.story != stories_.size() - 1) return;
    f.result_started = true;
    Story& st = story();
    f.result_block = st.blocks.size() + st.cell_blocks.size() + st.rows.size();
    f.result_inline = st.para.inlines.size();
    split_next_run_ = true;  // the result starts a run of its own
    if (auto target = field_link_target(f.instr)) {
      f.link = true;
      g_.ch.style.link = flow_checked_link(*target);
    }
  }

  void close_field() {
    OpenField f = std::move(fields_.back());
    fields_.pop_back();
    if (f.link || f.story != stories_.size() - 1) return;
    Story& st = story();
    std::string instr(utf8::trim_white_space(f.instr));
    if (instr.empty()) return;
    auto& inl = st.para.inlines;
    if (!f.result_started) {
      inl.emplace_back(inl::Field{false, g_.ch.style, utf8::to_valid(instr), ""});
      return;
    }
    // The result must still lie in the paragraph where it began.
    if (f.result_block != st.blocks.size() + st.cell_blocks.size() + st.rows.size() || f.result_inline > inl.size())
      return;
    bool plain = true;
    std::string result;
    const FlowRunStyle* style = nullptr;
    for (std::size_t k = f.result_inline; k < inl.size(); ++k) {
      const auto* t = inl[k].get_if<inl::Text>();
      if (!t) {
        plain = false;
        break;
      }
      if (!style) style = &t->style;
      result += t->text;
    }
    if (plain) {
      inl::Field fo{false, style ? *style : g_.ch.style, utf8::to_valid(instr), std::move(result)};
      inl.resize(f.result_inline);
      inl.emplace_back(std::move(fo));
    } else {
      inl.insert(inl.begin() + static_cast<std::ptrdiff_t>(f.result_inline), inl::FieldStart{utf8::to_valid(instr)});
      inl.emplace_back(inl::FieldEnd{});
    }
  }

  // ---- document information and page setup
  static std::string format_date(const std::array<int32_t, 5>& d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:00Z", d[0], std::clamp(d[1], 1, 12), std::clamp(d[2], 1, 31),
                  std::min(d[3], 23), std::min(d[4], 59));
    return buf;
  }

  wm::SectionProps section_props() const {
    wm::SectionProps s;
    auto pick = [&](std::size_t sect, std::size_t doc, float lo, float hi, float def) {
      for (std::size_t k : {sect, doc}) {
        if (k < page_.size() && page_[k]) {
          const float v = static_cast<float>(*page_[k]) / 20.0f;
          if (v >= lo && v <= hi) return v;
        }
      }
      return def;
    };
    const bool sect_size = page_[6] || page_[7];
    s.pageW = pick(6, 0, 72, 1584, 612);
    s.pageH = pick(7, 1, 72, 1584, 792);
    const bool landscape = sect_size ? landscape_sect_ : (landscape_sect_ || landscape_doc_);
    if (landscape && s.pageW < s.pageH) std::swap(s.pageW, s.pageH);
    s.landscape = s.pageW > s.pageH;
    s.marginLeft = pick(8, 2, 0, 720, 72);
    s.marginRight = pick(9, 3, 0, 720, 72);
    s.marginTop = pick(10, 4, 0, 720, 72);
    s.marginBottom = pick(11, 5, 0, 720, 72);
    if (s.pageW - s.marginLeft - s.marginRight < 0) s.marginLeft = s.marginRight = 72;
    if (s.pageH - s.marginTop - s.marginBottom < 0) s.marginTop = s.marginBottom = 72;
    s.header = pick(12, 12, 0, 720, 36);
    s.footer = pick(13, 13, 0, 720, 36);
    if (page_[14]) s.columns.count = static_cast<uint32_t>(std::clamp(*page_[14], 1, 45));
    if (page_[15]) s.columns.space = std::clamp(static_cast<float>(*page_[15]) / 20.0f, 0.0f, 1584.0f);
    return s;
  }

  static constexpr std::size_t kInfoLimit = 65536;
  static constexpr std::size_t kMaxRows = 32767;

  std::span<const uint8_t> in_;
  Group g_;
  std::vector<Group> stack_;
  uint64_t overflow_ = 0, dropped_total_ = 0;
  uint64_t skip_ = 0;
  std::optional<char32_t> high_;
  std::string mb_bytes_;
  uint16_t mb_cp_ = 0;
  uint16_t doc_cp_ = 0;
  int32_t default_font_ = 0;
  // font table
  int32_t font_no_ = 0;
  std::string font_name_;
  std::optional<uint16_t> font_cp_;
  std::unordered_map<int32_t, SharedText> font_names_;
  std::unordered_map<int32_t, uint16_t> font_cps_;
  // colour table
  std::array<uint8_t, 3> color_{};
  bool color_set_ = false;
  std::vector<std::optional<Rgb>> colors_;
  // style sheet
  int32_t style_id_ = 0;
  std::string style_name_;
  std::map<int32_t, std::string> style_names_;
  std::vector<std::string> authors_;  // the revision table
  // lists
  std::vector<ListLevel> levels_;
  std::map<int32_t, std::vector<ListLevel>> lists_;
  int32_t override_list_ = 0;
  std::map<int32_t, int32_t> overrides_;
  std::map<int32_t, std::array<uint32_t, 9>> list_counters_;
  // information
  std::array<std::string, 6> info_;
  std::string info_text_;
  bool created_seen_ = false;
  std::array<int32_t, 5> created_{0, 1, 1, 0, 0};
  // pictures
  std::vector<uint8_t> picture_;
  int nibble_ = -1;
  uint8_t pict_format_ = 0;
  int32_t goal_w_ = 0, goal_h_ = 0, scale_x_ = 100, scale_y_ = 100, pic_w_ = 0, pic_h_ = 0;
  // bookmarks and annotations
  std::string bookmark_, annotation_text_, atn_author_, atn_initials_, atn_ref_;
  struct Anchor {
    std::size_t story = 0, blocks = 0, inline_ = 0;
  };
  std::map<std::pair<uint8_t, std::string>, Anchor> anchors_;
  uint32_t comment_count_ = 0;
  // stories, tables and fields
  std::vector<Story> stories_;
  CellDef cell_def_;
  std::vector<OpenField> fields_;
  uint64_t field_count_ = 0;
  bool split_next_run_ = false;
  // page setup: paperw, paperh, margl, margr, margt, margb, then the section's six, then
  // headery, footery, cols, colsx
  std::array<std::optional<int32_t>, 16> page_{};
  bool landscape_doc_ = false, landscape_sect_ = false, title_page_ = false;
  std::vector<RtfHeaderFooter> headers_;
};

}  // namespace

Result<RtfParseResult, std::string> rtf_reader_entry(std::span<const uint8_t> bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && (bytes[i] == 0x09 || bytes[i] == 0x0A || bytes[i] == 0x0C || bytes[i] == 0x0D || bytes[i] == 0x20))
    ++i;
  if (bytes.size() - i < 5 || std::memcmp(bytes.data() + i, "{\\rtf", 5) != 0)
    return fail(std::string("not an RTF document (it doesn't start with {\\rtf)"));
  flow_import_warned_flags() = 0;
  Reader r(bytes);
  return r.run(i);
}

Result<wordmodel::WordDocument, std::string> rtf_read_document(std::span<const uint8_t> bytes) {
  auto parsed = rtf_reader_entry(bytes);
  if (!parsed) return fail(std::move(parsed.error()));
  wordmodel::WordDocument doc = flow_import_blocks(parsed->flow, parsed->section);
  for (const RtfHeaderFooter& hf : parsed->headers) {
    std::vector<wordmodel::BlockRef> blocks = flow_blocks_for_document(doc, hf.blocks);
    const uint32_t id = doc.add_part_id(hf.header ? wordmodel::PartKind::Header : wordmodel::PartKind::Footer,
                                        wordmodel::BlockList(blocks.begin(), blocks.end()));
    wordmodel::HeaderSet& set = hf.header ? doc.last_section.headers : doc.last_section.footers;
    (hf.slot == 1 ? set.first : hf.slot == 2 ? set.even : set.default_) = id;
  }
  return doc;
}

}  // namespace loom::rtf
