#pragma once
// Small filters and collectors over element trees and attribute lists that the writers, the
// Word 2003 XML reader and the drawing code share: each filter removes matching entries in place
// and keeps the rest in order (text nodes are never removed); each collector appends to the
// caller's list in input order. Names are compared exactly.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loom/docx/drawing_markup.hpp"
#include "loom/opc/relationships.hpp"

namespace loom::docx {

using AttrList = std::vector<std::pair<std::string, std::string>>;

void docx_remove_linked_num_formats(std::vector<EditNode>& children);  // c:numFmt with sourceLinked "1"
void docx_remove_offset_extent(std::vector<EditNode>& children);       // a:off, a:ext
void docx_remove_section_props(std::vector<EditNode>& children);       // w:sectPr
void docx_remove_rel_id_attrs(AttrList& attrs);                        // r:id
void docx_remove_src_attrs(AttrList& attrs);                           // src
void docx_remove_flip_rot_attrs(AttrList& attrs);                      // flipH, flipV, rot
void docx_remove_inset_attrs(AttrList& attrs);                         // b, l, r, t
void docx_remove_date_utc_attrs(AttrList& attrs);                      // any prefix:dateUtc, never xmlns:

void docx_internal_rel_targets(const opc::OpcRels& rels, std::vector<std::string>& out);
void docx_element_children(const std::vector<EditNode>& children, std::vector<const EditNode*>& out);
// The prefix of each white-space separated qualified name (empty for a name without one).
void docx_qname_prefixes(std::string_view text, std::vector<std::string>& out);
// (prefix, URI) of each namespace declaration; the default namespace has the empty prefix.
void docx_namespace_decls(const AttrList& attrs, std::vector<std::pair<std::string, std::string>>& out);

// Points of an arc at steps `first`..`last` of 36 equal steps over its sweep (degrees).
struct Arc36 {
  double start = 0, sweep = 0, cx = 0, cy = 0, rx = 0, ry = 0;
};
void docx_arc_points(const Arc36& arc, int32_t first, int32_t last, std::vector<std::array<double, 2>>& out);

}  // namespace loom::docx
