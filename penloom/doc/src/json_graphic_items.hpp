#pragma once
// The drawing items of a graphic as the document gives them: the keys each item needs are
// required, and a path segment's numbers are a tuple of fixed length.

#include <vector>

#include "loom/json/codec.hpp"
#include "loom/wordmodel/drawing.hpp"

namespace penloom::doc {

struct GraphicItemsCodec {
  static bool read(loom::json::In& in, std::vector<loom::wordmodel::GraphicItem>& v);
  static void write(loom::json::Writer& w, const std::vector<loom::wordmodel::GraphicItem>& v);
};

}  // namespace penloom::doc
