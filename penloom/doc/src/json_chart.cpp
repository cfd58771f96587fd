// The stored chart: its own record tables (the chart kind and each series' name are required,
// a series is an object only) and the completion of each series' line flag.

#include "json_chart.hpp"

#include <optional>

#include "loom/json/record.hpp"
#include "loom/json/value.hpp"
#include "loom/wordmodel/json/content.hpp"

namespace penloom::doc {
namespace lj = loom::json;
namespace wm = loom::wordmodel;

namespace {

inline constexpr lj::Field series_json[] = {
    LOOM_JSON_KEY(wm::ChartSeries, name, "name", req) LOOM_JSON_KEY(wm::ChartSeries, values, "values", dflt)
    LOOM_JSON_KEY(wm::ChartSeries, fill, "fill", dflt) LOOM_JSON_KEY(wm::ChartSeries, noFill, "noFill", dflt)
    LOOM_JSON_KEY(wm::ChartSeries, lineW, "lineW", dflt) LOOM_JSON_KEY(wm::ChartSeries, markers, "markers", dflt)
    LOOM_JSON_KEY(wm::ChartSeries, smooth, "smooth", dflt) LOOM_JSON_KEY(wm::ChartSeries, labels, "labels", dflt)
    LOOM_JSON_KEY(wm::ChartSeries, fmt, "fmt", dflt)};
constexpr lj::RecordDesc kSeries = lj::record("ChartSeries", series_json);

// One series as stored: its line flag may be left unsaid.
struct StoredSeries {
  wm::ChartSeries series;
  std::optional<bool> noLine;
};

// Only an object; `noLine` is taken aside and the other members are read as the series once
// the object is complete.
struct StoredSeriesCodec {
  static bool read(lj::In& in, StoredSeries& s) {
    lj::MapCursor c;
    if (!lj::map_begin(in, c, "struct StoredSeries")) return false;
    lj::Value rest = lj::Value::object();
    bool seen = false;
    for (;;) {
      lj::In val = in;
      bool has = false;
      if (!lj::map_next(c, val, has)) return false;
      if (!has) break;
      if (c.key == "noLine") {
        if (seen) return val.fail(lj::duplicate_field("noLine"));
        seen = true;
        if (!lj::Codec<std::optional<bool>>::read(val, s.noLine)) return lj::map_fail(c);
        continue;
      }
      std::string key(c.key);
      lj::Value v;
      if (!lj::read_value(val, v)) return lj::map_fail(c);
      rest.members().emplace_back(std::move(key), std::move(v));
    }
    if (!lj::map_end(c)) return false;
    lj::Error err;
    lj::In b = lj::In::buffered(rest, err);
    if (!lj::read_record(b, &s.series, kSeries)) return in.fail(err.text);
    return true;
  }
  static void write(lj::Writer& w, const StoredSeries& s) { lj::Codec<wm::ChartSeries>::write(w, s.series); }
};
StoredSeriesCodec json_codec(const StoredSeries*);

struct StoredSpec {
  wm::ChartKind kind = wm::ChartKind::Column;
  std::vector<std::string> categories;
  std::vector<StoredSeries> series;
  std::optional<std::string> title;
  std::optional<wm::LegendPos> legend;
  bool dataLabels = false;
  wm::ChartAxis catAxis, valAxis;
};
inline constexpr lj::Field spec_json[] = {
    LOOM_JSON_KEY(StoredSpec, kind, "type", req) LOOM_JSON_KEY(StoredSpec, categories, "categories", dflt)
    LOOM_JSON_KEY(StoredSpec, series, "series", dflt) LOOM_JSON_KEY(StoredSpec, title, "title", dflt)
    LOOM_JSON_KEY(StoredSpec, legend, "legend", dflt) LOOM_JSON_KEY(StoredSpec, dataLabels, "dataLabels", dflt)
    LOOM_JSON_KEY(StoredSpec, catAxis, "catAxis", dflt) LOOM_JSON_KEY(StoredSpec, valAxis, "valAxis", dflt)};
// An absent category axis shows its labels and line; an absent value axis its labels and
// gridlines, without a line.
inline void spec_init(void* r) {
  auto* s = static_cast<StoredSpec*>(r);
  *s = StoredSpec{};
  s->catAxis.labels = s->catAxis.line = true;
  s->valAxis.labels = s->valAxis.gridlines = true;
}
constexpr lj::RecordDesc kSpec = lj::record("StoredSpec", spec_json, spec_init);

}  // namespace

bool StoredChartCodec::read(lj::In& in, loom::Owned<wm::ChartSpec>& v) {
  bool ok = true;
  if (lj::read_null(in, ok)) {
    v.reset();
    return true;
  }
  if (!ok) return false;
  StoredSpec s;
  if (!lj::read_record(in, &s, kSpec)) return false;
  wm::ChartSpec spec;
  spec.kind = s.kind;
  spec.categories = std::move(s.categories);
  spec.title = std::move(s.title);
  spec.legend = s.legend;
  spec.dataLabels = s.dataLabels;
  spec.catAxis = std::move(s.catAxis);
  spec.valAxis = std::move(s.valAxis);
  // Scatter charts draw markers alone unless a series says otherwise.
  for (StoredSeries& ss : s.series) {
    ss.series.noLine = ss.noLine.value_or(s.kind == wm::ChartKind::Scatter);
    spec.series.push_back(std::move(ss.series));
  }
  v = std::move(spec);
  return true;
}

void StoredChartCodec::write(lj::Writer& w, const loom::Owned<wm::ChartSpec>& v) {
  lj::OwnedCodec<wm::ChartSpec>::write(w, v);
}

}  // namespace penloom::doc
