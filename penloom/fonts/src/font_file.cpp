// Font bytes in every container become plain sfnt bytes.

#include <penloom/fonts/font_file.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <brotli/decode.h>
#include <fmt/format.h>
#include <woff2/output.h>
#include <zlib.h>

#include "loom/base/saturating.hpp"
#include "loom/base/shared_library.hpp"
#include "sfnt.hpp"
#include "woff2_decoder.hpp"

namespace penloom::fonts {

using sfnt::Bytes;
using sfnt::u16;
using sfnt::u32;

namespace {

constexpr const char* kGenericError = "GenericError";
constexpr const char* kGlyphPointText = "a glyph has more than 65536 points";
// A WOFF2 stream may not declare more than this many times the file's length.
constexpr uint64_t kWoff2MaxRatio = 100;

template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

using loom::saturating_add;

// ---- WOFF 1.0 ----

std::optional<std::vector<uint8_t>> decode_woff1(Bytes data) {
  if (data.size() < 44) return std::nullopt;
  uint32_t flavor = u32(data, 4);
  uint16_t count = u16(data, 12);
  if (count == 0 || !sfnt::fits(data, 44, uint64_t(count) * 20)) return std::nullopt;
  struct Entry {
    uint32_t tag, offset, comp, orig, checksum;
  };
  std::vector<Entry> entries;
  uint64_t total = 12 + 16 * uint64_t(count);
  for (uint16_t i = 0; i < count; ++i) {
    size_t at = 44 + size_t(i) * 20;
    Entry e{u32(data, at), u32(data, at + 4), u32(data, at + 8), u32(data, at + 12), u32(data, at + 16)};
    if (e.comp > e.orig || !sfnt::fits(data, e.offset, e.comp)) return std::nullopt;
    total = saturating_add(total, (uint64_t(e.orig) + 3) & ~uint64_t(3));
    entries.push_back(e);
  }
  if (total > FONT_UNPACKED_LIMIT) return std::nullopt;
  std::vector<uint8_t> out(size_t(12 + 16 * size_t(count)), 0);
  auto put32 = [&](size_t at, uint32_t v) {
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
  };
  auto put16 = [&](size_t at, uint16_t v) {
    out[at] = uint8_t(v >> 8);
    out[at + 1] = uint8_t(v);
  };
  uint16_t power = 1, log = 0;
  while (uint32_t(power) * 2 <= count) {
    power = uint16_t(power * 2);
    ++log;
  }
  put32(0, flavor);
  put16(4, count);
  put16(6, uint16_t(power * 16));
  put16(8, log);
  put16(10, uint16_t(count * 16 - power * 16));
  for (uint16_t i = 0; i < count; ++i) {
    const Entry& e = entries[i];
    size_t at = out.size();
    size_t rec = 12 + size_t(i) * 16;
    put32(rec, e.tag);
    put32(rec + 4, e.checksum);
    put32(rec + 8, uint32_t(at));
    put32(rec + 12, e.orig);
    out.resize(at + e.orig);
    if (e.comp == e.orig) {
      std::copy_n(data.begin() + e.offset, e.orig, out.begin() + at);
    } else {
      uLongf dest = e.orig;
      if (uncompress(out.data() + at, &dest, data.data() + e.offset, e.comp) != Z_OK || dest != e.orig)
        return std::nullopt;
    }
    out.resize((out.size() + 3) & ~size_t(3), 0);
  }
  return out;
}

// ---- WOFF 2.0 structure ----

bool read_255_uint16(Bytes b, size_t& at, uint32_t& value) {
  if (at >= b.size()) return false;
  uint8_t code = b[at++];
  if (code == 253) {
    if (!sfnt::fits(b, at, 2)) return false;
    value = u16(b, at);
    at += 2;
  } else if (code == 255) {
    if (at >= b.size()) return false;
    value = 253 + uint32_t(b[at++]);
  } else if (code == 254) {
    if (at >= b.size()) return false;
    value = 506 + uint32_t(b[at++]);
  } else {
    value = code;
  }
  return true;
}

bool read_base128(Bytes b, size_t& at, uint32_t& value) {
  uint64_t acc = 0;
  for (int i = 0; i < 5; ++i) {
    if (at >= b.size()) return false;
    uint8_t byte = b[at++];
    if (i == 0 && byte == 0x80) return false;
    acc = (acc << 7) | (byte & 0x7F);
    if (acc > 0xFFFFFFFFull) return false;
    if ((byte & 0x80) == 0) {
      value = uint32_t(acc);
      return true;
    }
  }
  return false;
}

struct Woff2Entry {
  uint64_t stored_length = 0;
  bool transformed_glyf = false;
};
struct Woff2Directory {
  std::vector<Woff2Entry> entries;
  size_t end = 0;
};

std::optional<Woff2Directory> read_woff2_directory(Bytes b) {
  if (b.size() < 14) return std::nullopt;
  uint16_t count = u16(b, 12);
  Woff2Directory dir;
  size_t at = 48;
  if (count == 0) {
    dir.end = 48;
    return dir;
  }
  for (uint16_t i = 0; i < count; ++i) {
    if (at >= b.size()) return std::nullopt;
    uint8_t flags = b[at++];
    uint8_t known = flags & 0x3F, version = flags >> 6;
    uint32_t tag = 0;
    if (known == 63) {
      if (!sfnt::fits(b, at, 4)) return std::nullopt;
      tag = u32(b, at);
      at += 4;
    }
    bool glyf_or_loca = known == 10 || known == 11 || tag == sfnt::tag("glyf") || tag == sfnt::tag("loca");
    bool is_glyf = known == 10 || tag == sfnt::tag("glyf");
    uint32_t length = 0;
    if (!read_base128(b, at, length)) return std::nullopt;
    bool has_transform = glyf_or_loca ? version == 0 : version != 0;
    Woff2Entry e;
    e.stored_length = length;
    if (has_transform) {
      uint32_t t = 0;
      if (!read_base128(b, at, t)) return std::nullopt;
      e.stored_length = t;
      e.transformed_glyf = is_glyf;
    }
    dir.entries.push_back(e);
  }
  dir.end = at;
  return dir;
}

// Refuses a WOFF2 collection whose font directories are too large or list a table twice; any
// other structural problem is left to the decoder.
std::optional<std::string> woff2_collection_check(Bytes b) {
  auto dir = read_woff2_directory(b);
  if (!dir) return std::nullopt;
  size_t at = dir->end;
  if (!(at + 4 < b.size())) return std::nullopt;
  bool v2 = u32(b, at) == 0x00020000;
  at += 4;
  uint32_t fonts = 0;
  if (!read_255_uint16(b, at, fonts) || fonts == 0) return std::nullopt;
  uint64_t total = 12 + 4 * uint64_t(fonts) + (v2 ? 12 : 0);
  const std::string refusal = "the collection's font directories are too large or list a table twice";
  for (uint32_t f = 0; f < fonts; ++f) {
    uint32_t tables = 0;
    if (!read_255_uint16(b, at, tables)) return std::nullopt;
    total = saturating_add(total, 12 + 16 * uint64_t(tables));
    if (total > WOFF2_COLLECTION_DIRECTORY_LIMIT) return refusal;
    if (!sfnt::fits(b, at, 4)) return std::nullopt;
    at += 4;
    std::vector<uint32_t> indices;
    for (uint32_t t = 0; t < tables; ++t) {
      uint32_t index = 0;
      if (!read_255_uint16(b, at, index)) return std::nullopt;
      if (index >= dir->entries.size()) return std::nullopt;
      indices.push_back(index);
    }
    std::sort(indices.begin(), indices.end());
    if (std::adjacent_find(indices.begin(), indices.end()) != indices.end()) return refusal;
  }
  return std::nullopt;
}

// Where the compressed stream starts: after the table directory and, for a collection, its
// font directories.
std::optional<size_t> woff2_stream_offset(Bytes b, const Woff2Directory& dir) {
  size_t at = dir.end;
  if (u32(b, 4) != sfnt::tag("ttcf")) return at;
  if (!sfnt::fits(b, at, 4)) return std::nullopt;
  at += 4;
  uint32_t fonts = 0;
  if (!read_255_uint16(b, at, fonts)) return std::nullopt;
  for (uint32_t f = 0; f < fonts; ++f) {
    uint32_t tables = 0;
    if (!read_255_uint16(b, at, tables) || !sfnt::fits(b, at, 4)) return std::nullopt;
    at += 4;
    for (uint32_t t = 0; t < tables; ++t) {
      uint32_t index = 0;
      if (!read_255_uint16(b, at, index)) return std::nullopt;
    }
  }
  return at;
}

bool glyph_points_within_limit(Bytes table) {
  if (table.size() < 12) return false;
  uint16_t glyphs = u16(table, 4);
  uint64_t contour_size = u32(table, 8), point_size = u32(table, 12);
  if (36 + contour_size > table.size() || 36 + contour_size + point_size > table.size()) return false;
  Bytes contours = table.subspan(36, size_t(contour_size));
  Bytes points = table.subspan(size_t(36 + contour_size), size_t(point_size));
  size_t ci = 0, pi = 0;
  for (uint32_t g = 0; g < glyphs; ++g) {
    if (!sfnt::fits(contours, ci, 2)) return false;
    uint16_t n = u16(contours, ci);
    ci += 2;
    if (n == 0 || n == 0xFFFF) continue;
    uint64_t sum = 0;
    for (uint32_t k = 0; k < n; ++k) {
      uint32_t v = 0;
      if (!read_255_uint16(points, pi, v)) return false;
      sum += v;
      if (sum > WOFF2_GLYPH_POINT_LIMIT) return false;
    }
  }
  return true;
}

std::string to_megabytes(uint64_t size) { return std::to_string((size + 1'048'575) / 1'048'576); }

// The WOFF2 decoder's output: grows as written, never past the unpacked limit.
class BoundedOut final : public woff2::WOFF2Out {
 public:
  std::vector<uint8_t> bytes;
  bool Write(const void* buf, size_t n) override { return Write(buf, bytes.size(), n); }
  bool Write(const void* buf, size_t offset, size_t n) override {
    if (offset > FONT_UNPACKED_LIMIT || n > FONT_UNPACKED_LIMIT - offset) return false;
    if (offset + n > bytes.size()) bytes.resize(offset + n);
    std::memcpy(bytes.data() + offset, buf, n);
    return true;
  }
  size_t Size() override { return bytes.size(); }
};

}  // namespace

// The WOFF2 decoder is a shared library (Debian ships no archive of it); it is loaded on first
// use, so that programs that never meet a WOFF2 font do not pay for loading it at start-up.
Woff2Convert woff2_decoder() {
  static Woff2Convert fn = []() -> Woff2Convert {
    Woff2Convert convert = nullptr;
    void* lib = loom::open_first_library({"libwoff2dec.so.1.0.2", "libwoff2dec.so"});
    loom::load_symbol(lib, convert, "_ZN5woff217ConvertWOFF2ToTTFEPKhmPNS_8WOFF2OutE");
    return convert;
  }();
  return fn;
}

loom::Result<std::vector<uint8_t>, std::string> woff2_unpack(std::span<const uint8_t> data, Woff2Convert convert) {
  auto fail = [](std::string detail) { return loom::fail(std::move(detail)); };
  // The decoder's own step: the stream's declared size is checked before anything is inflated.
  auto dir = read_woff2_directory(data);
  std::optional<size_t> stream_at = dir ? woff2_stream_offset(data, *dir) : std::nullopt;
  uint64_t expected = 0;
  if (dir)
    for (const auto& e : dir->entries) expected = saturating_add(expected, e.stored_length);
  uint64_t declared_compressed = data.size() >= 24 ? u32(data, 20) : 0;
  if (!dir || !stream_at || expected > FONT_UNPACKED_LIMIT || expected > kWoff2MaxRatio * data.size() ||
      !sfnt::fits(data, *stream_at, declared_compressed))
    return fail(kGenericError);
  uint8_t glyph_flag = 0;
  auto inflated =
      woff2_decompress_checked(data.subspan(*stream_at, size_t(declared_compressed)), expected, data, glyph_flag);
  if (glyph_flag == 1) return fail(kGlyphPointText);
  if (!inflated || !convert) return fail(kGenericError);
  BoundedOut out;
  bool converted = false;
  try {
    converted = convert(data.data(), data.size(), &out);
  } catch (const std::logic_error&) {
    // libwoff2 is C++: its containers may refuse a size a damaged file asks for (length_error,
    // out_of_range). Our own failures (panics) and memory exhaustion pass through.
    return fail("damaged file");
  }
  if (!converted) return fail(kGenericError);
  return std::move(out.bytes);
}

loom::Result<std::vector<uint8_t>, std::string> woff2_decompress_checked(std::span<const uint8_t> compressed,
                                                                         uint64_t expected_size,
                                                                         std::span<const uint8_t> whole_file,
                                                                         uint8_t& glyph_flag) {
  if (expected_size > FONT_UNPACKED_LIMIT) return loom::fail(std::string(kGenericError));
  std::vector<uint8_t> out(size_t(expected_size) + 1);
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return loom::fail(std::string(kGenericError));
  size_t available_in = compressed.size();
  const uint8_t* next_in = compressed.data();
  size_t produced = 0;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // Inflate in 4096-byte steps, never past one byte more than declared.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT && produced < out.size()) {
    size_t chunk = std::min<size_t>(4096, out.size() - produced);
    size_t available_out = chunk;
    uint8_t* next_out = out.data() + produced;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    produced += chunk - available_out;
  }
  bool error = result == BROTLI_DECODER_RESULT_ERROR || result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
  BrotliDecoderDestroyInstance(state);
  if (error) return loom::fail(std::string(kGenericError));
  if (produced != expected_size) return loom::fail(std::string("the compressed data doesn't have the size the directory gives"));
  out.resize(produced);

  auto fail_glyphs = [&] {
    glyph_flag = 1;
    return loom::fail(std::string(kGlyphPointText));
  };
  auto dir = read_woff2_directory(whole_file);
  if (!dir) return fail_glyphs();
  uint64_t offset = 0;
  for (const auto& e : dir->entries) {
    if (e.transformed_glyf) {
      if (offset > expected_size || e.stored_length > expected_size - offset) return fail_glyphs();
      if (!glyph_points_within_limit(Bytes(out).subspan(size_t(offset), size_t(e.stored_length)))) return fail_glyphs();
    }
    if (offset > UINT64_MAX - e.stored_length) return fail_glyphs();
    offset += e.stored_length;
  }
  glyph_flag = 0;
  return out;
}

std::optional<FontKind> font_kind_sniff(std::span<const uint8_t> data) {
  if (data.size() < 4) return std::nullopt;
  uint32_t t = u32(data, 0);
  if (t == 0x00010000 || t == sfnt::tag("true") || t == sfnt::tag("typ1")) return FontKind::TrueType;
  if (t == sfnt::tag("OTTO")) return FontKind::OpenType;
  if (t == sfnt::tag("ttcf")) return FontKind::Collection;
  if (t == sfnt::tag("wOFF")) return FontKind::Woff;
  if (t == sfnt::tag("wOF2")) return FontKind::Woff2;
  return std::nullopt;
}

loom::Result<std::vector<uint8_t>, FontFileError> font_data_load(std::span<const uint8_t> data) {
  using E = FontFileError;
  if (data.empty()) return loom::fail(E{E::Empty{}});
  if (data.size() > FONT_FILE_LIMIT) return loom::fail(E{E::TooLarge{data.size()}});
  auto kind = font_kind_sniff(data);
  if (!kind) return loom::fail(E{E::NotAFont{}});
  if (*kind <= FontKind::Collection) return std::vector<uint8_t>(data.begin(), data.end());

  std::vector<uint8_t> unpacked;
  if (*kind == FontKind::Woff) {
    if (data.size() >= 14 && u16(data, 12) != 0) {
      uint16_t count = u16(data, 12);
      uint64_t estimate = 12 + 16 * uint64_t(count);
      for (uint16_t i = 0; i < count; ++i) {
        size_t at = 44 + size_t(i) * 20;
        if (!sfnt::fits(data, at + 12, 4)) break;
        uint64_t comp = u32(data, at + 8), orig = u32(data, at + 12);
        estimate = saturating_add(estimate, (std::max(comp, orig) + 3) & ~uint64_t(3));
      }
      if (estimate > FONT_UNPACKED_LIMIT) return loom::fail(E{E::TooLarge{estimate}});
    }
    auto decoded = decode_woff1(data);
    if (!decoded) return loom::fail(E{E::WebFont{kGenericError}});
    unpacked = std::move(*decoded);
  } else {
    if (data.size() >= 8 && u32(data, 4) == sfnt::tag("ttcf")) {
      if (auto refusal = woff2_collection_check(data)) return loom::fail(E{E::WebFont{*refusal}});
    }
    auto decoded = woff2_unpack(data, woff2_decoder());
    if (!decoded) return loom::fail(E{E::WebFont{std::move(decoded.error())}});
    unpacked = std::move(*decoded);
  }
  if (unpacked.size() > FONT_UNPACKED_LIMIT) return loom::fail(E{E::TooLarge{unpacked.size()}});
  auto inner = font_kind_sniff(unpacked);
  if (!inner || *inner > FontKind::Collection)
    return loom::fail(E{E::WebFont{"it doesn't hold a TrueType or OpenType font"}});
  return unpacked;
}

std::optional<std::vector<uint8_t>> font_file_read(const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > FONT_READ_LIMIT) {
    std::fclose(f);
    return std::nullopt;
  }
  std::vector<uint8_t> out(static_cast<size_t>(size));
  size_t got = std::fread(out.data(), 1, out.size(), f);
  bool error = std::ferror(f) != 0;
  // The file may have grown while we looked: read on, but never past one byte over the limit.
  if (!error && got == out.size()) {
    uint8_t extra[4096];
    while (out.size() <= FONT_READ_LIMIT) {
      size_t want = std::min<size_t>(sizeof extra, FONT_READ_LIMIT + 1 - out.size());
      size_t n = std::fread(extra, 1, want, f);
      if (n == 0) break;
      out.insert(out.end(), extra, extra + n);
    }
    error = std::ferror(f) != 0;
  } else {
    out.resize(got);
  }
  std::fclose(f);
  if (error || out.size() > FONT_READ_LIMIT) return std::nullopt;
  return out;
}

std::string FontFileError::message() const {
  return std::visit(
      Overloaded{
          [](const Empty&) { return std::string("the font file is empty"); },
          [](const TooLarge& e) {
            return fmt::format("the font is too large ({} MB; file limit {} MB, unpacked limit {} MB)",
                               to_megabytes(e.size), FONT_FILE_LIMIT / 1'048'576, FONT_UNPACKED_LIMIT / 1'048'576);
          },
          [](const NotAFont&) { return std::string("not a font file (TrueType, OpenType, TTC, WOFF or WOFF2)"); },
          [](const WebFont& e) { return "the web font couldn't be read: " + e.detail; },
          [](const Unreadable& e) { return "the font couldn't be read: " + e.detail; },
          [](const AlreadyAvailable& e) {
            std::string names;
            for (size_t i = 0; i < e.families.size(); ++i) names += (i ? ", " : "") + e.families[i];
            return "already available: " + names;
          },
          [](const TooManyAdded&) {
            return fmt::format("too many added fonts (at most {}); remove some first", USER_FONT_RECORD_LIMIT);
          },
          [](const NotAdded& e) { return e.name + " isn't a font you added"; },
      },
      kind);
}

}  // namespace penloom::fonts
