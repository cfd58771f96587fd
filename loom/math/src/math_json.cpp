// The descriptor tables of the equation tree's JSON form, all in one place.

#include <cmath>

#include "loom/json/reader.hpp"
#include "loom/json/record.hpp"
#include "loom/math/color.hpp"
#include "loom/math/json.hpp"

namespace loom::math {

namespace js = loom::json;

namespace {

// An indent that is not a number reads as the default.
struct IndentCodec {
  static bool read(js::In& in, float& v) {
    std::optional<float> x;
    if (!js::Codec<std::optional<float>>::read(in, x)) return false;
    v = x.value_or(72.0f);
    return true;
  }
  static void write(js::Writer& w, float v) { w.f32(v); }
};

// A run's colour as the documents give colours: three integers, or six hex digits with or
// without "#"; null is no colour.
constexpr std::string_view kRgbExpected = "`[r, g, b]`, `RRGGBB` or `#RRGGBB`";
struct RunColorCodec {
  static bool read(js::In& in, std::optional<Rgb>& v) {
    const js::Peek k = js::peek_kind(in);
    if (k == js::Peek::null) return js::Codec<std::optional<Rgb>>::read(in, v);
    if (k == js::Peek::array) {
      Rgb a{};
      if (!js::Codec<Rgb>::read(in, a)) return false;
      v = a;
      return true;
    }
    if (k == js::Peek::string) {
      std::string s;
      if (!js::read_string(in, s)) return false;
      if (auto rgb = parse_hex_rgb(s)) {
        v = *rgb;
        return true;
      }
      return in.fail(js::invalid_value(js::Found::string(s), kRgbExpected));
    }
    return js::fail_invalid_type(in, kRgbExpected);
  }
  static void write(js::Writer& w, const std::optional<Rgb>& v) { js::Codec<std::optional<Rgb>>::write(w, v); }
};

}  // namespace

// ---- runs
inline constexpr js::Field mrun_json[] = {
    js::field<&MRun::text>("text", js::req),     js::field<&MRun::sty>("sty", js::opt),
    js::field<&MRun::scr>("scr", js::skip_default), js::field<&MRun::nor>("nor", js::skip_false),
    js::field<&MRun::lit>("lit", js::skip_false), js::field<&MRun::size>("size", js::opt),
    js::field<&MRun::color, RunColorCodec>("color", js::opt),   js::field<&MRun::font>("font", js::opt),
    js::field<&MRun::brk>("brk", js::opt)};
constexpr js::RecordDesc json_record(const MRun*) { return js::record("MRun", mrun_json); }

// ---- structures: every key always written
inline constexpr js::Field frac_json[] = {js::field<&MFrac::kind>("kind"), js::field<&MFrac::num>("num", js::req),
                                          js::field<&MFrac::den>("den", js::req)};
constexpr js::RecordDesc json_record(const MFrac*) { return js::record("Frac", frac_json); }

inline constexpr js::Field script_json[] = {
    js::field<&MScript::kind>("kind", js::req), js::field<&MScript::base>("base", js::req),
    js::field<&MScript::sub>("sub"), js::field<&MScript::sup>("sup")};
constexpr js::RecordDesc json_record(const MScript*) { return js::record("Script", script_json); }

inline constexpr js::Field rad_json[] = {js::field<&MRad::deg>("deg"), js::field<&MRad::deg_hide>("deg_hide"),
                                         js::field<&MRad::e>("e", js::req)};
constexpr js::RecordDesc json_record(const MRad*) { return js::record("Rad", rad_json); }

inline constexpr js::Field nary_json[] = {
    js::field<&MNary::chr>("chr", js::req),    js::field<&MNary::lim_loc>("lim_loc"),
    js::field<&MNary::grow>("grow"),           js::field<&MNary::sub_hide>("sub_hide"),
    js::field<&MNary::sup_hide>("sup_hide"),   js::field<&MNary::sub>("sub"),
    js::field<&MNary::sup>("sup"),             js::field<&MNary::e>("e", js::req)};
constexpr js::RecordDesc json_record(const MNary*) { return js::record("Nary", nary_json); }

// Absent delimiter characters read as none (the record's own defaults are the Office Math ones).
void delim_init(void* rec) {
  auto* d = static_cast<MDelim*>(rec);
  *d = MDelim{};
  d->beg.reset();
  d->end.reset();
}
inline constexpr js::Field delim_json[] = {
    js::field<&MDelim::beg>("beg"),   js::field<&MDelim::end>("end"),
    js::field<&MDelim::sep>("sep"),   js::field<&MDelim::grow>("grow"),
    js::field<&MDelim::shp_match>("shp_match"), js::field<&MDelim::elems>("elems", js::req)};
constexpr js::RecordDesc json_record(const MDelim*) { return js::record("Delim", delim_json, &delim_init); }

inline constexpr js::Field func_json[] = {js::field<&MFunc::name>("name", js::req),
                                          js::field<&MFunc::e>("e", js::req)};
constexpr js::RecordDesc json_record(const MFunc*) { return js::record("Func", func_json); }

inline constexpr js::Field lim_json[] = {js::field<&MLim::upper>("upper", js::req), js::field<&MLim::e>("e", js::req),
                                         js::field<&MLim::lim>("lim", js::req)};
constexpr js::RecordDesc json_record(const MLim*) { return js::record("Lim", lim_json); }

inline constexpr js::Field acc_json[] = {js::field<&MAcc::chr>("chr", js::req), js::field<&MAcc::e>("e", js::req)};
constexpr js::RecordDesc json_record(const MAcc*) { return js::record("Acc", acc_json); }

inline constexpr js::Field bar_json[] = {js::field<&MBar::top>("top", js::req), js::field<&MBar::e>("e", js::req)};
constexpr js::RecordDesc json_record(const MBar*) { return js::record("Bar", bar_json); }

inline constexpr js::Field border_box_json[] = {js::field<&MBorderBox::hide>("hide"),
                                                js::field<&MBorderBox::strike>("strike"),
                                                js::field<&MBorderBox::e>("e", js::req)};
constexpr js::RecordDesc json_record(const MBorderBox*) { return js::record("BorderBox", border_box_json); }

inline constexpr js::Field boxed_json[] = {js::field<&MBoxed::e>("e", js::req)};
constexpr js::RecordDesc json_record(const MBoxed*) { return js::record("Boxed", boxed_json); }

inline constexpr js::Field group_chr_json[] = {js::field<&MGroupChr::chr>("chr", js::req),
                                               js::field<&MGroupChr::top>("top", js::req),
                                               js::field<&MGroupChr::e>("e", js::req)};
constexpr js::RecordDesc json_record(const MGroupChr*) { return js::record("GroupChr", group_chr_json); }

inline constexpr js::Field eq_arr_json[] = {js::field<&MEqArr::rows>("rows", js::req)};
constexpr js::RecordDesc json_record(const MEqArr*) { return js::record("EqArr", eq_arr_json); }

inline constexpr js::Field matrix_json[] = {js::field<&MMatrix::rows>("rows", js::req),
                                            js::field<&MMatrix::col_jc>("col_jc")};
constexpr js::RecordDesc json_record(const MMatrix*) { return js::record("Matrix", matrix_json); }

inline constexpr js::Field phant_json[] = {
    js::field<&MPhant::show>("show"),         js::field<&MPhant::zero_wid>("zero_wid"),
    js::field<&MPhant::zero_asc>("zero_asc"), js::field<&MPhant::zero_desc>("zero_desc"),
    js::field<&MPhant::e>("e", js::req)};
constexpr js::RecordDesc json_record(const MPhant*) { return js::record("Phant", phant_json); }

// ---- the node union: {"t": tag, fields...}; a run's messages name its record, `MRun`
inline constexpr js::Alt mnode_alts[] = {
    js::names_record(js::alt<MNodeBase, 0>("run")),      js::alt<MNodeBase, 1>("frac"),     js::alt<MNodeBase, 2>("script"),
    js::alt<MNodeBase, 3>("rad"),      js::alt<MNodeBase, 4>("nary"),     js::alt<MNodeBase, 5>("delim"),
    js::alt<MNodeBase, 6>("func"),     js::alt<MNodeBase, 7>("lim"),      js::alt<MNodeBase, 8>("acc"),
    js::alt<MNodeBase, 9>("bar"),      js::alt<MNodeBase, 10>("borderBox"), js::alt<MNodeBase, 11>("boxed"),
    js::alt<MNodeBase, 12>("groupChr"), js::alt<MNodeBase, 13>("eqArr"),  js::alt<MNodeBase, 14>("matrix"),
    js::alt<MNodeBase, 15>("phant")};
constexpr js::UnionDesc mnode_union = js::capital_names(js::internal<MNodeBase>("MNode", "t", mnode_alts));

bool MNodeJsonCodec::read(js::In& in, MNode& v) { return js::read_union(in, &v.base(), mnode_union); }
void MNodeJsonCodec::write(js::Writer& w, const MNode& v) { js::write_union(w, &v.base(), mnode_union); }

// ---- the equation and the settings
inline constexpr js::Field math_json[] = {
    js::field<&Math::nodes>("nodes", js::skip_empty), js::field<&Math::omml>("omml", js::skip_empty),
    js::field<&Math::jc>("jc", js::skip_default), js::field<&Math::linear>("linear", js::skip_false)};
const js::RecordDesc& math_desc() {
  static const js::RecordDesc d = js::with_key_table(js::record("Math", math_json));
  return d;
}
// An equation's tree is bounded by its own depth budget, which needs up to four JSON levels a
// tree level (a matrix's rows, row and cell): it is read on a fresh nesting budget, so that an
// equation reads back the same in a table cell of a text box in a note as at the top.
bool MathJsonCodec::read(js::In& in, Math& v) {
  js::FreshNestingBudget own_budget(in);
  return js::read_record(in, &v, math_desc());
}
void MathJsonCodec::write(js::Writer& w, const Math& v) { js::write_record(w, &v, math_desc()); }

inline constexpr js::Field math_props_json[] = {
    js::field<&MathProps::brkBin>("brkBin"), js::field<&MathProps::brkBinSub>("brkBinSub"),
    js::field<&MathProps::wrapIndent, IndentCodec>("wrapIndent"), js::field<&MathProps::wrapRight>("wrapRight")};
const js::RecordDesc& math_props_desc() {
  static const js::RecordDesc d = js::with_key_table(js::record("MathProps", math_props_json));
  return d;
}
bool MathPropsJsonCodec::read(js::In& in, MathProps& v) { return js::read_record(in, &v, math_props_desc()); }
void MathPropsJsonCodec::write(js::Writer& w, const MathProps& v) { js::write_record(w, &v, math_props_desc()); }

}  // namespace loom::math
