// Real records end to end: character properties of both models, tab stops and line spacing,
// read in every flavour and written in every form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "test_records.hpp"

using namespace loom::json;
using namespace loom::json::testing;

namespace {

enum class F { text, buffered, tree, strict };

template <class T> std::string run(F f, std::string_view input) {
  Result<T> r = loom::fail(Error{});
  if (f == F::text) {
    r = from_text<T>(input);
  } else if (f == F::buffered) {
    auto v = parse_value(input);
    if (!v) return "parse: " + v.error().message();
    r = from_value<T>(*v);
  } else {
    auto t = parse_tree(input);
    if (!t) return "parse: " + t.error().message();
    r = from_tree<T>(*t, TreeOptions{f == F::strict, "chr"});
  }
  if (!r) return "err " + r.error().message();
  return "ok " + to_compact(*r);
}

struct Case {
  std::string input;
  std::string text;      // over JSON text
  std::string elsewhere; // buffered, tree and strict (strict adds the path "chr")
};

const Case kCharProps[] = {
    {"{}", "ok {}", "ok {}"},
    {R"({"style":null,"bold":null,"size":null,"color":null,"fmtChange":null})", "ok {}", "ok {}"},
    {R"({"bold":true,"zzz":[{"a":[1,{}]},{"b":null}]})", "ok {\"bold\":true}", "ok {\"bold\":true}"},
    {R"({"bold":"true"})", "err invalid type: string \"true\", expected a boolean at line 1 column 14",
     "err invalid type: string \"true\", expected a boolean"},
    {R"({"size":"11"})", "err invalid type: string \"11\", expected f32 at line 1 column 12",
     "err invalid type: string \"11\", expected f32"},
    {R"({"size":11})", "ok {\"size\":11.0}", "ok {\"size\":11.0}"},
    {R"({"size":10.5})", "ok {\"size\":10.5}", "ok {\"size\":10.5}"},
    {R"({"color":"AUTO"})", "ok {\"color\":\"Auto\"}", "ok {\"color\":\"Auto\"}"},
    {R"({"color":"Automatic"})", "ok {\"color\":\"Auto\"}", "ok {\"color\":\"Auto\"}"},
    {R"({"color":" auto"})", "err invalid value: string \" auto\", expected `auto`, `RRGGBB` or `#RRGGBB` at line 1 column 16",
     "err invalid value: string \" auto\", expected `auto`, `RRGGBB` or `#RRGGBB`"},
    {R"({"color":" #00ff7F "})", "ok {\"color\":{\"Rgb\":[0,255,127]}}", "ok {\"color\":{\"Rgb\":[0,255,127]}}"},
    {R"({"color":{"Rgb":[255,0,0]}})", "ok {\"color\":{\"Rgb\":[255,0,0]}}", "ok {\"color\":{\"Rgb\":[255,0,0]}}"},
    {R"({"color":{"Rgb":"FF0000"}})", "ok {\"color\":{\"Rgb\":[255,0,0]}}", "ok {\"color\":{\"Rgb\":[255,0,0]}}"},
    {R"({"color":{"Auto":null}})", "ok {\"color\":\"Auto\"}", "ok {\"color\":\"Auto\"}"},
    {R"({"color":{"auto":null}})", "err unknown variant `auto`, expected `Auto` or `Rgb` at line 1 column 22",
     "err unknown variant `auto`, expected `Auto` or `Rgb`"},
    {R"({"color":{}})", "err invalid value: map, expected map with a single key at line 1 column 11",
     "err invalid value: map, expected map with a single key"},
    {R"({"color":5})", "err invalid type: integer `5`, expected string or map at line 1 column 10",
     "err invalid type: integer `5`, expected string or map"},
    {R"({"underlineColor":"auto"})",
     "err invalid value: string \"auto\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 24",
     "err invalid value: string \"auto\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
    {R"({"shading":[1,2,3,4]})", "err invalid length 4, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 20",
     "err invalid length 4, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB`"},
    {R"({"ins":-1})", "err invalid value: integer `-1`, expected u32 at line 1 column 9",
     "err invalid value: integer `-1`, expected u32"},
    {R"({"ins":4294967296})", "err invalid value: integer `4294967296`, expected u32 at line 1 column 17",
     "err invalid value: integer `4294967296`, expected u32"},
    {R"({"ins":0})", "ok {\"ins\":0}", "ok {\"ins\":0}"},
    {R"({"eastAsianLayout":{"id":2147483648}})",
     "err invalid value: integer `2147483648`, expected i32 at line 1 column 35",
     "err invalid value: integer `2147483648`, expected i32"},
    {R"({"eastAsianLayout":{}})", "ok {\"eastAsianLayout\":{}}", "ok {\"eastAsianLayout\":{}}"},
    {R"({"ligatures":{"standard":null}})", "err invalid type: null, expected a boolean at line 1 column 29",
     "err invalid type: null, expected a boolean"},
    {R"({"ligatures":[true]})",
     "ok {\"ligatures\":{\"standard\":true,\"contextual\":false,\"historical\":false,\"discretional\":false}}",
     "ok {\"ligatures\":{\"standard\":true,\"contextual\":false,\"historical\":false,\"discretional\":false}}"},
    {R"({"ligatures":"x"})", "err invalid type: string \"x\", expected struct Ligatures at line 1 column 16",
     "err invalid type: string \"x\", expected struct Ligatures"},
    {R"({"fmtChange":{"old":{}}})", "err missing field `rev` at line 1 column 23", "err missing field `rev`"},
    {R"({"fmtChange":{}})", "err missing field `rev` at line 1 column 15", "err missing field `rev`"},
    {R"({"fmtChange":{"rev":1}})", "err missing field `old` at line 1 column 22", "err missing field `old`"},
    {R"({"fmtChange":[3]})", "err invalid length 1, expected struct PropChange with 2 elements at line 1 column 16",
     "err invalid length 1, expected struct PropChange with 2 elements"},
    {R"({"fmtChange":{"rev":1,"old":{"fmtChange":{"rev":0,"old":{"bold":true}}}}})",
     "ok {\"fmtChange\":{\"rev\":1,\"old\":{\"fmtChange\":{\"rev\":0,\"old\":{\"bold\":true}}}}}",
     "ok {\"fmtChange\":{\"rev\":1,\"old\":{\"fmtChange\":{\"rev\":0,\"old\":{\"bold\":true}}}}}"},
    {R"(["s",null,null,14])", "ok {\"style\":\"s\",\"size\":14.0}", "ok {\"style\":\"s\",\"size\":14.0}"},
    {R"({"bold":true,"bold":false})", "err duplicate field `bold` at line 1 column 19", "err duplicate field `bold`"},
    {R"("x")", "err invalid type: string \"x\", expected struct CharProps at line 1 column 3",
     "err invalid type: string \"x\", expected struct CharProps"},
    {R"({"fontAsciiTheme":"minorHAnsi","font":"Aptos"})", "ok {\"font\":\"Aptos\"}", "ok {\"font\":\"Aptos\"}"},
};

}  // namespace

TEST(JsonCharProps, ProductReaderInEveryFlavour) {
  for (const auto& c : kCharProps) {
    EXPECT_EQ(run<doc::CharProps>(F::text, c.input), c.text) << c.input;
    EXPECT_EQ(run<doc::CharProps>(F::buffered, c.input), c.elsewhere) << c.input;
    // The tree keeps the last of two equal keys, so the duplicate case reads there.
    if (c.input.find("\"bold\":true,\"bold\"") != std::string::npos) continue;
    EXPECT_EQ(run<doc::CharProps>(F::tree, c.input), c.elsewhere) << c.input;
  }
}

TEST(JsonCharProps, StrictReaderNamesPathsAndRefusesUnknownKeys) {
  EXPECT_EQ(run<doc::CharProps>(F::strict, R"({"bold":"true"})"),
            "err `chr.bold`: invalid type: string \"true\", expected a boolean");
  EXPECT_EQ(run<doc::CharProps>(F::strict, R"({"fmtChange":{"rev":1,"old":{"size":"x"}}})"),
            "err `chr.fmtChange.old.size`: invalid type: string \"x\", expected f32");
  EXPECT_EQ(run<doc::CharProps>(F::strict, R"({"fmtChange":{"old":{}}})"), "err `chr.fmtChange`: missing field `rev`");
  std::string unknown = run<doc::CharProps>(F::strict, R"({"bold":true,"bolt":true})");
  const std::string head = "err `chr`: unknown field `bolt`, expected one of `style`, `font`, `symFont`, ";
  EXPECT_EQ(unknown.substr(0, head.size()), head);
  EXPECT_EQ(unknown.substr(unknown.size() - 18), "`del`, `fmtChange`");
  EXPECT_EQ(run<doc::CharProps>(F::strict, R"({"bold":true})"), "ok {\"bold\":true}");
  // Keys are tested before any value is read.
  EXPECT_TRUE(run<doc::CharProps>(F::strict, R"({"bold":1,"zzz":1})").starts_with("err `chr`: unknown field `zzz`, expected"));
  EXPECT_TRUE(run<doc::CharProps>(F::strict, R"({"underline":"dashed"})")
                  .starts_with("err `chr.underline`: unknown variant `dashed`, expected one of `none`, `single`"));
  EXPECT_EQ(run<doc::CharProps>(F::strict, R"({"underline":{"single":1}})"),
            "err `chr.underline`: invalid type: integer `1`, expected unit");
  EXPECT_EQ(run<doc::CharProps>(F::strict, R"({"underline":{}})"), "err `chr.underline`: invalid type: map, expected enum Underline");
  EXPECT_EQ(run<doc::CharProps>(F::strict, R"({"underline":{"single":null}})"), "ok {\"underline\":\"single\"}");
  EXPECT_EQ(run<doc::CharProps>(F::strict, "null"), "err `chr`: invalid type: null, expected struct CharProps");
  // Elements past the last field are ignored by the strict reader only.
  EXPECT_EQ(run<Ligatures>(F::strict, "[true,false,false,false,true]"),
            "ok {\"standard\":true,\"contextual\":false,\"historical\":false,\"discretional\":false}");
  EXPECT_EQ(run<Ligatures>(F::tree, "[true,false,false,false,true]"), "err invalid length 5, expected fewer elements in array");
  EXPECT_TRUE(run<std::vector<TabStop>>(F::strict, R"([{"pos":1,"align":"centre"}])")
                  .starts_with("err `chr[0].align`: unknown variant `centre`, expected one of `left`"));
  // error_with_path leaves a message that already names a place inside the path.
  Error e{"`chr.size`: x", {}, 0, 0};
  EXPECT_EQ(error_with_path("chr", e).message(), "`chr.size`: x");
  EXPECT_EQ(error_with_path("chr", Error{"`chrome`: x", {}, 0, 0}).message(), "`chr`: `chrome`: x");
}

TEST(JsonCharProps, MemberPrefixesOfParameterReads) {
  auto t = parse_tree(R"({"fmtChange":{"rev":1,"old":{"size":"x"}},"zzz":1})");
  ASSERT_TRUE(t);
  auto r = from_tree<doc::CharProps>(*t, TreeOptions{false, {}, true});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "`fmtChange`: `old`: `size`: invalid type: string \"x\", expected f32");
  auto ok = from_tree<doc::CharProps>(*parse_tree(R"({"bold":true,"zzz":1})"), TreeOptions{false, {}, true});
  ASSERT_TRUE(ok);
}

TEST(JsonCharProps, SharedModelHasFiveMoreKeys) {
  const std::string shared =
      R"({"style":"E","font":"Aptos","fontAsciiTheme":"minorHAnsi","fontHansiTheme":"majorAscii","fontCsTheme":"minorBidi",)"
      R"("linkTooltip":"tip","linkHistory":"omitted","bold":false})";
  auto wm = from_text<wordmodel::CharProps>(shared);
  ASSERT_TRUE(wm) << wm.error().message();
  EXPECT_EQ(wm->linkTooltip.value().get()[0], "tip");
  // Written in the shared key order; read back identically.
  std::string wtext = to_compact(*wm);
  EXPECT_EQ(wtext,
            R"({"style":"E","font":"Aptos","fontAsciiTheme":"minorHAnsi","fontHansiTheme":"majorAscii","bold":false,)"
            R"("fontCsTheme":"minorBidi","linkTooltip":"tip","linkHistory":"omitted"})");
  // Import road: the product reader skips the shared-only keys.
  auto d = from_text<doc::CharProps>(wtext);
  ASSERT_TRUE(d);
  EXPECT_EQ(to_compact(*d), R"({"style":"E","font":"Aptos","bold":false})");
  // Export road: the product writer never writes them.
  auto back = from_text<wordmodel::CharProps>(to_compact(*d));
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->fontAsciiTheme.has_value());
  EXPECT_EQ(to_compact(*back), R"({"style":"E","font":"Aptos","bold":false})");
  EXPECT_EQ(json_length(*wm), wtext.size());
}

TEST(JsonLineSpacingAndTabs, WrittenAndReadInEveryForm) {
  LineSpacing ls = AtLeast{0};
  EXPECT_EQ(to_compact(ls), R"({"rule":"atLeast","value":0.0})");
  ls = Exactly{std::numeric_limits<float>::infinity()};
  EXPECT_EQ(to_compact(ls), R"({"rule":"exactly","value":null})");
  ls = Multiple{1.0f};
  EXPECT_EQ(to_pretty(ls), "{\n  \"rule\": \"multiple\",\n  \"value\": 1.0\n}");
  EXPECT_EQ(json_length(ls), to_compact(ls).size());
  for (F f : {F::text, F::buffered, F::tree, F::strict}) {
    EXPECT_EQ(run<LineSpacing>(f, R"({"value":1.5,"rule":"multiple"})"), R"(ok {"rule":"multiple","value":1.5})");
    EXPECT_EQ(run<std::vector<TabStop>>(f, R"([{"pos":72},{"pos":72,"leader":"dot","align":"clear"}])"),
              R"(ok [{"pos":72.0,"align":"left","leader":"none"},{"pos":72.0,"align":"clear","leader":"dot"}])");
  }
  std::vector<TabStop> tabs = {{36, TabAlign::Decimal, TabLeader::Dot}, {36, TabAlign::Left, TabLeader::None}};
  EXPECT_EQ(to_compact(tabs),
            R"([{"pos":36.0,"align":"decimal","leader":"dot"},{"pos":36.0,"align":"left","leader":"none"}])");
  Tree t = to_tree(tabs);
  auto back = from_tree<std::vector<TabStop>>(t);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, tabs);
}

// ---------------------------------------------------------------- generated records

namespace {

struct Gen {
  std::mt19937 rng{12345};
  bool coin(int in = 2) { return std::uniform_int_distribution<int>(0, in - 1)(rng) == 0; }
  std::string text() {
    static const std::string_view pieces[] = {"a", "Z", " ", "\"", "\\", "\t", "\n", "\x01", "\x1f", "/", "\x7f",
                                              "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "word"};
    std::string s;
    int n = std::uniform_int_distribution<int>(0, 8)(rng);
    for (int i = 0; i < n; ++i) s += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(rng)];
    return s;
  }
  float number(bool finite_only) {
    static const float specials[] = {0.0f, -0.0f, 1.0f, 0.1f, 612.0f, 1e-7f, 1e13f, 1e12f, 3.4028235e38f,
                                     1.4e-45f, -18.5f, 16777216.0f};
    int k = std::uniform_int_distribution<int>(0, 5)(rng);
    if (k == 0) return specials[std::uniform_int_distribution<std::size_t>(0, std::size(specials) - 1)(rng)];
    if (k == 1 && !finite_only) return coin() ? std::numeric_limits<float>::quiet_NaN() : -std::numeric_limits<float>::infinity();
    uint32_t bits = static_cast<uint32_t>(rng());
    float f;
    std::memcpy(&f, &bits, 4);
    if (!std::isfinite(f)) f = 1.0f;
    return f;
  }
  template <class E> std::optional<E> name(int count) {
    if (coin()) return std::nullopt;
    return static_cast<E>(std::uniform_int_distribution<int>(0, count - 1)(rng));
  }
  std::optional<std::string> otext() { return coin() ? std::nullopt : std::optional<std::string>(text()); }
  std::optional<bool> obool() { return coin() ? std::nullopt : std::optional<bool>(coin()); }
  std::optional<float> onum(bool finite) { return coin() ? std::nullopt : std::optional<float>(number(finite)); }

  void fill(wordmodel::CharProps& c, bool finite, int depth) {
    c.style = otext();
    c.font = otext();
    c.fontAsciiTheme = name<ThemeFont>(8);
    c.size = onum(finite);
    c.bold = obool();
    c.italic = obool();
    c.underline = name<Underline>(11);
    if (coin()) c.underlineColor = Rgb{static_cast<uint8_t>(rng()), 0, 255};
    if (coin()) c.color = coin() ? Color(ColorAuto{}) : Color(Rgb{1, 2, 3});
    c.highlight = name<Highlight>(17);
    if (coin()) c.border = Border{otext(), onum(finite)};
    c.spacing = onum(finite);
    c.kern = onum(finite);
    if (coin()) c.ligatures = Ligatures{coin(), coin(), coin(), coin()};
    if (coin(4)) c.textEffects = std::make_unique<TextEffects>();
    c.lang = otext();
    c.fontCsTheme = name<ThemeFont>(8);
    if (coin()) c.eastAsianLayout = EastAsianLayout{static_cast<int32_t>(rng()), obool(), name<CombineBrackets>(5), obool(), obool()};
    c.link = otext();
    if (coin()) c.linkTooltip = loom::Arc<std::string>::make(text());
    c.linkHistory = name<LinkHistory>(2);
    if (coin()) c.ins = static_cast<uint32_t>(rng());
    if (depth < 2 && coin(3)) {
      c.fmtChange = std::make_unique<wordmodel::PropChange>();
      c.fmtChange->rev = static_cast<uint32_t>(rng());
      fill(c.fmtChange->old, finite, depth + 1);
    }
  }
};

}  // namespace

TEST(JsonGenerated, CounterEqualsCompactLength) {
  Gen g;
  for (int i = 0; i < 400; ++i) {
    wordmodel::CharProps c;
    g.fill(c, false, 0);
    std::string text = to_compact(c);
    ASSERT_EQ(json_length(c), text.size()) << text;
    std::vector<LineSpacing> spacings = {Multiple{g.number(false)}, Exactly{g.number(false)}};
    ASSERT_EQ(json_length(spacings), to_compact(spacings).size());
  }
}

TEST(JsonGenerated, RoundTripsInEveryFlavour) {
  Gen g;
  for (int i = 0; i < 300; ++i) {
    wordmodel::CharProps c;
    g.fill(c, true, 0);
    std::string text = to_compact(c);
    for (F f : {F::text, F::buffered, F::tree, F::strict}) {
      ASSERT_EQ(run<wordmodel::CharProps>(f, text), "ok " + text) << static_cast<int>(f);
    }
    // The pretty form reads back to the same record.
    ASSERT_EQ(run<wordmodel::CharProps>(F::text, to_pretty(c)), "ok " + text);
    // And through the tree writer.
    auto back = from_tree<wordmodel::CharProps>(to_tree(c));
    ASSERT_TRUE(back);
    ASSERT_EQ(to_compact(*back), text);
  }
}

namespace {
// A record holding lists of itself: lists nest inside lists of the same type.
struct Node {
  uint32_t v = 0;
  std::vector<Node> kids;
};
inline constexpr Field node_json[] = {field<&Node::v>("v"), field<&Node::kids>("kids", skip_empty)};
constexpr RecordDesc json_record(const Node*) { return record("Node", node_json); }

Node tree_of(int depth, uint32_t& next) {
  Node n;
  n.v = next++;
  if (depth > 0) {
    for (int i = 0; i < 3; ++i) n.kids.push_back(tree_of(depth - 1, next));
  }
  return n;
}
}  // namespace

TEST(JsonGenerated, ListsOfTheSameTypeNest) {
  uint32_t next = 0;
  Node root = tree_of(6, next);
  std::string text = to_compact(root);
  for (F f : {F::text, F::buffered, F::tree}) {
    ASSERT_EQ(run<Node>(f, text), "ok " + text);
  }
  // A failure deep inside leaves the reader usable for the next read.
  std::string bad = text;
  bad.replace(bad.rfind("\"v\":"), 4, "\"v\":-");
  EXPECT_EQ(run<Node>(F::text, bad).substr(0, 38), "err invalid value: integer `-1092`, ex");
  ASSERT_EQ(run<Node>(F::text, text), "ok " + text);
}

// Lists and maps of shared values read as lists and maps of the values, each element then shared
// (one record per element), and write as the values they hold, in every flavour.
TEST(JsonRecords, ListsAndMapsOfSharedValues) {
  using List = std::vector<loom::Arc<TabStop>>;
  using Map = std::map<std::string, loom::Arc<std::vector<uint8_t>>>;
  for (F f : {F::text, F::buffered, F::tree}) {
    EXPECT_EQ(run<List>(f, R"([{"pos":1.0},{"pos":2.5,"align":"center"}])"),
              run<std::vector<TabStop>>(f, R"([{"pos":1.0},{"pos":2.5,"align":"center"}])"));
    EXPECT_EQ(run<List>(f, R"([{"pos":1.0},{"align":"left"}])"),
              run<std::vector<TabStop>>(f, R"([{"pos":1.0},{"align":"left"}])"));
    EXPECT_EQ(run<Map>(f, R"({"b":[1,2],"a":[]})"), R"(ok {"a":[],"b":[1,2]})");
    using PlainMap = std::map<std::string, std::vector<uint8_t>>;
    EXPECT_EQ(run<Map>(f, R"({"a":[256]})"), run<PlainMap>(f, R"({"a":[256]})"));
  }
  auto list = from_text<List>(R"([{"pos":1.0},{"pos":1.0}])");
  ASSERT_TRUE(list && list->size() == 2);
  EXPECT_NE(&*(*list)[0], &*(*list)[1]);
}
