#pragma once
// The writer document's collected pages and resources, shared by the canvas and serialisation.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "internal.hpp"

namespace loom::pdf {

struct FontUse {
  Arc<Font> font;
  std::set<uint32_t> glyphs;
  std::map<uint32_t, std::string> unicode;  // glyph -> the text it was first drawn for
};

struct PageData {
  double width = 612, height = 792;
  std::string content;
  std::vector<LinkAnnotation> links;
  std::set<uint32_t> fonts, images, gstates, shadings;
  bool helvetica = false;
  uint32_t mcids = 0;
};

struct Document::State {
  std::vector<PageData> pages;
  std::unique_ptr<Canvas> canvas;  // of the open page
  PageData open;
  bool page_open = false;

  std::vector<FontUse> fonts;
  std::map<ContentHash, uint32_t> font_index;
  std::vector<Arc<Image>> images;
  std::map<ContentHash, uint32_t> image_index;
  std::vector<std::pair<float, float>> gstates;
  std::map<std::pair<float, float>, uint32_t> gstate_index;
  std::vector<std::string> shadings;  // each a complete shading dictionary
  std::map<std::string, uint32_t> shading_index;
  std::vector<StructChild> structure;

  uint32_t use_font(const Arc<Font>& font);
  uint32_t use_image(const Arc<Image>& image);
  uint32_t use_gstate(float fill, float stroke);
  uint32_t use_shading(std::string dict);
};

}  // namespace loom::pdf
