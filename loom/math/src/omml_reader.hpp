#pragma once
// The Office Math reader's event walker and property lookups, shared by its structure reader
// (omml_read.cpp) and its run reader (omml_runs.cpp).

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/math/tree.hpp"
#include "loom/xml/pull_reader.hpp"
#include "omml_names.hpp"
#include "unicode.hpp"

namespace loom::math::omml {

using xml::XmlAttribute;
using xml::XmlEvent;
using xml::XmlEventKind;
using Attrs = std::vector<XmlAttribute>;


// Lists are read at most this many levels deep; deeper content is skipped.
constexpr uint32_t kMaxNesting = 64;
// Hostile matrices: rows, cells per row and column justifications kept.
constexpr std::size_t kMaxMatrixRows = 1000;
constexpr std::size_t kMaxMatrixCells = 64;
constexpr std::size_t kMaxColumnJc = 64;

// An attribute by its qualified name, falling back to the local part of the name asked for
// ("m:val" also finds "val", but not "w:val").
inline std::optional<std::string_view> attr(const Attrs& a, std::string_view name) {
  for (const auto& x : a)
    if (x.name == name) return x.value;
  if (auto c = name.find(':'); c != std::string_view::npos) {
    std::string_view local = name.substr(c + 1);
    for (const auto& x : a)
      if (x.name == local) return x.value;
  }
  return std::nullopt;
}
inline std::optional<std::string_view> exact_attr(const Attrs& a, std::string_view name) {
  for (const auto& x : a)
    if (x.name == name) return x.value;
  return std::nullopt;
}

inline bool onoff_text(std::optional<std::string_view> v) {
  if (!v) return true;
  std::string_view t = uni::trim(*v);
  return !(t == "0" || t == "off" || t == "false" || t == "False" || t == "FALSE");
}

// A trimmed unsigned decimal with an optional "+".
inline std::optional<uint64_t> parse_unsigned(std::string_view s) {
  s = uni::trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}
inline std::optional<double> parse_double(std::string_view s) {
  if (s.empty()) return std::nullopt;
  if (s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// The first occurrence of each property element of a container, with its attributes.
struct Props {
  std::vector<std::pair<E, Attrs>> items;
  const Attrs* get(E id) const {
    for (const auto& [k, a] : items)
      if (k == id) return &a;
    return nullptr;
  }
  bool has(E id) const { return get(id) != nullptr; }
  std::optional<std::string_view> val(E id, std::string_view key = "m:val") const {
    const Attrs* a = get(id);
    return a ? attr(*a, key) : std::nullopt;
  }
  bool onoff(E id, bool dflt) const {
    const Attrs* a = get(id);
    return a ? onoff_text(attr(*a, "m:val")) : dflt;
  }
  // The character of a property: absent, empty (unset), or its first character.
  struct Chr {
    bool present = false;
    char32_t value = 0;  // 0: empty
  };
  Chr chr(E id) const {
    const Attrs* a = get(id);
    if (!a) return {};
    auto v = attr(*a, "m:val");
    return {true, v && !v->empty() ? uni::first_char(*v) : char32_t{0}};
  }
};

class Reader {
 public:
  explicit Reader(xml::XmlPullReader& r) : r_(r) {}

  std::optional<xml::XmlError> error;

  bool next() {
    if (error) return false;
    auto res = r_.next_into(ev_);
    if (!res) {
      error = res.error();
      return false;
    }
    return *res;
  }
  const XmlEvent& event() const { return ev_; }
  xml::XmlPullReader& pull() { return r_; }

  // Consumes the rest of the current element.
  void skip() {
    std::size_t depth = 1;
    while (depth && next()) {
      if (ev_.kind == XmlEventKind::Start) ++depth;
      else if (ev_.kind == XmlEventKind::End) --depth;
    }
  }
  // Calls f(id) at every child element's Start; f consumes the child whole.
  template <class F> void children(F&& f) {
    while (next()) {
      if (ev_.kind == XmlEventKind::Start) f(omml::element_id(ev_.name));
      else if (ev_.kind == XmlEventKind::End) return;
    }
  }
  // The text of the current element and of everything inside it.
  std::string text() {
    std::string out;
    std::size_t depth = 1;
    while (depth && next()) {
      switch (ev_.kind) {
        case XmlEventKind::Start: ++depth; break;
        case XmlEventKind::End: --depth; break;
        case XmlEventKind::Text: case XmlEventKind::CData: out += ev_.text; break;
        default: break;
      }
    }
    return out;
  }
  Attrs take_attrs() { return std::move(ev_.attributes); }

  Props props() {
    Props p;
    children([&](E id) {
      if (!p.has(id)) p.items.emplace_back(id, take_attrs());
      skip();
    });
    return p;
  }

  // The element children of the current element read into `out` at `nesting`.
  void list(uint32_t nesting, MList& out) {
    children([&](E id) { node(id, nesting, out); });
  }
  // An argument: the first element of its name counts.
  void arg(uint32_t nesting, MList& slot, bool& seen) {
    if (seen || nesting + 2 > kMaxNesting) return skip();
    seen = true;
    list(nesting + 2, slot);
  }
  void node(E id, uint32_t nesting, MList& out);

 private:
  void run(bool math, MList& out);
  void matrix(uint32_t nesting, MList& out);
  void delim(uint32_t nesting, MList& out);
  void transparent(uint32_t nesting, MList& out) {
    if (nesting > kMaxNesting) return skip();
    list(nesting + 1, out);
  }

  xml::XmlPullReader& r_;
  XmlEvent ev_;
};

}  // namespace loom::math::omml
