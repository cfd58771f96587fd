// The section margin fit after an OpenDocument import.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "penloom/formats/margin_fit.hpp"

namespace {

namespace fmt = penloom::formats;
namespace doc = penloom::doc;

doc::SectionProps section(float h, float top, float bottom) {
  doc::SectionProps s;
  s.pageH = h;
  s.marginTop = top;
  s.marginBottom = bottom;
  return s;
}

TEST(FormatsMarginFit, LargerMarginGivesFirst) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float h, top, bottom, want_top, want_bottom;
  };
  const Case cases[] = {
      {792, 500, 400, 356, 400}, {792, 400, 400, 356, 400}, {792, 300, 500, 300, 456}, {50, 30, 20, 0, 14},
      {792, 378, 378, 378, 378}, {36, 10, 10, 0, 0},        {20, 5, 5, 0, 0},          {inf, 500, 500, 500, 500},
      {792, inf, 10, inf, 10},
  };
  for (const Case& c : cases) {
    doc::SectionProps s = section(c.h, c.top, c.bottom);
    s.header = 99;
    fmt::fit_section(s);
    EXPECT_EQ(s.marginTop, c.want_top) << c.h << " " << c.top << " " << c.bottom;
    EXPECT_EQ(s.marginBottom, c.want_bottom) << c.h << " " << c.top << " " << c.bottom;
    EXPECT_EQ(s.header, 99);
  }
  doc::SectionProps nan = section(std::nanf(""), 900, 900);
  fmt::fit_section(nan);
  EXPECT_EQ(nan.marginTop, 900);
}

TEST(FormatsMarginFit, FitsBodySectionsOnlyAndUnsharesWhatChanges) {
  doc::Document d;
  doc::Paragraph with_break = doc::Paragraph::from_text("a", {});
  with_break.section = loom::Owned<doc::SectionProps>(section(792, 500, 400));
  d.body.clear();
  d.body.push_back(doc::share(with_break));
  doc::Table t = doc::Table::new_grid(1, 1, 100);
  doc::make_unique(t.rows[0].cells[0].blocks[0]).para()->section = loom::Owned<doc::SectionProps>(section(792, 500, 400));
  d.body.push_back(doc::share(t));
  d.lastSection = section(792, 400, 400);
  const doc::Document before = d;

  fmt::fit_section_margins(d);
  EXPECT_EQ(d.body[0]->para()->section->marginTop, 356);
  EXPECT_EQ(d.body[1]->table()->rows[0].cells[0].blocks[0]->para()->section->marginTop, 500);
  EXPECT_EQ(d.lastSection.marginTop, 356);
  // The copy taken before keeps its margins.
  EXPECT_EQ(before.body[0]->para()->section->marginTop, 500);
}

}  // namespace
