// Merges of the property records key by key, over the rows that list their JSON keys (the result
// of joining their JSON objects, without writing or reading either record), and differences
// through the JSON form.
#include "loom/json/value.hpp"
#include "loom/wordmodel/json/props.hpp"
#include "loom/wordmodel/props_keys.hpp"
#include "loom/wordmodel/utilities.hpp"

namespace loom::wordmodel {

namespace js = loom::json;

namespace {
// The difference compares JSON values, in which a number that is not finite is null: a member
// holding one never counts as different and is never kept. A member-wise comparison would need
// that rule at every depth of every sub-record, so this one goes through the JSON form.
template <class T> T difference(const T& a, const T& b) {
  js::Tree ta = js::to_tree(a);
  js::Tree tb = js::to_tree(b);
  if (ta.kind() != js::Kind::object || tb.kind() != js::Kind::object) return T{};
  auto r = js::from_tree<T>(json_object_difference(std::move(ta), tb));
  return r ? std::move(*r) : T{};
}
}  // namespace

// Every row, whatever its column.
#define LOOM_ALL_KEYS(ROWS, T, X) ROWS(T, X, X, X, X)

CharProps wordmodel_merge_char_props_json(const CharProps& base, const CharProps& o) {
  CharProps b = base;
  LOOM_ALL_KEYS(LOOM_CHAR_PROPS_KEYS, CharProps, LOOM_PROPS_TAKE)
  return b;
}
ParaProps wordmodel_overlay_para_props_json(const ParaProps& base, const ParaProps& o) {
  ParaProps b = base;
  LOOM_ALL_KEYS(LOOM_PARA_PROPS_KEYS, ParaProps, LOOM_PROPS_TAKE)
  return b;
}
CharProps wordmodel_char_props_difference(const CharProps& a, const CharProps& b) { return difference(a, b); }
ParaProps wordmodel_para_props_difference(const ParaProps& a, const ParaProps& b) { return difference(a, b); }

}  // namespace loom::wordmodel
