#pragma once
// The overlay of character properties that both models share: for each of these fields, a value
// set in the upper record replaces the base's; text effects merge part by part. The fields whose
// rules differ between the models (fonts with their theme slots, links) each model applies itself.

namespace loom::wordmodel {

// Optional and boxed fields both test as bool when set.
template <class F> void take_set(F& base, const F& upper) {
  if (upper) base = upper;
}

template <class P> void apply_common_char_fields(P& b, const P& o) {
  take_set(b.style, o.style);
  take_set(b.symFont, o.symFont);
  take_set(b.size, o.size);
  take_set(b.bold, o.bold);
  take_set(b.italic, o.italic);
  take_set(b.underline, o.underline);
  take_set(b.underlineColor, o.underlineColor);
  take_set(b.strike, o.strike);
  take_set(b.doubleStrike, o.doubleStrike);
  take_set(b.color, o.color);
  take_set(b.highlight, o.highlight);
  take_set(b.shading, o.shading);
  take_set(b.border, o.border);
  take_set(b.vertAlign, o.vertAlign);
  take_set(b.caps, o.caps);
  take_set(b.smallCaps, o.smallCaps);
  take_set(b.hidden, o.hidden);
  take_set(b.webHidden, o.webHidden);
  take_set(b.snapToGrid, o.snapToGrid);
  take_set(b.spacing, o.spacing);
  take_set(b.scale, o.scale);
  take_set(b.position, o.position);
  take_set(b.kern, o.kern);
  take_set(b.emphasis, o.emphasis);
  take_set(b.ligatures, o.ligatures);
  take_set(b.outline, o.outline);
  take_set(b.shadow, o.shadow);
  take_set(b.emboss, o.emboss);
  take_set(b.engrave, o.engrave);
  if (o.textEffects) {
    if (!b.textEffects) b.textEffects.emplace();
    b.textEffects->apply(*o.textEffects);
  }
  take_set(b.lang, o.lang);
  take_set(b.noProof, o.noProof);
  take_set(b.rtl, o.rtl);
  take_set(b.cs, o.cs);
  take_set(b.sizeCs, o.sizeCs);
  take_set(b.boldCs, o.boldCs);
  take_set(b.italicCs, o.italicCs);
  take_set(b.langBidi, o.langBidi);
  take_set(b.langEa, o.langEa);
  take_set(b.eastAsianLayout, o.eastAsianLayout);
  take_set(b.ins, o.ins);
  take_set(b.del, o.del);
  take_set(b.fmtChange, o.fmtChange);
}

}  // namespace loom::wordmodel
