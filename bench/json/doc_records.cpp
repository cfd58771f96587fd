#include "doc_records.hpp"

#include <random>

namespace bench {

namespace {
using BlockVariant = std::variant<Paragraph, Table>;
inline constexpr Alt block_alts[] = {alt<BlockVariant, 0>("para"), alt<BlockVariant, 1>("table")};
constexpr UnionDesc block_union = internal<BlockVariant>("Block", "kind", block_alts);
}  // namespace

bool BlockCodec::read(In& in, Block& b) { return read_union(in, static_cast<BlockVariant*>(&b), block_union); }
void BlockCodec::write(Writer& w, const Block& b) { write_union(w, static_cast<const BlockVariant*>(&b), block_union); }

namespace {

struct Gen {
  std::mt19937 rng{42};
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  float num() { return static_cast<float>(pick(20000)) / 8.0f + (pick(3) == 0 ? 0.1f : 0.0f); }
  std::string words(int n) {
    static const char* w[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit",
                              "sed", "do", "\xC3\xA9t\xC3\xA9", "\"quoted\"", "tab\there", "line"};
    std::string s;
    for (int i = 0; i < n; ++i) {
      if (i) s += ' ';
      s += w[pick(14)];
    }
    return s;
  }
  Paragraph para() {
    Paragraph p;
    if (pick(2)) p.props.style = "Heading" + std::to_string(pick(9));
    if (pick(2)) p.props.align = static_cast<Align>(pick(4));
    p.props.indentLeft = num();
    if (pick(2)) p.props.indentRight = num();
    p.props.spaceBefore = num();
    p.props.spaceAfter = num();
    if (pick(2)) p.props.lineSpacing = pick(2) ? LineSpacing(Multiple{1.15f}) : LineSpacing(Exactly{num()});
    if (pick(4) == 0) p.props.tabs = {num(), num(), num()};
    int runs = 1 + pick(5);
    for (int i = 0; i < runs; ++i) {
      Run r;
      r.text = words(2 + pick(10));
      if (pick(2)) r.props.font = pick(2) ? "Aptos" : "Times New Roman";
      if (pick(2)) r.props.size = 8.0f + static_cast<float>(pick(40)) / 2.0f;
      if (pick(3) == 0) r.props.bold = true;
      if (pick(3) == 0) r.props.italic = pick(2) == 0;
      if (pick(4) == 0) r.props.color = std::array<uint8_t, 3>{static_cast<uint8_t>(pick(256)), 0, static_cast<uint8_t>(pick(256))};
      if (pick(4) == 0) r.props.spacing = num() / 100.0f;
      if (pick(8) == 0) r.props.ins = static_cast<uint32_t>(pick(100));
      p.runs.push_back(std::move(r));
    }
    if (pick(6) == 0) {
      Image& img = std::get<Image>(p.objects.emplace_back(std::in_place_type<Image>));
      img.name = "image" + std::to_string(pick(1000)) + ".png";
      img.width = num();
      img.height = num();
    }
    if (pick(8) == 0) p.objects.emplace_back(std::in_place_type<Tab>);
    return p;
  }
  Table table(int depth) {
    Table t;
    int cols = 2 + pick(3);
    for (int c = 0; c < cols; ++c) t.grid.push_back(num());
    int rows = 2 + pick(3);
    for (int r = 0; r < rows; ++r) {
      Row row;
      if (pick(2)) row.height = num();
      for (int c = 0; c < cols; ++c) {
        Cell cell;
        cell.width = t.grid[c];
        int blocks = 1 + pick(2);
        for (int b = 0; b < blocks; ++b) {
          if (depth < 2 && pick(10) == 0) cell.blocks.emplace_back(table(depth + 1));
          else cell.blocks.emplace_back(para());
        }
        row.cells.push_back(std::move(cell));
      }
      t.rows.push_back(std::move(row));
    }
    return t;
  }
};

}  // namespace

namespace {
std::size_t text_heap(const std::string& s) { return s.size() > 15 ? 1 : 0; }
std::size_t text_heap(const std::optional<std::string>& s) { return s ? text_heap(*s) : 0; }
template <class T> std::size_t list_heap(const std::vector<T>& v) { return v.empty() ? 0 : 1; }
std::size_t block_heap(const Block& b);
std::size_t para_heap(const Paragraph& p) {
  std::size_t n = text_heap(p.props.style) + list_heap(p.props.tabs) + list_heap(p.runs) + list_heap(p.objects);
  for (const auto& r : p.runs) n += text_heap(r.text) + text_heap(r.props.font);
  for (const auto& o : p.objects) {
    if (const auto* img = std::get_if<Image>(&o)) n += text_heap(img->name);
  }
  return n;
}
std::size_t block_heap(const Block& b) {
  if (const auto* p = std::get_if<Paragraph>(&b)) return para_heap(*p);
  const Table& t = std::get<Table>(b);
  std::size_t n = list_heap(t.grid) + list_heap(t.rows);
  for (const auto& r : t.rows) {
    n += list_heap(r.cells);
    for (const auto& c : r.cells) {
      n += list_heap(c.blocks);
      for (const auto& x : c.blocks) n += block_heap(x);
    }
  }
  return n;
}
}  // namespace

std::size_t heap_values(const Document& d) {
  std::size_t n = text_heap(d.title) + list_heap(d.body);
  for (const auto& b : d.body) n += block_heap(b);
  return n + 3;  // the map's three nodes (their texts are short)
}

Document generate(std::size_t bytes) {
  Gen g;
  Document d;
  d.title = "Benchmark document";
  d.meta = {{"author", "penloom"}, {"created", "2026-12-17"}, {"language", "en-GB"}};
  std::size_t approx = 0;
  while (approx < bytes) {
    if (g.pick(12) == 0) d.body.emplace_back(g.table(0));
    else d.body.emplace_back(g.para());
    approx += json_length(d.body.back()) + 1;
  }
  return d;
}

}  // namespace bench
