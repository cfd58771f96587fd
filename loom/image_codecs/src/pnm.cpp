// Netpbm reading and writing. The header is parsed in place; raw rasters are length-checked once
// and then copied, plain rasters grow only as their samples arrive, so a lying header never
// reserves more than the limits and the file's own bytes allow.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "loom/base/utf8.hpp"
#include "loom/image_codecs/picture.hpp"
#include "loom/image_codecs/small_formats.hpp"
#include "writer_layout.hpp"

namespace loom::image_codecs {
namespace {

using Bytes = std::span<const uint8_t>;

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::Pnm, std::move(m)); }

bool is_space(uint8_t c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }

bool valid_utf8(Bytes s) {
  return loom::utf8::is_valid(std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
}

struct Cursor {
  Bytes b;
  std::size_t pos = 2;

  void skip_space_and_comments() {
    while (pos < b.size()) {
      if (is_space(b[pos])) {
        ++pos;
      } else if (b[pos] == '#') {
        while (pos < b.size() && b[pos] != '\n' && b[pos] != '\r') ++pos;
      } else {
        break;
      }
    }
  }
  CodecResult<Bytes> next_token() {
    skip_space_and_comments();
    if (pos >= b.size()) return fail(bad("unexpected end of header"));
    std::size_t start = pos;
    while (pos < b.size() && !is_space(b[pos]) && b[pos] != '#') ++pos;
    return b.subspan(start, pos - start);
  }
  CodecResult<uint32_t> read_u32() {
    auto t = next_token();
    if (!t) return fail(t.error());
    Bytes s = *t;
    if (!s.empty() && s[0] == '+') s = s.subspan(1);
    if (s.empty()) return fail(bad("invalid integer in header"));
    uint64_t v = 0;
    for (uint8_t c : s) {
      if (c < '0' || c > '9') return fail(bad("invalid integer in header"));
      v = v * 10 + (c - '0');
      if (v > UINT32_MAX) return fail(bad("invalid integer in header"));
    }
    return uint32_t(v);
  }
  CodecResult<void> expect_whitespace() {
    if (pos >= b.size() || !is_space(b[pos])) return fail(bad("missing whitespace after header"));
    ++pos;
    return {};
  }
  std::size_t remaining() const { return b.size() - pos; }
};

CodecResult<SampleType> sample_type_for_maxval(uint32_t maxval) {
  if (maxval >= 1 && maxval <= 255) return SampleType::U8;
  if (maxval >= 256 && maxval <= 65535) return SampleType::U16;
  return fail(bad(fmt::format("invalid maxval {}", maxval)));
}

CodecResult<uint64_t> sample_count(uint32_t w, uint32_t h, unsigned channels) {
  unsigned __int128 n = (unsigned __int128)w * h * channels;
  if (n > UINT64_MAX / 2) return fail(CodecError::limit(fmt::format("{}x{}x{} samples do not fit in memory", w, h, channels)));
  return uint64_t(n);
}

CodecResult<void> check_limits(const DecodeLimits& limits, uint32_t w, uint32_t h, ColorModel m, SampleType t) {
  return image_check_raw_size(limits, w, h, m, t);
}

// Samples scaled to the full range of their type whatever the file's maxval.
struct Sink {
  std::vector<uint8_t> out;
  uint32_t maxval = 255;
  bool wide = false;

  CodecResult<void> push(uint32_t v) {
    if (v > maxval) return fail(bad("sample exceeds maxval"));
    if (!wide) {
      out.push_back(maxval == 255 ? uint8_t(v) : uint8_t((uint64_t(v) * 255 + maxval / 2) / maxval));
    } else {
      uint16_t s = maxval == 65535 ? uint16_t(v) : uint16_t((uint64_t(v) * 65535 + maxval / 2) / maxval);
      out.push_back(uint8_t(s));
      out.push_back(uint8_t(s >> 8));
    }
    return {};
  }
};

CodecResult<ImageBuffer> read_raw(Cursor& c, uint32_t w, uint32_t h, ColorModel model, uint32_t maxval) {
  auto type = sample_type_for_maxval(maxval);
  if (!type) return fail(type.error());
  auto n = sample_count(w, h, channel_count(model));
  if (!n) return fail(n.error());
  const bool wide = maxval >= 256;
  const uint64_t need = *n * (wide ? 2 : 1);
  if (c.remaining() < need) return fail(bad("truncated raster"));
  const uint8_t* src = c.b.data() + c.pos;
  std::vector<uint8_t> out;
  if (!wide && maxval == 255) {
    out.assign(src, src + need);
  } else {
    Sink sink{{}, maxval, wide};
    sink.out.reserve(need);
    for (uint64_t i = 0; i < *n; ++i) {
      uint32_t v = wide ? (uint32_t(src[2 * i]) << 8) | src[2 * i + 1] : src[i];
      if (auto r = sink.push(v); !r) return fail(r.error());
    }
    out = std::move(sink.out);
  }
  return image_from_raw_buffer(w, h, model, *type, std::move(out));
}

CodecResult<ImageBuffer> read_plain(Cursor& c, uint32_t w, uint32_t h, ColorModel model, uint32_t maxval) {
  auto type = sample_type_for_maxval(maxval);
  if (!type) return fail(type.error());
  auto n = sample_count(w, h, channel_count(model));
  if (!n) return fail(n.error());
  Sink sink{{}, maxval, maxval >= 256};
  sink.out.reserve(std::min<uint64_t>(*n, c.remaining() / 2 + 1) * (sink.wide ? 2 : 1));
  for (uint64_t i = 0; i < *n; ++i) {
    auto v = c.read_u32();
    if (!v) return fail(v.error());
    if (auto r = sink.push(*v); !r) return fail(r.error());
  }
  return image_from_raw_buffer(w, h, model, *type, std::move(sink.out));
}

CodecResult<ImageBuffer> read_pbm(Cursor& c, bool raw, const DecodeLimits& limits) {
  auto w = c.read_u32();
  if (!w) return fail(w.error());
  auto h = c.read_u32();
  if (!h) return fail(h.error());
  if (auto r = check_limits(limits, *w, *h, ColorModel::Gray, SampleType::U8); !r) return fail(r.error());
  auto n = sample_count(*w, *h, 1);
  if (!n) return fail(n.error());
  std::vector<uint8_t> out;
  if (raw) {
    if (auto r = c.expect_whitespace(); !r) return fail(r.error());
    const uint64_t row = (uint64_t(*w) + 7) / 8;
    if (c.remaining() / row < *h) return fail(bad("truncated raster"));
    out.resize(*n);
    const uint8_t* src = c.b.data() + c.pos;
    for (uint64_t y = 0; y < *h; ++y)
      for (uint64_t x = 0; x < *w; ++x)
        out[y * *w + x] = (src[y * row + x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
  } else {
    out.reserve(std::min<uint64_t>(*n, c.remaining()));
    for (uint64_t i = 0; i < *n; ++i) {
      c.skip_space_and_comments();
      if (c.pos >= c.b.size()) return fail(bad("truncated raster"));
      uint8_t d = c.b[c.pos++];
      if (d != '0' && d != '1') return fail(bad("invalid PBM digit"));
      out.push_back(d == '1' ? 0 : 255);
    }
  }
  return image_from_raw_buffer(*w, *h, ColorModel::Gray, SampleType::U8, std::move(out));
}

std::string quoted(std::string_view s) {
  std::string q = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\') q += '\\';
    q += ch;
  }
  return q + "\"";
}

CodecResult<ImageBuffer> read_pam(Cursor& c, const DecodeLimits& limits) {
  std::optional<uint32_t> width, height, depth, maxval;
  std::string tuple;
  for (;;) {
    auto t = c.next_token();
    if (!t) return fail(t.error());
    std::string_view tok(reinterpret_cast<const char*>(t->data()), t->size());
    std::optional<uint32_t>* field = tok == "WIDTH" ? &width : tok == "HEIGHT" ? &height : tok == "DEPTH" ? &depth
                                     : tok == "MAXVAL" ? &maxval : nullptr;
    if (field) {
      auto v = c.read_u32();
      if (!v) return fail(v.error());
      *field = *v;
    } else if (tok == "TUPLTYPE") {
      auto v = c.next_token();
      if (!v) return fail(v.error());
      if (!valid_utf8(*v)) return fail(bad("bad TUPLTYPE"));
      if (!tuple.empty()) tuple += ' ';
      tuple.append(reinterpret_cast<const char*>(v->data()), v->size());
    } else if (tok == "ENDHDR") {
      for (;;) {
        if (c.pos >= c.b.size()) return fail(bad("unterminated PAM ENDHDR line"));
        uint8_t ch = c.b[c.pos++];
        if (ch == '\n') break;
        if (ch != '\t' && ch != '\f' && ch != '\r' && ch != ' ') return fail(bad("unexpected data after PAM ENDHDR"));
      }
      break;
    } else {
      return fail(bad("unknown PAM header field"));
    }
  }
  if (!width || !height || !depth || !maxval) return fail(bad("incomplete PAM header"));
  std::optional<ColorModel> model;
  const bool none = tuple.empty();
  switch (*depth) {
    case 1: if (none || tuple == "GRAYSCALE" || tuple == "BLACKANDWHITE") model = ColorModel::Gray; break;
    case 2: if (none || tuple == "GRAYSCALE_ALPHA" || tuple == "BLACKANDWHITE_ALPHA") model = ColorModel::GrayA; break;
    case 3: if (none || tuple == "RGB") model = ColorModel::Rgb; break;
    case 4:
      if (none || tuple == "RGB_ALPHA") model = ColorModel::Rgba;
      else if (tuple == "CMYK") model = ColorModel::Cmyk;
      break;
    case 5: if (tuple == "CMYK_ALPHA") model = ColorModel::CmykA; break;
    default: break;
  }
  if (!model)
    return fail(CodecError::unsupported(ImageFormat::Pnm, fmt::format("PAM tuple type {} with depth {}", quoted(tuple), *depth)));
  auto type = sample_type_for_maxval(*maxval);
  if (!type) return fail(type.error());
  if (auto r = check_limits(limits, *width, *height, *model, *type); !r) return fail(r.error());
  return read_raw(c, *width, *height, *model, *maxval);
}

CodecResult<ImageBuffer> read_pfm(Cursor& c, bool colour, const DecodeLimits& limits) {
  auto w = c.read_u32();
  if (!w) return fail(w.error());
  auto h = c.read_u32();
  if (!h) return fail(h.error());
  auto t = c.next_token();
  if (!t) return fail(t.error());
  float scale = 0;
  {
    std::string s(reinterpret_cast<const char*>(t->data()), t->size());
    const char* first = s.data();
    if (!s.empty() && s[0] == '+') ++first;
    auto [end, ec] = std::from_chars(first, s.data() + s.size(), scale);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(scale) || scale == 0 || !valid_utf8(*t))
      return fail(bad("invalid PFM scale"));
  }
  if (auto r = c.expect_whitespace(); !r) return fail(r.error());
  const ColorModel model = colour ? ColorModel::Rgb : ColorModel::Gray;
  if (auto r = check_limits(limits, *w, *h, model, SampleType::F32); !r) return fail(r.error());
  auto n = sample_count(*w, *h, colour ? 3 : 1);
  if (!n) return fail(n.error());
  if (c.remaining() / 4 < *n) return fail(bad("truncated raster"));
  std::vector<uint8_t> out(*n * 4);
  const uint64_t row = uint64_t(*w) * (colour ? 3 : 1) * 4;
  const uint8_t* src = c.b.data() + c.pos;
  const bool swap = scale > 0;
  for (uint64_t y = 0; y < *h; ++y) {
    const uint8_t* s = src + (*h - 1 - y) * row;
    uint8_t* d = out.data() + y * row;
    if (!swap) {
      std::memcpy(d, s, row);
    } else {
      for (uint64_t i = 0; i < row; i += 4) d[i] = s[i + 3], d[i + 1] = s[i + 2], d[i + 2] = s[i + 1], d[i + 3] = s[i];
    }
  }
  return image_from_raw_buffer(*w, *h, model, SampleType::F32, std::move(out));
}

}  // namespace

CodecResult<ImageBuffer> pnm_decode(std::span<const uint8_t> bytes, const DecodeLimits& limits) {
  if (bytes.size() < 2 || bytes[0] != 'P') return fail(bad("not a Netpbm file"));
  Cursor c{bytes, 2};
  const uint8_t kind = bytes[1];
  switch (kind) {
    case '1': case '4': return read_pbm(c, kind == '4', limits);
    case '2': case '5': case '3': case '6': {
      const ColorModel model = kind == '2' || kind == '5' ? ColorModel::Gray : ColorModel::Rgb;
      auto w = c.read_u32();
      if (!w) return fail(w.error());
      auto h = c.read_u32();
      if (!h) return fail(h.error());
      auto maxval = c.read_u32();
      if (!maxval) return fail(maxval.error());
      auto type = sample_type_for_maxval(*maxval);
      if (!type) return fail(type.error());
      if (auto r = check_limits(limits, *w, *h, model, *type); !r) return fail(r.error());
      if (kind == '2' || kind == '3') return read_plain(c, *w, *h, model, *maxval);
      if (auto r = c.expect_whitespace(); !r) return fail(r.error());
      return read_raw(c, *w, *h, model, *maxval);
    }
    case '7': return read_pam(c, limits);
    case 'F': case 'f': return read_pfm(c, kind == 'F', limits);
    default: return fail(bad("unknown Netpbm subtype"));
  }
}

CodecResult<std::vector<uint8_t>> pnm_encode(const ImageBuffer& source, SampleType type, ColorModel model) {
  auto failed = [](std::string m) { return CodecError::encode_failed(ImageFormat::Pnm, std::move(m)); };
  if (type == SampleType::F16) return fail(failed(fmt::format("unsupported sample {}", sample_type_name(type))));
  if (type == SampleType::F32 && model != ColorModel::Gray && model != ColorModel::Rgb)
    return fail(failed(fmt::format("PFM cannot store {}", color_model_name(model))));
  if (model == ColorModel::Lab || model == ColorModel::LabA)
    return fail(failed(fmt::format("unsupported colour model {}", color_model_name(model))));
  ImageBuffer converted;
  const ImageBuffer* image = &in_layout(source, model, type, converted);
  std::string header;
  const uint64_t w = image->width, h = image->height;
  if (type == SampleType::F32) {
    header = fmt::format("{}\n{} {}\n-1.0\n", model == ColorModel::Gray ? "Pf" : "PF", w, h);
  } else {
    const unsigned maxval = type == SampleType::U8 ? 255 : 65535;
    if (model == ColorModel::Gray || model == ColorModel::Rgb) {
      header = fmt::format("{}\n{} {}\n{}\n", model == ColorModel::Gray ? "P5" : "P6", w, h, maxval);
    } else {
      const char* tuple = model == ColorModel::GrayA ? "GRAYSCALE_ALPHA" : model == ColorModel::Rgba ? "RGB_ALPHA"
                          : model == ColorModel::Cmyk ? "CMYK" : "CMYK_ALPHA";
      header = fmt::format("P7\nWIDTH {}\nHEIGHT {}\nDEPTH {}\nMAXVAL {}\nTUPLTYPE {}\nENDHDR\n", w, h,
                           channel_count(model), maxval, tuple);
    }
  }
  std::vector<uint8_t> out;
  out.reserve(header.size() + image->pixels.size());
  out.insert(out.end(), header.begin(), header.end());
  const auto& px = image->pixels;
  if (type == SampleType::U8) {
    out.insert(out.end(), px.begin(), px.end());
  } else if (type == SampleType::U16) {
    for (std::size_t i = 0; i + 1 < px.size(); i += 2) out.push_back(px[i + 1]), out.push_back(px[i]);
  } else {
    const uint64_t row = w * channel_count(model) * 4;
    for (uint64_t y = h; y-- > 0;) out.insert(out.end(), px.begin() + y * row, px.begin() + (y + 1) * row);
  }
  return out;
}

}  // namespace loom::image_codecs
