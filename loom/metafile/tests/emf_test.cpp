#include <gtest/gtest.h>

#include "loom/metafile/metafile.hpp"
#include "record_builder.hpp"

using namespace loom::metafile;
using mftest::Emf;

TEST(MetafileEmf, RectangleBecomesFilledAndStrokedPath) {
  Emf e;
  e.rec(43, {100, 100, 500, 300});
  auto d = metafile_decode(e.finish());
  ASSERT_TRUE(d);
  ASSERT_EQ(d->items.size(), 1u);
  const auto& p = std::get<PathItem>(d->items[0]);
  EXPECT_TRUE(p.fill);
  EXPECT_TRUE(p.stroke);
  EXPECT_NEAR(d->size.width, 72.0, 1e-3);
  EXPECT_NEAR(d->size.height, 72.0, 1e-3);
}
