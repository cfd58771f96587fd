// Diagnostic text forms, made from each record's JSON form: its name from the record's table,
// its members in declaration order under underscore names.

#include "loom/wordmodel/debug_text.hpp"

#include "loom/json/value.hpp"
#include "loom/json/writer.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"
#include "loom/wordmodel/json/props.hpp"

namespace loom::wordmodel {

namespace js = loom::json;

namespace {

void append_value(std::string& out, const js::Value& v) {
  using K = js::Kind;
  switch (v.kind()) {
    case K::object: {
      out += '{';
      bool first = true;
      for (const auto& [k, m] : v.members()) {
        out += first ? " " : ", ";
        first = false;
        out += debug_field_name(k);
        out += ": ";
        append_value(out, m);
      }
      out += first ? "}" : " }";
      break;
    }
    case K::array: {
      out += '[';
      bool first = true;
      for (const auto& item : v.items()) {
        if (!first) out += ", ";
        first = false;
        append_value(out, item);
      }
      out += ']';
      break;
    }
    default: {
      std::string text;
      js::Writer w = js::Writer::compact(text);
      w.value(v);
      out += text;
    }
  }
}

std::string debug_of(std::string_view name, const std::string& json) {
  std::string out(name);
  out += ' ';
  auto v = js::parse_value(json);
  if (!v) return out + json;
  append_value(out, *v);
  return out;
}

}  // namespace

std::string debug_field_name(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c >= 'A' && c <= 'Z') {
      if (!out.empty() && out.back() != '_') out += '_';
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  return out;
}

// Each record's name is its type's, as in its JSON table; its text comes from the family's
// compiled writer.
#define LOOM_WM_DEBUG_TEXT(T) \
  std::string debug_text(const T& v) { return debug_of(#T, js::to_compact(v)); }
LOOM_WM_DEBUG_TEXT(Paragraph)
LOOM_WM_DEBUG_TEXT(Table)
LOOM_WM_DEBUG_TEXT(CharProps)
LOOM_WM_DEBUG_TEXT(ParaProps)
LOOM_WM_DEBUG_TEXT(SectionProps)
LOOM_WM_DEBUG_TEXT(TableProps)
LOOM_WM_DEBUG_TEXT(RowProps)
LOOM_WM_DEBUG_TEXT(CellProps)
LOOM_WM_DEBUG_TEXT(Style)
LOOM_WM_DEBUG_TEXT(StyleSheet)
LOOM_WM_DEBUG_TEXT(Part)
LOOM_WM_DEBUG_TEXT(Level)
LOOM_WM_DEBUG_TEXT(AbstractNum)
LOOM_WM_DEBUG_TEXT(Num)
LOOM_WM_DEBUG_TEXT(Numbering)
LOOM_WM_DEBUG_TEXT(Settings)
LOOM_WM_DEBUG_TEXT(CoreProps)
LOOM_WM_DEBUG_TEXT(Comment)
LOOM_WM_DEBUG_TEXT(Revision)
LOOM_WM_DEBUG_TEXT(Source)
LOOM_WM_DEBUG_TEXT(CustomProp)
#undef LOOM_WM_DEBUG_TEXT

}  // namespace loom::wordmodel
