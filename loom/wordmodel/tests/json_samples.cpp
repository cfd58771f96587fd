#include "json_samples.hpp"

namespace loom::wordmodel::samples {

Border border(uint8_t shade) { return Border{BorderStyle::ThinThickSmallGap, 1.5f, Rgb{shade, 2, 3}, 4}; }

Borders borders() { return Borders{border(1), border(2), border(3), border(4), border(5), border(6)}; }

TextEffects text_effects() {
  TextEffects e;
  e.fill = TextFill{TextFillGradient{{{0, {1, 2, 3}, 10}, {100, {4, 5, 6}, 20}}, 45}};
  e.outline = TextOutline{Rgb{9, 9, 9}, 2, 30};
  e.shadow = Shadow{Rgb{1, 1, 1}, 10, 2, 3, 90, true};
  e.glow = Glow{Rgb{2, 2, 2}, 7, 33};
  e.reflection = Reflection{20, 30, 1, 2};
  return e;
}

CharProps char_props(int depth) {
  CharProps c;
  c.style = "Strong";
  c.font = "Font \"quoted\"";
  c.fontAsciiTheme = ThemeFont::MinorAscii;
  c.fontHansiTheme = ThemeFont::MajorHAnsi;
  c.symFont = "Symbol";
  c.size = 10.5f;
  c.bold = false;
  c.italic = true;
  c.underline = Underline::DoubleWave;
  c.underlineColor = Rgb{1, 2, 3};
  c.strike = true;
  c.doubleStrike = false;
  c.color = Color::of(Rgb{255, 128, 0});
  c.highlight = Highlight::Gray50;
  c.shading = Rgb{4, 5, 6};
  c.border = border(7);
  c.vertAlign = VertAlign::Subscript;
  c.caps = true;
  c.smallCaps = false;
  c.hidden = true;
  c.webHidden = false;
  c.snapToGrid = true;
  c.spacing = -0.5f;
  c.scale = 90;
  c.position = 3;
  c.kern = 14;
  c.emphasis = EmphasisMark::UnderDot;
  c.ligatures = Ligatures{true, false, true, false};
  c.outline = true;
  c.shadow = false;
  c.emboss = true;
  c.engrave = false;
  c.textEffects = text_effects();
  c.lang = "en-GB";
  c.noProof = true;
  c.rtl = false;
  c.cs = true;
  c.fontCs = "Arial";
  c.fontEa = "MS Mincho";
  c.fontEaTheme = ThemeFont::MinorEastAsia;
  c.fontCsTheme = ThemeFont::MajorBidi;
  c.sizeCs = 11;
  c.boldCs = true;
  c.italicCs = false;
  c.langBidi = "ar-SA";
  c.langEa = "ja-JP";
  c.eastAsianLayout = EastAsianLayout{-5, true, CombineBrackets::Curly, false, true};
  c.link = "https://example.com/?a=1&b=\u00e9";
  c.linkTooltip = Shared<std::string>("tip\nline");
  c.linkHistory = LinkHistory::Omitted;
  c.ins = 0;
  c.del = 4294967295u;
  if (depth > 0) c.fmtChange = PropChange<CharProps>{3, char_props(depth - 1)};
  return c;
}

ParaProps para_props(int depth) {
  ParaProps p;
  p.style = "Heading1";
  p.align = Align::Distribute;
  p.kashida = Kashida::Long;
  p.indentLeft = 1;
  p.indentRight = 2;
  p.indentFirst = -18;
  p.indentLeftChars = 1.5f;
  p.indentRightChars = 2.5f;
  p.indentFirstChars = -1;
  p.spaceBefore = 6;
  p.spaceAfter = 0;
  p.spaceBeforeAuto = true;
  p.spaceAfterAuto = false;
  p.lineSpacing = LineSpacing{LineSpacingRule::AtLeast, 14};
  p.contextualSpacing = true;
  p.mirrorIndents = false;
  p.adjustRightIndent = true;
  p.keepNext = false;
  p.keepLines = true;
  p.pageBreakBefore = false;
  p.widowControl = true;
  p.outlineLevel = 3;
  p.numbering = NumRef{4294967295u, 8};
  p.tabs = std::vector<TabStop>{{36, TabAlign::Decimal, TabLeader::Dot}, {36, TabAlign::Clear, TabLeader::MiddleDot}};
  p.shading = Rgb{10, 20, 30};
  p.borders = borders();
  p.suppressHyphens = true;
  p.suppressLineNumbers = false;
  p.bidi = true;
  p.textDirection = ParagraphTextDirection::Tb;
  p.dropCap = 0;
  p.dropCapMargin = true;
  p.dropCapDistance = 4;
  p.dropCapFont = "Old";
  TextFrame f;
  f.w = 100;
  f.h = 50;
  f.hExact = true;
  f.x = 1;
  f.y = 2;
  f.xAlign = "center";
  f.yAlign = "top";
  f.hAnchor = "page";
  f.vAnchor = "margin";
  f.wrap = "around";
  f.anchorLock = false;
  f.hSpace = 3;
  f.vSpace = 4;
  p.frame = f;
  p.kinsoku = false;
  p.wordWrap = true;
  p.overflowPunct = false;
  p.topLinePunct = true;
  p.autoSpaceDE = false;
  p.autoSpaceDN = true;
  p.numChange = NumChange{2, "1."};
  if (depth > 0) p.fmtChange = PropChange<ParaProps>{7, para_props(depth - 1)};
  p.snapToGrid = false;
  p.textAlignment = TextAlignment::Baseline;
  p.listItem = 2;
  return p;
}

TableProps table_props(int depth) {
  TableProps t;
  t.style = "GridTable4AccentBlue";
  t.width = 400;
  t.widthPct = 80;
  t.align = Align::Center;
  t.indent = 5;
  t.borders = borders();
  t.cellMargins = Sides4{1, 2, 3, 4};
  t.fixed = true;
  t.look = TableLook{true, true, false, true, false, true};
  t.shading = Rgb{1, 1, 1};
  t.caption = "Caption";
  t.description = "Description";
  t.float_ = TableFloat{AnchorBase::Page, AnchorBase::Margin, 10, 20, AnchorAlign::Center, AnchorAlign::Outside,
                        Sides4{1, 2, 3, 4}, true};
  if (depth > 0) t.fmtChange = PropChange<TableProps>{1, table_props(depth - 1)};
  t.bidiVisual = true;
  t.spaceBefore = 6;
  t.spaceAfter = 12;
  return t;
}

RowProps row_props() {
  RowProps r;
  r.height = 20;
  r.heightRule = HeightRule::Exact;
  r.header = true;
  r.cantSplit = true;
  r.exceptions = table_props(0);
  r.gridBefore = 1;
  r.wBefore = 30;
  r.gridAfter = 2;
  r.wAfter = 40;
  RowProps old;
  old.height = 10;
  r.fmtChange = PropChange<RowProps>{5, old};
  return r;
}

CellProps cell_props() {
  CellProps c;
  c.width = 100;
  c.widthPct = 25;
  c.span = 2;
  c.vmerge = VMerge::Restart;
  c.shading = Rgb{255, 0, 0};
  c.borders = borders();
  c.valign = CellVAlign::Bottom;
  c.margins = Sides4{1, 2, 3, 4};
  c.partialMargins = PartialSides4{std::nullopt, 5.0f, std::nullopt, 6.0f};
  c.textDirection = TextFlowDirection::Up;
  c.textDirectionSet = true;
  c.noWrap = true;
  c.hideMark = true;
  CellProps old;
  old.span = 1;
  c.fmtChange = PropChange<CellProps>{9, old};
  c.picture = CellPicture{"image1.png", {10, 20}, PictureRepeat::Tile, {0.5f, 0.5f}};
  return c;
}

SectionProps section_props(int depth) {
  SectionProps s;
  s.start = SectionStart::OddPage;
  s.pageW = 595.3f;
  s.pageH = 841.9f;
  s.landscape = true;
  s.marginTop = 1;
  s.marginBottom = 2;
  s.marginLeft = 3;
  s.marginRight = 4;
  s.header = 5;
  s.footer = 6;
  s.headerGap = 7;
  s.footerGap = 8;
  s.gutter = 9;
  s.columns = Columns{2, 18, true, {{200, 10}, {250, 0}}};
  s.headers = HeaderSet{1, 2, 3};
  s.footers = HeaderSet{4, 5, 6};
  s.titlePage = true;
  s.pageNumStart = 3;
  s.pageNumFormat = NumFormat::DollarText;
  s.chapterStyle = 9;
  s.chapterSep = ChapterSep::EmDash;
  s.pageNumSet = true;
  s.lineNumbers = LineNumbering{5, 1, 18, LineNumberRestart::Continuous};
  s.valign = PageVAlign::Justify;
  s.formProt = false;
  s.pageBorders = borders();
  s.rtl = true;
  s.textDirection = TextFlowDirection::Down;
  s.textDirectionSet = true;
  if (depth > 0) s.fmtChange = PropChange<SectionProps>{2, section_props(depth - 1)};
  s.docGrid = DocGrid{DocGridType::LinesAndChars, 15.6f, -2};
  s.footnotePr = NoteProps{NotePos::BeneathText, NumFormat::UpperRoman, 3, NoteRestart::EachPage};
  s.endnotePr = NoteProps{NotePos::DocEnd, NumFormat::LowerLetter, 1, NoteRestart::EachSect};
  s.paperSrcFirst = 7;
  s.paperSrcOther = 65535;
  s.noEndnote = true;
  s.footnoteColumns = 2;
  s.balanceColumns = false;
  return s;
}

Fill gradient_fill() {
  Gradient g;
  g.stops = {{0, {0, 0, 0}, 0}, {100, {255, 255, 255}, 50}};
  g.kind = GradientPath{GradientPathShape::Rect, {50, 50, 50, 50}};
  g.tile = std::array<float, 4>{0, 0, 50, 50};
  g.rotWithShape = true;
  g.flip = GradientFlip::Xy;
  return Fill::gradient(std::move(g));
}

ContentControl content_control() {
  ContentControl c = ContentControl::create(CtlCheckBox{true, U'\u2612', "MS Gothic", U'\u2610', "MS Gothic"});
  c.id = -42;
  c.tag = "tag";
  c.title = "title";
  c.lock = ControlLock::SdtContentLocked;
  c.placeholder = "DefaultPlaceholder";
  c.showingPlaceholder = true;
  c.temporary = true;
  c.radio = RadioState{1, "group", true};
  c.placeholderText = "Click";
  c.block = true;
  c.rprXml = "<w:rPr/>";
  c.runProps = char_props(0);
  c.extra = {"<a/>", "<b/>"};
  c.endPrXml = "<w:sdtEndPr/>";
  c.formSize = std::array<float, 2>{10, 20};
  c.formRaise = 2;
  c.formXml = "<form/>";
  return c;
}

namespace {
Float full_float() {
  Float f;
  f.wrap = WrapKind::Tight;
  f.wrap_text = WrapSide::Largest;
  f.h_rel = AnchorBase::Page;
  f.v_rel = AnchorBase::Line;
  f.x = 1;
  f.y = 2;
  f.h_align = AnchorAlign::Inside;
  f.v_align = AnchorAlign::End;
  f.dist = 3;
  f.dist_top = 4;
  f.dist_bottom = 5;
  f.effect = {1, 2, 3, 4};
  f.rot = 45;
  f.flip_h = true;
  f.flip_v = true;
  f.wrap_polygon = WrapPolygon{true, {{0, 0}, {21600, 0}, {0, -21600}}};
  f.alt = AltText{"desc", "title", true};
  f.hidden = true;
  f.outside_cell = true;
  f.z = 7;
  f.page = 2;
  f.bare_turn = true;
  return f;
}
}  // namespace

// An equation with a run of every property and one node of each structure.
Math equation_sample() {
  namespace lm = loom::math;
  MRun x;
  x.text = "x";
  x.sty = lm::Sty::boldItalic;
  x.scr = lm::Scr::fraktur;
  x.nor = x.lit = true;
  x.size = 10.5f;
  x.color = lm::Rgb{1, 2, 3};
  x.font = "Cambria Math";
  x.brk = 2;
  lm::MList one{lm::mrun_text("1")};
  Math m;
  m.nodes.push_back(x);
  m.nodes.push_back(lm::MFrac{lm::FracKind::skewed, one, one});
  m.nodes.push_back(lm::MScript{lm::ScriptKind::subSup, one, one, one});
  m.nodes.push_back(lm::MRad{one, true, one});
  m.nodes.push_back(lm::MNary{U'\u2211', lm::LimLoc::subSup, true, true, false, one, one, one});
  m.nodes.push_back(lm::MDelim{U'[', std::nullopt, U'|', false, true, {one, one}});
  m.nodes.push_back(lm::MFunc{{lm::mrun_text("sin")}, one});
  m.nodes.push_back(lm::MLim{true, one, one});
  m.nodes.push_back(lm::MAcc{U'\u0303', one});
  m.nodes.push_back(lm::MBar{true, one});
  m.nodes.push_back(lm::MBorderBox{{true, false, true, false}, {false, true, false, true}, one});
  m.nodes.push_back(lm::MBoxed{one});
  m.nodes.push_back(lm::MGroupChr{U'\u23DE', true, one});
  m.nodes.push_back(lm::MEqArr{{one, one}});
  m.nodes.push_back(lm::MMatrix{{{one, one}}, {lm::ColJc::left, lm::ColJc::right}});
  m.nodes.push_back(lm::MPhant{false, true, true, true, one});
  m.omml = "<m:oMath/>";
  m.jc = MathJc::left;
  m.linear = true;
  return m;
}

std::vector<InlineObject> inline_objects() {
  std::vector<InlineObject> v;
  ObjImage im{"image1.png", 100, 50, "alt", full_float(), {1, 2, 3, 4}, PicFx{1, -2, 3, 12700}, std::nullopt};
  im.ole = Arc<Embedded>::make(Embedded{"<o/>", {{"rId1", "oleObject", "embeddings/a.bin", false}}});
  v.emplace_back(std::move(im));
  Graphic g;
  g.kind = GraphicKind::Diagram;
  g.items = {ItemShape{{0, 0, 10, 10}, ShapeKind::Heart, Rgb{1, 2, 3}, Rgb{4, 5, 6}, 1, 0.5f},
             ItemPath{{PathMove{{0, 0}}, PathLine{{1, 1}}, PathCubic{{1, 2, 3, 4, 5, 6}}, PathClose{}}, std::nullopt,
                      Rgb{0, 0, 0}, 2},
             ItemText{{0, 0, 5, 5}, "label", 9, Rgb{0, 0, 0}, true, ItemAlign::Center, "Arial", 90},
             ItemImage{{1, 1, 2, 2}, "image2.png"}};
  g.w = 300;
  g.h = 200;
  g.source = Embedded{"<dgm/>", {}};
  g.smart_art = SmartArtSpec{SmartArtLayout::Cycle, {{"one", 0, Rgb{1, 1, 1}, 50}, {"two", 1, std::nullopt, std::nullopt}},
                             SmartArtColors::Colorful};
  ChartSpec chart;
  chart.kind = ChartKind::Doughnut;
  chart.categories = {"a", "b"};
  chart.series = {ChartSeries{"s", {1.5, std::nullopt}, Rgb{1, 2, 3}, true, 2, true, false, true, true, "0.0"}};
  chart.title = "Chart";
  chart.legend = LegendPos::Bottom;
  chart.dataLabels = true;
  chart.catAxis = ChartAxis{"x", 0, 10, "0", true, false, true};
  chart.valAxis = ChartAxis{"y", -1, 1, "0%", false, true, false};
  g.chart = chart;
  v.emplace_back(ObjGraphic{300, 200, "chart", full_float(), g});
  ObjShape s;
  s.kind = ShapeKind::ElbowConnector;
  s.w = 10;
  s.h = 20;
  s.fill = gradient_fill();
  s.stroke = Rgb{9, 8, 7};
  s.stroke_width = 0.75f;
  s.float_ = full_float();
  s.story = 12;
  s.freeform = Freeform{100, 50, {FreePath{{{0, 0}, {1, 1}}, true}}, 0.5f, InkPen::Pencil, 3};
  s.effects = ShapeEffects{Shadow{}, Glow{}, 2.5f};
  s.extra.id = 5;
  s.extra.warp = TextWarp{"textWave1", {{"adj1", 100}, {"adj2", -5}}};
  s.extra.start = ConnEnd{1, 2};
  s.extra.end = ConnEnd{3, 0};
  s.extra.arrowStart = true;
  s.extra.arrowEnd = true;
  s.extra.startStyle = ArrowStyle{ArrowKind::Oval, ArrowSize::Small, ArrowSize::Large};
  s.extra.endStyle = ArrowStyle{ArrowKind::Stealth, ArrowSize::Large, ArrowSize::Small};
  s.extra.corner = 16000;
  s.extra.dash = LineDash{DashKind::Solid, {{3, 1}, {1, 1}}};
  s.extra.cap = LineCap::Round;
  s.extra.outlineFill = Fill::solid(Rgb{1, 2, 3}, 25);
  s.extra.odfGeometry = Arc<std::string>::make("M 0 0 L 10 10");
  s.extra.hr = HorizontalRule{50, Align::Right, true};
  v.emplace_back(std::move(s));
  ObjGroup grp;
  grp.w = 100;
  grp.h = 100;
  grp.float_ = full_float();
  grp.ch_w = 1000;
  grp.ch_h = 1000;
  ObjGroup inner;
  inner.children.push_back(GroupChild{1, 2, InlineObject(ObjBookmarkStart{"x"}), std::nullopt});
  grp.children.push_back(GroupChild{10, 20, InlineObject(std::move(inner)), std::string("link")});
  grp.canvas = CanvasStyle{Fill::solid(Rgb{5, 5, 5}), Rgb{6, 6, 6}, 1};
  v.emplace_back(std::move(grp));
  v.emplace_back(ObjField{"PAGE \\* MERGEFORMAT", "12", true, true, true, "form"});
  v.emplace_back(ObjFieldStart{"HYPERLINK \"x\"", true, true});
  v.emplace_back(ObjFieldEnd{});
  v.emplace_back(ObjControlStart{content_control()});
  v.emplace_back(ObjControlEnd{});
  v.emplace_back(ObjNoteRef{NoteKind::Endnote, 3, "*"});
  v.emplace_back(ObjBookmarkStart{"_Toc1"});
  v.emplace_back(ObjBookmarkEnd{"_Toc1"});
  v.emplace_back(ObjCommentStart{1});
  v.emplace_back(ObjCommentEnd{1});
  v.emplace_back(ObjPermStart{2, "everyone", "someone"});
  v.emplace_back(ObjPermEnd{2});
  v.emplace_back(ObjEquation{"x^2", true, equation_sample()});
  v.emplace_back(ObjRuby{"base", "ruby", RubyAlign::RightVertical, 5, 6, 10, "ja-JP", char_props(0)});
  v.emplace_back(ObjPositionalTab{PosTabAlign::Right, PosTabBase::Indent, TabLeader::Underscore});
  v.emplace_back(ObjOpaque{"docx", "<w:r><w:separator/></w:r>", "t"});
  return v;
}

Paragraph paragraph() {
  Paragraph p;
  (void)p.insert_text(0, "Hello, \"world\"\t\u00e9\u20ac", char_props(0));
  for (auto& obj : inline_objects()) (void)p.insert_object(p.text.size(), std::move(obj), CharProps{});
  p.props = para_props(1);
  p.mark.edit().bold = true;
  p.section = section_props(1);
  return p;
}

Table table() {
  Table t = Table::create(2, 2, 200);
  t.props = table_props(1);
  t.rows[0].props = row_props();
  t.rows[0].cells[0].props = cell_props();
  t.rows[0].cells[1].blocks.push_back(make_block(Table::create(1, 1, 50)));
  t.rows[0].cells[1].blocks.push_back(make_block(paragraph()));
  ControlWrap wrap;
  wrap.open.push_back(content_control());
  wrap.close = 1;
  t.controls = wrap;
  t.rows[1].controls = wrap;
  t.rows[1].cells[1].controls = wrap;
  return t;
}

StyleSheet style_sheet() {
  StyleSheet s = default_style_sheet();
  s.defaultChr = char_props(1);
  s.defaultPara = para_props(1);
  s.defaultParaPresent = false;
  s.latentStyles = "<w:latentStyles/>";
  Style st;
  st.id = "Custom";
  st.name = "Custom Style";
  st.kind = StyleKind::Table;
  st.basedOn = "TableNormal";
  st.next = "Normal";
  st.linked = "CustomChar";
  st.para = para_props(0);
  st.chr = char_props(0);
  st.priority = 5;
  st.quick = true;
  st.hidden = true;
  st.builtin = false;
  st.locked = true;
  st.default_ = true;
  TableStyleParts parts;
  parts.borders = borders();
  parts.fill = Rgb{1, 1, 1};
  parts.cellMargins = std::array<float, 4>{1, 2, 3, 4};
  parts.indent = 5;
  parts.headerFill = Rgb{2, 2, 2};
  parts.headerChr = char_props(0);
  parts.headerBorders = borders();
  parts.bandFill = Rgb{3, 3, 3};
  parts.bandChr.bold = true;
  parts.bandBorders = borders();
  parts.bandSize = 2;
  parts.colBandSize = 3;
  parts.firstColChr.italic = true;
  parts.totalChr.caps = true;
  parts.totalBorderTop = border(9);
  parts.firstColFill = Rgb{4, 4, 4};
  parts.firstColBorders = borders();
  parts.lastColFill = Rgb{5, 5, 5};
  parts.lastColChr.strike = true;
  parts.lastColBorders = borders();
  parts.totalFill = Rgb{6, 6, 6};
  parts.totalBorders = borders();
  parts.colBandFill = Rgb{7, 7, 7};
  parts.colBandChr.smallCaps = true;
  parts.colBandBorders = borders();
  PartFormat corner{char_props(0), Rgb{8, 8, 8}, borders(), Align::Center, CellVAlign::Center};
  parts.regions[TableRegion::SwCell] = corner;
  parts.regions[TableRegion::Band2Horz] = corner;
  st.table = parts;
  st.paraChange = PropChange<ParaProps>{1, para_props(0)};
  st.chrChange = PropChange<CharProps>{2, char_props(0)};
  s.styles.push_back(std::move(st));
  return s;
}

Level level() {
  Level l;
  l.start = 3;
  l.format = NumFormat::UpperRoman;
  l.text = "%1.%2)";
  l.align = Align::Right;
  l.indent = 40.5f;
  l.hanging = 12;
  l.style = "ListParagraph";
  l.runProps = char_props(0);
  l.suffix = LevelSuffix::Space;
  l.restart = false;
  l.restartAfter = 2;
  l.tab = 54;
  l.legal = true;
  return l;
}

Numbering numbering() {
  Numbering n;
  AbstractNum a;
  a.id = 7;
  a.name = "Outline \"A\"";
  a.levels = {level(), numbering_level_default()};
  a.nsid = "1234ABCD";
  a.tmpl = "0409001F";
  a.multi_level_type = "hybridMultilevel";
  n.abstracts.push_back(a);
  Num num;
  num.id = 4;
  num.abstractId = 7;
  num.startOverrides = {{0, 10}, {3, 2}};
  num.levelOverrides = {{1, level()}};
  n.nums.push_back(num);
  return n;
}

Settings settings() {
  Settings s;
  s.trackChanges = true;
  s.trackMoves = false;
  s.defaultTab = 28.5f;
  s.evenOddHeaders = s.mirrorMargins = s.gutterAtTop = s.autoHyphenation = true;
  s.hyphenationZone = 10;
  s.hyphenateCaps = false;
  s.consecutiveHyphenLimit = 3;
  s.pageColor = Rgb{1, 2, 3};
  s.pagePicture = PagePicture{"image1.png", "tile", "Paper"};
  s.watermark = Watermark{"DRAFT", "Arial", Rgb{9, 8, 7}, true, true, std::array<float, 2>{100, 50}};
  s.majorFont = "Cambria";
  s.minorFont = "Calibri";
  s.themeEaScript = "Jpan";
  s.themeColors = {{1, 1, 1}, {2, 2, 2}};
  s.themeName = "Office";
  s.footnoteFormat = NumFormat::Chicago;
  s.endnoteFormat = NumFormat::DecimalEnclosedCircle;
  s.footnotePr = NoteProps{NotePos::BeneathText, NumFormat::LowerLetter, 5, NoteRestart::EachPage};
  s.endnotePr = NoteProps{NotePos::SectEnd, NumFormat::UpperRoman, 2, NoteRestart::EachSect};
  s.protection = "readOnly";
  s.protectFormatting = true;
  s.protectHash = {{"w:algorithmName", "SHA-512"}, {"w:hashValue", "abc="}};
  s.compatMode = 14;
  s.romanFonts = {"Times", "Georgia"};
  s.sumParagraphSpacing = s.doNotExpandShiftReturn = s.allowSpaceOfSameStyleInTable = true;
  s.gridH = 6;
  s.gridV = 7;
  s.math = MathSettings{MathBreakBinary::after, MathBreakBinarySub::plusMinus, 36, true};
  s.bibStyle = "APA";
  s.attachedTemplate = "Normal.dotm";
  s.linkStyles = true;
  s.zoom = Zoom{150, "pageWidth"};
  s.removePersonalInfo = s.removeDateTime = s.hideSpellingErrors = s.hideGrammarErrors = true;
  s.odf = OdfLayout{true};
  return s;
}

CoreProps core_props() {
  return CoreProps{"Title", "Subject", "Creator", "k1; k2", "Line\nbreak", "Cat", "Editor",
                   "2024-01-02T03:04:05Z", "2024-02-03T04:05:06Z", 12};
}

Comment comment() {
  return Comment{"A \"quoted\" author", "AQ", "2024-01-01T00:00:00Z", 3, true, 9, "0ABC1234", "2024-01-01T01:00:00Z",
                 {"<w15:ext/>"}};
}

Revision revision() { return Revision{"insert", "Editor", "2024-05-06T07:08:09Z", "move1", "2024-05-06T07:08:09Z"}; }

Source source() {
  Source s;
  std::string* fields[] = {&s.tag,   &s.kind,  &s.author, &s.corporate, &s.title,   &s.year,  &s.publisher,
                           &s.city,  &s.journal, &s.volume, &s.pages,   &s.url,     &s.editor, &s.edition,
                           &s.issue, &s.month, &s.day,    &s.accessed,  &s.doi};
  int i = 0;
  for (auto* f : fields) *f = "v" + std::to_string(i++);
  return s;
}

CustomProp custom_prop() { return CustomProp{"Client", "lpwstr", "Acme", "_Ref1", true}; }

BuildingBlock building_block() {
  BuildingBlock b{"Sig", "autoText", "General", "A signature", "{0000-1111}", {"bbPlcHdr"}, {"content"}, {}};
  b.blocks = BlockList{make_block(paragraph())};
  return b;
}

}  // namespace loom::wordmodel::samples
