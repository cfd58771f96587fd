// Floating objects from shape anchors joined with drawing shapes: pictures, drawn shapes,
// linked text boxes, rotation, wrap, groups; and the text box story links.
#include <gtest/gtest.h>

#include "loom/msdoc/floating.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;
namespace wm = loom::wordmodel;

namespace {

struct Fspa {
  uint32_t cp, spid;
  int32_t left, top, right, bottom;
  uint16_t flags = 0;
};

Bytes spa_plc(const std::vector<Fspa>& anchors, uint32_t last_cp) {
  const std::size_t n = anchors.size();
  Bytes b(4 * (n + 1) + 26 * n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    put32(b, 4 * i, anchors[i].cp);
    const std::size_t at = 4 * (n + 1) + 26 * i;
    put32(b, at, anchors[i].spid);
    put32(b, at + 4, static_cast<uint32_t>(anchors[i].left));
    put32(b, at + 8, static_cast<uint32_t>(anchors[i].top));
    put32(b, at + 12, static_cast<uint32_t>(anchors[i].right));
    put32(b, at + 16, static_cast<uint32_t>(anchors[i].bottom));
    put16(b, at + 20, anchors[i].flags);
  }
  put32(b, 4 * n, last_cp);
  return b;
}

ShapeNode node(uint32_t spid, uint16_t type) {
  ShapeNode n;
  n.shape.spid = spid;
  n.shape.shape_type = type;
  return n;
}

const Bytes kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 7};

}  // namespace

TEST(MsdocFloating, AnchorsBecomeObjects) {
  // FBSE: 36 bytes, then the embedded PNG BLIP.
  Bytes fbse(36, 0);
  Bytes blip(8, 0);
  put16(blip, 0, 0x6E0 << 4);
  put16(blip, 2, 0xF01E);
  put32(blip, 4, static_cast<uint32_t>(17 + kPng.size()));
  blip.insert(blip.end(), 17, 0);
  blip.insert(blip.end(), kPng.begin(), kPng.end());
  fbse.insert(fbse.end(), blip.begin(), blip.end());
  OfficeArtData art;
  art.blip_store.push_back(fbse);
  ShapeNode picture = node(1, 75);
  picture.shape.pib = 1;
  picture.shape.alt_text = "logo";
  art.main_shapes[1] = picture;
  ShapeNode ellipse = node(2, 3);
  ellipse.shape.fill_color = wm::Rgb{1, 2, 3};
  ellipse.shape.rotation = 90;
  art.main_shapes[2] = ellipse;
  art.main_shapes[3] = node(3, 202);
  ShapeNode line = node(4, 20);
  line.shape.stroked = false;
  art.main_shapes[4] = line;
  ShapeNode group = node(5, 0);
  group.group = true;
  group.shape.group_rect = Rect32{0, 0, 100, 100};
  ShapeNode child = node(6, 1);
  child.shape.child_anchor = Rect32{50, 0, 100, 50};
  group.children.push_back(child);
  group.children.push_back(node(7, 1));  // no anchor: left out
  art.main_shapes[5] = group;

  const std::map<uint32_t, uint32_t> boxes = {{3, 42}};
  const Bytes plc = spa_plc({{9, 1, 1440, 2880, 4320, 4320, 0x0002},   // page-relative, square
                             {3, 2, 0, 0, 2880, 1440, 0x4000 | (3 << 5)},  // behind the text
                             {5, 3, 0, 0, 20, 20, 1 << 5},
                             {5, 2, 0, 0, 20, 20, 0},                    // the ellipse again: placed once
                             {6, 99, 0, 0, 20, 20, 0},                   // no such shape
                             {7, 4, 0, 0, 200, 0, 0},
                             {8, 5, 0, 0, 2000, 2000, 0}},
                            10);
  MediaStore media(0);
  FloatingContext ctx{plc, {}, &art, &boxes, &media};
  const auto objects = read_floating_objects(ctx, std::pair<uint32_t, uint32_t>{0, static_cast<uint32_t>(plc.size())}, 100, art.main_shapes);
  ASSERT_EQ(objects.size(), 5u);
  EXPECT_EQ(objects[0].cp, 103u) << "sorted by CP, offset by the story's first CP";

  const auto* ell = objects[0].object.get_if<wm::ObjShape>();
  ASSERT_TRUE(ell);
  EXPECT_EQ(ell->kind, wm::ShapeKind::Ellipse);
  EXPECT_EQ(ell->float_.wrap, wm::WrapKind::BehindText);
  EXPECT_EQ(ell->w, 72) << "rotated a quarter: width and height exchanged";
  EXPECT_EQ(ell->h, 144);
  EXPECT_EQ(ell->float_.x, 36);
  EXPECT_EQ(ell->float_.y, -36);
  ASSERT_TRUE(ell->fill);
  EXPECT_EQ(ell->fill->as_solid()->color, (wm::Rgb{1, 2, 3}));
  EXPECT_EQ(ell->stroke, (wm::Rgb{0, 0, 0}));
  EXPECT_EQ(ell->stroke_width, 0.75f);

  const auto* box = objects[1].object.get_if<wm::ObjShape>();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->kind, wm::ShapeKind::TextBox);
  EXPECT_EQ(box->story, 42u);
  EXPECT_EQ(box->float_.wrap, wm::WrapKind::TopAndBottom);

  const auto* l = objects[2].object.get_if<wm::ObjShape>();
  ASSERT_TRUE(l);
  EXPECT_EQ(l->kind, wm::ShapeKind::Line);
  EXPECT_FALSE(l->fill);
  EXPECT_FALSE(l->stroke);

  const auto* g = objects[3].object.get_if<wm::ObjGroup>();
  ASSERT_TRUE(g);
  ASSERT_EQ(g->children.size(), 1u);
  EXPECT_EQ(g->children[0].x, 50);
  EXPECT_EQ(g->ch_w, 100);

  const auto* image = objects[4].object.get_if<wm::ObjImage>();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->media, "image1.png");
  EXPECT_EQ(image->alt, "logo");
  EXPECT_EQ(image->w, 144);
  EXPECT_EQ(image->float_.x, 72);
  EXPECT_EQ(image->float_.h_rel, wm::AnchorBase::Page);
  EXPECT_EQ(image->float_.wrap, wm::WrapKind::Square);
  EXPECT_EQ(image->float_.dist, 9);
}

TEST(MsdocFloating, TextBoxLinks) {
  // Four entries: a box, one running backwards, one overlapping the first, a box without an id.
  const std::vector<std::pair<uint32_t, uint32_t>> entries = {{0, 7}, {5, 9}, {4, 8}, {10, 0}};
  const std::vector<uint32_t> cps = {0, 5, 4, 10, 12};
  Bytes b(4 * cps.size() + 22 * entries.size(), 0);
  for (std::size_t i = 0; i < cps.size(); ++i) put32(b, 4 * i, cps[i]);
  for (std::size_t i = 0; i < entries.size(); ++i) put32(b, 4 * cps.size() + 22 * i + 14, entries[i].second);
  const auto links = read_text_box_links(b, std::pair<uint32_t, uint32_t>{0, static_cast<uint32_t>(b.size())});
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0], (TextBoxLink{7, 0, 5}));
  EXPECT_TRUE(read_text_box_links(b, std::nullopt).empty());
  EXPECT_TRUE(read_text_box_links(b, std::pair<uint32_t, uint32_t>{4, static_cast<uint32_t>(b.size())}).empty());
}
