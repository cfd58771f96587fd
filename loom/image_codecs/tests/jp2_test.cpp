// JPEG 2000: JP2 files and raw codestreams written here with OpenJPEG and read back losslessly,
// and the header guards against JPX content, hostile SIZ fields and duplicated boxes.
#include <gtest/gtest.h>

#include <cstring>

#include <openjpeg.h>

#include "loom/image_codecs/jp2.hpp"
#include "loom/image_codecs/picture.hpp"

using namespace loom::image_codecs;

namespace {
using Buf = std::vector<uint8_t>;
const DecodeLimits kRoomy{uint64_t{1} << 30, uint64_t{1} << 32, 1 << 16, 1 << 16, false};

struct Sink {
  Buf out;
  uint64_t pos = 0;
};
OPJ_SIZE_T sink_write(void* data, OPJ_SIZE_T n, void* user) {
  auto* s = static_cast<Sink*>(user);
  if (s->out.size() < s->pos + n) s->out.resize(s->pos + n);
  std::memcpy(s->out.data() + s->pos, data, n);
  s->pos += n;
  return n;
}
OPJ_OFF_T sink_skip(OPJ_OFF_T n, void* user) {
  static_cast<Sink*>(user)->pos += uint64_t(n);
  return n;
}
OPJ_BOOL sink_seek(OPJ_OFF_T n, void* user) {
  static_cast<Sink*>(user)->pos = uint64_t(n);
  return OPJ_TRUE;
}

// A lossless JPEG 2000 file of w x h pixels with `comps` 8-bit components.
Buf encode(uint32_t w, uint32_t h, unsigned comps, const Buf& px, bool jp2) {
  std::vector<opj_image_cmptparm_t> parms(comps);
  for (auto& p : parms) {
    std::memset(&p, 0, sizeof p);
    p.dx = p.dy = 1, p.w = w, p.h = h, p.prec = 8, p.sgnd = 0;
  }
  opj_image_t* image = opj_image_create(comps, parms.data(), comps >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
  image->x1 = w, image->y1 = h;
  for (unsigned c = 0; c < comps; ++c)
    for (uint64_t i = 0; i < uint64_t(w) * h; ++i) image->comps[c].data[i] = px[i * comps + c];
  if (comps == 4 || comps == 2) image->comps[comps - 1].alpha = 1;
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  params.tcp_numlayers = 1, params.tcp_rates[0] = 0, params.cp_disto_alloc = 1;
  params.numresolution = 2;
  opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_setup_encoder(codec, &params, image);
  Sink sink;
  opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
  opj_stream_set_user_data(stream, &sink, nullptr);
  opj_stream_set_write_function(stream, sink_write);
  opj_stream_set_skip_function(stream, sink_skip);
  opj_stream_set_seek_function(stream, sink_seek);
  EXPECT_TRUE(opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream));
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return sink.out;
}

Buf box(const char* type, const Buf& content) {
  Buf out;
  const uint32_t n = uint32_t(content.size() + 8);
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(n >> s));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), content.begin(), content.end());
  return out;
}
Buf cat(std::initializer_list<Buf> parts) {
  Buf out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
const Buf kSignature = {0, 0, 0, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
// A SIZ-only codestream (enough for the guards that come before the decoder).
Buf siz(uint32_t w, uint32_t h, uint32_t tw, uint32_t th, uint16_t csiz) {
  Buf b = {0xFF, 0x4F, 0xFF, 0x51};
  auto put = [&](uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
  };
  put(38 + 3 * csiz, 2), put(0, 2), put(w, 4), put(h, 4), put(0, 4), put(0, 4), put(tw, 4), put(th, 4), put(0, 4), put(0, 4), put(csiz, 2);
  for (int i = 0; i < csiz; ++i) b.insert(b.end(), {7, 1, 1});
  return b;
}
}  // namespace

TEST(PictureJp2, LosslessRoundTrips) {
  for (unsigned comps : {1u, 3u, 4u})
    for (bool jp2 : {true, false}) {
      SCOPED_TRACE(testing::Message() << comps << (jp2 ? " jp2" : " j2k"));
      const uint32_t w = 19, h = 11;
      Buf px(uint64_t(w) * h * comps);
      for (std::size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 + i / 13);
      const Buf file = encode(w, h, comps, px, jp2);
      EXPECT_EQ(image_format_sniff(file), ImageFormat::Jp2);
      auto image = image_decode_by_format(ImageFormat::Jp2, file, kRoomy);
      ASSERT_TRUE(image) << image.error().message();
      EXPECT_EQ(channel_count(image->color_model), comps);
      EXPECT_EQ(image->pixels, px);
    }
}

TEST(PictureJp2, HeaderGuards) {
  const Buf jp2h = box("jp2h", cat({box("ihdr", Buf(14)), box("colr", {1, 0, 0, 0, 0, 0, 16})}));
  struct Case {
    Buf file;
    const char* message;
  } cases[] = {
      {cat({kSignature, box("ftbl", {})}), "Jp2: unsupported color space or JPX content"},
      {cat({kSignature, box("asoc", box("asoc", box("jp2c", {})))}), "Jp2: unsupported color space or JPX content"},
      {cat({kSignature, jp2h, box("jp2c", siz(4, 4, 4, 4, 1)), box("jp2c", siz(4, 4, 4, 4, 1))}), "Jp2: unsupported color space or JPX content"},
      {cat({kSignature, jp2h, jp2h}), "Jp2: malformed data: invalid JP2 header boxes"},
      {cat({kSignature, box("jp2h", cat({box("cdef", {0, 0}), box("cdef", {0, 0})}))}), "Jp2: malformed data: invalid JP2 header boxes"},
      {cat({kSignature, jp2h}), "Jp2: malformed data: invalid codestream SIZ"},
      {siz(4, 4, 0, 4, 1), "Jp2: malformed data: invalid codestream SIZ"},
      {siz(65536, 2, 1, 1, 1), "Jp2: malformed data: invalid tile count"},
      {siz(100000, 100000, 1 << 20, 1 << 20, 3), "limit exceeded: dimensions 100000x100000 exceed decode limits"},
      {cat({kSignature, box("jp2h", box("pclr", {0, 4, 2, 7, 31})), box("jp2c", siz(4, 4, 4, 4, 1))}),
       "Jp2: malformed data: invalid JP2 palette"},
  };
  for (const auto& c : cases) {
    auto image = jp2_read_image(c.file, kRoomy);
    ASSERT_FALSE(image) << c.message;
    EXPECT_EQ(image.error().message(), c.message);
  }
  // Working set: 1000 x 1000 RGB needs 47,000,000 bytes.
  Buf px(1000 * 1000 * 3, 9);
  const Buf big = encode(1000, 1000, 3, px, false);
  DecodeLimits tight = kRoomy;
  tight.max_alloc = 40'000'000;
  EXPECT_EQ(jp2_read_image(big, tight).error().message(), "limit exceeded: working set 47000000 exceeds max_alloc 40000000");
}
