// Self-contained copies of extension markup: the declarations in force carried onto the copy.
#include "loom/docx/extension_markup.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "loom/base/ascii.hpp"
#include "loom/xml/tree_writer.hpp"

namespace loom::docx {

namespace {

constexpr int kMaxDepth = 256;

std::pair<std::string_view, std::string_view> split_name(std::string_view name) {
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return {{}, name};
  return {name.substr(0, colon), name.substr(colon + 1)};
}

std::optional<std::string_view> declared_prefix(std::string_view attr) {
  if (attr == "xmlns") return std::string_view();
  if (attr.starts_with("xmlns:")) return attr.substr(6);
  return std::nullopt;
}

const std::string* lookup(const NamespaceScope& scope, std::string_view prefix) {
  for (auto it = scope.rbegin(); it != scope.rend(); ++it)
    if (it->first == prefix) return &it->second;
  return nullptr;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<std::string_view> tokens(std::string_view text) { return loom::split_runs(text, is_space); }

// ASCII name characters, and any character beyond ASCII as a letter.
bool is_ncname(std::string_view t) {
  if (t.empty()) return false;
  const auto c0 = static_cast<unsigned char>(t[0]);
  if (!((c0 >= 'a' && c0 <= 'z') || (c0 >= 'A' && c0 <= 'Z') || c0 == '_' || c0 >= 0xC3)) return false;
  for (const char ch : t) {
    const auto c = static_cast<unsigned char>(ch);
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
          c == '_' || c >= 0x80))
      return false;
  }
  return true;
}

bool mc_attribute(std::string_view name, std::string_view local, const NamespaceScope& scope) {
  const auto [prefix, rest] = split_name(name);
  if (prefix.empty() || rest != local) return false;
  const std::string* uri = lookup(scope, prefix);
  return uri && *uri == kMcNamespace;
}

struct PrefixCheck {
  const NamespaceScope& outer;
  NamespaceScope local;
  std::vector<std::string> needed;

  bool note(std::string_view p, bool from_name) {
    if (p == "xml" || lookup(local, p) || std::find(needed.begin(), needed.end(), p) != needed.end()) return true;
    if (lookup(outer, p)) {
      needed.emplace_back(p);
      return true;
    }
    return !from_name || p.empty();
  }

  bool visit(xml::XmlElement x, int depth) {
    if (depth > kMaxDepth) return false;
    const std::size_t mark = local.size();
    for (const auto a : x.attributes())
      if (const auto p = declared_prefix(a.name)) local.emplace_back(std::string(*p), std::string(a.value));
    std::vector<std::string_view> names, values;
    names.push_back(split_name(x.name()).first);
    for (const auto a : x.attributes())
      if (!declared_prefix(a.name) && a.name.find(':') != std::string_view::npos) names.push_back(split_name(a.name).first);
    // Markup-compatibility attributes name prefixes in their values.
    NamespaceScope both = outer;
    both.insert(both.end(), local.begin(), local.end());
    const auto [xp, xl] = split_name(x.name());
    const bool choice = xl == "Choice" && lookup(both, xp) && *lookup(both, xp) == kMcNamespace;
    for (const auto a : x.attributes()) {
      const auto [ap, al] = split_name(a.name);
      const std::string* uri = ap.empty() ? nullptr : lookup(both, ap);
      if (uri && *uri == kMcNamespace) {
        if (al == "Ignorable" || al == "MustUnderstand")
          for (const auto t : tokens(a.value)) names.push_back(t);
        else if (al == "ProcessContent" || al == "PreserveElements" || al == "PreserveAttributes")
          for (const auto t : tokens(a.value)) names.push_back(t.substr(0, t.find(':') == std::string_view::npos ? 0 : t.find(':')));
      } else if (choice && a.name == "Requires") {
        for (const auto t : tokens(a.value)) names.push_back(t);
      }
    }
    const auto value_prefix = [&](std::string_view v) {
      while (!v.empty() && is_space(v.front())) v.remove_prefix(1);
      while (!v.empty() && is_space(v.back())) v.remove_suffix(1);
      const auto colon = v.find(':');
      if (colon != std::string_view::npos && is_ncname(v.substr(0, colon)) && is_ncname(v.substr(colon + 1)))
        values.push_back(v.substr(0, colon));
    };
    for (const auto a : x.attributes())
      if (!declared_prefix(a.name)) value_prefix(a.value);
    for (const auto n : x.children())
      if (n.kind() == xml::XmlNodeKind::Text) value_prefix(n.text());
    for (const auto v : values) note(v, false);
    bool ok = true;
    for (const auto p : names) ok = note(p, true) && ok;
    if (ok)
      for (const auto n : x.children())
        if (const auto c = n.element(); c && !visit(c, depth + 1)) {
          ok = false;
          break;
        }
    local.resize(mark);
    return ok;
  }
};

void descendant_decls(xml::XmlElement e, NamespaceScope& out, int depth) {
  if (depth > kMaxDepth) return;
  for (const auto n : e.children())
    if (const auto c = n.element()) {
      for (const auto a : c.attributes())
        if (const auto p = declared_prefix(a.name)) out.emplace_back(std::string(*p), std::string(a.value));
      descendant_decls(c, out, depth + 1);
    }
}


using NameSet = std::set<std::pair<std::string, std::string>>;

// The (namespace, local name) pairs an element's `mc:ProcessContent` lists.
void parse_process_content(xml::XmlElement e, const NamespaceScope& scope, NameSet& out) {
  for (const auto a : e.attributes()) {
    if (!mc_attribute(a.name, "ProcessContent", scope)) continue;
    for (const auto t : tokens(a.value)) {
      const auto colon = t.find(':');
      if (colon == std::string_view::npos) continue;
      if (const std::string* uri = lookup(scope, t.substr(0, colon))) out.emplace(*uri, std::string(t.substr(colon + 1)));
    }
    return;
  }
}

void process_content_matches(xml::XmlElement e, NamespaceScope& scope, const NameSet& wanted, NameSet& out, int depth) {
  if (depth > kMaxDepth) return;
  const std::size_t mark = scope.size();
  for (const auto a : e.attributes())
    if (const auto p = declared_prefix(a.name)) scope.emplace_back(std::string(*p), std::string(a.value));
  const auto [prefix, local] = split_name(e.name());
  if (const std::string* uri = lookup(scope, prefix)) {
    if (wanted.contains({*uri, std::string(local)})) out.emplace(*uri, std::string(local));
    if (wanted.contains({*uri, "*"})) out.emplace(*uri, "*");
  }
  for (const auto n : e.children())
    if (const auto c = n.element()) process_content_matches(c, scope, wanted, out, depth + 1);
  scope.resize(mark);
}
}  // namespace

void push_scope_declarations(NamespaceScope& scope, xml::XmlElement element) {
  for (const auto a : element.attributes())
    if (const auto p = declared_prefix(a.name)) {
      std::erase_if(scope, [&](const auto& b) { return b.first == *p; });
      scope.emplace_back(std::string(*p), std::string(a.value));
    }
}

std::optional<std::string_view> cex_attribute(xml::XmlElement element, const NamespaceScope& scope, std::string_view local) {
  if (!scope.empty())
    for (const auto a : element.attributes()) {
      const auto [prefix, rest] = split_name(a.name);
      if (prefix.empty() || prefix == "xmlns" || rest != local) continue;
      if (const std::string* uri = lookup(scope, prefix); uri && *uri == kCexNamespace) return a.value;
    }
  for (const auto a : element.attributes())
    if (a.name == local) return a.value;
  return std::nullopt;
}

std::optional<std::string> capture_extension_markup(xml::XmlElement root, std::span<const xml::XmlElement> ancestors,
                                                    uint64_t budget) {
  if (!root) return std::nullopt;
  // The scope above the subtree and the namespaces the ancestors mark ignorable.
  NamespaceScope scope;
  std::vector<std::pair<std::string, std::string>> ignorable;
  // Elements the ancestors ask to process inside ignored ones: the first ancestor's by its own
  // declarations alone, the others' in the scope built so far.
  NameSet process;
  if (!ancestors.empty()) {
    NamespaceScope first;
    push_scope_declarations(first, ancestors.front());
    parse_process_content(ancestors.front(), first, process);
  }
  for (std::size_t i = 0; i < ancestors.size(); ++i) {
    const xml::XmlElement a = ancestors[i];
    push_scope_declarations(scope, a);
    if (i >= 1) parse_process_content(a, scope, process);
    for (const auto attr : a.attributes()) {
      if (!mc_attribute(attr.name, "Ignorable", scope)) continue;
      for (const auto t : tokens(attr.value))
        if (const std::string* uri = lookup(scope, t);
            uri && std::none_of(ignorable.begin(), ignorable.end(), [&](const auto& i) { return i.second == *uri; }))
          ignorable.emplace_back(std::string(t), *uri);
      break;
    }
  }
  NameSet matches;
  if (!process.empty()) {
    NamespaceScope walk = scope;
    process_content_matches(root, walk, process, matches, 0);
  }
  PrefixCheck check{scope, {}, {}};
  if (!check.visit(root, 0)) return std::nullopt;
  std::vector<std::string>& needed = check.needed;

  std::vector<std::pair<std::string, std::string>> attrs;
  std::vector<std::string> own;  // prefixes the root declares itself
  for (const auto a : root.attributes()) {
    attrs.emplace_back(std::string(a.name), std::string(a.value));
    if (const auto p = declared_prefix(a.name)) own.emplace_back(*p);
  }
  NamespaceScope in_force = scope;
  push_scope_declarations(in_force, root);
  NamespaceScope below;
  descendant_decls(root, below, 0);
  NamespaceScope fresh;
  const auto free_prefix = [&](std::string candidate, std::string_view uri) {
    const auto is_free = [&](const std::string& p) {
      return !lookup(in_force, p) && !lookup(fresh, p) &&
             std::none_of(below.begin(), below.end(), [&](const auto& d) { return d.first == p && d.second != uri; });
    };
    if (is_free(candidate)) return candidate;
    for (int n = 1;; ++n)
      if (const std::string p = candidate + std::to_string(n); is_free(p)) return p;
  };
  const auto need = [&](const std::string& p) {
    if (std::find(needed.begin(), needed.end(), p) == needed.end()) needed.push_back(p);
  };

  std::vector<std::string> listed;
  std::map<std::string, std::string> chosen_for;  // namespace -> prefix listed for it
  for (const auto& [p, uri] : ignorable) {
    std::optional<std::string> chosen;
    if (const std::string* u = lookup(in_force, p); u && *u == uri) {
      chosen = p;
      need(p);
    } else if (const auto it = std::find_if(in_force.begin(), in_force.end(),
                                            [&](const auto& b) { return !b.first.empty() && b.second == uri; });
               it != in_force.end()) {
      chosen = it->first;
      need(it->first);
    } else if (const std::string* d = lookup(in_force, ""); d && *d == uri) {
      chosen = free_prefix("ns", uri);
      fresh.emplace_back(*chosen, uri);
    } else if (const auto dit = std::find_if(below.begin(), below.end(), [&](const auto& b) { return b.second == uri; });
               dit != below.end()) {
      chosen = free_prefix(dit->first.empty() ? "ns" : dit->first, uri);
      fresh.emplace_back(*chosen, uri);
    }
    if (chosen) {
      listed.push_back(*chosen);
      chosen_for.emplace(uri, *chosen);
    }
  }
  for (const auto& [p, uri] : fresh) attrs.emplace_back("xmlns:" + p, uri);
  std::vector<std::string> processed;
  std::size_t processed_bytes = 0;
  for (const auto& [uri, local] : matches)
    if (const auto it = chosen_for.find(uri); it != chosen_for.end()) {
      processed.push_back(it->second + ":" + local);
      processed_bytes += processed.back().size() + (processed.size() > 1 ? 1 : 0);
    }
  if (processed_bytes > budget) return std::nullopt;
  std::optional<std::string> mc;  // found once, for both attributes
  const auto mc_attr = [&](std::string_view local, const std::vector<std::string>& list) {
    if (list.empty()) return;
    const auto existing = std::find_if(attrs.begin(), attrs.end(), [&](const auto& a) {
      return !declared_prefix(a.first) && mc_attribute(a.first, local, in_force);
    });
    if (existing != attrs.end()) {
      std::vector<std::string> merged;
      for (const auto t : tokens(existing->second)) merged.emplace_back(t);
      for (const auto& l : list)
        if (std::find(merged.begin(), merged.end(), l) == merged.end()) merged.push_back(l);
      std::string value;
      for (const auto& m : merged) value += (value.empty() ? "" : " ") + m;
      existing->second = value;
      return;
    }
    if (!mc) {
      if (const auto it = std::find_if(in_force.begin(), in_force.end(),
                                       [](const auto& b) { return !b.first.empty() && b.second == kMcNamespace; });
          it != in_force.end()) {
        mc = it->first;
        need(*mc);
      } else {
        mc = free_prefix("mc", kMcNamespace);
        fresh.emplace_back(*mc, std::string(kMcNamespace));
        attrs.emplace_back("xmlns:" + *mc, std::string(kMcNamespace));
      }
    }
    std::string value;
    for (const auto& l : list) value += (value.empty() ? "" : " ") + l;
    attrs.emplace_back(*mc + ":" + std::string(local), value);
  };
  mc_attr("Ignorable", listed);
  mc_attr("ProcessContent", processed);
  // Declarations from the ancestors that the subtree relies on.
  for (const auto& [p, uri] : scope) {
    if (std::find(needed.begin(), needed.end(), p) == needed.end() || std::find(own.begin(), own.end(), p) != own.end())
      continue;
    const std::string name = p.empty() ? std::string("xmlns") : "xmlns:" + p;
    if (std::none_of(attrs.begin(), attrs.end(), [&](const auto& a) { return a.first == name; })) attrs.emplace_back(name, uri);
  }
  if (attrs.size() > kMaxCapturedRootAttributes) return std::nullopt;

  std::string out = "<";
  out += root.name();
  for (const auto& [name, value] : attrs) {
    out += ' ';
    out += name;
    out += "=\"";
    xml::xml_escape_attr(value, out);
    out += '"';
  }
  if (root.children().empty()) return out + "/>";
  out += '>';
  std::vector<std::size_t> scratch;
  for (const auto n : root.children()) {
    if (const auto child = n.element()) xml::xml_write_element(child, out, scratch);
    else xml::xml_write_node(n, out);
  }
  out += "</";
  out += root.name();
  out += '>';
  return out;
}

}  // namespace loom::docx
