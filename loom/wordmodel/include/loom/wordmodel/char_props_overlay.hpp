#pragma once
// The overlay of character properties that both models share: for each plain field, a value
// set in the upper record replaces the base's; text effects merge part by part. The fields whose
// rules differ between the models (fonts with their theme slots, links) each model applies itself.

#include "loom/wordmodel/props_keys.hpp"

namespace loom::wordmodel {

template <class P> void apply_common_char_fields(P& b, const P& o) {
  LOOM_CHAR_PROPS_KEYS(P, LOOM_PROPS_TAKE, LOOM_PROPS_SKIP, LOOM_PROPS_TAKE, LOOM_PROPS_SKIP)
  if (o.textEffects) {
    if (!b.textEffects) b.textEffects.emplace();
    b.textEffects->apply(*o.textEffects);
  }
}

}  // namespace loom::wordmodel
