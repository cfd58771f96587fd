// Both models' readers held to each other over every key of the every-field samples: with any one
// key left out, given null or given a value of the wrong kind, the two readers either both read
// the record or fail with the same message. Keys that only one model has are left alone.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "bridge_fixtures.hpp"
#include "json_samples.hpp"
#include "json_both.hpp"
#include "loom/json/value.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"
#include "loom/wordmodel/json/props.hpp"
#include "penloom/doc/content_json.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/doc/props_json.hpp"

namespace {

namespace wm = loom::wordmodel;
namespace doc = penloom::doc;
namespace lj = loom::json;
using json_both::via;

// Keys one model has and the other lacks, or reads as its own record (left out of the comparison).
const std::set<std::string> kOneModelOnly = {"radio",   "relW",          "relH",          "mergeChange",
                                             "alpha",   "opacity",       "soft_edge_emu", "themeEaScript",
                                             "link",    "fontAsciiTheme", "fontHansiTheme", "fontCsTheme",
                                             "kashida", "linkTooltip",   "linkHistory",   "extensions"};

std::string outcome(const std::string& r) { return r.starts_with("ok: ") ? std::string("ok") : r; }

// Calls `visit` with each variant of `root` that has one object member removed, set to null or
// set to true.
void each_mutation(lj::Value& root, lj::Value& node, std::string path,
                   const std::function<void(const std::string&)>& visit, int depth = 0) {
  if (depth > 6) return;
  if (node.kind() == lj::Kind::array) {
    // The first element stands for the others.
    if (!node.items().empty()) each_mutation(root, node.items()[0], path + "[0]", visit, depth + 1);
    return;
  }
  if (node.kind() != lj::Kind::object) return;
  auto& members = node.members();
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::string key = members[i].first;
    if (kOneModelOnly.contains(key) || key == "type") continue;
    const std::string here = path + "." + key;
    lj::Value saved = members[i].second;
    members[i].second = lj::Value();
    visit(here + "=null");
    members[i].second = lj::Value::boolean(true);
    visit(here + "=true");
    members[i].second = lj::Value::signed_int(-1);
    visit(here + "=-1");
    members[i].second = lj::Value::string("?");
    visit(here + "=?");
    members[i].second = saved;
    auto member = std::move(members[i]);
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(i));
    visit(here + " absent");
    members.insert(members.begin() + static_cast<std::ptrdiff_t>(i), std::move(member));
    each_mutation(root, members[i].second, here, visit, depth + 1);
  }
}

// Differences the readers' own Parts give them, by mutation: the product reads colours, dash
// forms and the chart series' line flag with readers of its own; its compatibility mode takes no
// null, and the shared one reads an absent mode as unset (it writes none when unset, so a round
// trip keeps it so) where the product's always holds one; a ruby's character properties may be null in the shared form only.
const std::set<std::string> kDecided = {
    "Settings.compatMode=null",                  "Settings.compatMode absent",
    "InlineObject.graphic.chart.series[0].noLine=null",
    "InlineObject.extra.dash.custom absent",     "InlineObject.props=null",
    // The product lists "custom" among the dash names it expected; the shared reader only the
    // eleven plain names.
    "InlineObject.extra.dash=?"};

bool decided(const std::string& where) {
  // Colours and line spacing have each model's own reader and messages; a run's length reads
  // as the product's "usize"; the product reads a chart as its stored form ("struct StoredSpec").
  for (const char* own : {".color.Rgb", ".lineSpacing.rule", "].len=", ".chart=true", ".chart=-1", ".chart=?"})
    if (where.find(own) != std::string::npos) return true;
  return kDecided.contains(where);
}

template <class P, class S> void differential(const S& sample, const char* what) {
  auto parsed = lj::parse_value(lj::to_compact(sample));
  ASSERT_TRUE(parsed) << what;
  lj::Value root = std::move(*parsed);
  each_mutation(root, root, what, [&](const std::string& where) {
    const std::string text = lj::to_compact(root);
    const std::string p = outcome(via<P>(text)), s = outcome(via<S>(text));
    if (p != s && !decided(where)) ADD_FAILURE() << "DIFF " << where << "\n  product: " << p << "\n  shared:  " << s;
    if (p != "ok" || s != "ok") return;
    // Both read it: the shared record read directly and the one that went through the product
    // must agree on every key both models have (an absent key defaults alike).
    auto direct = lj::from_text<S>(text);
    auto product = lj::from_text<P>(text);
    auto through = lj::from_text<S>(lj::to_compact(*product));
    if (!through) {
      ADD_FAILURE() << "DIFF " << where << ": the product's record does not read back: " << through.error().message();
      return;
    }
    // The product reads a chart without a value axis with its own default value axis (gridlines,
    // no line); each model has its own built-in style list.
    if (where == "StyleSheet.styles absent" || where.find(".chart.valAxis absent") != std::string::npos ||
        decided(where))
      return;
    std::set<std::string> paths;
    bridge_test::tree_diff(lj::to_tree(*direct), lj::to_tree(*through), "", paths);
    for (const std::string& path : paths) {
      const std::string last = path.substr(path.rfind('.') + 1);
      if (kOneModelOnly.contains(last)) continue;
      ADD_FAILURE() << "DIFF " << where << ": differs at " << path;
    }
  });
}

TEST(DocxJsonDifferential, EveryKeyLeftOutOrNullReadsAlikeInBothModels) {
  namespace smp = wm::samples;
  differential<doc::SectionProps>(smp::section_props(), "SectionProps");
  differential<doc::TableProps>(smp::table_props(), "TableProps");
  differential<doc::RowProps>(smp::row_props(), "RowProps");
  differential<doc::CellProps>(smp::cell_props(), "CellProps");
  differential<doc::ContentControl>(smp::content_control(), "ContentControl");
  differential<doc::Settings>(smp::settings(), "Settings");
  for (const wm::InlineObject& o : smp::inline_objects()) differential<doc::InlineObject>(o, "InlineObject");
}

TEST(DocxJsonDifferential, DocumentRecordsReadAlikeInBothModels) {
  namespace smp = wm::samples;
  differential<doc::Level>(smp::level(), "Level");
  differential<doc::Numbering>(smp::numbering(), "Numbering");
  differential<doc::StyleSheet>(smp::style_sheet(), "StyleSheet");
  differential<doc::CoreProps>(smp::core_props(), "CoreProps");
  differential<doc::Comment>(smp::comment(), "Comment");
  differential<doc::Revision>(smp::revision(), "Revision");
  differential<doc::Source>(smp::source(), "Source");
  differential<doc::CustomProp>(smp::custom_prop(), "CustomProp");
  differential<doc::BuildingBlock>(smp::building_block(), "BuildingBlock");
  differential<doc::ParaProps>(smp::para_props(), "ParaProps");
  differential<doc::CharProps>(smp::char_props(), "CharProps");
  differential<doc::Paragraph>(smp::paragraph(), "Paragraph");
  differential<doc::Table>(smp::table(), "Table");
}

TEST(DocxJsonDifferential, StoriesReadAlikeInBothModels) {
  namespace smp = wm::samples;
  wm::BlockList blocks;
  blocks.push_back(wm::BlockRef::make(wm::Block(smp::paragraph())));
  wm::Part part{wm::PartKind::TextBox, blocks,
                wm::TextBody{wm::TextVert::Vert270, wm::TextAnchor::Center, 4, std::array<uint32_t, 4>{1, 2, 3, 4}, true,
                             wm::Rgb{1, 2, 3}}};
  differential<doc::Part>(part, "Part");
  wm::NoteSeparators notes{blocks, blocks, std::nullopt};
  differential<doc::NoteSeparators>(notes, "NoteSeparators");
}

}  // namespace

namespace {

// A style sheet's document defaults, when given, are the whole defaults: nothing of the built-in
// sheet's defaults shows through them (a product sheet without a default font keeps none across
// the bridge).
TEST(DocxJsonStyleSheet, GivenDefaultsReplaceTheBuiltInOnes) {
  for (const char* input : {R"({"defaultChr":{},"defaultPara":{}})", R"({"defaultChr":{"bold":true}})"}) {
    auto shared = lj::from_text<wm::StyleSheet>(input);
    auto product = lj::from_text<doc::StyleSheet>(input);
    ASSERT_TRUE(shared && product) << input;
    EXPECT_EQ(lj::to_compact(shared->defaultChr), lj::to_compact(product->defaultChr)) << input;
    EXPECT_EQ(lj::to_compact(shared->defaultPara), lj::to_compact(product->defaultPara)) << input;
    EXPECT_FALSE(shared->defaultChr.font.has_value()) << input;
  }
}

}  // namespace
