// Overlay, reduction and copies of the paragraph and character property records.
#include "loom/wordmodel/char_props.hpp"
#include "loom/wordmodel/char_props_overlay.hpp"
#include "loom/wordmodel/para_props.hpp"
#include "loom/wordmodel/props_keys.hpp"

namespace loom::wordmodel {

CharProps::CharProps(const CharProps&) = default;
CharProps::CharProps(CharProps&&) noexcept = default;
CharProps& CharProps::operator=(const CharProps&) = default;
CharProps& CharProps::operator=(CharProps&&) noexcept = default;
CharProps::~CharProps() = default;
bool operator==(const CharProps&, const CharProps&) = default;

ParaProps::ParaProps(const ParaProps&) = default;
ParaProps::ParaProps(ParaProps&&) noexcept = default;
ParaProps& ParaProps::operator=(const ParaProps&) = default;
ParaProps& ParaProps::operator=(ParaProps&&) noexcept = default;
ParaProps::~ParaProps() = default;
bool operator==(const ParaProps&, const ParaProps&) = default;

namespace {
// Fields are std::optional or a boxed `Owned`: both test as bool when set.
template <class F> void take(F& dst, const F& src) {
  if (src) dst = src;
}
}  // namespace

// Change records and the list item stay the base's: they describe the paragraph itself, not a
// format it inherits.
void ParaProps::apply(const ParaProps& o) {
  ParaProps& b = *this;
  LOOM_PARA_PROPS_KEYS(ParaProps, LOOM_PROPS_TAKE, LOOM_PROPS_TAKE, LOOM_PROPS_TAKE, LOOM_PROPS_SKIP)
}

void CharProps::apply(const CharProps& o) {
  apply_common_char_fields(*this, o);
  // A font name moves with its theme slots.
  if (o.font) {
    font = o.font;
    fontAsciiTheme = o.fontAsciiTheme;
    fontHansiTheme = o.fontHansiTheme;
  } else {
    take(fontAsciiTheme, o.fontAsciiTheme);
    take(fontHansiTheme, o.fontHansiTheme);
  }
  if (o.fontEa) {
    fontEa = o.fontEa;
    fontEaTheme = o.fontEaTheme;
  } else {
    take(fontEaTheme, o.fontEaTheme);
  }
  if (o.fontCs) {
    fontCs = o.fontCs;
    fontCsTheme = o.fontCsTheme;
  } else {
    take(fontCsTheme, o.fontCsTheme);
  }
  // A link moves with its tooltip and history; without a link they are ignored.
  if (o.link) {
    link = o.link;
    linkTooltip = o.linkTooltip;
    linkHistory = o.linkHistory;
  }
}

namespace {
template <class F> void drop_same(F& f, const F& base) {
  if (f && f == base) f.reset();
}
}  // namespace

CharProps CharProps::without_inherited(const CharProps& b) const {
  CharProps r = *this;
  // Plain members and colours go where the base holds the same value; text effects stay, and a
  // format change stays too: it records this run's own history, not a format it inherits.
#define LOOM_PROPS_DROP_SAME(T, member, key, rule) drop_same(r.member, b.member);
  LOOM_CHAR_PROPS_KEYS(CharProps, LOOM_PROPS_DROP_SAME, LOOM_PROPS_SKIP, LOOM_PROPS_DROP_SAME, LOOM_PROPS_SKIP)
#undef LOOM_PROPS_DROP_SAME
  r.fmtChange = fmtChange;
  // Font groups are decided as units, on the values this record had on entry.
  auto group = [](auto& name, const auto& base_name, auto slots_equal, auto clear_all, auto each_slot) {
    if (name) {
      if (name == base_name && slots_equal()) clear_all();
    } else {
      each_slot();
    }
  };
  group(
      r.font, b.font, [&] { return fontAsciiTheme == b.fontAsciiTheme && fontHansiTheme == b.fontHansiTheme; },
      [&] {
        r.font.reset();
        r.fontAsciiTheme.reset();
        r.fontHansiTheme.reset();
      },
      [&] {
        drop_same(r.fontAsciiTheme, b.fontAsciiTheme);
        drop_same(r.fontHansiTheme, b.fontHansiTheme);
      });
  group(
      r.fontEa, b.fontEa, [&] { return fontEaTheme == b.fontEaTheme; },
      [&] {
        r.fontEa.reset();
        r.fontEaTheme.reset();
      },
      [&] { drop_same(r.fontEaTheme, b.fontEaTheme); });
  group(
      r.fontCs, b.fontCs, [&] { return fontCsTheme == b.fontCsTheme; },
      [&] {
        r.fontCs.reset();
        r.fontCsTheme.reset();
      },
      [&] { drop_same(r.fontCsTheme, b.fontCsTheme); });
  if (link == b.link && linkTooltip == b.linkTooltip && linkHistory == b.linkHistory) {
    r.link.reset();
    r.linkTooltip.reset();
    r.linkHistory.reset();
  }
  return r;
}

CharProps CharProps::without_links_and_revisions() const {
  CharProps r = *this;
  r.link.reset();
  r.linkTooltip.reset();
  r.linkHistory.reset();
  r.ins.reset();
  r.del.reset();
  r.fmtChange.reset();
  return r;
}

CharProps CharProps::without_link() const {
  CharProps r = *this;
  if (r.link && r.style && *r.style == "Hyperlink") r.style.reset();
  r.link.reset();
  r.linkTooltip.reset();
  r.linkHistory.reset();
  return r;
}


namespace {
constexpr float kHairlineWidth = 0.125f;

bool side_visible(const std::optional<Border>& b) { return b && b->style != BorderStyle::None && b->width > 0; }
void give_hairline(std::optional<Border>& b) {
  if (b && b->style != BorderStyle::None && b->width == 0) b->width = kHairlineWidth;
}
}  // namespace

ParaProps ParaProps::without_changes() const {
  ParaProps out = *this;
  out.numChange.reset();
  out.fmtChange.reset();
  return out;
}

bool Borders::any_visible() const {
  return side_visible(top) || side_visible(left) || side_visible(bottom) || side_visible(right) ||
         side_visible(between) || side_visible(inside_v);
}

Borders Borders::with_hairlines() const {
  Borders out = *this;
  for (auto* side : {&out.top, &out.left, &out.bottom, &out.right, &out.between, &out.inside_v}) give_hairline(*side);
  return out;
}

}  // namespace loom::wordmodel
