#pragma once
// JSON forms shared by every record of the model: lists and maps of shared values, and change
// records (enumerations and boxed records have theirs in loom/json). The JSON tables build on these.

#include <map>
#include <optional>
#include <vector>

#include "loom/base/enum_names.hpp"
#include "loom/base/owned.hpp"
#include "loom/json/record.hpp"
#include "penloom/doc/change.hpp"

namespace penloom::doc {

using loom::enum_from_name;
using loom::enum_name;
using loom::Owned;

// Lists and maps of shared values: read as plain values, then shared (a shared reference has no
// empty state for the generic list and map readers to start from).
template <class L> struct SharedListCodec {
  using T = typename L::value_type::element_type;
  static bool read(loom::json::In& in, L& v) {
    std::vector<T> plain;
    if (!loom::json::Codec<std::vector<T>>::read(in, plain)) return false;
    v.clear();
    v.reserve(plain.size());
    for (T& x : plain) v.push_back(loom::Arc<T>::make(std::move(x)));
    return true;
  }
  static void write(loom::json::Writer& w, const L& v) {
    w.begin_array();
    for (const auto& x : v) loom::json::Codec<T>::write(w, *x);
    w.end_array();
  }
};
template <class L> struct OptSharedListCodec {
  static bool read(loom::json::In& in, std::optional<L>& v) {
    bool ok = true;
    if (loom::json::read_null(in, ok)) {
      v.reset();
      return true;
    }
    if (!ok) return false;
    return SharedListCodec<L>::read(in, v.emplace());
  }
  static void write(loom::json::Writer& w, const std::optional<L>& v) {
    if (v)
      SharedListCodec<L>::write(w, *v);
    else
      w.null();
  }
};
template <class K, class T> struct SharedMapCodec {
  static bool read(loom::json::In& in, std::map<K, loom::Arc<T>>& m) {
    std::map<K, T> plain;
    if (!loom::json::Codec<std::map<K, T>>::read(in, plain)) return false;
    m.clear();
    for (auto& [k, x] : plain) m.emplace(k, loom::Arc<T>::make(std::move(x)));
    return true;
  }
  static void write(loom::json::Writer& w, const std::map<K, loom::Arc<T>>& m) {
    w.begin_object();
    for (const auto& [k, x] : m) {
      w.key(k);
      loom::json::Codec<T>::write(w, *x);
    }
    w.end_object();
  }
};

}  // namespace penloom::doc
