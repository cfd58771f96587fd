// The property records' JSON forms, compiled once: every reader and writer of the family is
// instantiated here from the tables, and fills, whose two forms a table cannot say alone.
#include "json_props_tables.hpp"

namespace loom::wordmodel {

// The tagged object form of a fill (its alternatives live in this namespace, so its
// description must too).
using FillTagged = std::variant<FillSolid, Gradient>;
inline constexpr js::Alt fill_tagged_alts[] = {js::alt<FillTagged, 0>("solid"), js::alt<FillTagged, 1>("gradient")};
constexpr js::UnionDesc json_union(const FillTagged*) {
  return js::capital_names(js::internal<FillTagged>("Tagged", "type", fill_tagged_alts));
}

namespace {
struct AnyRgb {
  Rgb rgb;
};
struct AnyTagged {
  FillTagged tagged;
};
using AnyForm = std::variant<AnyRgb, AnyTagged>;

inline constexpr js::Alt any_form_alts[] = {js::newtype_alt<AnyForm, 0, &AnyRgb::rgb>("Rgb"),
                                            js::newtype_alt<AnyForm, 1, &AnyTagged::tagged>("Tagged")};
constexpr js::UnionDesc json_union(const AnyForm*) { return js::untagged<AnyForm>("AnyForm", any_form_alts); }
}  // namespace

bool FillCodec::read(js::In& in, Fill& v) {
  AnyForm any;
  if (!js::Codec<AnyForm>::read(in, any)) return false;
  if (auto* rgb = std::get_if<AnyRgb>(&any)) {
    v = Fill::solid(rgb->rgb, 0);
    return true;
  }
  auto& tagged = std::get<AnyTagged>(any).tagged;
  if (auto* s = std::get_if<FillSolid>(&tagged))
    v = Fill{*s};
  else
    v = Fill::gradient(std::move(std::get<Gradient>(tagged)));
  return true;
}

void FillCodec::write(js::Writer& w, const Fill& v) {
  if (const FillSolid* s = v.as_solid()) {
    if (s->transparency == 0) {
      RgbCodec::write(w, s->color);
      return;
    }
    w.begin_object();
    w.key("type");
    w.string("solid");
    js::write_members(w, *s);
    w.end_object();
    return;
  }
  // The gradient object: the tag, then the gradient's own members.
  const Gradient& g = *v.as_gradient();
  w.begin_object();
  w.key("type");
  w.string("gradient");
  js::write_members(w, g);
  w.end_object();
}

// Every field of the two property records is optional and left out when unset, so a record the
// writer would write as {} is an empty one.
bool ParaProps::is_empty() const { return js::all_left_out(*this); }
bool CharProps::is_empty() const { return js::all_left_out(*this); }

LOOM_JSON_DEFINE(GradStop)
LOOM_JSON_DEFINE(GradientLinear)
LOOM_JSON_DEFINE(GradientPath)
LOOM_JSON_DEFINE(GradientKind)
LOOM_JSON_DEFINE(Gradient)
LOOM_JSON_DEFINE(FillSolid)
LOOM_JSON_DEFINE(TabStop)
LOOM_JSON_DEFINE(Border)
LOOM_JSON_DEFINE(Borders)
LOOM_JSON_DEFINE(TextFrame)
LOOM_JSON_DEFINE(NumRef)
LOOM_JSON_DEFINE(NumChange)
LOOM_JSON_DEFINE(ParaProps)
LOOM_JSON_DEFINE(TextFillSolid)
LOOM_JSON_DEFINE(TextFillGradient)
LOOM_JSON_DEFINE(TextFill)
LOOM_JSON_DEFINE(TextOutline)
LOOM_JSON_DEFINE(Shadow)
LOOM_JSON_DEFINE(Glow)
LOOM_JSON_DEFINE(Reflection)
LOOM_JSON_DEFINE(TextEffects)
LOOM_JSON_DEFINE(TextWarp)
LOOM_JSON_DEFINE(Ligatures)
LOOM_JSON_DEFINE(EastAsianLayout)
LOOM_JSON_DEFINE(CharProps)
LOOM_JSON_DEFINE(TableFloat)
LOOM_JSON_DEFINE(TableLook)
LOOM_JSON_DEFINE(TableProps)
LOOM_JSON_DEFINE(RowProps)
LOOM_JSON_DEFINE(CellPicture)
LOOM_JSON_DEFINE(CellProps)
LOOM_JSON_DEFINE(Columns)
LOOM_JSON_DEFINE(HeaderSet)
LOOM_JSON_DEFINE(NoteProps)
LOOM_JSON_DEFINE(LineNumbering)
LOOM_JSON_DEFINE(DocGrid)
LOOM_JSON_DEFINE(SectionProps)
LOOM_JSON_DEFINE(LineSpacing)
LOOM_JSON_DEFINE(PropChange<ParaProps>)
LOOM_JSON_DEFINE(PropChange<CharProps>)
LOOM_JSON_DEFINE(PropChange<TableProps>)
LOOM_JSON_DEFINE(PropChange<RowProps>)
LOOM_JSON_DEFINE(PropChange<CellProps>)
LOOM_JSON_DEFINE(PropChange<SectionProps>)

}  // namespace loom::wordmodel
