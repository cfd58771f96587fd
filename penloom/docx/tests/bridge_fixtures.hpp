#pragma once
// Documents that set every field of every record family, and a comparison of two records by
// their JSON trees that names each differing key path.

#include <set>
#include <string>

#include "loom/json/record.hpp"
#include "loom/wordmodel/document.hpp"
#include "penloom/doc/document.hpp"

namespace bridge_test {

namespace wm = loom::wordmodel;
namespace doc = penloom::doc;

// The shared model's every-field paragraph with groups holding only leaf members.
wm::Paragraph full_paragraph();
// A shared document with every record family set from the shared model's every-field samples.
wm::WordDocument full_shared_document();

// Key paths where two JSON trees differ; array positions are written "[]" so that a key missing
// from every element of a list is named once.
void tree_diff(const loom::json::Tree& a, const loom::json::Tree& b, const std::string& path,
               std::set<std::string>& out);

template <class A, class B> std::set<std::string> json_diff(const A& a, const B& b) {
  std::set<std::string> out;
  tree_diff(loom::json::to_tree(a), loom::json::to_tree(b), "", out);
  return out;
}

}  // namespace bridge_test
