#include "loom/json/value.hpp"
#include "loom/wordmodel/json/props.hpp"
#include "loom/wordmodel/utilities.hpp"

namespace loom::wordmodel {

namespace js = loom::json;

namespace {
template <class T> T merged(const T& base, const T& upper) {
  js::Tree a = js::to_tree(base);
  js::Tree b = js::to_tree(upper);
  if (a.kind() != js::Kind::object || b.kind() != js::Kind::object) return T{};
  for (const auto& [key, value] : b.members()) a.insert(key, value);
  auto r = js::from_tree<T>(a);
  return r ? std::move(*r) : T{};
}
template <class T> T difference(const T& a, const T& b) {
  js::Tree ta = js::to_tree(a);
  js::Tree tb = js::to_tree(b);
  if (ta.kind() != js::Kind::object || tb.kind() != js::Kind::object) return T{};
  auto r = js::from_tree<T>(json_object_difference(std::move(ta), tb));
  return r ? std::move(*r) : T{};
}
}  // namespace

CharProps wordmodel_merge_char_props_json(const CharProps& base, const CharProps& upper) { return merged(base, upper); }
ParaProps wordmodel_overlay_para_props_json(const ParaProps& base, const ParaProps& upper) {
  return merged(base, upper);
}
CharProps wordmodel_char_props_difference(const CharProps& a, const CharProps& b) { return difference(a, b); }
ParaProps wordmodel_para_props_difference(const ParaProps& a, const ParaProps& b) { return difference(a, b); }

}  // namespace loom::wordmodel
