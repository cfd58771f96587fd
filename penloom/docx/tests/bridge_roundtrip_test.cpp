// Round trips through the bridge over documents that set every field of every record family:
// what comes back equals what went in, except the keys one model lacks, which are dropped.

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "bridge_fixtures.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/docx/bridge.hpp"

namespace {

using namespace bridge_test;
using penloom::docx::docx_bridge_from_wordmodel;
using penloom::docx::docx_bridge_to_wordmodel;

template <class D> std::set<std::string> document_diff(const D& a, const D& b) {
  std::set<std::string> out;
  auto add = [&](std::string_view family, const std::set<std::string>& d) {
    for (const auto& p : d) out.insert(std::string(family) + p);
  };
  if constexpr (std::is_same_v<D, wm::WordDocument>) {
    add("body", json_diff(a.body, b.body));
    add("lastSection", json_diff(a.last_section, b.last_section));
    add("customProps", json_diff(a.custom_props, b.custom_props));
    add("footnoteSeparators", json_diff(a.footnote_separators, b.footnote_separators));
    add("endnoteSeparators", json_diff(a.endnote_separators, b.endnote_separators));
  } else {
    add("body", json_diff(a.body, b.body));
    add("lastSection", json_diff(a.lastSection, b.lastSection));
    add("customProps", json_diff(a.customProps, b.customProps));
    add("footnoteSeparators", json_diff(a.footnoteSeparators, b.footnoteSeparators));
    add("endnoteSeparators", json_diff(a.endnoteSeparators, b.endnoteSeparators));
  }
  add("parts", json_diff(a.parts, b.parts));
  add("styles", json_diff(*a.styles, *b.styles));
  add("numbering", json_diff(*a.numbering, *b.numbering));
  add("comments", json_diff(a.comments, b.comments));
  add("revisions", json_diff(a.revisions, b.revisions));
  add("settings", json_diff(a.settings, b.settings));
  add("core", json_diff(a.core, b.core));
  add("sources", json_diff(a.sources, b.sources));
  add("glossary", json_diff(a.glossary, b.glossary));
  return out;
}

bool ends_with_any(const std::string& path, std::span<const std::string_view> keys) {
  return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return path.ends_with(k); });
}

// Keys of the shared model that the product does not keep, by design.
constexpr std::string_view kSharedOnly[] = {
    ".fontAsciiTheme", ".fontHansiTheme", ".fontCsTheme", ".linkTooltip", ".linkHistory", ".kashida",
    "settings.themeEaScript", ".radio", ".fx.soft_edge_emu", "children[].link", ".alpha"};

TEST(BridgeRoundTrip, SharedProductSharedKeepsEverythingTheProductHas) {
  const wm::WordDocument original = full_shared_document();
  // The bridge consumes its input; `original` shares its blocks and bytes.
  auto product = docx_bridge_from_wordmodel(wm::WordDocument(original));
  ASSERT_TRUE(product) << product.error().message();
  auto back = docx_bridge_to_wordmodel(*product);
  ASSERT_TRUE(back) << back.error().message();

  const std::set<std::string> diff = document_diff(original, *back);
  std::set<std::string> dropped_by_design;
  for (const std::string& path : diff) {
    if (ends_with_any(path, kSharedOnly)) {
      dropped_by_design.insert(path.substr(path.rfind('.')));
      continue;
    }
    // A comment's kept extension markup is the shared model's only.
    if (path.starts_with("comments.") && path.ends_with(".extensions")) continue;
    ADD_FAILURE() << "changed by the round trip: " << path;
  }
  // Every shared-only key the samples set is really dropped, not carried by accident.
  for (std::string_view key : {".fontAsciiTheme", ".fontHansiTheme", ".linkTooltip", ".kashida", ".radio",
                               ".soft_edge_emu"})
    EXPECT_TRUE(dropped_by_design.contains(std::string(key))) << key;

  // What crosses by reference: media bytes are the same shared bytes.
  ASSERT_EQ(back->media.size(), original.media.size());
  EXPECT_EQ(back->media.begin()->second.get(), original.media.begin()->second.get());
  ASSERT_EQ(back->passthrough.size(), original.passthrough.size());
  for (const auto& [key, text] : original.passthrough) EXPECT_EQ(*back->passthrough.at(key), *text) << key;
  // Paragraphs the bridge creates take fresh stamps.
  EXPECT_NE(back->body[0]->para()->stamp, original.body[0]->para()->stamp);
}

// A product document with every field the shared samples reach, plus the product-only ones.
doc::Document full_product_document() {
  auto product = docx_bridge_from_wordmodel(full_shared_document());
  EXPECT_TRUE(product);
  doc::Document d = std::move(*product);
  auto& first = d.body[0].make_mut();
  auto* p = first.para();
  for (auto& o : p->objects)
    if (auto* image = o.get<doc::object::Image>()) {
      image->float_.relW = doc::RelSize{doc::RelSizeFrom::page, 50};
      image->float_.relH = doc::RelSize{doc::RelSizeFrom::margin, 25};
    }
  auto* t = d.body[1].make_mut().table();
  t->rows[0].cells[0].props.mergeChange = doc::CellMergeChange{3, doc::MergeChangeKind::continue_, std::nullopt};
  d.numbering_mut().abstracts.at(0).restart_after_section_break = true;
  d.fitState = doc::FitState{1.5f, 0.5f, {10}, {doc::LineSpacing{doc::LineRule::exactly, 12}}, {6}, {11},
                             {doc::LineSpacing{}}, {8}, {{"body/0/r/0/size", 11}},
                             {{"body/1/line_spacing", doc::LineSpacing{doc::LineRule::atLeast, 14}}},
                             {{"body/2/space_before", 6}}};
  return d;
}

// Keys of the product that the shared model does not keep, by design.
constexpr std::string_view kProductOnly[] = {".relW", ".relH", ".mergeChange", ".restart_after_section_break",
                                             ".modernFonts", ".fontAltNames", ".doNotSuppressIndentation"};

TEST(BridgeRoundTrip, ProductSharedProductDropsOnlyProductOnlyKeys) {
  const doc::Document original = full_product_document();
  auto shared = docx_bridge_to_wordmodel(original);
  ASSERT_TRUE(shared) << shared.error().message();
  auto back = docx_bridge_from_wordmodel(std::move(*shared));
  ASSERT_TRUE(back) << back.error().message();

  std::set<std::string> dropped;
  for (const std::string& path : document_diff(original, *back)) {
    if (ends_with_any(path, kProductOnly))
      dropped.insert(path.substr(path.rfind('.')));
    else
      ADD_FAILURE() << "changed by the round trip: " << path;
  }
  EXPECT_EQ(dropped, (std::set<std::string>{".relW", ".relH", ".mergeChange", ".restart_after_section_break"}));
  // The fit state travels in its custom XML part and comes back equal.
  ASSERT_TRUE(back->fitState);
  EXPECT_EQ(*back->fitState, *original.fitState);
  EXPECT_TRUE(original.content_eq(*back) || !dropped.empty());
}

TEST(BridgeRoundTrip, NoteSeparatorsKeepAbsentAndEmptyApart) {
  wm::WordDocument w;
  w.footnote_separators.separator = wm::BlockList{};
  auto product = docx_bridge_from_wordmodel(std::move(w));
  ASSERT_TRUE(product);
  ASSERT_TRUE(product->footnoteSeparators.separator);
  EXPECT_TRUE(product->footnoteSeparators.separator->empty());
  EXPECT_FALSE(product->footnoteSeparators.continuationSeparator);
  auto back = docx_bridge_to_wordmodel(*product);
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->footnote_separators.separator);
  EXPECT_TRUE(back->footnote_separators.separator->empty());
  EXPECT_FALSE(back->footnote_separators.continuationNotice);
  EXPECT_FALSE(back->endnote_separators.separator);
}

}  // namespace

namespace {

// A revision without a move name or UTC date keeps both unset through the shared model, and set
// ones come back as they were.
TEST(BridgeRoundTrip, RevisionOptionalTextsStayUnset) {
  doc::Document d;
  d.revisions.push_back(doc::Revision{});
  d.revisions.back().kind = doc::RevisionKind::delete_;
  d.revisions.back().author = "Ann";
  d.revisions.push_back(d.revisions.back());
  d.revisions.back().move_name = "m1";
  d.revisions.back().date_utc = "2020-01-01T00:00:00Z";
  auto shared = docx_bridge_to_wordmodel(d);
  ASSERT_TRUE(shared) << shared.error().message();
  auto back = docx_bridge_from_wordmodel(std::move(*shared));
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(back->revisions, d.revisions);
}

}  // namespace
