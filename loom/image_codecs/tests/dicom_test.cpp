// DICOM: files built here from their element layout, in each transfer syntax, decoded against
// samples known by construction; and the refusals in their order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "loom/image_codecs/dicom.hpp"
#include "loom/image_codecs/picture.hpp"

using namespace loom::image_codecs;

namespace {
using Buf = std::vector<uint8_t>;
const DecodeLimits kRoomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, false};

struct Writer {
  Buf b = Buf(128, 0);
  bool explicit_vr = true, big = false;
  Writer() { b.insert(b.end(), {'D', 'I', 'C', 'M'}); }
  void n(uint32_t v, int bytes, bool big_endian) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (big_endian ? 8 * (bytes - 1 - i) : 8 * i)));
  }
  void element(uint16_t g, uint16_t e, const char* vr, const Buf& value, bool meta = false) {
    const bool be = big && !meta, ex = explicit_vr || meta;
    n(g, 2, be), n(e, 2, be);
    if (ex) {
      b.push_back(uint8_t(vr[0])), b.push_back(uint8_t(vr[1]));
      const std::string v(vr);
      if (v == "OB" || v == "OW" || v == "SQ" || v == "UT" || v == "UN") {
        n(0, 2, be);
        n(uint32_t(value.size()), 4, be);
      } else {
        n(uint32_t(value.size()), 2, be);
      }
    } else {
      n(uint32_t(value.size()), 4, be);
    }
    b.insert(b.end(), value.begin(), value.end());
  }
  void us(uint16_t e, uint16_t v) { element(0x0028, e, "US", big ? Buf{uint8_t(v >> 8), uint8_t(v)} : Buf{uint8_t(v), uint8_t(v >> 8)}); }
  void text(uint16_t g, uint16_t e, const char* vr, std::string s, bool meta = false) {
    if (s.size() % 2) s += meta ? '\0' : ' ';
    element(g, e, vr, Buf(s.begin(), s.end()), meta);
  }
};

Buf image_file(const char* syntax, const char* pi, uint16_t spp, uint16_t bits, std::optional<uint16_t> stored, Buf pixels,
               uint16_t rows = 1, uint16_t cols = 2, bool planar = false, bool is_signed = false) {
  Writer w;
  if (syntax) w.text(0x0002, 0x0010, "UI", syntax, true);
  w.explicit_vr = syntax && std::string(syntax) != "1.2.840.10008.1.2";
  w.big = syntax && std::string(syntax) == "1.2.840.10008.1.2.2";
  w.us(0x0002, spp);
  w.text(0x0028, 0x0004, "CS", pi);
  if (planar) w.us(0x0006, 1);
  w.us(0x0010, rows);
  w.us(0x0011, cols);
  w.us(0x0100, bits);
  if (stored) w.us(0x0101, *stored);
  if (is_signed) w.us(0x0103, 1);
  w.element(0x7FE0, 0x0010, bits == 8 ? "OB" : "OW", pixels);
  return w.b;
}
}  // namespace

TEST(PictureDicom, DecodeTable) {
  const char* kExplicit = "1.2.840.10008.1.2.1";
  struct Case {
    const char* name;
    Buf file;
    ColorModel model;
    Buf pixels;
  } cases[] = {
      {"implicit, no meta", image_file(nullptr, "MONOCHROME2", 1, 8, {}, {0, 255}), ColorModel::Gray, {0, 255}},
      {"monochrome1 inverts", image_file(kExplicit, "MONOCHROME1", 1, 8, {}, {0, 255}), ColorModel::Gray, {255, 0}},
      {"12 of 16 bits", image_file(kExplicit, "MONOCHROME2", 1, 16, 12, {0xFF, 0xFF, 0, 0}), ColorModel::Gray, {0xFF, 0xFF, 0, 0}},
      {"signed", image_file(kExplicit, "MONOCHROME2", 1, 16, 16, {0x00, 0x80, 0xFF, 0x7F}, 1, 2, false, true), ColorModel::Gray,
       {0, 0, 0xFF, 0xFF}},
      {"big endian", image_file("1.2.840.10008.1.2.2", "MONOCHROME2", 1, 16, {}, {0x12, 0x34}, 1, 1), ColorModel::Gray, {0x34, 0x12}},
      {"rgb planar", image_file(kExplicit, "RGB", 3, 8, {}, {1, 2, 3, 4, 5, 6}, 1, 2, true), ColorModel::Rgb, {1, 3, 5, 2, 4, 6}},
      {"ybr full", image_file(kExplicit, "YBR_FULL\0", 3, 8, {}, {128, 128, 128, 0, 255, 0}), ColorModel::Rgb,
       {128, 128, 128, 0, 48, 225}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(image_format_sniff(c.file), ImageFormat::Dicom);
    auto image = image_decode_by_format(ImageFormat::Dicom, c.file, kRoomy);
    ASSERT_TRUE(image) << image.error().message();
    EXPECT_EQ(image->color_model, c.model);
    EXPECT_EQ(image->pixels, c.pixels);
  }
}

TEST(PictureDicom, Refusals) {
  const char* kExplicit = "1.2.840.10008.1.2.1";
  Buf bare(128, 0);
  bare.insert(bare.end(), {'D', 'I', 'C', 'M'});
  Buf stray = image_file(kExplicit, "MONOCHROME2", 1, 8, {}, {0, 255});
  stray.push_back(0);
  Buf encapsulated = Writer().b;
  {
    Writer w;
    w.text(0x0002, 0x0010, "UI", kExplicit, true);
    w.us(0x0010, 1);
    w.n(0x7FE0, 2, false), w.n(0x0010, 2, false);
    w.b.insert(w.b.end(), {'O', 'B', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    encapsulated = w.b;
  }
  struct Case {
    Buf file;
    const char* message;
  } cases[] = {
      {Buf(131, 0), "Dicom: malformed data: not a DICOM file (no DICM magic)"},
      {bare, "Dicom: malformed data: missing Rows (0028,0010)"},
      {image_file("1.2.840.10008.1.2.4.50", "RGB", 3, 8, {}, {}), "Dicom: transfer syntax 1.2.840.10008.1.2.4.50 (only uncompressed is read)"},
      {stray, "Dicom: malformed data: truncated element tag"},
      {encapsulated, "Dicom: encapsulated (compressed) pixel data"},
      {image_file(kExplicit, "MONOCHROME2", 1, 8, {}, {0}), "Dicom: malformed data: pixel data is truncated"},
      {image_file(kExplicit, "PALETTE COLOR", 1, 8, {}, {0, 0}), "Dicom: photometric interpretation PALETTE COLOR"},
      {image_file(kExplicit, "MONOCHROME2", 3, 8, {}, Buf(6)), "Dicom: 3 samples per pixel with MONOCHROME2"},
      {image_file(kExplicit, "YBR_FULL", 3, 16, {}, Buf(12)), "Dicom: 16-bit YBR_FULL (8-bit only)"},
      {image_file(kExplicit, "MONOCHROME2", 1, 1, {}, Buf(2)), "Dicom: 1-bit allocated / 1-bit stored samples"},
      {image_file(kExplicit, "MONOCHROME2", 1, 16, 17, Buf(4)), "Dicom: malformed data: HighBit is outside the allocated bits"},
      {image_file(kExplicit, "MONOCHROME2", 1, 16, {}, Buf(4), 60000, 60000), "limit exceeded: 3600000000 pixels exceed max 1073741824"},
      {image_file(kExplicit, "MONOCHROME2", 1, 8, {}, {}, 0, 2), "invalid image: zero-sized image 2x0"},
  };
  for (const auto& c : cases) {
    auto image = dicom_read_image(c.file, kRoomy);
    ASSERT_FALSE(image) << c.message;
    EXPECT_EQ(image.error().message(), c.message);
  }
  EXPECT_EQ(text_to_printable_ascii("a\tb\x7f\xc3\xa9\xf0\x9f\x98\x80~"), "a?b???~");
  EXPECT_EQ(text_to_printable_ascii(""), "");
}
