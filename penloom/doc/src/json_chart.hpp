#pragma once
// The chart of a graphic as the document stores it: read in its stored form, then completed
// (a series that does not say whether it draws a line takes the chart kind's answer). Written
// completed, every key of every record.

#include "loom/base/owned.hpp"
#include "loom/json/codec.hpp"
#include "loom/wordmodel/drawing.hpp"

namespace penloom::doc {

struct StoredChartCodec {
  static bool read(loom::json::In& in, loom::Owned<loom::wordmodel::ChartSpec>& v);
  static void write(loom::json::Writer& w, const loom::Owned<loom::wordmodel::ChartSpec>& v);
};

}  // namespace penloom::doc
