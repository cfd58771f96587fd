#pragma once
// The round trip of a record with every field set, in every form: its compact text reads back
// equal and writes the same text, the length counter gives that length, the tree form reads back
// equal, and (for records written as objects) so does the array form. The record families are
// checked in files of their own, so that no one file compiles every family's records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The record tables, for the array form (first, so that every record is seen described).
#include "../src/json_content_tables.hpp"
#include "../src/json_document_tables.hpp"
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

// The array form of a value: its field values in table order. A described record writes every
// field, those its object form leaves out included (an array cannot skip a field in the middle);
// other values take the members of their object text in order.
template <class T> std::string array_form(const T& v, const std::string& object_text) {
  std::string out;
  js::Writer w = js::Writer::compact(out);
  if constexpr (js::HasRecord<T>) {
    const js::RecordDesc& d = js::record_of<T>;
    w.begin_array();
    for (std::size_t i = 0; i < d.count; ++i) d.fields[i].write(&v, w);
    w.end_array();
  } else {
    auto parsed = js::parse_value(object_text);
    EXPECT_TRUE(parsed) << object_text;
    std::vector<js::Value> items;
    for (auto& m : parsed->members()) items.push_back(m.second);
    w.value(js::Value::array(std::move(items)));
  }
  return out;
}

// How many members the object form of a described record has, and how many fields the record.
template <class T> std::pair<std::size_t, std::size_t> members_and_fields(const T& v) {
  auto parsed = js::parse_value(js::to_compact(v));
  EXPECT_TRUE(parsed);
  return {parsed ? parsed->members().size() : 0, js::record_of<T>.count};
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
    auto from_array = js::from_text<T>(array_form(v, text));
    ASSERT_TRUE(from_array) << from_array.error().message();
    EXPECT_TRUE(equal(*from_array, v));
  }
}

// A sample with every field set writes every member: nothing it holds can hide behind a rule
// that leaves a member out, so its round trip covers every field.
template <class T> void expect_full_round_trip(const T& v, const std::string& name) {
  auto [members, fields] = members_and_fields(v);
  EXPECT_EQ(members, fields) << name << ": " << js::to_compact(v);
  expect_round_trip(v, name);
}

}  // namespace loom::wordmodel::round_trip
