// The strict report's reason codes read back.

#include <gtest/gtest.h>

#include "penloom/doc/strict_reason.hpp"

namespace penloom::doc {
namespace {

TEST(DocStrictReason, CodesRoundTrip) {
  for (StrictReason r : {StrictReason::MissingPart, StrictReason::ExternalTarget, StrictReason::LinkOnly,
                         StrictReason::Undecodable, StrictReason::UnsupportedFormat})
    EXPECT_EQ(strict_reason_from_code(strict_reason_code(r)), r);
  EXPECT_EQ(strict_reason_from_code("link_only"), StrictReason::LinkOnly);
  EXPECT_EQ(strict_reason_label(StrictReason::UnsupportedFormat), "unsupported format");
}

TEST(DocStrictReason, OnlyExactCodes) {
  for (const char* text : {"Link_only", "link only", "LinkOnly", "", "link_onl", "link_onlyx", "missing_part ",
                           "undecodable\n"})
    EXPECT_EQ(strict_reason_from_code(text), std::nullopt) << text;
  EXPECT_EQ(strict_reason_from_code(std::string_view("link_only\0", 10)), std::nullopt);
}

}  // namespace
}  // namespace penloom::doc
