// Descriptive TIFF tags and Exif/GPS directories carried into a new Exif block: structures built
// byte by byte so every offset is known.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "loom/image_codecs/picture.hpp"
#include "../src/tiff_carried_tags.hpp"

using namespace loom::image_codecs;

namespace {

using Buf = std::vector<uint8_t>;
const DecodeLimits kRoomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, true};

struct Entry {
  uint16_t tag, type;
  uint32_t count;
  Buf value;
};

void put(Buf& out, uint64_t v, unsigned n, bool little) {
  for (unsigned i = 0; i < n; ++i) out.push_back(uint8_t(v >> (little ? 8 * i : 8 * (n - 1 - i))));
}
Buf num(uint64_t v, unsigned n, bool little = true) {
  Buf b;
  put(b, v, n, little);
  return b;
}
Buf text(const std::string& s) { return Buf(s.begin(), s.end() + 0); }
Entry ascii(uint16_t tag, const std::string& s) {
  Buf v(s.begin(), s.end());
  v.push_back(0);
  return Entry{tag, 2, uint32_t(v.size()), v};
}

// One directory at `base`, its long values right after it.
Buf directory(const std::vector<Entry>& entries, uint64_t base, bool little) {
  Buf out, area;
  put(out, entries.size(), 2, little);
  uint64_t at = base + 2 + 12 * entries.size() + 4;
  for (const auto& e : entries) {
    put(out, e.tag, 2, little);
    put(out, e.type, 2, little);
    put(out, e.count, 4, little);
    if (e.value.size() > 4) {
      put(out, at + area.size(), 4, little);
      area.insert(area.end(), e.value.begin(), e.value.end());
    } else {
      out.insert(out.end(), e.value.begin(), e.value.end());
      out.insert(out.end(), 4 - e.value.size(), 0);
    }
  }
  put(out, 0, 4, little);
  out.insert(out.end(), area.begin(), area.end());
  return out;
}

// A classic structure: IFD0 at 8 and, when given, a sub-directory after it that `pointer` names.
Buf structure(std::vector<Entry> ifd0, const std::vector<Entry>& sub = {}, uint16_t pointer = 34665, bool little = true,
              std::optional<uint32_t> pointer_value = std::nullopt) {
  Buf out = little ? Buf{'I', 'I', 42, 0} : Buf{'M', 'M', 0, 42};
  put(out, 8, 4, little);
  if (!sub.empty() || pointer_value) ifd0.push_back(Entry{pointer, 4, 1, num(0, 4, little)});
  const uint64_t sub_at = 8 + directory(ifd0, 8, little).size();
  if (!sub.empty() || pointer_value) ifd0.back().value = num(pointer_value.value_or(uint32_t(sub_at)), 4, little);
  Buf d = directory(ifd0, 8, little);
  out.insert(out.end(), d.begin(), d.end());
  if (!sub.empty()) {
    Buf s = directory(sub, sub_at, little);
    out.insert(out.end(), s.begin(), s.end());
  }
  return out;
}

std::vector<uint16_t> tags_of(const std::vector<TiffTagEntry>& list) {
  std::vector<uint16_t> t;
  for (const auto& e : list) t.push_back(e.tag);
  return t;
}

}  // namespace

TEST(PictureTiffCarriedTags, CollectsAndRewritesInBothByteOrders) {
  for (bool little : {true, false}) {
    SCOPED_TRACE(little ? "II" : "MM");
    const Buf file = structure({Entry{256, 3, 1, num(1, 2, little)}, ascii(271, "Cano"), ascii(272, "AB")},
                               {Entry{33434, 5, 1, Buf{0, 0, 0, 1, 0, 0, 0, 60}}, Entry{40965, 4, 1, num(0, 4, little)},
                                ascii(36867, "2020")},
                               34665, little);
    auto carried = tiff_parse_metadata_block(file);
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->little_endian, little);
    EXPECT_EQ(tags_of(carried->tags), (std::vector<uint16_t>{271, 272}));
    EXPECT_EQ(tags_of(carried->exif), (std::vector<uint16_t>{33434, 36867}));  // the interoperability pointer is dropped
    EXPECT_TRUE(carried->gps.empty());

    const Buf block = tiff_write_metadata_block(*carried);
    const Buf header = little ? Buf{'I', 'I', 42, 0, 8, 0, 0, 0} : Buf{'M', 'M', 0, 42, 0, 0, 0, 8};
    ASSERT_GE(block.size(), 8u + 2 + 3 * 12 + 4);
    EXPECT_EQ(Buf(block.begin(), block.begin() + 8), header);
    // IFD0: Make out of line (5 bytes and a pad byte), Model inline as "AB\0" and one zero.
    const Buf model = Buf(block.begin() + 8 + 2 + 12 + 8, block.begin() + 8 + 2 + 24);
    EXPECT_EQ(model, (Buf{'A', 'B', 0, 0}));
    const uint64_t exif_at = 8 + 2 + 3 * 12 + 4 + 6;
    EXPECT_EQ(Buf(block.begin() + 8 + 2 + 24 + 8, block.begin() + 8 + 2 + 36), num(exif_at, 4, little));
    EXPECT_EQ(Buf(block.begin() + exif_at - 6, block.begin() + exif_at), (Buf{'C', 'a', 'n', 'o', 0, 0}));
    // Read back, the block holds the same entries.
    auto again = tiff_parse_metadata_block(block);
    ASSERT_TRUE(again);
    EXPECT_EQ(tags_of(again->tags), tags_of(carried->tags));
    ASSERT_EQ(again->exif.size(), carried->exif.size());
    for (std::size_t i = 0; i < again->exif.size(); ++i) EXPECT_EQ(again->exif[i].value, carried->exif[i].value);
  }
}

TEST(PictureTiffCarriedTags, StructuresAndEntriesThatAreNotCarried) {
  Buf big_tiff{'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(tiff_parse_metadata_block(big_tiff));
  Buf prefixed = text("Exif");
  prefixed.insert(prefixed.end(), {0, 0});
  const Buf plain = structure({ascii(271, "Make")}, {ascii(36867, "2020")});
  prefixed.insert(prefixed.end(), plain.begin(), plain.end());
  EXPECT_FALSE(tiff_parse_metadata_block(prefixed));
  EXPECT_FALSE(tiff_parse_metadata_block(Buf{'I', 'I', 42, 0, 200, 0, 0, 0}));  // IFD0 outside

  // An Exif pointer back at IFD0 gives no Exif entries.
  auto self = tiff_parse_metadata_block(structure({ascii(271, "Make")}, {}, 34665, true, 8));
  ASSERT_TRUE(self);
  EXPECT_TRUE(self->exif.empty());
  EXPECT_EQ(self->tags.size(), 1u);

  // 2,000 Exif entries: the first 1,024 are carried.
  std::vector<Entry> many;
  for (uint16_t i = 0; i < 2000; ++i) many.push_back(Entry{uint16_t(1000 + i), 3, 1, num(i, 2)});
  auto capped = tiff_parse_metadata_block(structure({}, many));
  ASSERT_TRUE(capped);
  ASSERT_EQ(capped->exif.size(), 1024u);
  EXPECT_EQ(capped->exif.back().tag, 1000 + 1023);

  // A description over the 4 MiB budget is skipped; the other tags still travel. A value running
  // past the end and an unknown type are skipped too.
  std::vector<Entry> ifd0{Entry{270, 2, 5000000, Buf(5000000, 'x')}, ascii(271, "Make"), Entry{272, 2, 0xFFFFFFF0u, num(100, 4)},
                          Entry{305, 99, 1, Buf{1}}};
  auto budget = tiff_parse_metadata_block(structure(ifd0, {ascii(36867, "2020")}));
  ASSERT_TRUE(budget);
  EXPECT_EQ(tags_of(budget->tags), (std::vector<uint16_t>{271}));
  EXPECT_EQ(budget->exif.size(), 1u);
}

TEST(PictureTiffCarriedTags, DecodedFirstPageCarriesAnExifBlock) {
  // A 1x1 grey picture whose single sample sits in the last byte of the file.
  auto picture = [](bool with_exif) {
    std::vector<Entry> ifd0{Entry{256, 3, 1, num(1, 2)}, Entry{257, 3, 1, num(1, 2)}, Entry{258, 3, 1, num(8, 2)},
                            Entry{262, 3, 1, num(1, 2)}, ascii(271, "Cano"), Entry{273, 4, 1, num(0, 4)},
                            Entry{278, 4, 1, num(1, 4)}, Entry{279, 4, 1, num(1, 4)}};
    Buf file = structure(ifd0, with_exif ? std::vector<Entry>{ascii(36867, "2020")} : std::vector<Entry>{});
    const uint32_t at = uint32_t(file.size());
    // StripOffsets is entry 5 of IFD0: its inline value sits at 8 + 2 + 5 * 12 + 8.
    std::memcpy(file.data() + 8 + 2 + 5 * 12 + 8, &at, 4);
    file.push_back(77);
    return file;
  };
  const Buf with = picture(true);
  auto image = image_decode_by_format(ImageFormat::Tiff, with, kRoomy);
  ASSERT_TRUE(image) << image.error().message();
  EXPECT_EQ(image->pixels, Buf{77});
  ASSERT_TRUE(image->metadata.exif);
  EXPECT_EQ(*image->metadata.exif, tiff_write_metadata_block(*tiff_parse_metadata_block(with)));
  auto carried = tiff_parse_metadata_block(*image->metadata.exif);
  ASSERT_TRUE(carried);
  EXPECT_EQ(tags_of(carried->tags), (std::vector<uint16_t>{271}));
  EXPECT_EQ(tags_of(carried->exif), (std::vector<uint16_t>{36867}));

  auto without = image_decode_by_format(ImageFormat::Tiff, picture(false), kRoomy);
  ASSERT_TRUE(without) << without.error().message();
  EXPECT_FALSE(without->metadata.exif);
  ASSERT_EQ(without->metadata.text_entries.size(), 1u);
  EXPECT_EQ(without->metadata.text_entries[0].value, "Cano");
}

TEST(PictureTiffCarriedTags, ExifThenGpsDirectoriesReadBack) {
  for (bool little : {true, false}) {
    SCOPED_TRACE(little ? "II" : "MM");
    TiffCarriedTags carried;
    carried.little_endian = little;
    carried.tags = {TiffTagEntry{Buf{'M', 'o', 'd', 'e', 'l', 0}, 6, 272, 2}};
    carried.exif = {TiffTagEntry{text("0230"), 4, 36864, 7}, TiffTagEntry{num(3, 2, little), 1, 34855, 3}};
    carried.gps = {TiffTagEntry{Buf{2, 3, 0, 0}, 4, 0, 1}, TiffTagEntry{Buf{'N', 0}, 2, 1, 2},
                   TiffTagEntry{Buf(24, 1), 3, 2, 5}};
    const Buf block = tiff_write_metadata_block(carried);
    // IFD0 (3 entries, "Model" out of line) then Exif (2 entries) then GPS.
    const uint64_t exif_at = 8 + 2 + 3 * 12 + 4 + 6, gps_at = exif_at + 2 + 2 * 12 + 4;
    EXPECT_EQ(block.size(), gps_at + 2 + 3 * 12 + 4 + 24);
    auto back = tiff_parse_metadata_block(block);
    ASSERT_TRUE(back);
    EXPECT_EQ(tags_of(back->tags), (std::vector<uint16_t>{272}));
    EXPECT_EQ(tags_of(back->exif), (std::vector<uint16_t>{34855, 36864}));  // sorted by tag
    EXPECT_EQ(tags_of(back->gps), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(back->gps[2].value, Buf(24, 1));
    EXPECT_EQ(back->exif[0].value, num(3, 2, little));
  }
}
