// The writers: exact compact and pretty texts, float forms, the tree sink, and the counter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "probe_records.hpp"
#include "test_records.hpp"

using namespace loom::json;
using namespace loom::json::testing;

namespace {

struct Sample {
  std::optional<int32_t> skipped;
  std::optional<int32_t> always;
  float width = 0;
  std::vector<uint32_t> list;
  bool flag = false;
  uint32_t zero = 0;
  std::string text;
};
inline constexpr Field sample_json[] = {
    field<&Sample::skipped>("skipped", opt),
    field<&Sample::always>("always", dflt),
    field<&Sample::width>("width"),
    field<&Sample::list>("list"),
    field<&Sample::flag>("flag", skip_false),
    field<&Sample::zero>("zero", skip_zero),
    field<&Sample::text>("text", skip_empty),
};
constexpr RecordDesc json_record(const Sample*) { return record("Sample", sample_json); }

struct Empty {
  std::optional<bool> a;
  std::optional<std::string> b;
};
inline constexpr Field empty_json[] = {field<&Empty::a>("a", opt), field<&Empty::b>("b", opt)};
constexpr RecordDesc json_record(const Empty*) { return record("Empty", empty_json); }

// A key that needs escapes next to plain ones.
struct Quoted {
  int32_t n = -1;
  bool b = true;
};
inline constexpr Field quoted_json[] = {field<&Quoted::b>("plain"), field<&Quoted::n>("say \"hi\"\t")};
constexpr RecordDesc json_record(const Quoted*) { return record("Quoted", quoted_json); }

}  // namespace

TEST(JsonWriter, RecordKeysWithEscapesInEverySink) {
  const Quoted q;
  EXPECT_EQ(to_compact(q), R"({"plain":true,"say \"hi\"\t":-1})");
  EXPECT_EQ(to_pretty(q), "{\n  \"plain\": true,\n  \"say \\\"hi\\\"\\t\": -1\n}");
  EXPECT_EQ(json_length(q), to_compact(q).size());
  Tree t = to_tree(q);
  ASSERT_EQ(t.members().size(), 2u);
  EXPECT_EQ(t.members()[1].first, "say \"hi\"\t");
  auto back = from_text<Quoted>(to_compact(q));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->n, -1);
}

TEST(JsonWriter, CompactRecordForms) {
  EXPECT_EQ(to_compact(Empty{}), "{}");
  Sample s;
  s.width = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(to_compact(s), R"({"always":null,"width":null,"list":[]})");
  s.skipped = -3;
  s.always = 4;
  s.width = 612;
  s.list = {1, 2};
  s.flag = true;
  s.zero = 5;
  s.text = "x";
  EXPECT_EQ(to_compact(s), R"({"skipped":-3,"always":4,"width":612.0,"list":[1,2],"flag":true,"zero":5,"text":"x"})");
  // -0 counts as 0 for the zero test.
  Holder<float> h;
  h.v = -0.0f;
  EXPECT_EQ(to_compact(h), R"({"v":-0.0})");
}

TEST(JsonWriter, StringEscapes) {
  std::string out;
  append_escaped(out, "\t\"\\\xC3\xA9\x1F/\x7F\b\f\n\r\x01");
  EXPECT_EQ(out, "\"\\t\\\"\\\\\xC3\xA9\\u001f/\x7F\\b\\f\\n\\r\\u0001\"");
  EXPECT_EQ(escaped_length("a\tb"), 6u);
  EXPECT_EQ(escaped_length("a\x01" "b"), 10u);
  EXPECT_EQ(escaped_length("\t"), 4u);
  EXPECT_EQ(escaped_length("\x01"), 8u);
}

TEST(JsonWriter, FloatForms) {
  struct F32 {
    float v;
    const char* text;
  };
  const F32 f32s[] = {
      {612.0f, "612.0"}, {0.5f, "0.5"}, {1e-7f, "1e-7"}, {0.1f, "0.1"}, {-18.0f, "-18.0"}, {0.0f, "0.0"},
      {-0.0f, "-0.0"}, {1e12f, "1000000000000.0"}, {1e13f, "1e13"}, {0.000001f, "0.000001"},
      {12.5f, "12.5"}, {0.001f, "0.001"}, {1e6f, "1000000.0"}, {1e30f, "1e30"}, {1.5e-7f, "1.5e-7"},
      {3.4028235e38f, "3.4028235e38"}, {1.4e-45f, "1e-45"}, {16777216.0f, "16777216.0"},
      {std::numeric_limits<float>::infinity(), "null"}, {-std::numeric_limits<float>::infinity(), "null"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
  };
  for (const auto& c : f32s) EXPECT_EQ(f32_text(c.v), c.text) << c.text;
  struct F64 {
    double v;
    const char* text;
  };
  const F64 f64s[] = {
      {1e16, "1e16"}, {1e15, "1000000000000000.0"}, {0.00001, "0.00001"}, {0.000001, "1e-6"},
      {0.10000000149011612, "0.10000000149011612"}, {1.5e20, "1.5e20"}, {-0.0, "-0.0"}, {2.0, "2.0"},
      {1.7976931348623157e308, "1.7976931348623157e308"}, {5e-324, "5e-324"},
  };
  for (const auto& c : f64s) EXPECT_EQ(f64_text(c.v), c.text) << c.text;
}

TEST(JsonWriter, PrettyLayout) {
  auto v = parse_value(R"({"a":1,"b":[1,{"c":[]}],"d":{},"e":"x"})");
  ASSERT_TRUE(v);
  std::string out;
  Writer w = Writer::pretty(out);
  w.value(*v);
  EXPECT_EQ(out,
            "{\n"
            "  \"a\": 1,\n"
            "  \"b\": [\n"
            "    1,\n"
            "    {\n"
            "      \"c\": []\n"
            "    }\n"
            "  ],\n"
            "  \"d\": {},\n"
            "  \"e\": \"x\"\n"
            "}");
  TabStop t{36, TabAlign::Decimal, TabLeader::Dot};
  EXPECT_EQ(to_pretty(t), "{\n  \"pos\": 36.0,\n  \"align\": \"decimal\",\n  \"leader\": \"dot\"\n}");
  EXPECT_EQ(to_pretty(std::vector<uint32_t>{}), "[]");
}

TEST(JsonWriter, TreeSinkSortsAndWidens) {
  struct Cell {
    uint32_t width = 1;
    std::string align = "l";
    std::string style = "s";
  };
  static constexpr Field cell_json[] = {field<&Cell::width>("width"), field<&Cell::align>("align"),
                                        field<&Cell::style>("style")};
  struct CellCodec {
    static bool read(In& in, Cell& c) { return read_record(in, &c, record("Cell", cell_json)); }
    static void write(Writer& w, const Cell& c) { write_record(w, &c, record("Cell", cell_json)); }
  };
  Writer w = Writer::tree_builder();
  CellCodec::write(w, Cell{});
  Tree t = w.take_tree();
  std::string out;
  Writer c = Writer::compact(out);
  c.tree(t);
  EXPECT_EQ(out, R"({"align":"l","style":"s","width":1})");

  // A 32-bit 0.1: "0.1" in the text form, its exact 64-bit value in a tree.
  Holder<float> h;
  h.v = 0.1f;
  EXPECT_EQ(to_compact(h), R"({"v":0.1})");
  out.clear();
  Writer c2 = Writer::compact(out);
  c2.tree(to_tree(h));
  EXPECT_EQ(out, R"({"v":0.10000000149011612})");

  // Integer keys: numeric order in text, string order in a tree.
  Holder<std::map<uint32_t, std::string>> m;
  m.v = {{2, "b"}, {10, "a"}};
  EXPECT_EQ(to_compact(m), R"({"v":{"2":"b","10":"a"}})");
  out.clear();
  Writer c3 = Writer::compact(out);
  c3.tree(to_tree(m));
  EXPECT_EQ(out, R"({"v":{"10":"a","2":"b"}})");

  // A float that is not finite becomes null in a tree and reads back as none.
  Holder<std::optional<float>> nan;
  nan.v = std::numeric_limits<float>::quiet_NaN();
  Tree nt = to_tree(nan);
  auto back = from_tree<Holder<std::optional<float>>>(nt);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->v.has_value());
}

TEST(JsonWriter, CounterExamplesAndSaturation) {
  struct ListItem {
    std::string display, value;
  };
  static constexpr Field item_json[] = {field<&ListItem::display>("display"), field<&ListItem::value>("value")};
  Writer w = Writer::counter();
  write_record(w, &static_cast<const ListItem&>(ListItem{"A", "B"}), record("ListItem", item_json));
  EXPECT_EQ(w.count(), 27u);
  std::vector<std::pair<float, float>> widths = {{1.0f, 2.5f}, {0.0f, 3.0f}};
  EXPECT_EQ(json_length(widths), 21u);
  EXPECT_EQ(json_length(int32_t{-12}), 3u);
  EXPECT_EQ(json_length(uint32_t{0}), 1u);
  EXPECT_EQ(json_length(Empty{}), 2u);
  Writer full = Writer::counter(UINT64_MAX - 1);
  full.string("abc");
  EXPECT_EQ(full.count(), UINT64_MAX);
  full.boolean(true);
  EXPECT_EQ(full.count(), UINT64_MAX);
}

// Members given in key order are kept as they are; any other order is sorted and the last of
// equal keys wins, whether the repeats are side by side or apart.
TEST(JsonTree, ObjectFromMembers) {
  struct Row {
    std::vector<std::pair<std::string, uint64_t>> in;
    std::vector<std::pair<std::string, uint64_t>> want;
  };
  const Row rows[] = {
      {{}, {}},
      {{{"a", 1}, {"b", 2}, {"c", 3}}, {{"a", 1}, {"b", 2}, {"c", 3}}},
      {{{"c", 3}, {"a", 1}, {"b", 2}}, {{"a", 1}, {"b", 2}, {"c", 3}}},
      {{{"a", 1}, {"a", 2}, {"b", 3}}, {{"a", 2}, {"b", 3}}},
      {{{"b", 1}, {"a", 2}, {"b", 3}}, {{"a", 2}, {"b", 3}}},
      {{{"B", 1}, {"a", 2}, {"\xc3\xa9", 3}}, {{"B", 1}, {"a", 2}, {"\xc3\xa9", 3}}},
      {{{"\xc3\xa9", 1}, {"a", 2}}, {{"a", 2}, {"\xc3\xa9", 1}}},
  };
  for (const Row& r : rows) {
    std::vector<Tree::Member> members;
    for (const auto& [k, v] : r.in) members.emplace_back(k, Tree::unsigned_int(v));
    Tree t = Tree::object(std::move(members));
    ASSERT_EQ(t.kind(), Kind::object);
    std::vector<std::pair<std::string, uint64_t>> got;
    for (const auto& [k, v] : t.members()) got.emplace_back(k, v.as_unsigned());
    EXPECT_EQ(got, r.want);
  }
}
