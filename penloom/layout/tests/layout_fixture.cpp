#include "layout_fixture.hpp"

#include <loom/base/utf8.hpp>
#include <penloom/fonts/resolve.hpp>
#include <penloom/layout/shaping.hpp>

namespace penloom::layout::testing {

fonts::FontDatabase& test_db() {
  static auto db = fonts::FontDatabase::create({});
  return *db;
}

doc::CharProps run_format(std::string family, float size) {
  doc::CharProps p;
  p.font = std::move(family);
  p.size = size;
  return p;
}

doc::Paragraph make_para(std::string_view text, const doc::CharProps& props) {
  return doc::Paragraph::from_text(text, doc::Shared<doc::CharProps>(props));
}

doc::Paragraph make_para_runs(const std::vector<std::pair<std::string, doc::CharProps>>& runs) {
  doc::Paragraph p;
  for (const auto& [text, props] : runs) {
    p.text += text;
    p.runs.push_back(doc::Run{text.size(), doc::Shared<doc::CharProps>(props)});
  }
  if (!runs.empty()) p.mark = doc::Shared<doc::CharProps>(runs.front().second);
  return p;
}

doc::Document make_doc(std::vector<doc::Paragraph> paras) {
  doc::Document d;
  doc::Blocks blocks;
  for (auto& p : paras) blocks.push_back(doc::share(std::move(p)));
  d.body = std::move(blocks);
  return d;
}

ParaLayout lay(const doc::Paragraph& p, float width, const doc::Document* d, std::optional<ListLabel> label) {
  LineBuildParams params;
  params.document = d;
  params.width = width;
  params.label = std::move(label);
  return layout_para_lines(p, params, test_db());
}

float face_width(std::string_view family, float size, std::string_view text, bool kerning, bool bold) {
  auto r = fonts::fontdb_resolve_family(test_db(), family, bold, false);
  double upem = r.face->units_per_em();
  ShapingFeature no_kern;
  no_kern.tag = {'k', 'e', 'r', 'n'};
  no_kern.value = 0;
  double w = 0;
  std::vector<ShapingFeature> features;
  if (!kerning) features.push_back(no_kern);
  for (const auto& g : shape_text(r.face, text, features, {}, {})) w += g.x_advance;
  return float(w * size / upem);
}

std::string line_text(const doc::Paragraph& p, const ParaLayout& pl, size_t line) {
  const auto& l = pl.lines.at(line);
  if (l.end_item <= l.first_item) return {};
  return p.text.substr(pl.items[l.first_item].start, pl.items[l.end_item - 1].end - pl.items[l.first_item].start);
}

}  // namespace penloom::layout::testing
