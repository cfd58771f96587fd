#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loom/image_codecs/codec_error.hpp"
#include "loom/image_codecs/image_format.hpp"

using namespace loom::image_codecs;

namespace {

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }
std::vector<uint8_t> with_size(std::string_view s, std::size_t n) {
  auto b = bytes(s);
  b.resize(std::max(n, b.size()), 0);
  return b;
}
std::vector<uint8_t> tga_header(uint8_t type, uint8_t map_type, uint16_t map_len, uint8_t entry, uint8_t depth,
                                uint8_t descriptor) {
  std::vector<uint8_t> h(18, 0);
  h[1] = map_type;
  h[2] = type;
  h[5] = uint8_t(map_len);
  h[6] = uint8_t(map_len >> 8);
  h[7] = entry;
  h[12] = 4;
  h[14] = 3;
  h[16] = depth;
  h[17] = descriptor;
  return h;
}

struct SniffCase {
  const char* name;
  std::vector<uint8_t> input;
  std::optional<ImageFormat> expected;
};

}  // namespace

TEST(PictureSniff, SignaturesTruncatedHeadersAndOverlaps) {
  using F = ImageFormat;
  const std::vector<SniffCase> cases = {
      {"empty", {}, std::nullopt},
      {"one byte", {0xFF}, std::nullopt},
      {"png", bytes("\x89PNG\r\n\x1a\n"), F::Png},
      {"png cut to 7 bytes", bytes("\x89PNG\r\n\x1a"), std::nullopt},
      {"jpeg three bytes", {0xFF, 0xD8, 0xFF}, F::Jpeg},
      {"jpeg soi only", {0xFF, 0xD8}, std::nullopt},
      {"jpeg baseline frame", {0xFF, 0xD8, 0xFF, 0xC0, 0, 0}, F::Jpeg},
      {"jpeg-ls after app0", {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xF7, 0, 0}, F::JpegLs},
      {"dqt before sof55", {0xFF, 0xD8, 0xFF, 0xDB, 0, 4, 0, 0, 0xFF, 0xF7}, F::Jpeg},
      {"jxl codestream", {0xFF, 0x0A}, F::Jxl},
      {"jxl container", bytes(std::string("\0\0\0\x0CJXL \x0D\x0A\x87\x0A", 12)), F::Jxl},
      {"jp2 box", bytes(std::string("\0\0\0\x0CjP  \x0D\x0A\x87\x0A", 12)), F::Jp2},
      {"j2k codestream", {0xFF, 0x4F, 0xFF, 0x51}, F::Jp2},
      {"tiff le", bytes(std::string("II*\0", 4)), F::Tiff},
      {"tiff be", bytes(std::string("MM\0*", 4)), F::Tiff},
      {"bigtiff", bytes(std::string("II+\0", 4)), F::Tiff},
      {"webp", bytes(std::string("RIFF\0\0\0\0WEBP", 12)), F::WebP},
      {"riff not webp", bytes(std::string("RIFF\0\0\0\0WAVE", 12)), std::nullopt},
      {"gif89a", bytes("GIF89a"), F::Gif},
      {"gif cut", bytes("GIF89"), std::nullopt},
      {"qoi", bytes("qoif"), F::Qoi},
      {"dds", bytes("DDS "), F::Dds},
      {"exr", {0x76, 0x2F, 0x31, 0x01}, F::OpenExr},
      {"hdr rgbe six bytes", bytes("#?RGBE"), F::Hdr},
      {"hdr radiance cut", bytes("#?RADIANC"), std::nullopt},
      {"avif", bytes(std::string("\0\0\0\x18" "ftypavif\0\0\0\0mif1", 20)), F::Avif},
      {"heif with avif compatible", bytes(std::string("\0\0\0\x18" "ftypmif1\0\0\0\0avif", 20)), F::Avif},
      {"heic", bytes(std::string("\0\0\0\x18" "ftypheic\0\0\0\0mif1", 20)), F::Heif},
      {"bmp", with_size("BM", 14), F::Bmp},
      {"bmp cut", with_size("BM", 13), std::nullopt},
      {"ico", {0, 0, 1, 0, 1, 0}, F::Ico},
      {"ico zero images", {0, 0, 1, 0, 0, 0}, std::nullopt},
      {"pnm newline", bytes("P6\n"), F::Pnm},
      {"pnm vertical tab", bytes("P6\v"), std::nullopt},
      {"pnm digit 8", bytes("P8 "), std::nullopt},
      {"dpx", bytes("SDPX"), F::Dpx},
      {"cineon", {0x80, 0x2A, 0x5F, 0xD7}, F::Cineon},
      {"dicom", [] { auto b = std::vector<uint8_t>(128, 0); b.insert(b.end(), {'D', 'I', 'C', 'M'}); return b; }(), F::Dicom},
      {"iff wrong size", bytes("FORM\xFF\xFF\xFF\xFFILBM"), F::Iff},
      {"iff other type", bytes(std::string("FORM\0\0\0\0AIFF", 12)), std::nullopt},
      {"fits", bytes("SIMPLE  = T"), F::Fits},
      {"xpm", bytes("/* XPM */"), F::Xpm},
      {"xpm2 crlf", bytes("! XPM2\r\n"), F::Xpm},
      {"tga header", tga_header(2, 0, 0, 0, 24, 0), F::Tga},
      {"tga 17 bytes", [] { auto h = tga_header(2, 0, 0, 0, 24, 0); h.pop_back(); return h; }(), std::nullopt},
      {"tga interleaved", tga_header(2, 0, 0, 0, 24, 64), std::nullopt},
      {"tga footer wins", [] {
         auto b = std::vector<uint8_t>(8, 0xEE);
         auto f = bytes(std::string("TRUEVISION-XFILE.\0", 18));
         b.insert(b.end(), f.begin(), f.end());
         return b;
       }(), F::Tga},
      {"text is nothing", bytes("hello, world, this is text"), std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = image_format_sniff(c.input);
    EXPECT_EQ(got, c.expected) << c.name << ": got " << (got ? image_format_name(*got) : "nothing");
  }
}

TEST(PictureSniff, LyingExtensionsDoNotMatter) {
  // The sniffer has no name to be misled by: a PNG saved as "photo.jpg" is a PNG.
  auto png = bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR");
  EXPECT_EQ(image_format_sniff(png), ImageFormat::Png);
  auto gif_named_bmp = bytes("GIF87a\1\0\1\0");
  EXPECT_EQ(image_format_sniff(gif_named_bmp), ImageFormat::Gif);
}

TEST(PictureSniff, JpegLsWalkContinuesFromItsPosition) {
  std::vector<uint8_t> head = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x10};
  uint64_t pos = 0;
  EXPECT_EQ(jpeg_ls_marker_walk(head, pos), JpegLsWalk::NeedMore);
  std::vector<uint8_t> whole = head;
  whole.resize(2 + 2 + 0x10, 0);
  whole.insert(whole.end(), {0xFF, 0xF7});
  EXPECT_EQ(jpeg_ls_marker_walk(whole, pos), JpegLsWalk::Found);
  pos = 0;
  std::vector<uint8_t> not_jpeg = {0x00, 0x01};
  EXPECT_EQ(jpeg_ls_marker_walk(not_jpeg, pos), JpegLsWalk::NoStartOfImage);
}

TEST(PictureCodecError, DisplayTexts) {
  EXPECT_EQ(CodecError::unknown_format().message(), "unrecognized image format");
  EXPECT_EQ(CodecError::malformed(ImageFormat::Png, "short PNG IHDR").message(), "Png: malformed data: short PNG IHDR");
  EXPECT_EQ(CodecError::limit("x").message(), "limit exceeded: x");
  EXPECT_EQ(CodecError::encode_failed(ImageFormat::JpegLs, "").message(), "JpegLs: encode failed: ");
  EXPECT_EQ(CodecError::unsupported(ImageFormat::Heif, "no").message(), "Heif: no");
  EXPECT_EQ(CodecError::invalid_image("y").message(), "invalid image: y");
  EXPECT_EQ(codec_error_from_int_kind(ImageFormat::Tiff, 4).message(),
            "Tiff: malformed data: number would be zero for non-zero type");
}
