#include <gtest/gtest.h>

#include <thread>

#include <penloom/fonts/shaping.hpp>

#include "test_fonts.hpp"

namespace penloom::fonts {
namespace {

TEST(ShapingPlans, KeptPerThreadFirstInFirstOut) {
  // A fresh thread has an empty cache.
  std::thread([] {
    auto db = testing::fresh_db();
    auto faces = db->faces();
    ASSERT_GE(faces.size(), 26u);
    ShapingRequest unset{faces[0], TextDirection::Unset, std::nullopt, std::nullopt, {}};
    EXPECT_FALSE(shaping_plan_for(unset));
    auto request = [&](size_t i, const char* script) {
      ShapingRequest r{faces[i % faces.size()], TextDirection::LeftToRight, std::nullopt, std::nullopt, {}};
      r.script = std::array<char, 4>{script[0], script[1], script[2], script[3]};
      return r;
    };
    auto first = shaping_plan_for(request(0, "Latn"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(ptr_eq(*shaping_plan_for(request(0, "Latn")), *first));  // a hit
    EXPECT_EQ(shaping_plans_built(), 1u);
    // 65 distinct combinations: the first is evicted, the second is still there.
    for (size_t i = 1; i < 65; ++i) shaping_plan_for(request(i % 26, i < 26 ? "Latn" : i < 52 ? "Grek" : "Cyrl"));
    EXPECT_EQ(shaping_plans_built(), 65u);
    shaping_plan_for(request(1, "Latn"));
    EXPECT_EQ(shaping_plans_built(), 65u);
    auto again = shaping_plan_for(request(0, "Latn"));
    EXPECT_EQ(shaping_plans_built(), 66u);
    EXPECT_FALSE(ptr_eq(*again, *first));
    // Two faces built from the same data are different keys.
    auto twin = FontFace::create(faces[0]->data(), 0, "Twin", "Regular", "Twin", {}, {});
    ASSERT_TRUE(twin);
    ShapingRequest t{*twin, TextDirection::LeftToRight, std::nullopt, std::nullopt, {}};
    t.script = std::array<char, 4>{'L', 'a', 't', 'n'};
    shaping_plan_for(t);
    EXPECT_EQ(shaping_plans_built(), 67u);
  }).join();
}

}  // namespace
}  // namespace penloom::fonts
