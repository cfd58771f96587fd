// Codes and labels of the strict report's reasons.

#include "penloom/doc/strict_reason.hpp"

#include <array>

namespace penloom::doc {

namespace {

struct ReasonNames {
  std::string_view code, label;
};

constexpr std::array<ReasonNames, 5> kReasons{{
    {"missing_part", "missing part"},
    {"external_target", "external target"},
    {"link_only", "link only"},
    {"undecodable", "undecodable"},
    {"unsupported_format", "unsupported format"},
}};

}  // namespace

std::string_view strict_reason_code(StrictReason r) { return kReasons[static_cast<std::size_t>(r)].code; }
std::string_view strict_reason_label(StrictReason r) { return kReasons[static_cast<std::size_t>(r)].label; }

std::optional<StrictReason> strict_reason_from_code(std::string_view code) {
  for (std::size_t i = 0; i < kReasons.size(); ++i)
    if (kReasons[i].code == code) return static_cast<StrictReason>(i);
  return std::nullopt;
}

}  // namespace penloom::doc
