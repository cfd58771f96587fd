#include "part_scan.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <unordered_set>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "definition_readers.hpp"
#include "names.hpp"
#include "text_decoding.hpp"
#include "xml_events.hpp"

namespace penloom::validate {

// Decimal identifiers compare by value: "007" and "7" are one id.
IdFact decimal_fact(std::string_view value, std::string_view part) {
  IdFact f;
  f.text = std::string(value);
  f.part = std::string(part);
  std::string_view v = value;
  while (!v.empty() && is_xml_space(v.front())) v.remove_prefix(1);
  while (!v.empty() && is_xml_space(v.back())) v.remove_suffix(1);
  std::string sign;
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) {
    if (v.front() == '-') sign = "-";
    v.remove_prefix(1);
  }
  const bool digits = !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) {
    f.kind = 1;
    f.key = std::string(value);
    return f;
  }
  while (v.size() > 1 && v.front() == '0') v.remove_prefix(1);
  if (v == "0") sign.clear();
  f.kind = 0;
  f.key = sign + std::string(v);
  return f;
}

namespace {

// The digits of a numeric character reference, from `i` just after "&#": decimal, or hexadecimal
// after an 'x'. Moves `i` past the digits; the value saturates at 2^32 - 1. None without a digit.
std::optional<std::uint64_t> read_char_reference(std::string_view s, std::size_t& i) {
  int base = 10;
  if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  }
  auto digit = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (i >= s.size() || digit(s[i]) < 0) return std::nullopt;
  std::uint64_t value = 0;
  while (i < s.size() && digit(s[i]) >= 0) {
    value = std::min<std::uint64_t>(value * base + digit(s[i]), 0xFFFFFFFFull);
    ++i;
  }
  return value;
}

// Local names of the Office Math vocabulary, sorted: an element of unresolved namespace with
// one of these names could be math.
constexpr std::array<std::string_view, 124> kMathNames{
    "acc",        "accPr",      "aln",         "alnScr",     "argPr",      "argSz",      "bar",        "barPr",
    "baseJc",     "begChr",     "borderBox",   "borderBoxPr", "box",       "boxPr",      "brk",        "brkBin",
    "brkBinSub",  "cGp",        "cGpRule",     "cSp",        "chr",        "count",      "ctrlPr",     "d",
    "dPr",        "defJc",      "deg",         "degHide",    "den",        "diff",       "dispDef",    "e",
    "endChr",     "eqArr",      "eqArrPr",     "f",          "fName",      "fPr",        "func",       "funcPr",
    "groupChr",   "groupChrPr", "grow",        "hideBot",    "hideLeft",   "hideRight",  "hideTop",    "intLim",
    "interSp",    "intraSp",    "jc",          "lMargin",    "lim",        "limLoc",     "limLow",     "limLowPr",
    "limUpp",     "limUppPr",   "lit",         "m",          "mPr",        "mathFont",   "mathPr",     "maxDist",
    "mc",         "mcJc",       "mcPr",        "mcs",        "mr",         "nary",       "naryLim",    "naryPr",
    "noBreak",    "nor",        "num",         "oMath",      "oMathPara",  "oMathParaPr", "objDist",   "opEmu",
    "phant",      "phantPr",    "plcHide",     "pos",        "postSp",     "preSp",      "r",          "rMargin",
    "rPr",        "rSp",        "rSpRule",     "rad",        "radPr",      "sPre",       "sPrePr",     "sSub",
    "sSubPr",     "sSubSup",    "sSubSupPr",   "sSup",       "sSupPr",     "scr",        "sepChr",     "show",
    "shp",        "smallFrac",  "strikeBLTR",  "strikeH",    "strikeTLBR", "strikeV",    "sty",        "sub",
    "subHide",    "sup",        "supHide",     "t",          "transp",     "type",       "vertJc",     "wrapIndent",
    "wrapRight",  "zeroAsc",    "zeroDesc",    "zeroWid"};

enum ClassBit : std::uint8_t {
  kCouldBeP = 1,
  kCouldBeDel = 2,
  kCouldBeContainer = 4,
  kCouldBeMath = 8,
  kCouldBeMailMerge = 16,
  kCouldBeTxbx = 32,
  kCouldBeFootnotePr = 64,
  kCouldBeEndnotePr = 128,
};

std::uint8_t class_bits_of(std::string_view local) {
  std::uint8_t bits = 0;
  if (local == "p") bits |= kCouldBeP;
  if (local == "del") bits |= kCouldBeDel;
  static constexpr std::array<std::string_view, 13> kContainers{
      "tc", "tr", "ftr", "hdr", "tbl", "body", "comment", "endnote", "footnote", "customXml", "sdtContent", "docPartBody",
      "txbxContent"};
  if (std::find(kContainers.begin(), kContainers.end(), local) != kContainers.end()) bits |= kCouldBeContainer;
  if (std::binary_search(kMathNames.begin(), kMathNames.end(), local)) bits |= kCouldBeMath;
  if (local == "mailMerge") bits |= kCouldBeMailMerge;
  if (local == "txbxContent") bits |= kCouldBeTxbx;
  if (local == "footnotePr") bits |= kCouldBeFootnotePr;
  if (local == "endnotePr") bits |= kCouldBeEndnotePr;
  return bits;
}

// The WordprocessingML elements any element check looks at; the rest (run and paragraph
// properties, mostly) skip the checks' comparisons.
bool interesting_w_element(std::string_view local) {
  // Grouped by length: one switch and a few comparisons of equal-length names.
  switch (local.size()) {
    case 1: return local == "p" || local == "t";
    case 2: return local == "tc" || local == "tr";
    case 3: return local == "del" || local == "ftr" || local == "hdr" || local == "ins" || local == "sdt" || local == "tbl";
    case 4: return local == "body";
    case 5: return local == "numId";
    case 6: return local == "moveTo" || local == "pStyle" || local == "rStyle";
    case 7: return local == "cellDel" || local == "cellIns" || local == "comment" || local == "delText" || local == "endnote" || local == "fldChar";
    case 8: return local == "altChunk" || local == "footnote" || local == "moveFrom";
    case 9: return local == "customXml" || local == "endnotePr" || local == "mailMerge" || local == "pPrChange" || local == "permStart" || local == "rPrChange";
    case 10: return local == "footnotePr" || local == "sdtContent";
    case 11: return local == "bookmarkEnd" || local == "contentPart" || local == "docPartBody" || local == "txbxContent";
    case 12: return local == "headerSource" || local == "sectPrChange";
    case 13: return local == "bookmarkStart";
    case 14: return local == "moveToRangeEnd";
    case 15: return local == "commentRangeEnd" || local == "footerReference" || local == "headerReference" || local == "writeProtection";
    case 16: return local == "commentReference" || local == "endnoteReference" || local == "moveFromRangeEnd" || local == "moveToRangeStart" || local == "uiCompat97to2003";
    case 17: return local == "commentRangeStart" || local == "footnoteReference";
    case 18: return local == "documentProtection" || local == "moveFromRangeStart";
    default: return false;
  }
}

std::string_view container_name(std::string_view local) {
  static constexpr std::array<std::string_view, 11> kNames{"body",    "hdr",         "ftr",         "footnote",
                                                           "endnote", "comment",     "txbxContent", "docPartBody",
                                                           "tbl",     "tr",          "tc"};
  for (auto n : kNames) {
    if (n == local) return n;
  }
  return {};
}

struct Frame {
  std::string_view container;
  std::uint8_t class_bits = 0;
  std::uint8_t last_block = 2;  // 0 paragraph, 1 table, 2 none or other
  bool is_tc = false, is_p = false, is_mail_merge = false, is_txbx = false, is_sdt_content = false,
       is_custom_xml = false;
  bool in_math_ns = false, is_omath = false, is_omath_para = false, is_omath_para_pr = false;
  bool is_del = false, is_rev_wrapper = false;
  bool is_footnote_pr = false, is_endnote_pr = false;
  bool in_cust_geom = false, is_path_lst = false, is_mc_wrapper = false;
  bool entered_ac = false, opened_skipping = false;
  std::uint32_t handover_word = 0;
  std::uint8_t handover_state = 2;  // 2: nothing to hand over
  bool is_branch = false;
  bool has_block = false, has_decided_block = false, has_undecided = false;
};

enum class Binding : std::uint8_t { Undeclared, Declared, Unreadable };

struct Marker {
  std::string prefix;
  std::uint8_t type = 0;  // 0 declared, 1 unreadable, 2 emptied
};

class Scanner {
 public:
  Scanner(std::string_view part, std::string_view text, std::uint8_t kind, std::uint8_t flags, ReportBuilder& report)
      : part_(part), reader_(text), kind_(kind >= 8 ? 8 : kind), flags_(flags), report_(report),
        limits_(report.limits()) {}

  PartScanResult run();

 private:
  enum class Flow { Continue, Stop };

  bool story_gate() const {
    return (kind_ >= 1 && kind_ <= 6) || (kind_ != 0 && kind_ != 7 && (flags_ & 0x3F) != 0);
  }
  bool main_gate() const { return kind_ == 1 || (kind_ >= 8 && (flags_ & 0x01)); }
  bool settings_gate() const { return kind_ == 7 || (kind_ >= 8 && (flags_ & 0x40)); }
  bool comments_gate() const { return kind_ == 4 || (kind_ >= 8 && (flags_ & 0x08)); }
  bool footnotes_gate() const { return kind_ == 5 || (kind_ >= 8 && (flags_ & 0x10)); }
  bool endnotes_gate() const { return kind_ == 6 || (kind_ == 8 && (flags_ & 0x20)); }

  Flow fatal(std::string message) {
    result_.fatal_message = std::move(message);
    return Flow::Stop;
  }
  void note(std::string text, bool incomplete = true) {
    report_.add_coverage_note(std::move(text));
    if (incomplete) report_.mark_incomplete();
  }

  Flow on_tag(const XmlEvent& event, bool empty);
  Flow on_end();
  Flow on_reference(std::string_view name);
  void on_doctype(std::string_view text);
  void finish_part(bool finished);

  Binding prefix_binding(std::string_view prefix) const;
  bool unreadable_in_scope() const {
    if (unreadable_markers_ > 0) return true;
    if (!use_extra_) return false;
    return std::any_of(extra_scope_.begin(), extra_scope_.end(), [](const Marker& m) { return m.type == 1; });
  }
  void record_undeclared_prefix(std::string_view prefix);
  std::optional<std::string> namespaced_attribute(Ns ns, std::string_view local) const;
  void check_attribute_references();
  void check_attribute_prefixes();
  void collect_relationship_attributes(bool image_element);
  void collect_content_part(bool in_alternate);
  void table_cell_content(Ns ns, std::string_view local, bool doubt);
  void check_math_placement(std::string_view local);
  void check_document_protection(std::string_view local);
  void collect_identifier_facts(Ns ns, std::string_view local);
  void check_fields_and_revisions(Ns ns, std::string_view local, bool empty);
  void check_para_id(std::string_view local);
  void check_custom_geometry(std::string_view local);
  bool requires_understood() const;
  void collect_note_listings(std::string_view local);
  void record_para_id(const IdFact& id);
  bool comment_range_gate();
  void end_of_part_pairing(bool fatal_end);
  void push_fact(StoryFacts::List list, IdFact fact);
  int classify_entity(const std::string& name);

  std::string_view part_;
  XmlEventReader reader_;
  std::uint8_t kind_;
  std::uint8_t flags_;
  ReportBuilder& report_;
  const ValidationLimits& limits_;
  PartScanResult result_;

  std::vector<Frame> frames_;
  std::vector<Marker> markers_;
  std::vector<std::size_t> scope_starts_;
  std::size_t unreadable_markers_ = 0;  // in markers_
  std::vector<Marker> extra_scope_;
  bool use_extra_ = false;
  std::uint64_t skip_depth_ = 0;
  struct AcFrame {
    std::uint32_t serial = 0;
    std::uint32_t branch_word = 0;
    bool namespace_resolved = false;
    bool choice_seen = false;
    bool branch_selected = false;
    bool selection_undecidable = false;
    std::uint8_t branch_state = 0;  // 1 while the selected branch is read
  };
  std::uint8_t document_class_ = 2;  // 0 Transitional or other, 1 Strict, 2 no namespace
  std::vector<AcFrame> ac_frames_;
  std::uint32_t ac_serial_ = 0;
  std::uint32_t branch_serial_ = 0;

  // Fields, revisions and ranges.
  using Key = std::pair<std::uint32_t, std::string>;
  std::uint64_t delete_depth_ = 0;
  std::uint64_t revision_depth_ = 0;
  std::int64_t open_field_begins_ = 0;
  std::uint64_t unmatched_field_ends_ = 0;
  bool field_pending_ = false;
  bool field_uncertain_ = false;
  bool field_doubt_ = false;
  std::uint8_t unresolved_mask_ = 0;  // 1 fields, 2 bookmarks, 4 comment ranges, 8 move ranges
  std::map<Key, std::string> bookmark_starts_, bookmark_ends_, comment_starts_, comment_ends_;
  std::map<Key, std::string> move_from_starts_, move_from_ends_, move_to_starts_, move_to_ends_;
  std::set<std::string> move_from_names_, move_to_names_;
  std::vector<IdFact> move_records_;

  // paraIds: the branches each occurrence lies in, to tell alternatives from repeats.
  using BranchPath = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  struct ParaIdEntry {
    std::string text;
    std::uint64_t order = 0;  // of the first occurrence
    std::vector<BranchPath> paths;  // empty paths (outside alternate content) cost no allocation
    bool duplicate = false;
    bool overflow = false;
    bool unresolved = false;
  };
  std::unordered_map<std::string, ParaIdEntry> para_ids_;  // by kind and key
  // Occurrences outside alternate content, the common case, kept in a list and joined with the
  // map at the end of the part: any of them repeats every other occurrence of its id.
  struct OutsideParaId {
    std::string key;  // the map's key
    std::string text;
    std::uint64_t order;
  };
  std::vector<OutsideParaId> outside_para_ids_;
  std::uint64_t para_id_order_ = 0;
  void merge_outside_para_ids();
  bool ac_seen_ = false;
  bool doc_seen_ = false;
  bool doctype_seen_ = false;
  bool budget_stop_ = false;
  bool fact_budget_exceeded_ = false;
  bool refs_budget_exceeded_ = false;
  bool rels_expanded_ = false;
  bool ignorable_unreadable_ = false;
  bool entity_unexpanded_ = false;
  std::set<std::string> undecided_;

  // DOCTYPE entities: present and empty before any DOCTYPE.
  DoctypeEntities doctype_;
  bool doctype_unresolvable_ = false;
  bool unresolvable_note_ = false;
  bool unexpanded_note_ = false;
  std::map<std::string, int> entity_classes_;
  std::uint64_t entity_steps_ = 0;

  std::string scratch_;
  std::vector<RawAttribute> dup_check_;
  // The current tag's prefixed attributes, resolved once for all the checks.
  struct ResolvedAttribute {
    const RawAttribute* raw;
    std::string_view prefix;
    std::string_view local;
    Resolution resolution;
  };
  std::vector<ResolvedAttribute> prefixed_;
  void resolve_attributes();
};

Binding Scanner::prefix_binding(std::string_view prefix) const {
  // Without any unreadable declaration in scope the answer only matters for undeclared
  // prefixes, which callers ask about rarely.
  auto test_scope = [&](const Marker* begin, const Marker* end) -> std::optional<Binding> {
    bool declared = false, emptied = false;
    for (const Marker* m = begin; m != end; ++m) {
      if (m->prefix != prefix) continue;
      if (m->type == 1) return Binding::Unreadable;
      if (m->type == 2) emptied = true;
      else declared = true;
    }
    if (emptied) return Binding::Undeclared;
    if (declared) return Binding::Declared;
    return std::nullopt;
  };
  if (use_extra_ && !extra_scope_.empty()) {
    if (auto b = test_scope(extra_scope_.data(), extra_scope_.data() + extra_scope_.size())) return *b;
  }
  std::size_t end = markers_.size();
  for (std::size_t s = scope_starts_.size(); s-- > 0;) {
    const std::size_t begin = scope_starts_[s];
    if (begin < end) {
      if (auto b = test_scope(markers_.data() + begin, markers_.data() + end)) return *b;
    }
    end = begin;
  }
  return Binding::Undeclared;
}

void Scanner::record_undeclared_prefix(std::string_view prefix) {
  if (prefix.empty() || prefix_binding(prefix) == Binding::Unreadable) return;
  result_.undeclared_prefixes.emplace_back(prefix);
}

void Scanner::resolve_attributes() {
  prefixed_.clear();
  for (const auto& a : reader_.attributes()) {
    const auto colon = a.name.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view prefix = a.name.substr(0, colon);
    if (prefix == "xmlns") continue;
    prefixed_.push_back({&a, prefix, a.name.substr(colon + 1), reader_.resolve_attribute(a.name)});
  }
}

std::optional<std::string> Scanner::namespaced_attribute(Ns ns, std::string_view local) const {
  for (const auto& a : prefixed_) {
    if (a.resolution.kind != Resolution::Kind::Bound || a.resolution.ns != ns || a.local != local) continue;
    std::string out;
    if (!unescape_basic(a.raw->value, out)) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

void Scanner::check_attribute_references() {
  for (const auto& a : reader_.attributes()) {
    if (a.value.find("&#") == std::string_view::npos) continue;
    const std::string value = loom::utf8::to_valid(a.value);
    std::size_t at = value.find("&#");
    while (at != std::string::npos) {
      std::size_t i = at + 2;
      if (const auto number = read_char_reference(value, i)) {
        if (i < value.size() && value[i] == ';' && !is_xml_char(static_cast<std::uint32_t>(*number))) {
          report_.add_finding("XML-INVALID-CHAR", std::string(part_),
                              std::string(part_) + " contains a character reference to U+" +
                                  hex4(static_cast<std::uint32_t>(*number)) + ", which is illegal in XML 1.0");
          break;
        }
      }
      at = value.find("&#", at + 2);
    }
  }
}

void Scanner::check_attribute_prefixes() {
  for (const auto& resolved : prefixed_) {
    const RawAttribute& a = *resolved.raw;
    const Resolution& r = resolved.resolution;
    if (r.kind == Resolution::Kind::UnknownPrefix) {
      record_undeclared_prefix(loom::utf8::to_valid(resolved.prefix));
      continue;
    }
    if (r.kind != Resolution::Kind::Bound || r.ns != Ns::Mc || resolved.local != "Ignorable") continue;
    std::string text;
    if (!unescape_basic(a.value, text)) {
      // A value that only the part's own DOCTYPE entities could resolve.
      bool ok = !doctype_unresolvable_ && loom::utf8::is_valid(a.value);
      if (ok) {
        text.clear();
        std::string_view v = a.value;
        while (ok && !v.empty()) {
          const std::size_t amp = v.find('&');
          if (amp == std::string_view::npos) {
            text.append(v);
            break;
          }
          text.append(v.substr(0, amp));
          const std::size_t semi = v.find(';', amp);
          if (semi == std::string_view::npos) {
            ok = false;
            break;
          }
          const std::string name(v.substr(amp + 1, semi - amp - 1));
          std::string piece;
          if (unescape_basic("&" + name + ";", piece)) {
            text += piece;
          } else if (auto it = doctype_.entities.find(name);
                     it != doctype_.entities.end() && it->second.find_first_of("&<") == std::string::npos) {
            text += it->second;
          } else {
            ok = false;
          }
          if (text.size() > 8192) ok = false;
          v.remove_prefix(semi + 1);
        }
      }
      if (!ok) {
        ignorable_unreadable_ = true;
        continue;
      }
    }
    std::size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && is_xml_space(text[i])) ++i;
      std::size_t j = i;
      while (j < text.size() && !is_xml_space(text[j])) ++j;
      if (j > i) {
        const std::string token = text.substr(i, j - i);
        const Binding b = prefix_binding(token);
        if (token != "xml" && b == Binding::Undeclared) result_.undeclared_prefixes.push_back(token);
      }
      i = j;
    }
  }
}


void Scanner::collect_relationship_attributes(bool image_element) {
  for (const auto& resolved : prefixed_) {
    const RawAttribute& a = *resolved.raw;
    const Resolution& r = resolved.resolution;
    if (r.kind == Resolution::Kind::Unbound) continue;
    if (r.kind == Resolution::Kind::UnknownPrefix) {
      result_.references_complete = false;
      continue;
    }
    const std::string_view local = resolved.local;
    bool collect = false;
    if (r.ns == Ns::VmlOffice) {
      collect = local == "relid";
    } else if (r.ns == Ns::RStrict) {
      collect = true;
    } else if (r.ns == Ns::R) {
      collect = local == "embed" || local == "link" || local == "id";
      if (!collect) result_.references_complete = false;
    }
    if (!collect) continue;
    std::string value;
    if (!unescape_basic(a.value, value)) {
      result_.references_complete = false;
      continue;
    }
    if (result_.relationship_refs.size() >= limits_.max_facts) {
      refs_budget_exceeded_ = true;
      return;
    }
    result_.relationship_refs.push_back({loom::utf8::to_valid(local), std::move(value), image_element});
  }
}

void Scanner::collect_content_part(bool in_alternate) {
  auto id = namespaced_attribute(Ns::R, "id");
  if (!id) return;
  auto& list = in_alternate ? result_.alternate_content_part_refs : result_.content_part_refs;
  if (list.size() < limits_.max_facts) {
    list.push_back(std::move(*id));
  } else if (in_alternate) {
    result_.alternate_content_part_budget = true;
  } else {
    result_.content_part_budget = true;
  }
}

void Scanner::table_cell_content(Ns ns, std::string_view local, bool doubt) {
  if (frames_.empty() || !frames_.back().is_tc) return;
  Frame& tc = frames_.back();
  const bool block = local == "p" || local == "tbl" || local == "sdt" || local == "altChunk" || local == "customXml";
  if (!block) return;
  if (doubt) {
    tc.has_block = true;
    tc.has_undecided = true;
    tc.last_block = 2;
  } else if (ns == Ns::W) {
    tc.has_block = true;
    tc.has_decided_block = true;
    tc.last_block = local == "p" ? 0 : (local == "tbl" ? 1 : 2);
  }
}

void Scanner::check_math_placement(std::string_view local) {
  bool in_omath = false, in_math = false, in_other_math = false, in_para = false, in_para_pr = false, in_p = false;
  bool maybe_p = false, maybe_math = false;
  for (const Frame& f : frames_) {
    in_omath |= f.is_omath;
    in_math |= f.in_math_ns;
    in_other_math |= f.in_math_ns && !f.is_omath && !f.is_omath_para;
    in_para |= f.is_omath_para;
    in_para_pr |= f.is_omath_para_pr;
    in_p |= f.is_p;
    maybe_p |= (f.class_bits & kCouldBeP) != 0;
    maybe_math |= (f.class_bits & kCouldBeMath) != 0;
  }
  bool undecided = false;
  // The block-level container that directly holds the element, if any.
  auto direct_child = [&](bool& child_undecided) -> std::string_view {
    child_undecided = false;
    if (frames_.empty()) return {};
    const Frame& parent = frames_.back();
    if (!parent.container.empty()) return parent.container;
    if (!parent.is_sdt_content && !parent.is_custom_xml) return {};
    for (std::size_t i = frames_.size() - 1; i-- > 0;) {
      const Frame& a = frames_[i];
      if (a.is_p) return {};
      if (a.class_bits & (kCouldBeP | kCouldBeContainer)) {
        child_undecided = true;
        return {};
      }
      if (!a.container.empty()) break;
    }
    return parent.is_sdt_content ? std::string_view("sdtContent") : std::string_view("customXml");
  };
  const std::string part(part_);
  if (local == "oMath" || local == "oMathPara") {
    const bool para = local == "oMathPara";
    const std::string lead = para ? "m:oMathPara in " : "m:oMath in ";
    if (para ? in_math : in_omath) {
      report_.add_finding("MATH-PLACEMENT", part,
                          lead + part + (para ? " is a descendant of a math element" : " is nested inside another m:oMath"));
    }
    if (!in_p) {
      if (maybe_p) undecided = true;
      else report_.add_finding("MATH-PLACEMENT", part, lead + part + " occurs outside any w:p");
    }
    bool child_undecided = false;
    const std::string_view container = direct_child(child_undecided);
    if (!container.empty()) {
      report_.add_finding("MATH-PLACEMENT", part, lead + part + " is a direct child of w:" + std::string(container));
    } else if (child_undecided) {
      undecided = true;
    }
  } else {
    const bool placed = local == "oMathParaPr" ? (in_other_math || in_para_pr || in_para || in_omath)
                                              : (in_omath || in_other_math || in_para_pr);
    if (!placed) {
      if (maybe_math) {
        undecided = true;
      } else {
        report_.add_graded_finding("MATH-PLACEMENT", Severity::Warning, Evidence::MsDocumented, part,
                                   "m:" + std::string(local) + " in " + part + " is math content outside any m:oMath");
      }
    }
  }
  if (undecided) undecided_.insert("MATH-PLACEMENT");
}

void Scanner::check_document_protection(std::string_view local) {
  static constexpr std::array<std::string_view, 4> kNames{"algorithmName", "hashValue", "saltValue", "spinCount"};
  std::array<int, 4> counts{};
  std::array<bool, 4> unresolved{};
  for (const auto& a : reader_.attributes()) {
    const auto colon = a.name.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = a.name.substr(colon + 1);
    const auto it = std::find(kNames.begin(), kNames.end(), name);
    if (it == kNames.end()) continue;
    const Resolution r = reader_.resolve_attribute(a.name);
    const std::size_t index = static_cast<std::size_t>(it - kNames.begin());
    if (r.kind == Resolution::Kind::Bound && r.ns == Ns::W) ++counts[index];
    else if (r.kind == Resolution::Kind::UnknownPrefix) unresolved[index] = true;
  }
  if (std::all_of(counts.begin(), counts.end(), [](int c) { return c == 0; })) return;
  const std::string part(part_);
  const std::string element = "w:" + std::string(local) + " in " + part;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (counts[i] > 1) {
      report_.add_finding("PROTECTION-PASSWORD", part,
                          element + " carries the password attribute " + std::string(kNames[i]) + " more than once");
      return;
    }
  }
  std::string missing;
  bool undecidable = false;
  for (std::size_t i : {0u, 1u, 3u}) {
    if (counts[i] != 0) continue;
    if (unresolved[i]) undecidable = true;
    if (!missing.empty()) missing += ", ";
    missing += kNames[i];
  }
  if (undecidable) {
    note(element + " has a password attribute of unresolved namespace; whether a required one is missing was not decided");
  }
  if (!missing.empty()) {
    report_.add_finding("PROTECTION-PASSWORD", part,
                        element + " carries password attributes without " + missing +
                            "; MS-OI29500 documents algorithmName, hashValue, and spinCount as required together");
  }
}

void Scanner::push_fact(StoryFacts::List list, IdFact fact) {
  auto& facts = result_.facts.ids[list];
  if (facts.size() >= limits_.max_facts) {
    fact_budget_exceeded_ = true;
    result_.facts.stop[list] = "collection fact budget";
    return;
  }
  facts.push_back(std::move(fact));
}

void Scanner::collect_identifier_facts(Ns ns, std::string_view local) {
  if (!story_gate()) return;
  using L = StoryFacts;
  const std::string_view part = part_;
  auto decimal = [&](std::string_view attr) -> std::optional<IdFact> {
    auto v = namespaced_attribute(Ns::W, attr);
    if (!v) return std::nullopt;
    return decimal_fact(*v, part);
  };
  auto text_fact = [&](std::string value) {
    IdFact f;
    f.kind = 0;
    f.key = value;
    f.text = std::move(value);
    f.part = part;
    return f;
  };
  if (ns == Ns::WpDrawing) {
    if (local != "docPr") return;
    for (const auto& a : reader_.attributes()) {
      if (a.name != "id") continue;
      std::string v;
      if (unescape_basic(a.value, v)) push_fact(L::DrawingIds, decimal_fact(v, part));
      break;
    }
    return;
  }
  if (ns != Ns::W) return;
  if (local == "p") {
    if (!comments_gate()) return;
    if (auto v = namespaced_attribute(Ns::W14, "paraId")) push_fact(L::CommentParagraphs, para_id_fact(*v, part));
  } else if (local == "comment") {
    if (comments_gate()) {
      if (auto f = decimal("id")) push_fact(L::Comments, std::move(*f));
    }
  } else if (local == "footnote") {
    if (footnotes_gate()) {
      if (auto f = decimal("id")) push_fact(L::Footnotes, std::move(*f));
    }
  } else if (local == "endnote") {
    if (endnotes_gate()) {
      if (auto f = decimal("id")) push_fact(L::Endnotes, std::move(*f));
    }
  } else if (local == "commentReference") {
    if (auto f = decimal("id")) push_fact(L::CommentReferences, std::move(*f));
  } else if (local == "footnoteReference") {
    if (auto f = decimal("id")) push_fact(L::FootnoteReferences, std::move(*f));
  } else if (local == "endnoteReference") {
    if (auto f = decimal("id")) push_fact(L::EndnoteReferences, std::move(*f));
  } else if (local == "ins" || local == "del" || local == "moveFrom" || local == "moveTo" || local == "cellIns" ||
             local == "cellDel" || local == "pPrChange" || local == "rPrChange" || local == "sectPrChange") {
    if (auto f = decimal("id")) push_fact(L::Revisions, std::move(*f));
  } else if (local == "numId") {
    if (auto f = decimal("val")) push_fact(L::NumberingReferences, std::move(*f));
  } else if (local == "pStyle" || local == "rStyle") {
    if (auto v = namespaced_attribute(Ns::W, "val")) push_fact(L::StyleReferences, text_fact(std::move(*v)));
  } else if (local == "headerReference" || local == "footerReference") {
    if (!main_gate()) return;
    if (auto v = namespaced_attribute(Ns::R, "id")) {
      push_fact(local == "headerReference" ? L::HeaderReferences : L::FooterReferences, text_fact(std::move(*v)));
    }
  } else if (local == "bookmarkStart") {
    ++result_.facts.bookmark_starts;
    if (bookmark_starts_.size() >= limits_.max_facts) {
      fact_budget_exceeded_ = true;
    } else if (auto f = decimal("id")) {
      bookmark_starts_.try_emplace({f->kind, f->key}, f->text);
      push_fact(L::Bookmarks, std::move(*f));
    }
  } else if (local == "bookmarkEnd") {
    if (auto f = decimal("id")) {
      if (bookmark_ends_.size() < limits_.max_facts) bookmark_ends_.try_emplace({f->kind, f->key}, f->text);
      else fact_budget_exceeded_ = true;
    }
  } else if (local == "commentRangeEnd") {
    if (comment_range_gate()) {
      if (auto f = decimal("id")) {
        if (comment_ends_.size() < limits_.max_facts) comment_ends_.try_emplace({f->kind, f->key}, f->text);
        else fact_budget_exceeded_ = true;
      }
    }
  } else if (local == "commentRangeStart") {
    ++result_.facts.comment_ranges;
    if (comment_range_gate()) {
      if (auto f = decimal("id")) {
        if (comment_starts_.size() < limits_.max_facts) comment_starts_.try_emplace({f->kind, f->key}, f->text);
        else fact_budget_exceeded_ = true;
      }
    }
  } else if (local == "permStart") {
    ++result_.facts.permission_starts;
  }
}

int Scanner::classify_entity(const std::string& start) {
  struct Walk {
    std::string name;
    std::size_t position;
  };
  std::vector<Walk> stack{{start, 0}};
  std::map<std::string, bool> path;  // false: in progress, true: finished
  path[start] = false;
  while (!stack.empty()) {
    if (entity_steps_ == 0) return 1;
    --entity_steps_;
    Walk& top = stack.back();
    const std::string& text = doctype_.entities[top.name];
    std::optional<std::string> found;
    std::size_t i = top.position;
    while (i < text.size()) {
      const std::size_t amp = text.find('&', i);
      if (amp == std::string::npos) {
        i = text.size();
        break;
      }
      const std::size_t semi = text.find(';', amp + 1);
      if (semi == std::string::npos) {
        i = text.size();
        break;
      }
      const std::string name = text.substr(amp + 1, semi - amp - 1);
      const bool bad = name.empty() || name[0] == '#' || name.find_first_of("\t\n\f\r &<") != std::string::npos ||
                       name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot";
      if (!bad) {
        found = name;
        i = semi + 1;
        break;
      }
      i = amp + 1;
    }
    top.position = i;
    if (found) {
      const std::string& r = *found;
      if (auto p = path.find(r); p != path.end()) {
        if (!p->second) return 2;
        continue;
      }
      if (auto c = entity_classes_.find(r); c != entity_classes_.end()) {
        if (c->second == 2) return 2;
        path[r] = true;
        continue;
      }
      if (doctype_.entities.contains(r)) {
        path[r] = false;
        stack.push_back({r, 0});
      }
      continue;
    }
    const std::string name = top.name;
    stack.pop_back();
    path[name] = true;
    entity_classes_[name] = text.find_first_of("<&") != std::string::npos ? 1 : 0;
  }
  const auto c = entity_classes_.find(start);
  return c == entity_classes_.end() ? 1 : c->second;
}

Scanner::Flow Scanner::on_reference(std::string_view name) {
  if (name.starts_with("#")) {
    std::size_t i = 1;
    const auto number = read_char_reference(name, i);
    if (!number || i != name.size()) return Flow::Continue;
    const std::uint64_t value = *number;
    if (!is_xml_char(static_cast<std::uint32_t>(value))) {
      report_.add_finding("XML-INVALID-CHAR", std::string(part_),
                          std::string(part_) + " contains a character reference to U+" + hex4(static_cast<std::uint32_t>(value)) +
                              ", which is illegal in XML 1.0");
    }
    return Flow::Continue;
  }
  if (name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot") return Flow::Continue;
  const std::string key(name);
  int entity_class = -1;
  if (!doctype_unresolvable_ && doctype_.entities.contains(key)) {
    const auto cached = entity_classes_.find(key);
    entity_class = cached != entity_classes_.end() ? cached->second : classify_entity(key);
    entity_classes_[key] = entity_class;
  } else if (doctype_unresolvable_) {
    if (!unresolvable_note_) {
      unresolvable_note_ = true;
      note(std::string(part_) + " uses a named entity reference with an unresolvable DOCTYPE subset; entity declarations could not be verified");
    }
    return Flow::Continue;
  } else if (doctype_.declared.contains(key)) {
    return Flow::Continue;
  } else {
    return fatal("undefined entity reference `&" + key + ";`");
  }
  if (entity_class == 2) return fatal("recursive entity reference `&" + key + ";`");
  if (entity_class == 1 && !rels_expanded_) {
    if (!unexpanded_note_) {
      unexpanded_note_ = true;
      note(std::string(part_) + " uses a named entity reference whose replacement text contains markup or references and was not expanded");
    }
    entity_unexpanded_ = true;
  }
  return Flow::Continue;
}

void Scanner::on_doctype(std::string_view text) {
  doctype_ = read_doctype(text, limits_.max_facts);
  doctype_unresolvable_ = doctype_.unresolvable.has_value();
  doctype_seen_ = true;
}

Scanner::Flow Scanner::on_tag(const XmlEvent& event, bool empty) {
  const std::size_t depth = frames_.size();
  if (depth == 0) {
    if (doc_seen_) return fatal("more than one document element");
    doc_seen_ = true;
  }
  if (!empty && depth >= limits_.max_xml_depth) {
    note(std::string(part_) + " nests deeper than " + std::to_string(limits_.max_xml_depth) +
         " elements; the rest of the part was not checked");
    budget_stop_ = true;
    return Flow::Stop;
  }
  const std::string_view qname = event.name;
  const auto colon = qname.find(':');
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
  const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
  const Resolution r = reader_.resolve_element(qname);

  // The tag's own declarations: pushed as a scope for a start tag, held apart for an empty one.
  std::vector<Marker>& scope = empty ? extra_scope_ : markers_;
  if (empty) extra_scope_.clear();
  else scope_starts_.push_back(markers_.size());
  use_extra_ = empty;
  for (const auto& a : reader_.attributes()) {
    if (a.name.size() <= 6 || !a.name.starts_with("xmlns:")) continue;
    const std::string p = loom::utf8::to_valid(a.name.substr(6));
    scope.push_back({p, 0});
    if (!unescape_basic(a.value, scratch_)) {
      scope.push_back({p, 1});
      if (!empty) ++unreadable_markers_;
    } else if (scratch_.empty()) {
      scope.push_back({p, 2});
    }
  }

  if (const auto& error = reader_.attribute_error()) {
    if (r.kind == Resolution::Kind::UnknownPrefix) record_undeclared_prefix(loom::utf8::to_valid(r.prefix));
    return fatal("malformed attribute: " + *error);
  }
  {
    const auto& attrs = reader_.attributes();
    if (attrs.size() > 1 && attrs.size() <= 8) {
      for (std::size_t i = 1; i < attrs.size(); ++i) {
        const std::string_view a = attrs[i].name;
        for (std::size_t j = 0; j < i; ++j) {
          const std::string_view b = attrs[j].name;
          if (a.size() == b.size() && a.back() == b.back() && a == b) {
            return fatal("malformed attribute: duplicate attribute " + std::string(attrs[i].name));
          }
        }
      }
    } else if (attrs.size() > 8) {
      dup_check_.assign(attrs.begin(), attrs.end());
      std::sort(dup_check_.begin(), dup_check_.end(),
                [](const RawAttribute& a, const RawAttribute& b) { return a.name < b.name; });
      for (std::size_t i = 1; i < dup_check_.size(); ++i) {
        if (dup_check_[i].name == dup_check_[i - 1].name) {
          return fatal("malformed attribute: duplicate attribute " + std::string(dup_check_[i].name));
        }
      }
    }
  }
  if (event.text.find('&') != std::string_view::npos) check_attribute_references();
  resolve_attributes();

  bool doubt = false;
  if (r.kind == Resolution::Kind::UnknownPrefix && r.prefix.empty()) doubt = true;
  else if (!prefix.empty() && unreadable_in_scope() && prefix_binding(prefix) == Binding::Unreadable) doubt = true;
  if (doubt) {
    if (local == "fldChar") {
      unresolved_mask_ |= 1;
      field_doubt_ = true;
    } else if (local == "bookmarkStart" || local == "bookmarkEnd") {
      unresolved_mask_ |= 2;
    } else if (local == "commentRangeStart" || local == "commentRangeEnd") {
      unresolved_mask_ |= 4;
    } else if (local == "moveFromRangeStart" || local == "moveFromRangeEnd" || local == "moveToRangeStart" ||
               local == "moveToRangeEnd") {
      unresolved_mask_ |= 8;
    }
    using L = StoryFacts;
    static const std::map<std::string_view, L::List> kDoubtLists{
        {"comment", L::Comments},          {"commentReference", L::CommentReferences},
        {"p", L::CommentParagraphs},       {"docPr", L::DrawingIds},
        {"bookmarkStart", L::Bookmarks},   {"bookmarkEnd", L::Bookmarks},
        {"ins", L::Revisions},             {"del", L::Revisions},
        {"moveFrom", L::Revisions},        {"moveTo", L::Revisions},
        {"cellIns", L::Revisions},         {"cellDel", L::Revisions},
        {"pPrChange", L::Revisions},       {"rPrChange", L::Revisions},
        {"sectPrChange", L::Revisions},    {"footnoteReference", L::FootnoteReferences},
        {"endnoteReference", L::EndnoteReferences}, {"footnote", L::Footnotes},
        {"endnote", L::Endnotes},          {"headerReference", L::HeaderReferences},
        {"footerReference", L::FooterReferences}, {"pStyle", L::StyleReferences},
        {"rStyle", L::StyleReferences},    {"numId", L::NumberingReferences}};
    if (auto it = kDoubtLists.find(local); it != kDoubtLists.end()) {
      result_.facts.stop[it->second] = "element namespace unresolved";
    }
  }
  const Ns bound_ns = r.kind == Resolution::Kind::Bound ? r.ns : Ns::Other;
  // Elements of the main vocabulary that no check looks at are treated as foreign below.
  const Ns ns = bound_ns == Ns::W && !interesting_w_element(local) ? Ns::Other : bound_ns;

  // 1. AlternateContent.
  const bool skipping_before = skip_depth_ > 0;
  bool entered_ac = false;
  if (local == "AlternateContent" && (ns == Ns::Mc || doubt)) {
    entered_ac = true;
    ++skip_depth_;
    ac_frames_.push_back({++ac_serial_, 0, ns == Ns::Mc, false, false, ns != Ns::Mc, 0});
    if (!ac_seen_) {
      ac_seen_ = true;
      note(std::string(part_) + " contains mc:AlternateContent; its contents were skipped", false);
    }
    if (!frames_.empty() && frames_.back().is_tc) {
      frames_.back().has_block = true;
      frames_.back().has_decided_block = true;
      frames_.back().last_block = 2;
    }
  }
  // 2. Branches of an mc:AlternateContent: each gets a serial, so that a paraId repeated in two
  // branches of one mc:AlternateContent is told apart from a real repeat.
  std::uint32_t handover_word = 0;
  std::uint8_t handover_state = 2;
  if ((local == "Choice" || local == "Fallback") && (ns == Ns::Mc || doubt) && !frames_.empty() &&
      frames_.back().entered_ac && !ac_frames_.empty()) {
    AcFrame& ac = ac_frames_.back();
    handover_word = ac.branch_word;
    handover_state = ac.branch_state;
    ++branch_serial_;
    ac.branch_word = (branch_serial_ & 0x7FFFFFFFu) | (doubt ? 0x80000000u : 0u);
    const bool choice = local == "Choice";
    if (choice) ac.choice_seen = true;
    if (ac.selection_undecidable || ac.branch_selected) {
      ac.branch_state = 0;
    } else if (ns == Ns::Mc) {
      if (choice ? requires_understood() : !ac.choice_seen) {
        ac.branch_selected = true;
        ac.branch_state = 1;
      } else {
        ac.selection_undecidable = true;
        ac.branch_state = 0;
      }
    } else {
      ac.selection_undecidable = true;
      ac.branch_state = 0;
    }
  }
  if (depth == 0) {
    if (r.kind != Resolution::Kind::Bound || r.uri.empty() || doubt) document_class_ = 2;
    else document_class_ = r.uri.starts_with(kStrictBase) ? 1 : 0;
  }
  // 6. DrawingML custom geometry coordinates, inside alternate content too.
  if (ns == Ns::A || ns == Ns::AStrict) check_custom_geometry(local);
  // 3. Undeclared element prefix; 4. attribute prefixes and mc:Ignorable.
  if (r.kind == Resolution::Kind::UnknownPrefix) record_undeclared_prefix(loom::utf8::to_valid(r.prefix));
  check_attribute_prefixes();

  const bool is_content_part = ns == Ns::W && local == "contentPart";
  if (skipping_before) {
    if (is_content_part) collect_content_part(true);
    check_para_id(local);
  } else {
    const bool image = (local == "blip" && ns == Ns::A) || (local == "imagedata" && ns == Ns::Vml);
    if (!(ns == Ns::W && (local == "headerReference" || local == "footerReference"))) collect_relationship_attributes(image);
    if (is_content_part) collect_content_part(false);
    if (main_gate()) table_cell_content(ns, local, doubt);
    if (ns == Ns::Math && story_gate()) check_math_placement(local);
    if (settings_gate() && ns == Ns::W) {
      if (local == "documentProtection" || local == "writeProtection") check_document_protection(local);
      if (local == "headerSource") {
        bool under_mail_merge = false, maybe = false;
        for (const Frame& f : frames_) {
          under_mail_merge |= f.is_mail_merge;
          maybe |= (f.class_bits & kCouldBeMailMerge) != 0;
        }
        if (under_mail_merge) {
          report_.add_finding("HEADERSOURCE-PRESENT", std::string(part_),
                              "w:headerSource is present under w:mailMerge in " + std::string(part_) +
                                  "; Word fails to open documents in which this element is present");
        } else if (maybe) {
          undecided_.insert("HEADERSOURCE-PRESENT");
        }
      }
      if (local == "uiCompat97to2003") {
        const auto value = namespaced_attribute(Ns::W, "val");
        const bool off = value && (*value == "0" || loom::ascii_iequals(*value, "off") || loom::ascii_iequals(*value, "false"));
        if (!off) result_.ui_compat97 = true;
      }
    }
    if (ns == Ns::W && (local == "footnote" || local == "endnote")) collect_note_listings(local);
    check_para_id(local);
    if (!empty && ns == Ns::W && local == "del") ++delete_depth_;
    collect_identifier_facts(ns, local);
    check_fields_and_revisions(ns, local, empty);
  }

  if (empty) {
    if (!skipping_before && ns == Ns::W && local == "tc" && main_gate()) {
      report_.add_finding("STRUCT-TC-NO-P", std::string(part_),
                          "w:tc in " + std::string(part_) + " has no block-level content");
    }
    if (entered_ac) {
      if (skip_depth_ > 0) --skip_depth_;
      if (!ac_frames_.empty()) ac_frames_.pop_back();
    }
    if (handover_state != 2 && !ac_frames_.empty()) {
      ac_frames_.back().branch_word = handover_word;
      ac_frames_.back().branch_state = handover_state;
    }
    return Flow::Continue;
  }
  Frame frame;
  frame.entered_ac = entered_ac;
  frame.in_cust_geom = (!frames_.empty() && frames_.back().in_cust_geom) ||
                       ((ns == Ns::A || ns == Ns::AStrict) && local == "custGeom");
  frame.is_path_lst = (ns == Ns::A || ns == Ns::AStrict) && local == "pathLst";
  frame.is_mc_wrapper = entered_ac || handover_state != 2;
  frame.handover_word = handover_word;
  frame.handover_state = handover_state;
  frame.opened_skipping = skipping_before;
  if (doubt) frame.class_bits = class_bits_of(local);
  if (ns == Ns::W) {
    frame.container = container_name(local);
    frame.is_tc = local == "tc";
    frame.is_p = local == "p";
    frame.is_mail_merge = local == "mailMerge";
    frame.is_txbx = local == "txbxContent";
    frame.is_sdt_content = local == "sdtContent";
    frame.is_custom_xml = local == "customXml";
    frame.is_del = local == "del";
    frame.is_rev_wrapper = local == "ins" || local == "del" || local == "moveFrom" || local == "moveTo";
    frame.is_footnote_pr = local == "footnotePr";
    frame.is_endnote_pr = local == "endnotePr";
  } else if (ns == Ns::Math) {
    frame.in_math_ns = true;
    frame.is_omath = local == "oMath";
    frame.is_omath_para = local == "oMathPara";
    frame.is_omath_para_pr = local == "oMathParaPr";
  }
  frames_.push_back(frame);
  return Flow::Continue;
}

Scanner::Flow Scanner::on_end() {
  if (!scope_starts_.empty()) {
    for (std::size_t i = scope_starts_.back(); i < markers_.size(); ++i) unreadable_markers_ -= markers_[i].type == 1;
    markers_.resize(scope_starts_.back());
    scope_starts_.pop_back();
  }
  if (frames_.empty()) return Flow::Continue;
  const Frame frame = frames_.back();
  frames_.pop_back();
  if (frame.entered_ac) {
    if (skip_depth_ > 0) --skip_depth_;
    if (!ac_frames_.empty()) ac_frames_.pop_back();
  }
  if (frame.handover_state != 2 && !ac_frames_.empty()) {
    ac_frames_.back().branch_word = frame.handover_word;
    ac_frames_.back().branch_state = frame.handover_state;
  }
  if (frame.opened_skipping) return Flow::Continue;
  if (frame.is_del && delete_depth_ > 0) --delete_depth_;
  if (frame.is_rev_wrapper && revision_depth_ > 0) --revision_depth_;
  if (frame.is_tc && main_gate()) {
    const std::string part(part_);
    if (frame.has_block && frame.last_block == 1) {
      report_.add_finding("STRUCT-END-P", part, "w:tc in " + part + " does not end with a paragraph");
    } else if (!frame.has_block) {
      report_.add_finding("STRUCT-TC-NO-P", part, "w:tc in " + part + " has no block-level content");
    }
    if (frame.has_undecided && !frame.has_decided_block) undecided_.insert("STRUCT-TC-NO-P");
  }
  return Flow::Continue;
}

void Scanner::collect_note_listings(std::string_view local) {
  const bool footnote = local == "footnote";
  const bool notes_part = footnote ? footnotes_gate() : endnotes_gate();
  if (notes_part) {
    const auto type = namespaced_attribute(Ns::W, "type");
    if (type && (*type == "separator" || *type == "continuationSeparator" || *type == "continuationNotice")) {
      if (auto id = namespaced_attribute(Ns::W, "id")) {
        if (result_.special_notes.size() < limits_.max_facts) {
          result_.special_notes.push_back({static_cast<std::uint8_t>(footnote ? 0 : 1), decimal_fact(*id, part_), *type});
        } else {
          result_.note_listing_overflow = true;
        }
      }
    }
  }
  if (settings_gate() && !frames_.empty() && (footnote ? frames_.back().is_footnote_pr : frames_.back().is_endnote_pr)) {
    if (auto id = namespaced_attribute(Ns::W, "id")) {
      auto& listing = footnote ? result_.footnote_listing : result_.endnote_listing;
      if (listing.size() < limits_.max_facts) listing.push_back(decimal_fact(*id, part_));
      else result_.note_listing_overflow = true;
    }
  }
}

bool Scanner::requires_understood() const {
  static constexpr std::array<std::string_view, 15> kUnderstood{
      "http://schemas.microsoft.com/office/word/2010/wordml",
      "http://schemas.microsoft.com/office/word/2012/wordml",
      "http://schemas.microsoft.com/office/drawing/2010/main",
      "http://schemas.microsoft.com/office/drawing/2012/main",
      "http://schemas.microsoft.com/office/drawing/2012/chart",
      "http://schemas.microsoft.com/office/drawing/2010/diagram",
      "http://schemas.microsoft.com/office/drawing/2010/picture",
      "http://schemas.microsoft.com/office/drawing/2012/chartStyle",
      "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
      "http://schemas.microsoft.com/office/drawing/2010/chartDrawing",
      "http://schemas.microsoft.com/office/word/2010/wordprocessingInk",
      "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup",
      "http://schemas.microsoft.com/office/word/2010/wordprocessingShape",
      "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas",
      "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing",
  };
  const RawAttribute* requires_attr = nullptr;
  for (const auto& a : reader_.attributes()) {
    if (a.name == "Requires") {
      requires_attr = &a;
      break;
    }
  }
  if (!requires_attr) return true;
  std::string value;
  if (!unescape_basic(requires_attr->value, value)) return false;
  bool any = false;
  std::size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && is_xml_space(value[i])) ++i;
    std::size_t j = i;
    while (j < value.size() && !is_xml_space(value[j])) ++j;
    if (j > i) {
      any = true;
      const std::string token = value.substr(i, j - i);
      if (token.find(':') != std::string::npos || prefix_binding(token) == Binding::Unreadable) return false;
      const Resolution r = reader_.resolve_attribute(token + ":_");
      if (r.kind != Resolution::Kind::Bound ||
          std::find(kUnderstood.begin(), kUnderstood.end(), r.uri) == kUnderstood.end()) {
        return false;
      }
    }
    i = j;
  }
  return any;
}

namespace {

// A DrawingML coordinate or angle that parses as a floating-point number (so it is not a guide
// name): digits with an optional fraction and an optional signed exponent.
bool parses_as_float(std::string_view v) {
  std::size_t i = 0;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++digits;
  if (i < v.size() && v[i] == '.') {
    ++i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
    ++i;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++exp;
    if (exp == 0) return false;
  }
  return i == v.size();
}

std::optional<std::int64_t> parse_int64(std::string_view v) {
  std::size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
  if (i >= v.size()) return std::nullopt;
  unsigned __int128 value = 0;
  for (; i < v.size(); ++i) {
    if (v[i] < '0' || v[i] > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(v[i] - '0');
    if (value > (static_cast<unsigned __int128>(1) << 63)) return std::nullopt;
  }
  if (!negative && value > static_cast<unsigned __int128>(INT64_MAX)) return std::nullopt;
  return negative ? static_cast<std::int64_t>(-static_cast<__int128>(value)) : static_cast<std::int64_t>(value);
}

bool is_decimal(std::string_view v) {
  std::size_t i = 0;
  if (i < v.size() && v[i] == '-') ++i;
  const std::size_t int_start = i;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
  if (i == int_start || i >= v.size() || v[i] != '.') return false;
  if (!parse_int64(v.substr(0, i))) return false;
  const std::size_t frac_start = ++i;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
  return i > frac_start && i == v.size();
}

}  // namespace

void Scanner::check_custom_geometry(std::string_view local) {
  if (local == "custGeom") {
    report_.mark_dml_coordinate_check_run();
    return;
  }
  if (frames_.empty() || !frames_.back().in_cust_geom) return;
  struct Row {
    std::string_view element;
    std::array<std::pair<std::string_view, int>, 4> attrs;
  };
  static constexpr std::array<Row, 8> kRows{{
      {"pt", {{{"x", 1}, {"y", 1}, {"", 0}, {"", 0}}}},
      {"pos", {{{"x", 1}, {"y", 1}, {"", 0}, {"", 0}}}},
      {"cxn", {{{"ang", 2}, {"", 0}, {"", 0}, {"", 0}}}},
      {"arcTo", {{{"wR", 1}, {"hR", 1}, {"stAng", 2}, {"swAng", 2}}}},
      {"ahPolar", {{{"minR", 1}, {"maxR", 1}, {"minAng", 2}, {"maxAng", 2}}}},
      {"ahXY", {{{"minX", 1}, {"maxX", 1}, {"minY", 1}, {"maxY", 1}}}},
      {"rect", {{{"l", 1}, {"t", 1}, {"r", 1}, {"b", 1}}}},
      {"path", {{{"w", 0}, {"h", 0}, {"", 0}, {"", 0}}}},
  }};
  const Row* row = nullptr;
  for (const auto& r : kRows) {
    if (r.element == local) row = &r;
  }
  if (!row) return;
  if (local == "path") {
    const Frame* nearest = nullptr;
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
      if (!it->is_mc_wrapper) {
        nearest = &*it;
        break;
      }
    }
    if (!nearest || !nearest->is_path_lst) return;
  }
  const std::string part(part_);
  for (const auto& [name, kind] : row->attrs) {
    if (name.empty()) continue;
    const RawAttribute* attr = nullptr;
    for (const auto& a : reader_.attributes()) {
      if (a.name == name) {
        attr = &a;
        break;
      }
    }
    if (!attr || !loom::utf8::is_valid(attr->value)) continue;
    std::string value;
    bool invalid = false;
    bool decimal_radius = false;
    if (!unescape_basic(attr->value, value)) {
      invalid = true;
    } else {
      std::string_view v = value;
      while (!v.empty() && is_xml_space(v.front())) v.remove_prefix(1);
      while (!v.empty() && is_xml_space(v.back())) v.remove_suffix(1);
      if (const auto n = parse_int64(v)) {
        if (kind == 0) invalid = *n < 0 || *n > 27'273'042'316'900;
        else if (kind == 1) invalid = *n < -27'273'042'329'600 || *n > 27'273'042'316'900;
        else invalid = *n < INT32_MIN || *n > INT32_MAX;
      } else if (is_decimal(v)) {
        invalid = true;
        decimal_radius = local == "arcTo" && (name == "wR" || name == "hR");
      } else if (kind == 0) {
        invalid = true;
      } else {
        std::string_view rest = v;
        if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) rest.remove_prefix(1);
        if (rest.empty() || rest == ".") invalid = true;
        else if ((rest.front() >= '0' && rest.front() <= '9') || rest.front() == '.') invalid = parses_as_float(v);
      }
    }
    if (!invalid) continue;
    std::string message = "a:" + std::string(local) + " attribute " + std::string(name) +
                          " has invalid coordinate or angle value " + std::string(attr->value) + " in " + part;
    std::uint8_t grade = 1;
    if (decimal_radius) {
      int c = 0;
      for (const AcFrame& ac : ac_frames_) {
        if (ac.namespace_resolved && !ac.selection_undecidable && ac.branch_state != 1) {
          c = 1;
          break;
        }
        if (!ac.namespace_resolved || ac.selection_undecidable) c = 2;
      }
      if (document_class_ == 0 && c == 0) {
        report_.add_dml_coordinate_finding(part, std::move(message));
        continue;
      }
      grade = (c == 1 || document_class_ == 1) ? 0 : 1;
    }
    if (result_.pending_coordinates.size() <= limits_.max_findings_per_rule) {
      result_.pending_coordinates.emplace_back(grade, std::move(message));
    }
  }
}

bool Scanner::comment_range_gate() {
  if (!(kind_ == 1 || kind_ == 2 || (kind_ >= 8 && (flags_ & 0x03)))) return false;
  bool maybe = false;
  for (const Frame& f : frames_) {
    if (f.is_txbx) return false;
    maybe |= (f.class_bits & kCouldBeTxbx) != 0;
  }
  if (maybe) {
    undecided_.insert("COMMENT-RANGE-UNPAIRED");
    return false;
  }
  return true;
}

void Scanner::check_fields_and_revisions(Ns ns, std::string_view local, bool empty) {
  if (ns != Ns::W) return;
  const std::string_view part = part_;
  if (local == "t") {
    if (delete_depth_ > 0) report_.add_finding("STRUCT-DELTEXT", std::string(part), "a w:t element appears inside a w:del in " + std::string(part));
  } else if (local == "delText") {
    if (delete_depth_ == 0) {
      bool maybe = false;
      for (const Frame& f : frames_) maybe |= (f.class_bits & kCouldBeDel) != 0;
      if (maybe) undecided_.insert("STRUCT-DELTEXT");
      else report_.add_finding("STRUCT-DELTEXT", std::string(part), "a w:delText element appears outside a w:del in " + std::string(part));
    }
  } else if (local == "ins" || local == "del" || local == "moveTo" || local == "moveFrom") {
    if (!empty) ++revision_depth_;
  } else if (local == "customXml") {
    if (revision_depth_ >= 1) {
      report_.add_finding("CUSTOMXML-SCHEMA", std::string(part),
                          "a w:customXml appears inside a revision or move wrapper in " + std::string(part) +
                              "; MS-OI29500 says Word will not open such a document");
    }
  } else if (local == "fldChar") {
    const auto type = namespaced_attribute(Ns::W, "fldCharType");
    if (!type) return;
    if (*type == "begin") {
      ++open_field_begins_;
    } else if (*type == "separate") {
    } else if (*type == "end") {
      if (open_field_begins_ > 0) {
        --open_field_begins_;
      } else if (!entity_unexpanded_) {
        if (field_doubt_) field_pending_ = true;
        else ++unmatched_field_ends_;
      }
    } else {
      field_uncertain_ = true;
    }
  } else if (local == "moveFromRangeStart" || local == "moveToRangeStart") {
    ++result_.facts.move_ranges;
    const bool from = local == "moveFromRangeStart";
    auto& starts = from ? move_from_starts_ : move_to_starts_;
    if (auto id = namespaced_attribute(Ns::W, "id")) {
      IdFact f = decimal_fact(*id, part_);
      if (starts.size() >= limits_.max_facts || move_records_.size() >= limits_.max_facts) {
        fact_budget_exceeded_ = true;
      } else {
        starts.try_emplace({f.kind, f.key}, f.text);
        move_records_.push_back(std::move(f));
      }
    }
    if (auto name = namespaced_attribute(Ns::W, "name")) {
      auto& names = from ? move_from_names_ : move_to_names_;
      if (names.size() < limits_.max_facts) names.insert(*name);
      else fact_budget_exceeded_ = true;
    }
  } else if (local == "moveFromRangeEnd" || local == "moveToRangeEnd") {
    auto& ends = local == "moveFromRangeEnd" ? move_from_ends_ : move_to_ends_;
    if (auto id = namespaced_attribute(Ns::W, "id")) {
      IdFact f = decimal_fact(*id, part_);
      if (ends.size() < limits_.max_facts) ends.try_emplace({f.kind, f.key}, f.text);
      else fact_budget_exceeded_ = true;
    }
  }
}

namespace {

// A paraId as an identity: hexadecimal digits in lower case without leading zeros, kind 0; any
// other value as written, kind 1.
IdFact hex_fact(std::string_view value) {
  IdFact f;
  f.text = std::string(value);
  std::string_view v = value;
  while (!v.empty() && is_xml_space(v.front())) v.remove_prefix(1);
  while (!v.empty() && is_xml_space(v.back())) v.remove_suffix(1);
  const bool hex = !v.empty() && std::all_of(v.begin(), v.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
  if (!hex) {
    f.kind = 1;
    f.key = std::string(value);
    return f;
  }
  while (v.size() > 1 && v.front() == '0') v.remove_prefix(1);
  f.kind = 0;
  f.key = loom::ascii_lowercase(v);
  return f;
}

bool para_id_out_of_range(const IdFact& f) {
  if (f.kind != 0 || f.key.empty() || f.key.size() > 8) return true;
  std::uint64_t value = 0;
  for (const char c : f.key) value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  return value == 0 || value >= 0x80000000ull;
}

}  // namespace

void Scanner::record_para_id(const IdFact& id) {
  const std::uint64_t order = para_id_order_++;
  std::string key(1, static_cast<char>('0' + id.kind));
  key += id.key;
  if (ac_frames_.empty()) {
    if (outside_para_ids_.size() + para_ids_.size() >= limits_.max_facts) {
      fact_budget_exceeded_ = true;
      return;
    }
    outside_para_ids_.push_back({std::move(key), id.text, order});
    return;
  }
  BranchPath current;
  for (const AcFrame& ac : ac_frames_) current.emplace_back(ac.serial, ac.branch_word);
  auto it = para_ids_.find(key);
  if (it == para_ids_.end()) {
    if (outside_para_ids_.size() + para_ids_.size() >= limits_.max_facts) {
      fact_budget_exceeded_ = true;
      return;
    }
    ParaIdEntry fresh{id.text, order, {}, false, false, false};
    if (!current.empty()) fresh.paths.push_back(std::move(current));
    para_ids_.emplace(std::move(key), std::move(fresh));
    return;
  }
  ParaIdEntry& entry = it->second;
  if (entry.duplicate) return;
  if (entry.paths.empty()) {
    // The stored occurrence lies outside alternate content.
    entry.duplicate = true;
    return;
  }
  if (current.empty()) {
    entry.duplicate = true;
    return;
  }
  for (const BranchPath& stored : entry.paths) {
    bool different = false, uncertain = false;
    std::size_t a = 0, b = 0;
    while (a < stored.size() && b < current.size()) {
      if (stored[a].first < current[b].first) {
        ++a;
      } else if (stored[a].first > current[b].first) {
        ++b;
      } else {
        const std::uint32_t x = stored[a].second, y = current[b].second;
        if (x != y && x != 0 && y != 0) {
          if ((x & 0x80000000u) || (y & 0x80000000u)) {
            uncertain = true;
          } else {
            different = true;
            break;
          }
        }
        ++a;
        ++b;
      }
    }
    if (different) continue;
    if (uncertain) {
      entry.unresolved = true;
      continue;
    }
    entry.duplicate = true;
    return;
  }
  if (entry.paths.size() >= 4) entry.overflow = true;
  else entry.paths.push_back(std::move(current));
  if (entry.overflow) fact_budget_exceeded_ = true;
}

void Scanner::check_para_id(std::string_view local) {
  if (!story_gate() || prefixed_.empty()) return;
  const auto p = namespaced_attribute(Ns::W14, "paraId");
  const auto t = namespaced_attribute(Ns::W14, "textId");
  if (!p && !t) return;
  auto out_of_range = [&](const std::string& kind, const std::string& value) {
    const std::string part(part_);
    report_.add_finding("PARAID-VALUE", part,
                        kind + " value " + value + " on w:" + std::string(local) + " in " + part +
                            " is out of range; MS-DOCX requires values greater than 0 and less than 0x80000000");
  };
  if (p) {
    const IdFact id = hex_fact(*p);
    if (para_id_out_of_range(id)) out_of_range("w14:paraId", *p);
    record_para_id(id);
  }
  if (t && para_id_out_of_range(hex_fact(*t))) out_of_range("w14:textId", *t);
  if (t && !p) {
    const std::string part(part_);
    report_.add_finding("PARAID-VALUE", part,
                        "w:" + std::string(local) + " in " + part +
                            " carries w14:textId without w14:paraId; MS-DOCX requires any element with a textId to also "
                            "have a paraId");
  }
}

void Scanner::merge_outside_para_ids() {
  std::stable_sort(outside_para_ids_.begin(), outside_para_ids_.end(),
                   [](const OutsideParaId& a, const OutsideParaId& b) { return a.key < b.key; });
  for (std::size_t i = 0; i < outside_para_ids_.size();) {
    std::size_t j = i + 1;
    while (j < outside_para_ids_.size() && outside_para_ids_[j].key == outside_para_ids_[i].key) ++j;
    const OutsideParaId& first = outside_para_ids_[i];
    auto it = para_ids_.find(first.key);
    if (it != para_ids_.end()) {
      // Also seen inside alternate content: an occurrence outside repeats it.
      it->second.duplicate = true;
      if (first.order < it->second.order) {
        it->second.text = first.text;
        it->second.order = first.order;
      }
    } else if (j - i > 1) {
      para_ids_.emplace(first.key, ParaIdEntry{first.text, first.order, {}, true, false, false});
    }
    i = j;
  }
  outside_para_ids_.clear();
}

void Scanner::end_of_part_pairing(bool fatal_end) {
  const std::string part(part_);
  // Repeated move range starts.
  std::set<Key> seen, reported;
  for (const IdFact& f : move_records_) {
    const Key key{f.kind, f.key};
    if (seen.insert(key).second || !reported.insert(key).second) continue;
    report_.add_finding("STRUCT-MOVE-UNPAIRED", part, "move range-start id " + f.text + " appears more than once in " + part);
  }
  std::vector<const ParaIdEntry*> duplicates;
  for (const auto& [key, entry] : para_ids_) {
    if (entry.duplicate) duplicates.push_back(&entry);
  }
  std::sort(duplicates.begin(), duplicates.end(),
            [](const ParaIdEntry* a, const ParaIdEntry* b) { return a->text < b->text; });
  for (const ParaIdEntry* duplicate : duplicates) {
    const ParaIdEntry& entry = *duplicate;
    report_.add_finding("PARAID-DUP", part,
                        "w14:paraId value " + entry.text + " appears on more than one element in " + part +
                            "; MS-DOCX requires a paraId to be unique within the document part");
  }
  if (unmatched_field_ends_ != 0 && !field_uncertain_) {
    report_.add_finding("FLD-UNBALANCED", part,
                        part + " has " + std::to_string(unmatched_field_ends_) + " w:fldChar end(s) with no open begin");
  }
  const bool pairing = !fatal_end && !budget_stop_ && !ac_seen_ && !fact_budget_exceeded_ && !refs_budget_exceeded_ &&
                       !entity_unexpanded_;
  auto pair_ids = [&](std::string_view rule, const std::map<Key, std::string>& mine, const std::map<Key, std::string>& other,
                      const std::string& element, const std::string& other_element, const std::string& tail) {
    for (const auto& [key, text] : mine) {
      if (other.contains(key)) continue;
      report_.add_finding(rule, part, element + " with w:id " + text + " in " + part + " has no matching " + other_element + tail);
    }
  };
  auto pair_names = [&](const std::set<std::string>& mine, const std::set<std::string>& other, const std::string& element,
                        const std::string& other_element) {
    for (const auto& name : mine) {
      if (other.contains(name)) continue;
      report_.add_finding("STRUCT-MOVE-UNPAIRED", part,
                          element + " name " + name + " in " + part + " has no matching " + other_element + " name");
    }
  };
  const bool move_pending = !move_from_starts_.empty() || !move_from_ends_.empty() || !move_to_starts_.empty() ||
                            !move_to_ends_.empty() || !move_from_names_.empty() || !move_to_names_.empty();
  const bool bookmark_pending = !bookmark_starts_.empty() || !bookmark_ends_.empty();
  const bool comment_pending = !comment_starts_.empty() || !comment_ends_.empty();
  if (pairing) {
    if (!(unresolved_mask_ & 8)) {
      pair_ids("STRUCT-MOVE-UNPAIRED", move_from_starts_, move_from_ends_, "w:moveFromRangeStart", "w:moveFromRangeEnd", "");
      pair_ids("STRUCT-MOVE-UNPAIRED", move_from_ends_, move_from_starts_, "w:moveFromRangeEnd", "w:moveFromRangeStart", "");
      pair_ids("STRUCT-MOVE-UNPAIRED", move_to_starts_, move_to_ends_, "w:moveToRangeStart", "w:moveToRangeEnd", "");
      pair_ids("STRUCT-MOVE-UNPAIRED", move_to_ends_, move_to_starts_, "w:moveToRangeEnd", "w:moveToRangeStart", "");
      pair_names(move_from_names_, move_to_names_, "w:moveFromRangeStart", "w:moveToRangeStart");
      pair_names(move_to_names_, move_from_names_, "w:moveToRangeStart", "w:moveFromRangeStart");
    }
    if (!(unresolved_mask_ & 2)) {
      pair_ids("BOOKMARK-UNPAIRED", bookmark_starts_, bookmark_ends_, "w:bookmarkStart", "w:bookmarkEnd", "");
      pair_ids("BOOKMARK-UNPAIRED", bookmark_ends_, bookmark_starts_, "w:bookmarkEnd", "w:bookmarkStart", "");
    }
    if (!(unresolved_mask_ & 4)) {
      const std::string tail = "; Word anchors the comment at its commentReference instead of the range";
      pair_ids("COMMENT-RANGE-UNPAIRED", comment_starts_, comment_ends_, "w:commentRangeStart", "w:commentRangeEnd", tail);
      pair_ids("COMMENT-RANGE-UNPAIRED", comment_ends_, comment_starts_, "w:commentRangeEnd", "w:commentRangeStart", tail);
    }
    if (open_field_begins_ > 0 && !(unresolved_mask_ & 1) && !field_uncertain_) {
      report_.add_finding("FLD-UNBALANCED", part,
                          part + " has " + std::to_string(open_field_begins_) + " unclosed w:fldChar begin(s)");
    }
  } else {
    const bool pending = (open_field_begins_ > 0 && !field_uncertain_) || move_pending || bookmark_pending || comment_pending;
    if (pending && fatal_end) {
      note(part + " ends before its field/move/bookmark/comment pairing checks could complete; they were not run");
    } else if (pending && ac_seen_) {
      note(part + " contains an element treated as mc:AlternateContent (mc:AlternateContent or AlternateContent of "
                  "unresolved namespace) whose contents are not scanned for pairing, and has pending "
                  "field/move/bookmark/comment pairing; completion-dependent pairing checks were not run");
    }
  }
  if (((unresolved_mask_ & 1) && (open_field_begins_ > 0 || field_pending_)) || ((unresolved_mask_ & 8) && move_pending) ||
      ((unresolved_mask_ & 2) && bookmark_pending) || ((unresolved_mask_ & 4) && comment_pending)) {
    note(part + " has field/move/bookmark/comment ranges that depend on elements whose namespace is not resolved; those "
                "pairing checks were not run");
  }
}

void Scanner::finish_part(bool finished) {
  const std::string part(part_);
  if (finished) {
    if (!frames_.empty()) result_.fatal_message = "unclosed element at end of part";
    else if (!doc_seen_) result_.fatal_message = "the part has no document element";
  }
  const bool fatal_end = result_.fatal_message.has_value();
  std::optional<std::string> reason;
  if (fatal_end || budget_stop_ || kind_ == 8 || entity_unexpanded_) reason = "XML source or role incomplete";
  else if (ac_seen_) reason = "mc:AlternateContent subtree skipped";
  if (reason) {
    for (auto& stop : result_.facts.stop) stop = reason;
  }
  if (ignorable_unreadable_) note(part + " has an mc:Ignorable value that could not be read; its prefixes were not checked");
  merge_outside_para_ids();
  for (const auto& [key, entry] : para_ids_) {
    if (entry.unresolved && !entry.duplicate) {
      note(part + " repeats a w14:paraId value in content under an mc:AlternateContent, mc:Choice or mc:Fallback of "
                  "unresolved namespace; whether the repeats can coexist was not decided");
      break;
    }
  }
  if (!undecided_.empty()) {
    std::string codes;
    for (const auto& code : undecided_) {
      if (!codes.empty()) codes += ", ";
      codes += code;
    }
    note(part + ": " + codes + " could not be decided because an element of unresolved namespace may be one the check depends on");
  }
  end_of_part_pairing(fatal_end);
  if (fact_budget_exceeded_ || refs_budget_exceeded_) {
    note(part + " exceeded the " + std::to_string(limits_.max_facts) +
         "-entry fact/reference budget; later facts or references were not recorded");
  }
  if (refs_budget_exceeded_) result_.references_complete = false;
  std::sort(result_.undeclared_prefixes.begin(), result_.undeclared_prefixes.end());
  result_.undeclared_prefixes.erase(std::unique(result_.undeclared_prefixes.begin(), result_.undeclared_prefixes.end()),
                                    result_.undeclared_prefixes.end());
  result_.stopped_by_budget = budget_stop_;
  result_.consumed = finished && !result_.fatal_message;
  result_.entity_unexpanded = entity_unexpanded_;
}

PartScanResult Scanner::run() {
  rels_expanded_ = ends_with_ci(part_, ".rels") && expand_doctype_entities(reader_.text()).has_value();
  entity_steps_ = limits_.max_xml_events;
  XmlEvent event;
  std::string error;
  std::uint64_t events = 0;
  bool finished = false;
  while (true) {
    if (!reader_.next(event, error)) {
      result_.fatal_message = error;
      break;
    }
    if (event.kind != XmlEventKind::Eof && events >= limits_.max_xml_events) {
      note(std::string(part_) + " has more than " + std::to_string(limits_.max_xml_events) +
           " XML events; the rest of the part was not checked");
      budget_stop_ = true;
      break;
    }
    Flow flow = Flow::Continue;
    const bool top = frames_.empty();
    switch (event.kind) {
      case XmlEventKind::Start: flow = on_tag(event, false); break;
      case XmlEventKind::Empty: flow = on_tag(event, true); break;
      case XmlEventKind::End: flow = on_end(); break;
      case XmlEventKind::Text:
        if (top && std::any_of(event.text.begin(), event.text.end(), [](char c) { return !is_xml_space(c); })) {
          flow = fatal(doc_seen_ ? "content after the document element" : "text before the document element");
        }
        break;
      case XmlEventKind::CData:
        if (top) flow = fatal("CDATA outside the document element");
        break;
      case XmlEventKind::Reference:
        if (top) flow = fatal(doc_seen_ ? "content after the document element" : "a reference before the document element");
        else flow = on_reference(event.name);
        break;
      case XmlEventKind::Doctype:
        if (doctype_seen_ || !top || doc_seen_) flow = fatal("unexpected DOCTYPE declaration");
        else on_doctype(event.text);
        break;
      case XmlEventKind::Comment:
      case XmlEventKind::Declaration:
      case XmlEventKind::ProcessingInstruction: break;
      case XmlEventKind::Eof: finished = true; break;
    }
    if (finished || flow == Flow::Stop) break;
    ++events;
  }
  finish_part(finished);
  return std::move(result_);
}

}  // namespace

PartScanResult scan_xml_part(std::string_view part_name, std::string_view text, std::uint8_t kind,
                             std::uint8_t kind_flags, ReportBuilder& report) {
  Scanner scanner(part_name, text, kind, kind_flags, report);
  return scanner.run();
}

std::optional<std::string> first_forbidden_character(std::string_view text) {
  // The text is valid UTF-8, so surrogates cannot occur: only control characters and
  // U+FFFE/U+FFFF (EF BF BE, EF BF BF) remain to look for.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  for (std::size_t i = 0; i < n; ++i) {
    // Eight bytes at a time while none is below 0x20 or equal to 0xEF.
    while (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      const std::uint64_t low = (w - kOnes * 0x20) & ~w & kHighs;
      const std::uint64_t x = w ^ (kOnes * 0xEF);
      const std::uint64_t ef = (x - kOnes) & ~x & kHighs;
      if (low | ef) break;
      i += 8;
    }
    if (i >= n) break;
    const unsigned char c = p[i];
    if (c >= 0x20 && c != 0xEF) continue;
    if (c < 0x20) {
      if (c == 0x9 || c == 0xA || c == 0xD) continue;
      return "character U+" + hex4(c);
    }
    if (i + 2 < n && p[i + 1] == 0xBF && (p[i + 2] == 0xBE || p[i + 2] == 0xBF)) {
      return "character U+" + hex4(p[i + 2] == 0xBE ? 0xFFFE : 0xFFFF);
    }
  }
  return std::nullopt;
}

}  // namespace penloom::validate
