// The TIFF directory catalogue: SubIFD trees in pre-order under their parents, the walk's
// bounds, and the decoder's page choice staying on the main chain.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/tiff_pages.hpp"

using namespace loom::image_codecs;

namespace {

using Buf = std::vector<uint8_t>;

// A little-endian classic TIFF built directory by directory; entries hold SHORT/LONG values
// inline or an offset the caller fills.
struct Builder {
  Buf b{'I', 'I', 42, 0, 0, 0, 0, 0};
  void put(uint64_t at, uint64_t v, unsigned n) {
    for (unsigned i = 0; i < n; ++i) b[at + i] = uint8_t(v >> (8 * i));
  }
  struct E {
    uint16_t tag, type;
    uint32_t count, value;
  };
  // Appends a directory and returns its offset; `next_at` receives the position of its next pointer.
  uint32_t dir(const std::vector<E>& entries, uint64_t* next_at = nullptr) {
    if (b.size() % 2) b.push_back(0);
    const uint32_t at = uint32_t(b.size());
    b.resize(b.size() + 2 + 12 * entries.size() + 4);
    put(at, entries.size(), 2);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const uint64_t e = at + 2 + 12 * i;
      put(e, entries[i].tag, 2), put(e + 2, entries[i].type, 2), put(e + 4, entries[i].count, 4), put(e + 8, entries[i].value, 4);
    }
    if (next_at) *next_at = at + 2 + 12 * entries.size();
    return at;
  }
  std::vector<E> page(uint32_t w, uint32_t h, uint32_t subfile = 0) { return {{254, 4, 1, subfile}, {256, 4, 1, w}, {257, 4, 1, h}}; }
};

std::vector<std::pair<uint32_t, std::optional<std::size_t>>> shape(const TiffPageList& l) {
  std::vector<std::pair<uint32_t, std::optional<std::size_t>>> out;
  for (const auto& p : l.pages) out.push_back({p.width, p.parent});
  return out;
}

}  // namespace

TEST(PictureTiffPages, SubIfdTreesInPreOrder) {
  Builder f;
  // Main chain: page 100 (SubIFDs 101, 102; 101 has its own chain 103), then page 200.
  uint64_t main_next = 0, sub_next = 0;
  const uint32_t d103 = f.dir(f.page(103, 1, 1));
  const uint32_t d101 = f.dir(f.page(101, 1, 1), &sub_next);
  f.put(sub_next, d103, 4);
  const uint32_t d102 = f.dir(f.page(102, 1, 1));
  f.b.resize(f.b.size() + 8);
  const uint32_t list_at = uint32_t(f.b.size() - 8);
  f.put(list_at, d101, 4), f.put(list_at + 4, d102, 4);
  auto first = f.page(100, 1);
  first.push_back({330, 13, 2, list_at});
  const uint32_t d100 = f.dir(first, &main_next);
  const uint32_t d200 = f.dir(f.page(200, 1));
  f.put(main_next, d200, 4);
  f.put(4, d100, 4);
  auto list = tiff_parse_header(f.b);
  ASSERT_TRUE(list) << list.error().message();
  using P = std::pair<uint32_t, std::optional<std::size_t>>;
  EXPECT_EQ(shape(*list), (std::vector<P>{{100, {}}, {101, 0}, {103, 0}, {102, 0}, {200, {}}}));
  EXPECT_TRUE(list->complete);
  EXPECT_EQ(list->pages[1].subfile_kind, 1);
  EXPECT_EQ(list->pages[1].offset, d101);
}

TEST(PictureTiffPages, WalkBoundsClearComplete) {
  struct Case {
    const char* name;
    std::function<Buf()> make;
    std::size_t pages;
  };
  std::vector<Case> cases = {
      {"SubIFDs of the wrong type are not followed",
       [] {
         Builder f;
         const uint32_t child = f.dir(f.page(2, 1));
         auto top = f.page(1, 1);
         top.push_back({330, 14, 1, child});
         f.put(4, f.dir(top), 4);
         return f.b;
       },
       1},
      {"a SubIFD pointing back at its parent",
       [] {
         Builder f;
         const uint32_t at = uint32_t(f.b.size());
         auto top = f.page(1, 1);
         top.push_back({330, 4, 1, at});
         f.dir(top);
         f.put(4, at, 4);
         return f.b;
       },
       1},
      {"SubIFDs nested five deep stop at the fourth level",
       [] {
         Builder f;
         uint32_t below = f.dir(f.page(6, 1));
         for (uint32_t level = 5; level >= 1; --level) {
           auto d = f.page(level, 1);
           d.push_back({330, 4, 1, below});
           below = f.dir(d);
         }
         f.put(4, below, 4);
         return f.b;
       },
       5},
      {"a SubIFD past the end",
       [] {
         Builder f;
         auto top = f.page(1, 1);
         top.push_back({330, 4, 1, 1u << 30});
         f.put(4, f.dir(top), 4);
         return f.b;
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = tiff_parse_header(c.make());
    ASSERT_TRUE(list) << list.error().message();
    EXPECT_EQ(list->pages.size(), c.pages);
    EXPECT_FALSE(list->complete);
  }
  EXPECT_EQ(tiff_parse_header(Buf{'I', 'I', 42, 0, 8, 0, 0, 0}).error().message(),
            "Tiff: malformed data: the first image directory is missing or cut off");
  EXPECT_EQ(tiff_parse_header(Buf{'M', 'M', 0x2A, 0, 0, 0, 0, 8}).error().message(),
            "Tiff: malformed data: not a TIFF or BigTIFF header");
}

TEST(PictureTiffPages, ProbeAndPageChoiceStayOnTheMainChain) {
  // A full-size SubIFD under a reduced first page: the size still comes from the main chain.
  Builder f;
  const uint32_t child = f.dir(f.page(50, 40));
  auto top = f.page(5, 4, 1);
  top.push_back({330, 4, 1, child});
  f.put(4, f.dir(top), 4);
  auto list = tiff_parse_header(f.b);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->pages.size(), 2u);
  EXPECT_EQ(*image_probe_dimensions(f.b), (Size{5, 4}));
}
