#pragma once
// Family resolution: a document's requested family (or ";"-separated list) and bold/italic flags
// always become a face, with substitutes that keep the page looking close when the family is not
// installed. Answers are cached per request and dropped whenever fonts are added or removed.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include <penloom/fonts/font_database.hpp>

namespace penloom::fonts {

struct ResolvedFont {
  std::optional<std::string_view> metric_family;
  FaceRef face;
  bool synthetic_bold = false;
  bool synthetic_italic = false;
  bool substituted = false;
};

ResolvedFont fontdb_resolve_family(FontDatabase& db, std::string_view family, bool bold, bool italic);
// An installed substitute family for one that is not installed.
std::optional<std::string_view> fontdb_fallback_family(FontDatabase& db, std::string_view name);
// Whether the family is available, with a budget of slow database probes.
bool fontdb_family_known(FontDatabase& db, std::string_view name, uint32_t& budget);

// Whether a family with known substitutes has one installed.
bool family_substitute_installed(FontDatabase& db, std::string_view name);

// The line ascent and descent layout uses for a face, in font units (descent positive).
std::pair<double, double> fontdb_face_metrics_cached(FontDatabase& db, const FontFace& face);

}  // namespace penloom::fonts
