#include "fixtures.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>

namespace fixtures {

Bytes asymmetric_rgb(uint32_t w, uint32_t h) {
  Bytes out;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) out.insert(out.end(), {uint8_t(x * 40), uint8_t(y * 60), uint8_t(x + 10 * y)});
  return out;
}

static void png_write_to(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

Bytes png_rgb(uint32_t w, uint32_t h, const Bytes& rgb, const PngOptions& o) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, png_write_to, nullptr);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, o.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (o.exif) png_set_eXIf_1(png, info, png_uint_32(o.exif->size()), const_cast<png_bytep>(o.exif->data()));
  if (o.phys_ppm) png_set_pHYs(png, info, o.phys_ppm->first, o.phys_ppm->second, PNG_RESOLUTION_METER);
  png_text text{};
  if (o.xmp) {
    text.compression = PNG_ITXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("XML:com.adobe.xmp");
    text.text = const_cast<char*>(o.xmp->c_str());
    text.itxt_length = o.xmp->size();
    text.lang = const_cast<char*>("");
    text.lang_key = const_cast<char*>("");
    png_set_text(png, info, &text, 1);
  }
  png_write_info(png, info);
  if (o.interlace) png_set_interlace_handling(png);
  std::vector<png_bytep> rows(h);
  for (uint32_t y = 0; y < h; ++y) rows[y] = const_cast<uint8_t*>(rgb.data()) + y * w * 3;
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes exif_block(uint16_t orientation, std::optional<std::pair<uint32_t, uint32_t>> resolution, uint16_t unit) {
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put = [&](uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  unsigned entries = 1 + (resolution ? 2 : 0) + (unit ? 1 : 0);
  uint32_t data = 8 + 2 + 12 * entries + 4;
  put(entries, 2);
  put(274, 2), put(3, 2), put(1, 4), put(orientation, 4);
  if (resolution) {
    put(282, 2), put(5, 2), put(1, 4), put(data, 4);
    put(283, 2), put(5, 2), put(1, 4), put(data + 8, 4);
  }
  if (unit) put(296, 2), put(3, 2), put(1, 4), put(unit, 4);
  put(0, 4);
  if (resolution) {
    put(resolution->first, 4), put(1, 4);
    put(resolution->second, 4), put(1, 4);
  }
  return b;
}

static int gif_write_to(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

Bytes gif_frames(uint32_t w, uint32_t h, unsigned frames, bool trailer) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, gif_write_to, &error);
  GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, int(w), int(h), 2, 0, map);
  std::vector<GifPixelType> line(w);
  for (unsigned f = 0; f < frames; ++f) {
    EGifPutImageDesc(gif, 0, 0, int(w), int(h), false, nullptr);
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) line[x] = GifPixelType((x + y + f) % 4);
      EGifPutLine(gif, line.data(), int(w));
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  if (!trailer && !out.empty() && out.back() == 0x3B) out.pop_back();
  return out;
}

Bytes webp_lossless_rgb(uint32_t w, uint32_t h, const Bytes& rgb) {
  uint8_t* data = nullptr;
  std::size_t size = WebPEncodeLosslessRGB(rgb.data(), int(w), int(h), int(w * 3), &data);
  Bytes out(data, data + size);
  WebPFree(data);
  return out;
}

Bytes tiff_rgb(uint32_t w, uint32_t h, const Bytes& rgb, uint16_t orientation) {
  char path[] = "/tmp/picture-fixture-XXXXXX";
  int fd = mkstemp(path);
  close(fd);
  TIFF* t = TIFFOpen(path, "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  for (uint32_t y = 0; y < h; ++y) TIFFWriteScanline(t, const_cast<uint8_t*>(rgb.data()) + y * w * 3, y, 0);
  TIFFClose(t);
  std::ifstream in(path, std::ios::binary);
  Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path);
  return out;
}

Bytes jpeg_rgb(uint32_t w, uint32_t h, const Bytes& rgb, int quality, bool progressive,
               const std::optional<Bytes>& exif, bool arithmetic) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  c.arith_code = arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&c, TRUE);
  if (exif) {
    Bytes app1 = {'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), exif->begin(), exif->end());
    jpeg_write_marker(&c, JPEG_APP0 + 1, app1.data(), unsigned(app1.size()));
  }
  while (c.next_scanline < h) {
    JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + c.next_scanline * w * 3;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace fixtures
