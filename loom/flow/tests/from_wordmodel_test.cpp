// Shared-model documents to flow documents: tables of small documents and what they become.
#include <gtest/gtest.h>

#include "helpers.hpp"
#include "loom/flow/lists.hpp"
#include "loom/flow/text.hpp"

namespace {

using namespace flowtest;
using fl::FlowParaKind;

fl::FlowBlocks convert(const wm::WordDocument& d, fl::FlowExportOptions o = {}) {
  return fl::wordmodel_to_flow(d, o).blocks;
}

TEST(FlowExportDocument, CopiesTheSixPropertiesAndAnEmptyBody) {
  wm::WordDocument d = doc_of({});
  d.core.title = "T";
  d.core.creator = "A";
  d.core.created = "2024-01-02T03:04:05Z";
  fl::FlowDocument f = fl::wordmodel_to_flow(d, {});
  EXPECT_TRUE(f.blocks.empty());
  EXPECT_EQ(f.title, "T");
  EXPECT_EQ(f.author, "A");
  EXPECT_EQ(f.created, "2024-01-02T03:04:05Z");
  EXPECT_EQ(f.subject, "");
}

TEST(FlowExportParagraph, KindsFromStylesAndOutlineLevels) {
  struct Case {
    std::string style;
    std::optional<uint8_t> outline;
    FlowParaKind kind;
    uint8_t level;
  };
  const Case cases[] = {
      {"Heading3", std::nullopt, FlowParaKind::Heading, 3},
      {"Normal", 7, FlowParaKind::Heading, 6},
      {"Normal", 1, FlowParaKind::Heading, 2},
      {"Title", std::nullopt, FlowParaKind::Title, 0},
      {"Quote", std::nullopt, FlowParaKind::Quote, 0},
      {"IntenseQuote", std::nullopt, FlowParaKind::Quote, 0},
      {"HTML Preformatted", std::nullopt, FlowParaKind::Code, 0},
      {"source_code", std::nullopt, FlowParaKind::Code, 0},
      {"ListParagraph", std::nullopt, FlowParaKind::Normal, 0},
  };
  for (const auto& c : cases) {
    wm::Paragraph p = styled("x", c.style);
    p.props.outlineLevel = c.outline;
    auto b = convert(doc_of({wm::make_block(std::move(p))}));
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(fpara(b, 0).kind, c.kind) << c.style;
    EXPECT_EQ(fpara(b, 0).heading_level, c.level) << c.style;
  }
}

TEST(FlowExportParagraph, HeadingStyleIdsAreParsedStrictly) {
  const std::pair<const char*, std::optional<unsigned>> cases[] = {
      {"Heading3", 3}, {"Heading005", 5}, {"Heading+2", 2}, {"Heading12", std::nullopt}, {"Heading0", std::nullopt},
      {"Heading-2", std::nullopt}, {"Heading+", std::nullopt}, {"Heading 3", std::nullopt}};
  for (const auto& [id, want] : cases) {
    wm::WordDocument d = doc_of({});
    wm::Style s;
    s.id = id;
    s.basedOn = "Normal";
    s.para.outlineLevel = 0;
    wm::wordmodel_style_sheet_upsert(d.styles_mut(), s);
    set_body(d, {wm::make_block(styled("h", id))});
    auto b = convert(d);
    EXPECT_EQ(fpara(b, 0).kind, FlowParaKind::Heading) << id;
    EXPECT_EQ(fpara(b, 0).heading_level, want.value_or(1)) << id;
  }
}

TEST(FlowExportParagraph, EmptyParagraphWithBottomBorderIsARule) {
  auto make = [](float width, bool with_field) {
    wm::Paragraph p;
    if (with_field) (void)p.insert_object(0, wm::ObjField{"PAGE", "3", false, false, false, {}}, {});
    (void)p.insert_object(p.text.size(), wm::ObjBookmarkStart{"b"}, {});
    wm::Borders b;
    b.bottom = wm::Border{wm::BorderStyle::Single, width, std::nullopt, 0};
    p.props.borders = b;
    return p;
  };
  EXPECT_EQ(fpara(convert(doc_of({wm::make_block(make(0.75f, false))})), 0).kind, FlowParaKind::Rule);
  EXPECT_FALSE(fpara(convert(doc_of({wm::make_block(make(0.75f, false))})), 0).borders);
  EXPECT_EQ(fpara(convert(doc_of({wm::make_block(make(0.75f, true))})), 0).kind, FlowParaKind::Normal);
  EXPECT_EQ(fpara(convert(doc_of({wm::make_block(make(-1, false))})), 0).kind, FlowParaKind::Normal);
}

TEST(FlowExportLists, MarkersIndentsStartsAndOverrides) {
  wm::WordDocument d = doc_of({});
  const uint32_t num = add_list(d, wm::NumFormat::Decimal, "(%1)");
  const uint32_t bullets = add_list(d, wm::NumFormat::Bullet, "\xE2\x80\xA2");
  d.numbering_mut().abstracts[0].levels[0].start = 3;
  // A second instance of the numbered list restarting at 10.
  d.numbering_mut().nums.push_back(wm::Num{7, 0, {{0, 10}}});
  set_body(d, {wm::make_block(list_para("a", num, 0)),
                                          wm::make_block(list_para("b", num, 1)),
                                          wm::make_block(list_para("c", bullets, 0)),
                                          wm::make_block(list_para("d", 7, 0)),
                                          wm::make_block(list_para("e", num, 12)),
                                          wm::make_block(list_para("f", 99, 0))});
  auto b = convert(d, {.list_identity = true});
  const auto& a = *fpara(b, 0).list;
  EXPECT_TRUE(a.ordered);
  EXPECT_EQ(a.start, 3u);
  EXPECT_EQ(a.num_id, num);
  EXPECT_EQ(a.indent_state, fl::FlowIndentState::Present);
  EXPECT_EQ(a.indent, 720);
  EXPECT_EQ(a.hanging, 360);
  EXPECT_EQ(a.marker->prefix, "(");
  EXPECT_EQ(a.marker->suffix, ")");
  EXPECT_EQ(fpara(b, 1).list->level, 1);
  EXPECT_FALSE(fpara(b, 2).list->ordered);
  EXPECT_EQ(fpara(b, 2).list->marker->prefix, "\xE2\x80\xA2");
  EXPECT_EQ(fpara(b, 3).list->start, 10u);
  EXPECT_FALSE(fpara(b, 4).list);  // level 12 has no definition
  EXPECT_FALSE(fpara(b, 5).list);  // unknown instance
  // Without list identity the instance is withheld.
  auto plain = convert(d);
  EXPECT_EQ(fpara(plain, 0).list->num_id, 0u);
  EXPECT_EQ(fpara(plain, 0).list->indent_state, fl::FlowIndentState::Withheld);
}

TEST(FlowExportLists, ContinuationParagraphsFollowTheItemIndent) {
  wm::WordDocument d = doc_of({});
  const uint32_t num = add_list(d, wm::NumFormat::Decimal);
  auto cont = [](float indent) {
    wm::Paragraph p = para("more");
    p.props.listItem = 0;
    p.props.indentLeft = indent;
    return wm::make_block(std::move(p));
  };
  set_body(d, {wm::make_block(list_para("item", num, 0)), cont(36), cont(35.4f), cont(36)});
  auto b = convert(d);
  EXPECT_TRUE(fpara(b, 1).list_continuation);
  EXPECT_FALSE(fpara(b, 2).list_continuation);
  EXPECT_TRUE(fpara(b, 3).list_continuation);  // state reset: nothing to compare with
}

TEST(FlowExportRuns, StylesFromCharacterProperties) {
  wm::CharProps bold;
  bold.bold = true;
  wm::CharProps hl;
  hl.highlight = wm::Highlight::Yellow;
  hl.shading = wm::Rgb{0, 0xFF, 0};
  wm::CharProps shade;
  shade.shading = wm::Rgb{0, 0xFF, 0};
  wm::CharProps link;
  link.link = std::string("https://example.com");
  link.underline = wm::Underline::Single;
  wm::CharProps ds;
  ds.doubleStrike = true;
  wm::CharProps mono;
  mono.font = std::string("Consolas");
  wm::CharProps sym;
  sym.font = std::string("Arial");
  sym.symFont = std::string("Symbol");
  const wm::StyleSheet& sheet = wm::WordDocument().styles.get() ? *wm::WordDocument().styles : wm::StyleSheet{};
  EXPECT_EQ(fl::flow_run_style(sheet, bold, false).bold, fl::FlowTri::On);
  EXPECT_EQ(fl::flow_run_style(sheet, hl, false).background, (wm::Rgb{0xFF, 0xFF, 0}));
  EXPECT_EQ(fl::flow_run_style(sheet, shade, false).background, (wm::Rgb{0, 0xFF, 0}));
  auto l = fl::flow_run_style(sheet, link, false);
  EXPECT_FALSE(l.underline);
  EXPECT_EQ(**l.link, "https://example.com");
  EXPECT_EQ(fl::flow_run_style(sheet, ds, false).strike, fl::FlowTri::On);
  auto m = fl::flow_run_style(sheet, mono, false);
  EXPECT_TRUE(m.monospace);
  EXPECT_FALSE(m.font);
  auto mc = fl::flow_run_style(sheet, mono, true);
  EXPECT_FALSE(mc.monospace);
  EXPECT_FALSE(mc.font);
  EXPECT_EQ(**fl::flow_run_style(sheet, sym, false).font, "Symbol");
}

TEST(FlowExportRuns, CharacterStyleChainAndDirectOverrides) {
  wm::WordDocument d;
  wm::Style pstyle;
  pstyle.id = "PBold";
  pstyle.chr.italic = true;
  wm::Style cstyle;
  cstyle.id = "CBold";
  cstyle.kind = wm::StyleKind::Character;
  cstyle.basedOn = "PBold";
  cstyle.chr.bold = true;
  wm::wordmodel_style_sheet_upsert(d.styles_mut(), pstyle);
  wm::wordmodel_style_sheet_upsert(d.styles_mut(), cstyle);
  wm::CharProps r;
  r.style = std::string("CBold");
  auto s = fl::flow_run_style(*d.styles, r, false);
  EXPECT_EQ(s.bold, fl::FlowTri::On);
  EXPECT_EQ(s.italic, fl::FlowTri::Unset);  // the paragraph style in the chain is passed over
  r.bold = false;
  EXPECT_EQ(fl::flow_run_style(*d.styles, r, false).bold, fl::FlowTri::Unset);
}

TEST(FlowExportRuns, LinkBudget) {
  fl::FlowTextBudget budget;
  EXPECT_TRUE(fl::flow_checked_link(std::string(8192, 'a'), budget));
  EXPECT_FALSE(fl::flow_checked_link(std::string(8193, 'a'), budget));
  budget.used = 67108860;
  EXPECT_FALSE(fl::flow_checked_link(std::string(5, 'a'), budget));
  EXPECT_TRUE(fl::flow_checked_link(std::string(4, 'a'), budget));
  EXPECT_EQ(budget.used, 67108864u);
}

TEST(FlowExportRuns, HiddenDeletedAndInsertedTextFollowTheOptions) {
  wm::WordDocument d = doc_of({});
  d.revisions.push_back(wm::Revision{"insert", "Ann", "2024-01-01", "", ""});
  wm::CharProps del;
  del.del = 7;
  wm::CharProps ins;
  ins.ins = 0;
  wm::CharProps hidden;
  hidden.hidden = true;
  set_body(d, {
      wm::make_block(pieces({{"a", {}, {}}, {"gone", del, {}}, {"new", ins, {}}, {"h", hidden, {}}}))});
  EXPECT_EQ(text_of(fpara(convert(d), 0)), "anew");
  EXPECT_EQ(text_of(fpara(convert(d, {.run_fidelity = true}), 0)), "anewh");
  auto rev = convert(d, {.revisions = true});
  const auto& il = fpara(rev, 0).inlines;
  ASSERT_EQ(il.size(), 3u);
  const auto& dt = *il[1].get_if<fl::inl::Text>();
  EXPECT_EQ(dt.text, "gone");
  EXPECT_EQ(dt.style.deleted->known, 0);
  EXPECT_EQ(dt.style.deleted->revision, 7u);
  const auto& it = *il[2].get_if<fl::inl::Text>();
  EXPECT_EQ(it.style.inserted->author, "Ann");
  EXPECT_EQ(it.style.inserted->known, 1);
}

TEST(FlowExportRuns, RunRangesThatCutCharactersAreSkipped) {
  wm::Paragraph p = para("abc");
  p.runs = {{1, {}}, {5, {}}, {2, {}}};
  EXPECT_EQ(text_of(fpara(convert(doc_of({wm::make_block(p)})), 0)), "a");
  wm::Paragraph q = para("\xC3\xA9");
  q.runs = {{1, {}}, {1, {}}};
  EXPECT_TRUE(fpara(convert(doc_of({wm::make_block(q)})), 0).inlines.empty());
}

TEST(FlowExportParagraph, FormFeedsSplitIntoPiecesWithPageBreaks) {
  wm::Paragraph p = para("one\x0Ctwo");
  p.section = wm::SectionProps{};
  auto b = convert(doc_of({wm::make_block(p)}));
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(text_of(fpara(b, 0)), "one");
  EXPECT_FALSE(fpara(b, 0).page_break_before);
  EXPECT_FALSE(fpara(b, 0).section);
  EXPECT_EQ(text_of(fpara(b, 1)), "two");
  EXPECT_TRUE(fpara(b, 1).page_break_before);
  EXPECT_TRUE(fpara(b, 1).section);
  // A leading form feed leaves one piece, with the paragraph's list.
  wm::WordDocument d = doc_of({});
  uint32_t num = add_list(d, wm::NumFormat::Decimal);
  set_body(d, {wm::make_block(list_para("\x0Cx", num, 0))});
  auto c = convert(d);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_TRUE(fpara(c, 0).list);
  EXPECT_TRUE(fpara(c, 0).page_break_before);
}

TEST(FlowExportObjects, FieldsBookmarksEquationsAndTabs) {
  wm::Paragraph p = pieces({{"p", {}, {}},
                            {"", {}, wm::ObjField{"PAGE", "3", false, false, false, {}}},
                            {"", {}, wm::ObjField{"SET x 1", "1", false, false, false, {}}},
                            {"", {}, wm::ObjField{"SETTINGS", "s", false, false, false, {}}},
                            {"", {}, wm::ObjBookmarkStart{"_GoBack"}},
                            {"", {}, wm::ObjBookmarkStart{"_GoBack1"}},
                            {"", {}, wm::ObjBookmarkEnd{"_GoBack1"}},
                            {"", {}, wm::ObjPositionalTab{}},
                            {"", {}, wm::ObjEquation{"", false, wm::Math{{wm::MRun{"x^2"}}, "", {}, false}}}});
  auto off = convert(doc_of({wm::make_block(p)}));
  const auto& po = fpara(off, 0);
  EXPECT_EQ(text_of(po), "p3s\tx^2");
  EXPECT_EQ(po.inlines[1].kind(), fl::FlowInlineKind::BookmarkStart);
  auto on = convert(doc_of({wm::make_block(p)}), {.fields = true});
  const auto& pn = fpara(on, 0);
  ASSERT_GE(pn.inlines.size(), 5u);
  EXPECT_EQ(pn.inlines[1].get_if<fl::inl::Field>()->instr, "PAGE");
  int ends = 0;
  for (const auto& i : pn.inlines) ends += i.kind() == fl::FlowInlineKind::BookmarkEnd;
  EXPECT_EQ(ends, 1);
}

TEST(FlowExportObjects, PicturesMissingMediaAndFormats) {
  wm::WordDocument d = doc_of({});
  d.media.emplace("pic.JPG", wm::SharedBytes::make(std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
  wm::ObjImage found;
  found.media = "pic.JPG";
  found.alt = "chart";
  found.w = 10;
  found.h = 20;
  wm::ObjImage missing;
  missing.media = "nothing.png";
  missing.alt = "word";
  set_body(d, {wm::make_block(
      pieces({{"a ", {}, {}}, {"", {}, missing}, {" b", {}, {}}, {"", {}, found}}))});
  auto b = convert(d);
  const auto& p = fpara(b, 0);
  ASSERT_EQ(p.inlines.size(), 2u);
  EXPECT_EQ(p.inlines[0].get_if<fl::inl::Text>()->text, "a word b");
  const auto& im = *p.inlines[1].get_if<fl::inl::Image>();
  EXPECT_EQ(im.format, "png");
  EXPECT_TRUE(ptr_eq(im.media, d.media.at("pic.JPG")));
  EXPECT_EQ(im.size[1], 20);
  const std::vector<uint8_t> junk{1, 2, 3};
  EXPECT_EQ(fl::flow_picture_format("x.PICT", junk), "pict");
  EXPECT_EQ(fl::flow_picture_format("x.jpeg2", junk), "png");
  EXPECT_EQ(fl::flow_picture_format("x", junk), "png");
  EXPECT_EQ(fl::flow_picture_format("x.", junk), "");
}

TEST(FlowExportObjects, FloatsOnlyWhenPlacementMatters) {
  wm::Float f;
  EXPECT_FALSE(fl::flow_float_if_needed(f));
  for (float r : {360.0005f, -0.0005f, 359.9995f}) {
    f.rot = r;
    EXPECT_FALSE(fl::flow_float_if_needed(f)) << r;
  }
  f.rot = 0.5f;
  EXPECT_TRUE(fl::flow_float_if_needed(f));
  f.rot = 0;
  f.z = 3;
  EXPECT_TRUE(fl::flow_float_if_needed(f));
}

TEST(FlowExportObjects, ShapesGroupsAndTextBoxes) {
  wm::WordDocument d = doc_of({});
  const uint32_t story = d.add_part_id(wm::PartKind::TextBox, wm::BlockList{wm::make_block(para("inside"))});
  d.parts[story].body.inset = std::array<uint32_t, 4>{12700, 25400, 0, 99999999};
  wm::ObjShape box;
  box.kind = wm::ShapeKind::TextBox;
  box.w = 100;
  box.h = 50;
  box.story = story;
  box.stroke = wm::Rgb{1, 2, 3};
  box.stroke_width = 20;
  wm::ObjShape frame;
  frame.kind = wm::ShapeKind::Frame;
  frame.w = 100;
  frame.h = 40;
  wm::ObjGroup g;
  g.w = 200;
  g.h = 100;
  g.ch_w = 0;  // converted at the parent's scale
  g.ch_h = 50;
  g.children.push_back(wm::GroupChild{10, 10, wm::InlineObject(frame), std::string("https://x")});
  set_body(d, {wm::make_block(pieces({{"", {}, box}, {"", {}, g}}))});
  EXPECT_TRUE(fpara(convert(d), 0).inlines.empty());  // drawings off
  auto b = convert(d, {.drawings = true});
  const auto& p = fpara(b, 0);
  ASSERT_EQ(p.inlines.size(), 2u);
  const auto& s = *p.inlines[0].get_if<fl::inl::Shape>();
  EXPECT_EQ(text_of(fpara(s.blocks, 0)), "inside");
  EXPECT_EQ(s.style.stroke->width, 12);
  EXPECT_EQ((*s.style.insets)[0], 1);
  EXPECT_EQ((*s.style.insets)[3], 1584);
  EXPECT_EQ(s.style.frame_names->name, "Frame" + std::to_string(story));
  const auto& dr = *p.inlines[1].get_if<fl::inl::Drawing>();
  ASSERT_EQ(dr.items.size(), 1u);
  EXPECT_EQ(*dr.items[0].link, "https://x");
  EXPECT_EQ(dr.items[0].offset[0], 10);  // horizontal scale 1
  EXPECT_EQ(dr.items[0].offset[1], 20);  // vertical scale 2
  const auto& fr = *dr.items[0].inline_->get_if<fl::inl::Shape>();
  EXPECT_EQ(fr.geometry, static_cast<uint8_t>(wm::ShapeKind::Freeform));
  EXPECT_EQ((*fr.freeform)->paths.size(), 2u);  // the frame and its opening (thickness 5)
}

TEST(FlowExportObjects, ContentControlsBecomeControlInlinesWithDrawings) {
  wm::ContentControl text_ctl = wm::ContentControl::create(wm::CtlText{});
  wm::ContentControl rich = wm::ContentControl::create(wm::CtlRichText{});
  wm::Paragraph p = pieces({{"Dear ", {}, {}},
                            {"", {}, wm::ObjControlStart{text_ctl}},
                            {"Name", {}, {}},
                            {"", {}, wm::ObjControlEnd{}},
                            {",", {}, {}},
                            {"", {}, wm::ObjControlStart{rich}},
                            {" rich", {}, {}},
                            {"", {}, wm::ObjControlEnd{}}});
  auto on = convert(doc_of({wm::make_block(p)}), {.drawings = true});
  const auto& il = fpara(on, 0).inlines;
  ASSERT_EQ(il.size(), 3u);
  EXPECT_EQ(il[0].get_if<fl::inl::Text>()->text, "Dear ");
  EXPECT_EQ(il[1].get_if<fl::inl::Control>()->text, "Name");
  EXPECT_EQ(il[2].get_if<fl::inl::Text>()->text, ", rich");
  auto off = convert(doc_of({wm::make_block(p)}));
  EXPECT_EQ(fpara(off, 0).inlines.size(), 1u);
}

TEST(FlowExportNotes, NoteContentLosesOneLeadingSpace) {
  wm::WordDocument d = doc_of({});
  const uint32_t note = d.add_part_id(wm::PartKind::Footnote, wm::BlockList{wm::make_block(para("  note"))});
  set_body(d, {wm::make_block(pieces({{"x", {}, {}}, {"", {}, wm::ObjNoteRef{wm::NoteKind::Footnote, note, ""}}}))});
  EXPECT_EQ(fpara(convert(d), 0).inlines.size(), 1u);
  auto b = convert(d, {.notes = true});
  const auto& n = *fpara(b, 0).inlines.at(1).get_if<fl::inl::NoteRef>();
  EXPECT_EQ(text_of(fpara(n.blocks, 0)), " note");
}

TEST(FlowExportComments, ThreadsComeAtTheirStartInBreadthFirstOrder) {
  wm::WordDocument d = doc_of({});
  auto add = [&](uint32_t id, std::optional<uint32_t> parent, std::string text) {
    wm::Comment c;
    c.author = "A" + std::to_string(id);
    c.parent = parent;
    c.part = d.add_part_id(wm::PartKind::Comment, wm::BlockList{wm::make_block(para(text))});
    d.comments[id] = c;
  };
  add(5, std::nullopt, "root");
  add(7, 5, "reply");
  add(6, 7, "reply to reply");
  add(9, 9, "self");
  d.comments[6].resolved = true;
  d.comments[9].part = 999;  // missing part
  set_body(d, {wm::make_block(pieces({{"", {}, wm::ObjCommentStart{5}},
                                                                 {"t", {}, {}},
                                                                 {"", {}, wm::ObjCommentEnd{5}},
                                                                 {"", {}, wm::ObjCommentStart{9}},
                                                                 {"", {}, wm::ObjCommentEnd{42}}}))});
  auto b = convert(d, {.comments = true});
  const auto& il = fpara(b, 0).inlines;
  std::vector<uint32_t> ids;
  for (const auto& i : il)
    if (const auto* c = i.get_if<fl::inl::Comment>()) ids.push_back(c->id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{5, 7, 6, 9}));
  const auto& reply = *il[2].get_if<fl::inl::Comment>()->comment;
  EXPECT_EQ(reply.reply, 1u);
  EXPECT_EQ(reply.thread, 5u);
  EXPECT_TRUE(reply.resolved);
  EXPECT_TRUE(il[5].get_if<fl::inl::Comment>()->comment->blocks.empty());
  int ends = 0;
  for (const auto& i : il) ends += i.kind() == fl::FlowInlineKind::CommentEnd;
  EXPECT_EQ(ends, 1);  // the end of an unknown comment is dropped
}

wm::Table table_of(std::vector<std::vector<wm::Cell>> rows) {
  wm::Table t;
  for (auto& r : rows) {
    wm::Row row;
    row.cells = std::move(r);
    t.rows.push_back(std::move(row));
  }
  return t;
}

TEST(FlowExportTables, SpansRowSpansPlaceholdersAndHeaders) {
  auto c = [](std::string t, uint32_t span = 1, wm::VMerge v = wm::VMerge::None) {
    return cell_of({wm::make_block(para(t))}, span, v);
  };
  wm::Table t = table_of({{c("a", 0, wm::VMerge::Restart), c("b", 100)},
                          {c("", 1, wm::VMerge::Continue), c("d")},
                          {c("", 1, wm::VMerge::Continue), c("f")},
                          {c("g"), c("h")}});
  t.grid = {10, 20, 30};
  t.rows[1].props.gridBefore = 0;
  t.rows[3].props.gridBefore = 2;
  t.rows[0].props.header = true;
  auto b = convert(doc_of({wm::make_block(t)}), {.fidelity = true});
  const auto& ft = *b.at(0).table();
  EXPECT_EQ(ft.column_widths, (std::vector<float>{10, 20, 30}));
  const auto& r0 = ft.rows[0].cells;
  EXPECT_EQ(r0[0].col_span, 1u);
  EXPECT_EQ(r0[1].col_span, 63u);
  EXPECT_EQ(r0[0].row_span, 3u);
  EXPECT_TRUE(r0[0].merge_start);
  EXPECT_TRUE(r0[0].header);
  EXPECT_TRUE(ft.rows[1].cells[0].merged_from_above);
  EXPECT_EQ(ft.rows[1].cells[0].row_span, 1u);
  ASSERT_EQ(ft.rows[3].cells.size(), 4u);  // two placeholders first
  EXPECT_TRUE(ft.rows[3].cells[0].blocks.empty());
  EXPECT_EQ(text_of(fpara(ft.rows[3].cells[2].blocks, 0)), "g");
  EXPECT_EQ(ft.layout->header_rows, 1u);
  EXPECT_EQ((*r0[0].margins)[1], 5.4f);
  EXPECT_TRUE(ft.borderless);
  // Every resolved cell has four present (empty) borders.
  EXPECT_TRUE(r0[0].borders->top && r0[0].borders->right && !r0[0].borders->between);
  auto plain = convert(doc_of({wm::make_block(t)}));
  EXPECT_FALSE(plain.at(0).table()->layout);
  EXPECT_FALSE(plain.at(0).table()->rows[0].cells[0].borders);
}

TEST(FlowExportTables, StyleHeaderRowsAndBorderless) {
  wm::Table t = table_of({{cell_of({wm::make_block(para("h"))})}, {cell_of({wm::make_block(para("x"))})}});
  t.props.style = "TableGrid";
  t.props.look.headerRow = true;
  auto b = convert(doc_of({wm::make_block(t)}), {.fidelity = true});
  const auto& ft = *b.at(0).table();
  EXPECT_TRUE(ft.rows[0].cells[0].header);
  EXPECT_FALSE(ft.rows[1].cells[0].header);
  EXPECT_EQ(ft.layout->header_rows, 0u);
  EXPECT_FALSE(ft.borderless);
}

TEST(FlowExportTables, NineDeepTablesAreFlattened) {
  wm::BlockRef inner = wm::make_block(para("deep"));
  for (int i = 0; i < 9; ++i) inner = wm::make_block(table_of({{cell_of({inner})}}));
  auto b = convert(doc_of({inner}));
  const fl::FlowBlocks* level = &b;
  int tables = 0;
  while (level->size() == 1 && level->front().table()) {
    ++tables;
    level = &level->front().table()->rows[0].cells[0].blocks;
  }
  EXPECT_EQ(tables, 8);
  EXPECT_EQ(text_of(fpara(*level, 0)), "deep");
}

TEST(FlowExportTables, CellFormatGoesBeneathTheCellsOwnFormatting) {
  wm::WordDocument d;
  wm::Paragraph p = pieces({{"a", {}, {}}});
  wm::CharProps off;
  off.bold = false;
  (void)p.insert_text(1, "b", off);
  wm::CharProps bold;
  bold.bold = true;
  auto out = fl::flow_apply_cell_format(wm::BlockList{wm::make_block(p)}, bold, {}, std::nullopt, *d.styles);
  const wm::Paragraph& q = *out[0]->para();
  ASSERT_EQ(q.runs.size(), 2u);
  EXPECT_EQ(q.runs[0].props->bold, true);
  EXPECT_EQ(q.runs[1].props->bold, false);
  // Tables inside the cell are shared, not rebuilt.
  wm::BlockRef nested = wm::make_block(table_of({{cell_of({wm::make_block(para("n"))})}}));
  auto out2 = fl::flow_apply_cell_format(wm::BlockList{nested}, bold, {}, wm::Align::Center, *d.styles);
  EXPECT_TRUE(ptr_eq(out2[0], nested));
}

TEST(FlowExportFidelity, KeptRunPropertiesAndNamedCharacterStyles) {
  wm::WordDocument d = doc_of({});
  wm::CharProps emph;
  emph.style = std::string("Emphasis");
  wm::CharProps link;
  link.style = std::string("Hyperlink");
  wm::CharProps scaled;
  scaled.scale = 90;
  scaled.border = wm::Border{wm::BorderStyle::Single, 0, wm::Rgb{1, 2, 3}, 0};
  wm::CharProps plain_scale;
  plain_scale.scale = 100;
  set_body(d, {wm::make_block(pieces({{"e", emph, {}}, {"h", link, {}}, {"s", scaled, {}}, {"p", plain_scale, {}}}))});
  auto b = convert(d, {.run_fidelity = true});
  const auto& il = fpara(b, 0).inlines;
  ASSERT_EQ(il.size(), 4u);
  const auto& e = il[0].get_if<fl::inl::Text>()->style;
  ASSERT_TRUE(e.char_props);
  EXPECT_EQ(*e.char_props->style, "Emphasis");
  EXPECT_EQ(e.italic, fl::FlowTri::Unset);  // the style's formatting stays with the style
  const auto& h = il[1].get_if<fl::inl::Text>()->style;
  EXPECT_FALSE(h.char_props && h.char_props->style);
  const auto& s = il[2].get_if<fl::inl::Text>()->style;
  EXPECT_EQ(s.char_props->scale, 90);
  EXPECT_EQ(s.char_props->border->width, 0.125f);
  EXPECT_FALSE(s.char_props->border->color);
  EXPECT_FALSE(il[3].get_if<fl::inl::Text>()->style.char_props);
}

TEST(FlowExportFidelity, KeptParagraphPropertiesAndMarkFormatting) {
  wm::WordDocument d = doc_of({});
  d.settings.odf = wm::OdfLayout{.tabsFromIndent = true};
  wm::Paragraph tabs = para("t");
  tabs.props.indentLeft = 36;
  tabs.props.tabs = std::vector<wm::TabStop>{{20}, {2000}};
  tabs.props.dropCap = 1;
  wm::Paragraph empty;
  wm::CharProps big;
  big.size = 14;
  big.bold = true;
  empty.mark = big;
  wm::Paragraph text = para("x");
  text.mark = big;
  wm::Paragraph nothing = para("n");
  nothing.props.keepLines = false;
  nothing.props.widowControl = true;
  set_body(d, {wm::make_block(tabs), wm::make_block(empty), wm::make_block(text), wm::make_block(nothing)});
  auto b = convert(d, {.fidelity = true});
  const auto& k = *fpara(b, 0).kept_props;
  ASSERT_TRUE(k.tabs);
  EXPECT_EQ((*k.tabs)[0].pos, -16);
  EXPECT_EQ((*k.tabs)[1].pos, 1584);
  EXPECT_FALSE(k.dropCap);
  EXPECT_EQ(fpara(b, 1).mark_props->size, 14);
  EXPECT_FALSE(fpara(b, 2).mark_props);
  EXPECT_FALSE(fpara(b, 3).kept_props);
  EXPECT_FALSE(fpara(convert(d), 0).kept_props);
}

}  // namespace
