// FITS image reading and writing. The reader walks at most a thousand units to the first
// image, checks the limits and the data length against the file before it allocates, and
// scales samples into the smallest sample type that holds them; the writer stores one unit.
#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "loom/image_codecs/fits.hpp"
#include "loom/image_codecs/header_fields.hpp"
#include "loom/image_codecs/picture.hpp"
#include "writer_layout.hpp"

namespace loom::image_codecs {
namespace {

constexpr uint64_t kBlock = 2880;
// A file of more units than this without a picture is not one worth reading further.
constexpr int kMaxExtensions = 1000;

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::Fits, std::move(m)); }
CodecError failed(std::string m) { return CodecError::encode_failed(ImageFormat::Fits, std::move(m)); }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

bool is_picture(const std::vector<uint64_t>& axes) {
  return axes.size() >= 2 && std::none_of(axes.begin(), axes.end(), [](uint64_t a) { return a == 0; });
}

std::string ascii(std::string_view s) {
  auto b = dpx_header_text(s, s.size());
  return std::string(b.begin(), b.end());
}

void write_card(std::string& out, std::string_view card) {
  std::string c = ascii(card.substr(0, std::min<std::size_t>(card.size(), 80)));
  c.resize(80, ' ');
  out += c;
}

void write_comment_cards(std::string& out, std::string_view keyword, std::string_view text) {
  const std::string t = ascii(text);
  if (t.empty()) {
    write_card(out, keyword);
    return;
  }
  for (std::size_t i = 0; i < t.size(); i += 72) write_card(out, fmt::format("{} {}", keyword, t.substr(i, 72)));
}

void write_value_card(std::string& out, std::string_view keyword, std::string_view value) {
  if (fits_is_plain_value(value)) {
    write_card(out, fmt::format("{:<8}= {:>20}", keyword, value));
    return;
  }
  std::string text = ascii(value);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  std::string doubled;
  for (char c : text) {
    doubled += c;
    if (c == '\'') doubled += '\'';
  }
  std::string prefix = fmt::format("{:<8}= ", keyword);
  while (doubled.size() > 68) {
    std::size_t take = 67;
    std::size_t run = 0;
    for (std::size_t i = 67; i-- > 0 && doubled[i] == '\'';) ++run;
    if (run % 2 == 1) take = 66;
    write_card(out, prefix + "'" + doubled.substr(0, take) + "&'");
    doubled.erase(0, take);
    prefix = "CONTINUE  ";
  }
  write_card(out, fmt::format("{}'{:<8}'", prefix, doubled));
}

}  // namespace

bool fits_is_reserved_keyword(std::string_view k) {
  static constexpr std::string_view kReserved[] = {"SIMPLE", "BITPIX", "NAXIS", "EXTEND", "BZERO", "BSCALE", "BLANK",
                                                   "PCOUNT", "GCOUNT", "XTENSION", "ZIMAGE", "ROWORDER", "CHECKSUM",
                                                   "DATASUM", "DATAMIN", "DATAMAX", "END"};
  return fits_is_axis_keyword(k) || std::find(std::begin(kReserved), std::end(kReserved), k) != std::end(kReserved);
}

bool fits_is_plain_value(std::string_view v) {
  if (v == "T" || v == "F") return true;
  if (v.empty() || v.find_first_not_of("0123456789+-.EeDd") != std::string_view::npos) return false;
  std::string s = fits_fortran_exponent(v);
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  double d;
  auto [end, ec] = std::from_chars(first, s.data() + s.size(), d);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(d);
}

CodecResult<ImageBuffer> fits_decode(std::span<const uint8_t> b, const DecodeLimits& limits) {
  auto primary = fits_read_header(b, 0);
  if (!primary) return fail(primary.error());
  if (!fits_header_card(*primary, "SIMPLE")) return fail(bad("missing SIMPLE"));
  auto axes = fits_axes(*primary);
  if (!axes) return fail(axes.error());
  std::optional<FitsHeader> extension;
  if (!is_picture(*axes)) {
    bool tiled = false;
    const FitsHeader* current = &*primary;
    std::optional<FitsHeader> holder;
    for (int n = 0; n < kMaxExtensions; ++n) {
      auto size = fits_data_size(*current, fits_header_integer(*current, "BITPIX").value_or(8));
      if (!size) return fail(size.error());
      const unsigned __int128 next = (unsigned __int128)current->data_offset + (*size + kBlock - 1) / kBlock * kBlock;
      if (*size > UINT64_MAX - kBlock || next > UINT64_MAX) return fail(bad("data size overflows"));
      if (next >= b.size()) break;
      auto h = fits_read_header(b, uint64_t(next));
      if (!h) return fail(h.error());
      const FitsCard* x = fits_header_card(*h, "XTENSION");
      if (x && x->kind == FitsValueKind::Quoted) {
        const std::string_view kind = trim(x->value);
        if (kind == "IMAGE") {
          auto a = fits_axes(*h);
          if (!a) return fail(a.error());
          if (is_picture(*a)) {
            extension = std::move(*h);
            axes = std::move(*a);
            break;
          }
        } else if (kind == "BINTABLE") {
          const FitsCard* z = fits_header_card(*h, "ZIMAGE");
          if (z && z->kind == FitsValueKind::Unquoted && z->value == "T") tiled = true;
        }
      }
      holder = std::move(*h);
      current = &*holder;
    }
    if (!extension) {
      if (tiled)
        return fail(CodecError::unsupported(ImageFormat::Fits, "tile-compressed FITS (fpack) is not supported; decompress it with funpack first"));
      return fail(bad("the file holds no image"));
    }
  }
  const FitsHeader& h = extension ? *extension : *primary;
  auto bitpix = fits_header_integer(h, "BITPIX");
  if (!bitpix) return fail(bad("missing BITPIX"));
  if (*bitpix != 8 && *bitpix != 16 && *bitpix != 32 && *bitpix != 64 && *bitpix != -32 && *bitpix != -64)
    return fail(bad(fmt::format("invalid BITPIX {}", *bitpix)));
  const uint64_t w64 = (*axes)[0], h64 = (*axes)[1];
  if (w64 > UINT32_MAX) return fail(CodecError::limit(fmt::format("width {}", w64)));
  if (h64 > UINT32_MAX) return fail(CodecError::limit(fmt::format("height {}", h64)));
  const uint32_t width = uint32_t(w64), height = uint32_t(h64);
  unsigned __int128 planes = 1;
  for (std::size_t i = 2; i < axes->size(); ++i) {
    planes *= (*axes)[i];
    if (planes > UINT64_MAX) return fail(bad("too many planes"));
  }
  const bool rgb = axes->size() >= 3 && (*axes)[2] == 3 && planes == 3;
  const ColorModel model = rgb ? ColorModel::Rgb : ColorModel::Gray;
  const unsigned channels = rgb ? 3 : 1;
  const double bscale = fits_header_real(h, "BSCALE").value_or(1.0);
  const double bzero = fits_header_real(h, "BZERO").value_or(0.0);
  const std::optional<int64_t> blank = *bitpix > 0 ? fits_header_integer(h, "BLANK") : std::nullopt;
  const bool whole_zero = std::trunc(bzero) == bzero;
  SampleType type = SampleType::F32;
  if (bscale != 1.0) type = SampleType::F32;
  else if (*bitpix == 16 && whole_zero) type = SampleType::U16;
  else if (*bitpix == 8) type = bzero == 0 ? SampleType::U8 : whole_zero ? SampleType::U16 : SampleType::F32;
  if (auto c = image_check_raw_size(limits, width, height, model, type); !c) return fail(c.error());
  const uint64_t count = uint64_t(width) * height * channels;  // bounded by the limits just checked
  const unsigned bytes = unsigned(std::abs(*bitpix) / 8);
  const unsigned __int128 length = (unsigned __int128)count * bytes;
  if (length + h.data_offset > UINT64_MAX) return fail(bad("data size overflows"));
  if (uint64_t(length) + h.data_offset > b.size()) return fail(bad("truncated data"));
  const uint8_t* data = b.data() + h.data_offset;
  const auto order = fits_header_row_order(h);
  bool top_down = false;
  if (order && order->size() == 8) {
    std::string upper = *order;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    top_down = upper == "TOP-DOWN";
  }
  auto read = [&](uint64_t i) -> std::optional<double> {
    const uint8_t* p = data + i * bytes;
    uint64_t raw = 0;
    for (unsigned k = 0; k < bytes; ++k) raw = (raw << 8) | p[k];
    double v;
    if (*bitpix > 0) {
      int64_t n = *bitpix == 8 ? int64_t(raw) : *bitpix == 16 ? int64_t(int16_t(raw)) : *bitpix == 32 ? int64_t(int32_t(raw)) : int64_t(raw);
      if (blank && *blank == n) return std::nullopt;
      v = double(n) * bscale + bzero;
    } else {
      if (bytes == 4) {
        uint32_t u = uint32_t(raw);
        float f;
        std::memcpy(&f, &u, 4);
        v = double(f);
      } else {
        std::memcpy(&v, &raw, 8);
      }
      v = v * bscale + bzero;
      if (!std::isfinite(v)) return std::nullopt;
    }
    return v;
  };
  const uint64_t plane = uint64_t(width) * height;
  auto out_index = [&](uint64_t i) {
    const uint64_t p = i / plane, r = i % plane, y = r / width, x = r % width;
    const uint64_t yy = top_down ? y : height - 1 - y;
    return p + (x + uint64_t(width) * yy) * channels;
  };
  CodecResult<ImageBuffer> image = fail(bad("the file holds no image"));
  bool as_float = type == SampleType::F32;
  if (type == SampleType::U8) {
    std::vector<uint8_t> px(count);
    for (uint64_t i = 0; i < count; ++i) {
      double v = read(i).value_or(0);
      px[out_index(i)] = std::isnan(v) ? 0 : uint8_t(std::clamp(v, 0.0, 255.0));
    }
    image = image_from_raw_buffer(width, height, model, SampleType::U8, std::move(px));
  } else if (type == SampleType::U16) {
    std::vector<uint16_t> px(count);
    for (uint64_t i = 0; i < count && !as_float; ++i) {
      auto v = read(i);
      if (v && (*v < 0 || *v > 65535)) as_float = true;
      else px[out_index(i)] = uint16_t(v.value_or(0));
    }
    if (!as_float) image = image_from_u16_samples(width, height, model, px);
  }
  if (as_float) {
    double largest = 0;
    for (uint64_t i = 0; i < count; ++i)
      if (auto v = read(i)) largest = std::max(largest, *v);
    const double divisor = largest <= 2.0 ? 1.0 : largest <= 65535.0 ? 65535.0 : largest;
    std::vector<float> px(count);
    for (uint64_t i = 0; i < count; ++i) {
      auto v = read(i);
      px[out_index(i)] = v ? float(*v / divisor) : 0.0f;
    }
    image = image_from_f32_samples(width, height, model, px);
  }
  if (!image) return image;
  if (uint64_t(planes) > channels && planes <= UINT32_MAX)
    image->notes.push_back(DecodeNote{1, 0, uint32_t(planes), 0, 0, 0});
  auto add_cards = [&](const FitsHeader& from) {
    for (const auto& c : from.cards) {
      if (!c.hierarch && fits_is_reserved_keyword(c.keyword)) continue;
      if (c.kind != FitsValueKind::Absent) {
        image->metadata.text_entries.push_back({c.keyword, c.value});
      } else if (c.keyword.empty()) {
        if (!trim(c.text).empty()) image->metadata.text_entries.push_back({"COMMENT", std::string(trim(c.text))});
      } else {
        image->metadata.text_entries.push_back({c.keyword, std::string(trim(c.text))});
      }
    }
  };
  if (extension) add_cards(*primary);
  add_cards(h);
  return image;
}

CodecResult<std::vector<uint8_t>> fits_encode(const ImageBuffer& source, SampleType type, ColorModel model,
                                              const EncodeOptions& options) {
  ImageBuffer converted;
  const ImageBuffer* image = &in_layout(source, model, type, converted);
  const ColorModel m = image->color_model;
  if (m != ColorModel::Gray && m != ColorModel::Rgb) return fail(failed(fmt::format("FITS cannot store {}", color_model_name(m))));
  const SampleType t = image->sample_type;
  if (t == SampleType::F16) return fail(failed(fmt::format("unsupported sample {}", sample_type_name(t))));
  const unsigned planes = m == ColorModel::Gray ? 1 : 3, bytes = sample_bytes(t);
  const uint64_t plane = uint64_t(image->width) * image->height;
  if (image->pixels.size() / bytes < plane * planes) return fail(failed("image buffer is shorter than its dimensions"));
  std::string header;
  write_value_card(header, "SIMPLE", "T");
  write_value_card(header, "BITPIX", t == SampleType::U8 ? "8" : t == SampleType::U16 ? "16" : "-32");
  write_value_card(header, "NAXIS", planes == 1 ? "2" : "3");
  write_value_card(header, "NAXIS1", std::to_string(image->width));
  write_value_card(header, "NAXIS2", std::to_string(image->height));
  if (planes == 3) write_value_card(header, "NAXIS3", "3");
  if (t == SampleType::U16) {
    write_value_card(header, "BZERO", "32768");
    write_value_card(header, "BSCALE", "1");
  }
  write_value_card(header, "ROWORDER", "BOTTOM-UP");
  if (options.write_metadata)
    for (const auto& e : image->metadata.text_entries) {
      std::string upper = e.key;
      for (char& c : upper) c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
      if (upper == "COMMENT" || upper == "HISTORY") {
        write_comment_cards(header, upper, e.value);
        continue;
      }
      const bool plain_key = !e.key.empty() && e.key.size() <= 8 && std::all_of(e.key.begin(), e.key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
      });
      if (plain_key) {
        if (!fits_is_reserved_keyword(e.key) && e.key != "CONTINUE") write_value_card(header, e.key, e.value);
        continue;
      }
      const std::string key = ascii(e.key);
      const std::string prefix = "HIERARCH " + key + " = ";
      const bool usable = key.find('=') == std::string::npos && !trim(key).empty();
      const bool plain = fits_is_plain_value(e.value);
      std::string value;
      bool whole = plain;
      if (plain) {
        value = e.value;
      } else {
        const std::string v = ascii(e.value);
        std::string quoted;
        std::size_t used = 0;
        for (char c : v) {
          const std::size_t w = c == '\'' ? 2 : 1;
          if (1 + quoted.size() + w >= 80 - prefix.size()) break;
          quoted += c;
          if (c == '\'') quoted += '\'';
          ++used;
        }
        while (quoted.size() < 8) quoted += ' ';
        value = "'" + quoted + "'";
        std::string back = quoted;
        while (!back.empty() && back.back() == ' ') back.pop_back();
        std::string undoubled;
        for (std::size_t i = 0; i < back.size(); ++i) {
          undoubled += back[i];
          if (back[i] == '\'' && i + 1 < back.size() && back[i + 1] == '\'') ++i;
        }
        std::string expected = v;
        while (!expected.empty() && (expected.back() == ' ' || expected.back() == '\t')) expected.pop_back();
        whole = !quoted.empty() && undoubled == expected;
        (void)used;
      }
      if (usable && prefix.size() + value.size() <= 80 && whole) write_card(header, prefix + value);
      else write_comment_cards(header, "COMMENT", e.key + " = " + e.value);
    }
  write_card(header, "END");
  header.resize((header.size() + kBlock - 1) / kBlock * kBlock, ' ');
  std::vector<uint8_t> out(header.begin(), header.end());
  const uint64_t data = plane * planes * bytes;
  out.reserve(out.size() + (data + kBlock - 1) / kBlock * kBlock);
  const auto& px = image->pixels;
  for (unsigned p = 0; p < planes; ++p)
    for (uint64_t y = image->height; y-- > 0;)
      for (uint64_t x = 0; x < image->width; ++x) {
        const uint64_t i = (y * image->width + x) * planes + p;
        if (t == SampleType::U8) {
          out.push_back(px[i]);
        } else if (t == SampleType::U16) {
          const uint16_t v = uint16_t((px[2 * i] | (px[2 * i + 1] << 8)) - 32768);
          out.push_back(uint8_t(v >> 8)), out.push_back(uint8_t(v));
        } else {
          float f;
          std::memcpy(&f, &px[4 * i], 4);
          f = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
          uint32_t u;
          std::memcpy(&u, &f, 4);
          for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(u >> s));
        }
      }
  out.resize((out.size() + kBlock - 1) / kBlock * kBlock, 0);
  return out;
}

}  // namespace loom::image_codecs
