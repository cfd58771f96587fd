// The story walk: characters through the piece table, their run properties from the CHPX and
// the piece modifiers, paragraph ends with the PAPX, and the field codes folded into their
// results (hyperlinks keep their target on the result's runs).
#include "loom/msdoc/story.hpp"

#include <algorithm>

#include "loom/base/log.hpp"
#include "loom/base/utf8.hpp"
#include "loom/msdoc/sprm.hpp"
#include "loom/msdoc/style_model.hpp"

namespace loom::msdoc {
namespace {

using wordmodel::CharProps;
using wordmodel::ParaProps;

constexpr uint32_t kMaxCp = 0xFFFFFFFF;
constexpr std::size_t kMaxFieldDepth = 64;
constexpr std::size_t kMaxInstructionBytes = 4096;

uint32_t add_sat(uint32_t a, uint32_t b) { return a > kMaxCp - b ? kMaxCp : a + b; }

struct RevisionMark {
  bool revised = false;
  uint16_t author = 0;
  uint32_t dttm = 0;
};

// sprmCPropRMark and sprmPPropRMark share their operand: count 7, the flag, author, DTTM.
void read_prop_rmark(std::span<const uint8_t> op, std::optional<RevisionMark>& mark) {
  if (op.size() < 8 || op[0] != 7) return;
  if (op[1] == 1) {
    mark = RevisionMark{true, static_cast<uint16_t>(op[2] | (op[3] << 8)),
                        static_cast<uint32_t>(op[4] | (op[5] << 8) | (op[6] << 16) | (static_cast<uint32_t>(op[7]) << 24))};
  } else if (op[1] == 0) {
    mark = RevisionMark{};
  }
}

// One character sprm of a CHPX or of a piece's modifier: 0x2A83 takes or drops the snapshot of the
// properties before a revision, the property revision marks are read, the rest are applied.
void char_sprm(CharProps& props, std::optional<CharProps>& snapshot, std::optional<RevisionMark>& mark,
               std::span<const uint8_t> op, uint16_t code, std::span<const std::string> fonts) {
  if (sprm_sgc(code) != 2) return;
  if (code == 0x2A83) {
    if (!op.empty() && op[0] != 0) snapshot = props;
    else snapshot.reset();
  } else if (code == 0xCA57 || code == 0xCA89) {
    read_prop_rmark(op, mark);
  } else {
    static const CharProps empty;
    apply_char_sprm(props, code, op, empty, fonts);
  }
}

// The one open field. Fields nested in its instruction only count depth, their characters go
// into the instruction. Fields nested in its result (the entries of a table of contents hold
// HYPERLINK and PAGEREF fields) give their results to it, not their codes: `inner` holds, per
// such field, whether its result has started.
struct OpenField {
  std::string instruction;
  bool result_started = false;
  uint32_t depth = 1;
  loom::Shared<wordmodel::CharProps> begin_props;
  uint32_t begin_cp = 0;
  std::string result;
  std::vector<wordmodel::Run> runs;
  std::vector<bool> inner;
  // Nested result fields past `kMaxFieldDepth`: their characters are dropped.
  uint32_t inner_overflow = 0;
  // Set once a paragraph ended inside the result: the field's start and the result so far went
  // into that paragraph, and the rest of the result is written where it stands.
  bool spilled = false;
  std::optional<std::string> link;
  // The last run properties met in a spilled hyperlink's result (held, so that their address
  // names them) and their linked form.
  std::optional<loom::Shared<CharProps>> link_source;
  loom::Shared<CharProps> linked;

  bool in_inner_instruction() const {
    return inner_overflow > 0 || std::find(inner.begin(), inner.end(), false) != inner.end();
  }
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trimmed(std::string_view t) {
  while (!t.empty() && is_space(t.front())) t.remove_prefix(1);
  while (!t.empty() && is_space(t.back())) t.remove_suffix(1);
  return std::string(t);
}

// Hyperlink target of a field instruction, the first quoted or bare argument after HYPERLINK.
std::optional<std::string> hyperlink_target(std::string_view code) {
  auto skip = [&] { while (!code.empty() && (code.front() == ' ' || code.front() == '\t')) code.remove_prefix(1); };
  skip();
  if (code.size() < 9) return std::nullopt;
  std::string head(code.substr(0, 9));
  std::transform(head.begin(), head.end(), head.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
  if (head != "HYPERLINK") return std::nullopt;
  code.remove_prefix(9);
  std::string anchor;
  while (true) {
    skip();
    if (code.empty()) break;
    if (code.front() == '\\') {
      const bool is_anchor = code.size() > 1 && code[1] == 'l';
      code.remove_prefix(std::min<std::size_t>(2, code.size()));
      skip();
      std::string arg;
      if (!code.empty() && code.front() == '"') {
        code.remove_prefix(1);
        const auto q = code.find('"');
        arg = std::string(code.substr(0, q));
        code.remove_prefix(q == std::string_view::npos ? code.size() : q + 1);
      }
      if (is_anchor) anchor = arg;
      continue;
    }
    std::string target;
    if (code.front() == '"') {
      code.remove_prefix(1);
      const auto q = code.find('"');
      target = std::string(code.substr(0, q));
      code.remove_prefix(q == std::string_view::npos ? code.size() : q + 1);
    } else {
      const auto sp = code.find_first_of(" \t");
      target = std::string(code.substr(0, sp));
      code.remove_prefix(sp == std::string_view::npos ? code.size() : sp);
    }
    if (!target.empty()) return target;
  }
  if (!anchor.empty()) return "#" + anchor;
  return std::nullopt;
}

// A phonetic guide that a legacy document keeps as a field without a result:
// EQ \* jc2 \* "Font:MS Mincho" \* hps10 \o\ad(\s\up 9(guide),base).
struct PhoneticGuide {
  std::string base, guide;
  wordmodel::RubyAlign align = wordmodel::RubyAlign::Center;
  std::optional<float> size, raise;  // points
};

bool ascii_ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

// A decimal number at the front of `t` (after spaces), consumed; none when there is no digit.
std::optional<uint32_t> take_number(std::string_view& t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  uint32_t v = 0;
  std::size_t i = 0;
  for (; i < t.size() && i < 6 && t[i] >= '0' && t[i] <= '9'; ++i) v = v * 10 + static_cast<uint32_t>(t[i] - '0');
  if (i == 0) return std::nullopt;
  t.remove_prefix(i);
  return v;
}

// The text of an equation argument: "\," "\(" "\)" "\\" stand for the character.
std::string eq_text(std::string_view t) {
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\\' && i + 1 < t.size() && (t[i + 1] == ',' || t[i + 1] == '(' || t[i + 1] == ')' || t[i + 1] == '\\')) ++i;
    out += t[i];
  }
  return trimmed(out);
}

// The arguments of the parenthesised list starting at `t[0] == '('`, split at top-level commas;
// none when the list does not close.
std::optional<std::vector<std::string_view>> eq_arguments(std::string_view t) {
  std::vector<std::string_view> args;
  int depth = 0;
  std::size_t start = 1;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '\\') {
      ++i;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) {
        args.push_back(t.substr(start, i - start));
        return args;
      }
    } else if (c == ',' && depth == 1) {
      args.push_back(t.substr(start, i - start));
      start = i + 1;
    }
  }
  return std::nullopt;
}

std::optional<PhoneticGuide> phonetic_guide(std::string_view instr) {
  if (instr.size() < 3 || !ascii_ieq(instr.substr(0, 2), "EQ") || (instr[2] != ' ' && instr[2] != '\\')) return std::nullopt;
  PhoneticGuide g;
  std::string_view t = instr.substr(2);
  // Switches up to the overstrike: "\* jcN" (alignment) and "\* hpsN" (guide size in half points).
  while (true) {
    const auto at = t.find('\\');
    if (at == std::string_view::npos) return std::nullopt;
    t.remove_prefix(at + 1);
    if (!t.empty() && t.front() == '*') {
      t.remove_prefix(1);
      while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
      if (t.size() > 2 && ascii_ieq(t.substr(0, 2), "jc")) {
        t.remove_prefix(2);
        if (auto v = take_number(t); v && *v <= 5) g.align = static_cast<wordmodel::RubyAlign>(*v);
      } else if (t.size() > 3 && ascii_ieq(t.substr(0, 3), "hps")) {
        t.remove_prefix(3);
        if (auto v = take_number(t); v && *v > 0) g.size = std::min(static_cast<float>(*v) / 2, 1584.0f);
      }
      continue;
    }
    if (!t.empty() && (t.front() == 'o' || t.front() == 'O')) break;
    return std::nullopt;
  }
  // "\o" and its options ("\ad", "\al" ...), then the argument list.
  t.remove_prefix(1);
  while (!t.empty() && t.front() != '(') {
    if (t.front() != '\\' && t.front() != ' ' && !((t.front() | 0x20) >= 'a' && (t.front() | 0x20) <= 'z')) return std::nullopt;
    t.remove_prefix(1);
  }
  const auto args = eq_arguments(t);
  if (!args || args->size() != 2) return std::nullopt;
  // The guide: "\s\up N(text)" raised N points, or plain text.
  std::string_view guide = (*args)[0];
  if (const auto up = guide.find("\\up"); up != std::string_view::npos) {
    std::string_view rest = guide.substr(up + 3);
    if (auto v = take_number(rest)) g.raise = std::min(static_cast<float>(*v), 1584.0f);
  }
  if (const auto open = guide.find('('); open != std::string_view::npos) {
    auto inner = eq_arguments(guide.substr(open));
    if (!inner || inner->size() != 1) return std::nullopt;
    g.guide = eq_text(inner->front());
  } else {
    g.guide = eq_text(guide);
  }
  g.base = eq_text((*args)[1]);
  return g;
}

class Walker {
 public:
  explicit Walker(const StoryInputs& in) : in_(in) {}

  std::vector<StoryParagraph> run(uint32_t first, uint32_t end);

 private:
  const StoryInputs& in_;
  std::vector<StoryParagraph> out_;
  // The paragraph under construction.
  std::string text_;
  std::vector<wordmodel::Run> runs_;
  std::vector<wordmodel::InlineObject> objects_;
  std::optional<uint64_t> last_generation_;
  // Run-properties cache.
  std::optional<std::size_t> piece_;
  ChpxAt chpx_{};
  bool have_chpx_ = false;
  const uint8_t* key_data_ = nullptr;
  std::size_t key_size_ = 0;
  uint16_t key_prm_ = 0;
  bool have_key_ = false;
  loom::Shared<CharProps> cached_;
  uint64_t generation_ = 0;
  std::optional<OpenField> field_;
  std::size_t next_bookmark_ = 0;

  std::optional<std::size_t> piece_of(uint32_t cp) const;
  uint32_t fc_in_piece(std::size_t piece, uint32_t cp) const;
  CharProps char_props(std::span<const uint8_t> chpx, uint16_t prm);
  void apply_piece_char_sprms(CharProps& props, const PiecePrm& prm, std::optional<CharProps>& snapshot,
                              std::optional<RevisionMark>& mark);
  void push(char32_t c, const loom::Shared<CharProps>& props, std::optional<uint64_t> generation, bool object = false);
  void push_text_char(char32_t c, uint32_t cp);
  void append(std::string_view bytes, const loom::Shared<CharProps>& props, std::optional<uint64_t> generation);
  void close_field();
  void phonetic(PhoneticGuide g, uint32_t cp);
  // A paragraph ends inside an open field's result: the field gives up its structure there.
  void spill_field();
  // The result runs of a hyperlink with its target on them (when the copy budget holds it).
  loom::Shared<CharProps> with_link(const loom::Shared<CharProps>& props, const std::string& target);
  // An object anchored by U+FFFC with the given run properties, in the paragraph even while a
  // field is open.
  void push_object(wordmodel::InlineObject object, const loom::Shared<CharProps>& props);
  // The full run properties of the character at `cp`, as for text.
  loom::Shared<CharProps> props_at(uint32_t cp);
  void picture(uint32_t cp);
  // Only the revision marks of the character at `cp`.
  loom::Shared<CharProps> revision_props(uint32_t cp) {
    const auto piece = piece_of(cp);
    const uint32_t fc = fc_at_cp(*in_.pieces, cp).value_or(0);
    const PiecePrm prm = PiecePrm::from(piece ? in_.pieces->pieces[*piece].prm : 0, *in_.pieces);
    CharProps props;
    in_.revisions->apply_run_revisions(props, chpx_at_fc(*in_.chpx, in_.word_document, fc).grpprl, prm);
    return props;
  }
  bool end_paragraph(uint32_t cp, uint8_t ending);
  void field_char(uint8_t c, uint32_t cp);
  // Text after the last paragraph end becomes a paragraph of its own.
  std::vector<StoryParagraph>& finish(uint32_t stop) {
    // A field whose result already went into the paragraphs ends with the story.
    if (field_ && field_->spilled && !field_->link) {
      const auto props = field_->begin_props;
      field_.reset();
      if (!text_.empty() || out_.empty()) {
        push_object(wordmodel::ObjFieldEnd{}, props);
      } else {
        wordmodel::Paragraph& last = out_.back().paragraph;
        last.text += wordmodel::kObjectMarker;
        last.runs.push_back(wordmodel::Run{wordmodel::kObjectMarker.size(), props});
        last.objects.push_back(wordmodel::ObjFieldEnd{});
      }
    }
    if (!text_.empty()) {
      StoryParagraph sp;
      sp.paragraph.text = std::move(text_);
      sp.paragraph.runs = std::move(runs_);
      sp.paragraph.objects = std::move(objects_);
      sp.end_cp = stop;
      out_.push_back(std::move(sp));
      text_.clear();
      runs_.clear();
      objects_.clear();
    }
    return out_;
  }
};

std::optional<std::size_t> Walker::piece_of(uint32_t cp) const {
  const auto& cps = in_.pieces->cps;
  if (cps.size() < 2 || cp < cps.front() || cp >= cps.back()) return std::nullopt;
  const auto it = std::upper_bound(cps.begin(), cps.end(), cp);
  return static_cast<std::size_t>(it - cps.begin()) - 1;
}

uint32_t Walker::fc_in_piece(std::size_t piece, uint32_t cp) const {
  return loom::msdoc::fc_in_piece(*in_.pieces, piece, cp).value_or(0);
}

void Walker::apply_piece_char_sprms(CharProps& props, const PiecePrm& prm, std::optional<CharProps>& snapshot,
                                    std::optional<RevisionMark>& mark) {
  auto visit = [&](std::span<const uint8_t> op, uint16_t code) { char_sprm(props, snapshot, mark, op, code, in_.fonts); };
  if (prm.kind == PiecePrm::Kind::Prm1 && prm.grpprl) {
    if (charge_copy(*in_.copies, prm.grpprl->size(), LossNote::PartialFormatting)) sprm_walk(*prm.grpprl, visit);
  } else if (prm.kind == PiecePrm::Kind::Prm0) {
    if (auto code = prm0_sprm(prm.isprm)) {
      const uint8_t val = prm.val;
      visit(std::span<const uint8_t>(&val, 1), *code);
    }
  }
}

CharProps Walker::char_props(std::span<const uint8_t> chpx, uint16_t prm_value) {
  CharProps props;
  std::optional<CharProps> snapshot;
  std::optional<RevisionMark> mark;
  sprm_walk(chpx, [&](std::span<const uint8_t> op, uint16_t code) { char_sprm(props, snapshot, mark, op, code, in_.fonts); });
  const PiecePrm prm = PiecePrm::from(prm_value, *in_.pieces);
  apply_piece_char_sprms(props, prm, snapshot, mark);
  in_.revisions->apply_run_revisions(props, chpx, prm);
  if (snapshot && mark && mark->revised) {
    if (auto id = in_.revisions->revision_id(RevisionKind::Format, mark->author, mark->dttm)) {
      CharProps old = std::move(*snapshot);
      old.ins.reset();
      old.del.reset();
      old.link = nullptr;
      old.fmtChange = nullptr;
      props.fmtChange = wordmodel::PropChange<CharProps>{*id, std::move(old)};
    }
  }
  return props;
}

void Walker::push(char32_t c, const loom::Shared<CharProps>& props, std::optional<uint64_t> generation, bool object) {
  std::string bytes;
  utf8::append(bytes, c);
  if (field_ && !object) {
    OpenField& f = *field_;
    if (!f.result_started) {
      if (f.instruction.size() < kMaxInstructionBytes) f.instruction += bytes;
    } else if (f.in_inner_instruction()) {
      // The code of a field nested in the result: not part of the text.
    } else if (f.spilled) {
      if (!f.link) return append(bytes, props, generation);
      if (!f.link_source || &f.link_source->get() != &props.get()) {
        f.link_source = props;
        f.linked = with_link(props, *f.link);
      }
      append(bytes, f.linked, std::nullopt);
    } else {
      if (!f.runs.empty() && f.runs.back().props.get() == props.get()) f.runs.back().len += bytes.size();
      else f.runs.push_back(wordmodel::Run{bytes.size(), props});
      f.result += bytes;
    }
    return;
  }
  append(bytes, props, generation);
}

void Walker::append(std::string_view bytes, const loom::Shared<CharProps>& props, std::optional<uint64_t> generation) {
  if (!runs_.empty() && ((generation && last_generation_ == generation) || runs_.back().props.get() == props.get())) {
    runs_.back().len += bytes.size();
  } else {
    runs_.push_back(wordmodel::Run{bytes.size(), props});
  }
  text_ += bytes;
  last_generation_ = generation;
}

void Walker::push_text_char(char32_t c, uint32_t cp) {
  if (!piece_ || in_.pieces->cps[*piece_] > cp || in_.pieces->cps[*piece_ + 1] <= cp) piece_ = piece_of(cp);
  const uint32_t fc = piece_ ? fc_in_piece(*piece_, cp) : 0;
  const uint16_t prm = piece_ ? in_.pieces->pieces[*piece_].prm : 0;
  if (!have_chpx_ || fc < chpx_.fc_first || fc >= chpx_.fc_lim) {
    chpx_ = chpx_at_fc(*in_.chpx, in_.word_document, fc);
    have_chpx_ = true;
  }
  if (!have_key_ || key_data_ != chpx_.grpprl.data() || key_size_ != chpx_.grpprl.size() || key_prm_ != prm) {
    cached_ = char_props(chpx_.grpprl, prm);
    key_data_ = chpx_.grpprl.data();
    key_size_ = chpx_.grpprl.size();
    key_prm_ = prm;
    have_key_ = true;
    ++generation_;
    // An answer that holds for this FC only must not be reused for the next one.
    if (chpx_.fc_lim <= chpx_.fc_first) have_chpx_ = false;
  }
  if (c == U'(') {
    std::optional<std::pair<uint16_t, uint16_t>> symbol;
    sprm_walk(chpx_.grpprl, [&](std::span<const uint8_t> op, uint16_t code) {
      if (!symbol && code == 0x6A09 && op.size() >= 4)
        symbol = std::pair<uint16_t, uint16_t>(static_cast<uint16_t>(op[0] | (op[1] << 8)), static_cast<uint16_t>(op[2] | (op[3] << 8)));
    });
    if (symbol) {
      CharProps props = cached_.get();
      if (symbol->first < in_.fonts.size()) props.font = in_.fonts[symbol->first];
      const char32_t x = symbol->second >= 0xD800 && symbol->second <= 0xDFFF ? U'(' : symbol->second;
      push(x, loom::Shared<CharProps>(std::move(props)), std::nullopt);
      return;
    }
  }
  push(c, cached_, generation_);
}

void Walker::push_object(wordmodel::InlineObject object, const loom::Shared<CharProps>& props) {
  push(0xFFFC, props, std::nullopt, true);
  objects_.push_back(std::move(object));
}

loom::Shared<CharProps> Walker::props_at(uint32_t cp) {
  const auto piece = piece_of(cp);
  const uint32_t fc = fc_at_cp(*in_.pieces, cp).value_or(0);
  const uint16_t prm = piece ? in_.pieces->pieces[*piece].prm : 0;
  return char_props(chpx_at_fc(*in_.chpx, in_.word_document, fc).grpprl, prm);
}

void Walker::picture(uint32_t cp) {
  const uint32_t fc = fc_at_cp(*in_.pieces, cp).value_or(0);
  const ChpxAt chpx = chpx_at_fc(*in_.chpx, in_.word_document, fc);
  std::optional<uint32_t> location;
  sprm_walk(chpx.grpprl, [&](std::span<const uint8_t> op, uint16_t code) {
    if (location || code != 0x6A03 || op.size() < 4) return;
    location = static_cast<uint32_t>(op[0] | (op[1] << 8) | (op[2] << 16) | (static_cast<uint32_t>(op[3]) << 24));
  });
  std::optional<InlinePicture> pic;
  if (location && in_.media) pic = in_.media->inline_picture_at(in_.data, *location);
  if (!pic) {
    if (in_.media) {
      if (in_.media->dropped_warnings <= 9 && log::enabled(log::Level::Warn))
        log::warn("loom_doc_binary::media", "docbin: picture at CP " + std::to_string(cp) +
                                                " could not be read (or a picture cap was reached) and was dropped");
      if (in_.media->dropped_warnings != UINT64_MAX) ++in_.media->dropped_warnings;
    }
    return;
  }
  wordmodel::ObjImage image;
  image.media = pic->media_name;
  image.w = pic->width_pt;
  image.h = pic->height_pt;
  std::copy(std::begin(pic->crop), std::end(pic->crop), image.crop.begin());
  if (charge_copy(*in_.copies, pic->alt_text.size(), LossNote::AltTextDropped)) image.alt = pic->alt_text;
  push_object(std::move(image), props_at(cp));
}

void Walker::field_char(uint8_t c, uint32_t cp) {
  if (c == 0x13) {
    if (!field_) {
      field_.emplace();
      field_->begin_props = revision_props(cp);
      field_->begin_cp = cp;
    } else if (field_->depth != UINT32_MAX) {
      ++field_->depth;
      if (field_->result_started) {
        if (field_->inner.size() < kMaxFieldDepth && field_->inner_overflow == 0) field_->inner.push_back(false);
        else ++field_->inner_overflow;
      }
    }
  } else if (c == 0x14) {
    if (!field_) return;
    if (field_->depth == 1 && !field_->result_started) field_->result_started = true;
    else if (field_->result_started && field_->inner_overflow == 0 && !field_->inner.empty()) field_->inner.back() = true;
  } else if (field_) {
    if (field_->depth > 1) {
      --field_->depth;
      if (field_->inner_overflow > 0) --field_->inner_overflow;
      else if (!field_->inner.empty()) field_->inner.pop_back();
    } else {
      close_field();
    }
  }
}

loom::Shared<CharProps> Walker::with_link(const loom::Shared<CharProps>& props, const std::string& target) {
  if (!charge_copy(*in_.copies, target.size(), LossNote::LinkDropped)) return props;
  CharProps linked = props.get();
  linked.link = target;
  return linked;
}

void Walker::spill_field() {
  OpenField& f = *field_;
  if (f.spilled || !f.result_started || f.in_inner_instruction()) return;
  f.spilled = true;
  std::string instr = trimmed(f.instruction);
  f.link = hyperlink_target(instr);
  if (!f.link) push_object(wordmodel::ObjFieldStart{std::move(instr)}, f.begin_props);
  std::size_t at = 0;
  for (auto& run : f.runs) {
    if (at >= f.result.size()) break;
    const std::size_t len = std::min<std::size_t>(run.len, f.result.size() - at);
    append(std::string_view(f.result).substr(at, len), f.link ? with_link(run.props, *f.link) : run.props, std::nullopt);
    at += len;
  }
  f.result.clear();
  f.runs.clear();
}

void Walker::phonetic(PhoneticGuide g, uint32_t cp) {
  if (g.base.empty()) return;
  loom::Shared<CharProps> props = props_at(cp);
  if (g.guide.empty()) return append(g.base, props, std::nullopt);
  wordmodel::ObjRuby ruby;
  ruby.base = std::move(g.base);
  ruby.ruby = std::move(g.guide);
  ruby.align = g.align;
  ruby.base_size = std::min(props.get().size.value_or(10.0f), 1584.0f);
  ruby.size = g.size.value_or(std::max(ruby.base_size / 2, 1.0f));
  ruby.raise = g.raise.value_or(std::min(0.2f * ruby.size + 0.8f * std::max(ruby.base_size, ruby.size), 1584.0f));
  push_object(std::move(ruby), props);
}

void Walker::close_field() {
  OpenField f = std::move(*field_);
  field_.reset();
  if (f.spilled) {
    if (!f.link) push_object(wordmodel::ObjFieldEnd{}, f.begin_props);
    return;
  }
  std::string instr = trimmed(f.instruction);
  const auto target = hyperlink_target(instr);
  if (!target && !f.result_started) {
    // A phonetic guide without a result: its base text would be lost with the field.
    if (auto guide = phonetic_guide(instr)) return phonetic(std::move(*guide), f.begin_cp);
  }
  if (!target) {
    wordmodel::ObjField field;
    field.instr = std::move(instr);
    field.result = std::move(f.result);
    push_object(std::move(field), f.begin_props);
    return;
  }
  std::size_t at = 0;
  for (auto& run : f.runs) {
    if (at >= f.result.size()) break;
    const std::size_t len = std::min<std::size_t>(run.len, f.result.size() - at);
    append(std::string_view(f.result).substr(at, len), with_link(run.props, *target), std::nullopt);
    at += len;
  }
}

bool Walker::end_paragraph(uint32_t cp, uint8_t ending) {
  if (!count_paragraph(*in_.paragraphs)) return false;
  if (field_) spill_field();
  const uint32_t fc = fc_at_cp(*in_.pieces, cp).value_or(0);
  const PapxAt papx = papx_at_fc(*in_.papx, in_.word_document, fc);
  std::vector<uint8_t> sprms(papx.grpprl.begin(), papx.grpprl.end());
  const auto piece = piece_of(cp);
  const uint16_t prm_value = piece ? in_.pieces->pieces[*piece].prm : 0;
  const PiecePrm prm = PiecePrm::from(prm_value, *in_.pieces);
  if (prm.kind == PiecePrm::Kind::Prm1 && prm.grpprl) {
    if (charge_copy(*in_.copies, prm.grpprl->size(), LossNote::PartialFormatting)) {
      // The walk hands each operand with its size byte, so code and operand rebuild the sprm.
      sprm_walk(*prm.grpprl, [&](std::span<const uint8_t> op, uint16_t code) {
        const uint8_t sgc = sprm_sgc(code);
        if (sgc != 1 && sgc != 5) return;
        sprms.push_back(static_cast<uint8_t>(code));
        sprms.push_back(static_cast<uint8_t>(code >> 8));
        sprms.insert(sprms.end(), op.begin(), op.end());
      });
    }
  } else if (prm.kind == PiecePrm::Kind::Prm0) {
    if (auto code = prm0_sprm(prm.isprm); code && ((*code >> 10) & 3) == 1) {
      sprms.push_back(static_cast<uint8_t>(*code));
      sprms.push_back(static_cast<uint8_t>(*code >> 8));
      sprms.push_back(prm.val);
    }
  }

  ParaProps props;
  if (papx.istd < in_.styles.size() && !in_.styles[papx.istd].name.empty())
    props.style = style_display_name(in_.styles[papx.istd].name);

  std::optional<ParagraphTableInfo> table = read_paragraph_table_info(sprms, in_.revisions);
  table->cell_end = ending == 0x07;
  if (!(ending == 0x07 || table->in_table || table->row_end)) table.reset();

  int32_t ilfo = 0;
  uint8_t ilvl = 0;
  std::optional<ParaProps> snapshot;
  std::optional<RevisionMark> mark;
  auto numbering_of = [&]() -> std::optional<wordmodel::NumRef> {
    if ((ilfo >= 1 && ilfo <= 2046) || (ilfo <= -1 && ilfo >= -2046))
      return wordmodel::NumRef{static_cast<uint32_t>(ilfo < 0 ? -ilfo : ilfo), ilvl};
    return std::nullopt;
  };
  sprm_walk(sprms, [&](std::span<const uint8_t> op, uint16_t code) {
    if (code == 0x260A) {
      if (!op.empty()) ilvl = std::min<uint8_t>(op[0], 8);
    } else if (code == 0x460B) {
      ilfo = op.size() >= 2 ? static_cast<int16_t>(op[0] | (op[1] << 8)) : 0;
    } else if (code == 0x2664) {
      if (!op.empty() && op[0] != 0) {
        snapshot = props;
        if (auto n = numbering_of()) snapshot->numbering = *n;
      } else {
        snapshot.reset();
      }
    } else if (code == 0xC63F || code == 0xC66F) {
      read_prop_rmark(op, mark);
    } else if (sprm_sgc(code) == 1) {
      apply_para_sprm(props, code, op);
    }
  });
  if (auto n = numbering_of()) props.numbering = *n;
  if (snapshot && mark && mark->revised) {
    if (auto id = in_.revisions->revision_id(RevisionKind::Format, mark->author, mark->dttm)) {
      ParaProps old = std::move(*snapshot);
      old.numChange = nullptr;
      old.fmtChange = nullptr;
      props.fmtChange = wordmodel::PropChange<ParaProps>{*id, std::move(old)};
    }
  }

  const ChpxAt chpx = chpx_at_fc(*in_.chpx, in_.word_document, fc);
  CharProps mark_props = char_props(chpx.grpprl, prm_value);

  StoryParagraph sp;
  sp.paragraph.text = std::move(text_);
  sp.paragraph.runs = std::move(runs_);
  sp.paragraph.objects = std::move(objects_);
  sp.paragraph.props = std::move(props);
  sp.paragraph.mark = std::move(mark_props);
  sp.table = std::move(table);
  sp.end_cp = add_sat(cp, 1);
  out_.push_back(std::move(sp));
  text_.clear();
  runs_.clear();
  objects_.clear();
  last_generation_.reset();
  return true;
}

std::vector<StoryParagraph> Walker::run(uint32_t first, uint32_t end) {
  const uint32_t last = in_.pieces->cps.empty() ? 0 : in_.pieces->cps.back();
  const uint32_t stop = std::min(end, last);
  uint32_t cp = first;
  while (cp < stop) {
    while (next_bookmark_ < in_.bookmarks.size() && in_.bookmarks[next_bookmark_].cp <= cp) {
      const BookmarkEvent& e = in_.bookmarks[next_bookmark_++];
      if (e.kind == BookmarkEvent::Kind::Start) push_object(wordmodel::ObjBookmarkStart{e.name}, CharProps{});
      else push_object(wordmodel::ObjBookmarkEnd{e.name}, CharProps{});
    }
    const CharAt at = char_at_cp(*in_.pieces, in_.word_document, cp);
    const auto* ch = std::get_if<CharAt::Char>(&at.result);
    if (!ch) {
      const auto next = std::get<CharAt::Gap>(at.result).next_cp;
      if (!next || *next <= cp) break;
      cp = *next;
      continue;
    }
    if (!take_character(*in_.characters)) break;
    const char32_t c = ch->value;
    const uint32_t next = add_sat(cp, ch->width);
    switch (c) {
      case 0x07:
      case 0x0D:
        if (!end_paragraph(cp, static_cast<uint8_t>(c))) return finish(stop);
        break;
      case 0x0C:
        if (std::binary_search(in_.section_ends.begin(), in_.section_ends.end(), add_sat(cp, 1))) {
          if (!end_paragraph(cp, 0x0C)) return finish(stop);
        } else {
          push_text_char(0x0C, cp);
        }
        break;
      case 0x01:
        picture(cp);
        break;
      case 0x02: {
        auto it = std::lower_bound(in_.note_refs.begin(), in_.note_refs.end(), cp,
                                   [](const NoteRef& r, uint32_t at) { return r.cp < at; });
        if (it != in_.note_refs.end() && it->cp == cp) {
          wordmodel::ObjNoteRef ref;
          ref.kind = it->kind == 0 ? wordmodel::NoteKind::Footnote : wordmodel::NoteKind::Endnote;
          ref.id = it->part;
          push_object(std::move(ref), revision_props(cp));
        }
        break;
      }
      case 0x08: {
        auto it = std::lower_bound(in_.drawn.begin(), in_.drawn.end(), cp,
                                   [](const AnchoredObject& o, uint32_t at) { return o.cp < at; });
        for (; it != in_.drawn.end() && it->cp == cp; ++it) {
          if (!charge_copy(*in_.copies, shape_copy_cost(it->object), LossNote::ShapeDropped)) continue;
          push_object(it->object, revision_props(cp));
        }
        break;
      }
      case 0x09:
      case 0x0E:
        push_text_char(c, cp);
        break;
      case 0x0B:
        push_text_char(0x0A, cp);
        break;
      case 0x13:
      case 0x14:
      case 0x15:
        field_char(static_cast<uint8_t>(c), cp);
        break;
      case 0x1E:
        push_text_char(0x2011, cp);
        break;
      case 0x1F:
        push_text_char(0x00AD, cp);
        break;
      default:
        if (c >= 0x20) push_text_char(c, cp);
        break;
    }
    cp = next;
  }
  return finish(stop);
}

}  // namespace

uint64_t shape_copy_cost(const wordmodel::InlineObject& object) {
  uint64_t cost = 376;
  auto add = [&](uint64_t n) { cost = n > UINT64_MAX - cost ? UINT64_MAX : cost + n; };
  if (const auto* image = object.get_if<wordmodel::ObjImage>()) add(image->alt.size());
  if (const auto* group = object.get_if<wordmodel::ObjGroup>())
    for (const auto& child : group->children) add(shape_copy_cost(child.obj));
  return cost;
}

std::optional<uint16_t> prm0_sprm(uint8_t isprm) {
  switch (isprm) {
    case 0x05: return 0x2461;
    case 0x07: return 0x2405;
    case 0x08: return 0x2406;
    case 0x09: return 0x2407;
    case 0x41: return 0x0800;
    case 0x42: return 0x0801;
    case 0x4D: return 0x2A0C;
    case 0x55: return 0x0835;
    case 0x56: return 0x0836;
    case 0x57: return 0x0837;
    case 0x58: return 0x0838;
    case 0x59: return 0x0839;
    case 0x5A: return 0x083A;
    case 0x5B: return 0x083B;
    case 0x5C: return 0x083C;
    case 0x5E: return 0x2A3E;
    case 0x62: return 0x2A42;
    case 0x74: return 0x0854;
    case 0x75: return 0x0855;
    case 0x78: return 0x2640;
    default: return std::nullopt;
  }
}

std::vector<StoryParagraph> build_story_paragraphs(const StoryInputs& in, uint32_t first, uint32_t end) {
  Walker walker(in);
  return std::move(walker.run(first, end));
}

}  // namespace loom::msdoc
