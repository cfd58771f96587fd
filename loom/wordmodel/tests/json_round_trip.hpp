#pragma once
// The round trip of a record with every field set, in every form: its compact text reads back
// equal and writes the same text, the length counter gives that length, the tree form reads back
// equal, and (for records written as objects) so does the array form. The record families are
// checked in files of their own, so that no one file compiles every family's records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_samples.hpp"
#include "loom/json/value.hpp"
#include "loom/json/writer.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"

namespace loom::wordmodel::round_trip {

namespace wm = loom::wordmodel;
namespace js = loom::json;

template <class T> bool equal(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, wm::Paragraph>)
    return a.same_content(b);
  else
    return a == b;
}

// The array form of an object text whose members are all present: the member values in order.
inline std::string array_form(const std::string& object_text) {
  auto v = js::parse_value(object_text);
  EXPECT_TRUE(v) << object_text;
  std::vector<js::Value> items;
  for (auto& m : v->members()) items.push_back(m.second);
  std::string out;
  js::Writer w = js::Writer::compact(out);
  w.value(js::Value::array(std::move(items)));
  return out;
}

template <class T> void expect_round_trip(const T& v, const std::string& name, bool array = true) {
  SCOPED_TRACE(name);
  std::string text = js::to_compact(v);
  EXPECT_EQ(js::json_length(v), text.size());
  auto back = js::from_text<T>(text);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_TRUE(equal(*back, v)) << text;
  EXPECT_EQ(js::to_compact(*back), text);
  auto from_tree = js::from_tree<T>(js::to_tree(v));
  ASSERT_TRUE(from_tree) << from_tree.error().message();
  EXPECT_TRUE(equal(*from_tree, v));
  if (array) {
    auto from_array = js::from_text<T>(array_form(text));
    ASSERT_TRUE(from_array) << from_array.error().message();
    EXPECT_TRUE(equal(*from_array, v));
  }
}

}  // namespace loom::wordmodel::round_trip
