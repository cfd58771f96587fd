// Filters and collectors over element trees and attribute lists.
#include "loom/docx/element_filters.hpp"

#include <algorithm>
#include <cmath>

#include "loom/docx/values.hpp"

namespace loom::docx {

namespace {

template <class Pred>
void remove_elements(std::vector<EditNode>& children, Pred pred) {
  std::erase_if(children, [&](const EditNode& n) { return !n.is_text && pred(n); });
}

template <class Pred>
void remove_attrs(AttrList& attrs, Pred pred) {
  std::erase_if(attrs, [&](const auto& a) { return pred(std::string_view(a.first)); });
}

std::string_view attr_of(const EditNode& n, std::string_view name) {
  for (const auto& [k, v] : n.attrs)
    if (k == name) return v;
  return {};
}


}  // namespace

void docx_remove_linked_num_formats(std::vector<EditNode>& children) {
  remove_elements(children, [](const EditNode& n) { return n.name == "c:numFmt" && attr_of(n, "sourceLinked") == "1"; });
}
void docx_remove_offset_extent(std::vector<EditNode>& children) {
  remove_elements(children, [](const EditNode& n) { return n.name == "a:off" || n.name == "a:ext"; });
}
void docx_remove_section_props(std::vector<EditNode>& children) {
  remove_elements(children, [](const EditNode& n) { return n.name == "w:sectPr"; });
}
void docx_remove_rel_id_attrs(AttrList& attrs) {
  remove_attrs(attrs, [](std::string_view n) { return n == "r:id"; });
}
void docx_remove_src_attrs(AttrList& attrs) {
  remove_attrs(attrs, [](std::string_view n) { return n == "src"; });
}
void docx_remove_flip_rot_attrs(AttrList& attrs) {
  remove_attrs(attrs, [](std::string_view n) { return n == "flipH" || n == "flipV" || n == "rot"; });
}
void docx_remove_inset_attrs(AttrList& attrs) {
  remove_attrs(attrs, [](std::string_view n) { return n == "b" || n == "l" || n == "r" || n == "t"; });
}
void docx_remove_date_utc_attrs(AttrList& attrs) {
  remove_attrs(attrs, [](std::string_view n) {
    if (n.starts_with("xmlns:")) return false;
    const auto colon = n.rfind(':');
    return n.substr(colon == std::string_view::npos ? 0 : colon + 1) == "dateUtc";
  });
}

void docx_internal_rel_targets(const opc::OpcRels& rels, std::vector<std::string>& out) {
  for (const auto& rel : rels.list)
    if (!rel.external) out.push_back(rel.target);
}

void docx_element_children(const std::vector<EditNode>& children, std::vector<const EditNode*>& out) {
  for (const auto& c : children)
    if (!c.is_text) out.push_back(&c);
}

void docx_qname_prefixes(std::string_view text, std::vector<std::string>& out) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (const std::size_t n = docx_white_space_at(text, i)) {
      i += n;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && docx_white_space_at(text, end) == 0) ++end;
    const std::string_view word = text.substr(i, end - i);
    const auto colon = word.find(':');
    out.emplace_back(colon == std::string_view::npos ? std::string_view() : word.substr(0, colon));
    i = end;
  }
}

void docx_namespace_decls(const AttrList& attrs, std::vector<std::pair<std::string, std::string>>& out) {
  for (const auto& [name, value] : attrs) {
    if (name == "xmlns") out.emplace_back("", value);
    else if (name.starts_with("xmlns:")) out.emplace_back(name.substr(6), value);
  }
}

void docx_arc_points(const Arc36& arc, int32_t first, int32_t last, std::vector<std::array<double, 2>>& out) {
  for (int64_t i = first; i <= last; ++i) {
    const double theta = (arc.start + static_cast<double>(i) * arc.sweep / 36.0) * (M_PI / 180.0);
    out.push_back({arc.cx + arc.rx * std::cos(theta), arc.cy + arc.ry * std::sin(theta)});
  }
}

}  // namespace loom::docx
