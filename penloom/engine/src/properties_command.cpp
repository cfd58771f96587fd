// file.properties: the document's core and custom properties, read and changed.

#include "families.hpp"
#include "loom/base/ascii.hpp"
#include "loom/json/record.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/engine/params.hpp"
#include "penloom/engine/session.hpp"

namespace penloom::engine {

namespace {

// Values and bookmark targets larger than this are refused; names are 1 to 255 characters.
constexpr std::size_t kMaxCustomValueBytes = 1048576;
constexpr std::size_t kMaxCustomNameChars = 255;

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

bool blank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return false;
  return true;
}

Tree properties_result(const doc::Document& d) {
  Tree r = loom::json::to_tree(d.core);
  Tree custom = Tree::array();
  for (const doc::CustomProp& p : d.customProps) custom.push(loom::json::to_tree(p));
  r.insert("custom", std::move(custom));
  return r;
}

}  // namespace

CmdResult file_properties(Session& s, const Tree& params) {
  doc::Document& d = s.cur.doc;
  if (params.kind() == loom::json::Kind::object && !params.members().empty()) {
    const std::pair<const char*, std::string doc::CoreProps::*> core[] = {
        {"title", &doc::CoreProps::title},       {"subject", &doc::CoreProps::subject},
        {"author", &doc::CoreProps::creator},    {"keywords", &doc::CoreProps::keywords},
        {"comments", &doc::CoreProps::description},
    };
    for (const auto& [key, member] : core)
      if (auto text = params_str(params, key)) d.core.*member = std::string(*text);
    if (const Tree* custom = params.find("custom")) {
      if (custom->kind() != loom::json::Kind::object)
        return loom::fail(CmdError::bad_params("`custom` must be an object of name \u2192 text, linked text value, or null"));
      for (const auto& [name, value] : custom->members())
        if (value.is_null()) std::erase_if(d.customProps, [&](const doc::CustomProp& p) { return loom::ascii_iequals(p.name, name); });
      for (const auto& [name, value] : custom->members()) {
        if (value.is_null()) continue;
        const std::string invalid = "custom property `" + name + "` must be text (\u2264 1048576 bytes), a linked text value, or null";
        std::optional<std::string> text;
        bool linked = false;
        std::optional<std::string> target;
        if (value.kind() == loom::json::Kind::string) {
          text = value.as_string();
        } else if (value.kind() == loom::json::Kind::object) {
          const Tree* v = value.find("value");
          const Tree* t = value.find("linkTarget");
          if (v && v->kind() == loom::json::Kind::string && (!t || t->is_null() || t->kind() == loom::json::Kind::string)) {
            text = v->as_string();
            linked = true;
            if (t && !t->is_null()) target = t->as_string();
          }
        }
        if (!text || text->size() > kMaxCustomValueBytes) return loom::fail(CmdError::bad_params(invalid));
        if (blank(name) || char_count(name) > kMaxCustomNameChars)
          return loom::fail(CmdError::bad_params("custom property names are 1\u2013255 characters"));
        if (target && target->size() > kMaxCustomValueBytes)
          return loom::fail(CmdError::bad_params("custom property bookmark targets are at most 1048576 bytes"));
        auto it = std::ranges::find_if(d.customProps, [&](const doc::CustomProp& p) { return loom::ascii_iequals(p.name, name); });
        if (it == d.customProps.end()) {
          d.customProps.push_back(doc::CustomProp{name, "lpwstr", std::move(*text), std::nullopt, false});
          it = d.customProps.end() - 1;
        } else {
          it->kind = "lpwstr";
          it->value = std::move(*text);
        }
        if (linked) it->linkTarget = std::move(target);
      }
    }
  }
  return properties_result(d);
}

}  // namespace penloom::engine
