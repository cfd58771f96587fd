// Parameter readers, positions in JSON and the number form of results.

#include <gtest/gtest.h>

#include <limits>

#include "engine_fixture.hpp"
#include "loom/json/record.hpp"
#include "penloom/engine/params.hpp"
#include "penloom/engine/results.hpp"

namespace penloom::engine {

struct SampleParams {
  float size = 0;
  std::optional<std::string> name;
  bool flag = true;
};
inline constexpr loom::json::Field sample_params_json[] = {
    loom::json::field<&SampleParams::size>("size", loom::json::req),
    loom::json::field<&SampleParams::name>("name", loom::json::opt),
    loom::json::field<&SampleParams::flag>("flag"),
};
constexpr loom::json::RecordDesc json_record(const SampleParams*) {
  return loom::json::record("SampleParams", sample_params_json);
}

namespace {

using namespace penloom::engine::testing;

TEST(EngineParams, NumbersAndTexts) {
  EXPECT_EQ(*params_f32(params(R"({"size":12})"), "size"), 12.0f);
  EXPECT_EQ(*params_f32(params(R"({"size":12.5})"), "size"), 12.5f);
  EXPECT_EQ(*params_f32(params(R"({"size":-3})"), "size"), -3.0f);
  for (const char* bad : {R"({"size":"12"})", R"({"size":null})", "{}", R"({"size":1e300})", "[1]", R"("size")"}) {
    auto r = params_f32(params(bad), "size");
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().display(), "bad parameters: `size` (number) is required") << bad;
  }
  EXPECT_FALSE(params_has_number(params(R"({"size":1e300})"), "size"));
  EXPECT_EQ(params_u64(params(R"({"n":3.9})"), "n"), 3u);
  EXPECT_EQ(params_u64(params(R"({"n":-1})"), "n"), std::nullopt);
  EXPECT_EQ(params_u64(params(R"({"n":-0.0})"), "n"), 0u);
  EXPECT_EQ(params_u64(params(R"({"n":1e30})"), "n"), std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(params_str(params(R"({"s":""})"), "s"), std::string_view());
  EXPECT_EQ(params_bool(params(R"({"b":1})"), "b"), std::nullopt);
  EXPECT_EQ(params_str_required(params("[]"), "s").error().display(), "bad parameters: `s` (string) is required");
}

TEST(EngineParams, RecordsReadLeniently) {
  auto p = read_params<SampleParams>(params(R"({"size":2,"name":5,"flag":"no","extra":1})"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->size, 2.0f);
  EXPECT_FALSE(p->name);  // wrong type: absent
  EXPECT_TRUE(p->flag);   // wrong type: the default
  auto missing = read_params<SampleParams>(params(R"({"name":"x"})"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "bad parameters: `size` (number) is required");
  auto wrong = read_params<SampleParams>(params(R"({"size":"12"})"));
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().display(), "bad parameters: `size` (number) is required");
}

TEST(EngineResults, PositionsReadAndWritten) {
  struct Row {
    const char* json;
    std::optional<doc::Pos> pos;
  };
  const Row rows[] = {
      {R"({"story":"body","path":[3],"off":0})", at(3, 0)},
      {R"({"path":[3],"off":0})", std::nullopt},
      {R"({"block":3})", at(3, 0)},
      {R"({"block":3,"off":7})", at(3, 7)},
      {R"({"block":3,"off":-1})", at(3, 0)},
      {R"({"block":3,"off":2.5})", at(3, 0)},
      {R"({"story":{"part":4},"block":1,"off":2})", at(1, 2)},
      {R"({"block":-1})", std::nullopt},
      {R"({"block":"3"})", std::nullopt},
      {R"({"story":{"part":4},"path":[0],"off":0})", doc::Pos{doc::StoryRef::part(4), {0}, 0}},
      {R"({"story":"part","path":[0],"off":0})", std::nullopt},
      {R"({"story":{"part":4,"body":null},"path":[0],"off":0})", std::nullopt},
      {R"({"story":{"body":null},"path":[1,0,0,0],"off":0})", doc::Pos{doc::StoryRef::body(), {1, 0, 0, 0}, 0}},
      {R"({"story":"body","path":"0/1","off":0})", std::nullopt},
      {R"(["body",[2],5])", at(2, 5)},
  };
  for (const Row& row : rows) EXPECT_EQ(pos_from_json(params(row.json)), row.pos) << row.json;
  EXPECT_EQ(result_compact(pos_to_json(doc::Pos{doc::StoryRef::part(7), {1, 0, 0, 0}, 0})),
            R"({"off":0,"path":[1,0,0,0],"story":{"part":7}})");
}

TEST(EngineResults, NumbersWriteTheExponentSign) {
  EXPECT_EQ(result_number(1e16), "1e+16");
  EXPECT_EQ(result_number(3.4028234663852886e38), "3.4028234663852886e+38");
  EXPECT_EQ(result_number(1e-7), "1e-7");
  EXPECT_EQ(result_number(2.5), "2.5");
  EXPECT_EQ(result_compact(params(R"({"a":[1e16,-2,{}],"b":[]})")), R"({"a":[1e+16,-2,{}],"b":[]})");
  EXPECT_EQ(result_pretty(params(R"({"a":[1],"b":{}})")), "{\n  \"a\": [\n    1\n  ],\n  \"b\": {}\n}");
}

}  // namespace
}  // namespace penloom::engine
