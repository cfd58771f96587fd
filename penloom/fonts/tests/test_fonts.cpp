#include "test_fonts.hpp"

#include <cstdlib>
#include <fstream>
#include <random>

#include <woff2/encode.h>
#include <zlib.h>

namespace penloom::fonts::testing {

namespace fs = std::filesystem;

std::unique_ptr<FontDatabase> fresh_db(std::vector<fs::path> folders) { return FontDatabase::create(std::move(folders)); }

std::vector<uint8_t> compiled_bytes(FontDatabase& db, std::string_view family, std::string_view style) {
  for (const auto& f : db.faces())
    if (f->family() == family && f->style() == style) return {f->data().bytes.begin(), f->data().bytes.end()};
  return {};
}

std::optional<fs::path> system_font(std::string_view name) {
  for (const char* dir : {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/truetype/dejavu"}) {
    fs::path p = fs::path(dir) / name;
    if (fs::exists(p)) return p;
  }
  return std::nullopt;
}

std::vector<uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TempDir::TempDir() {
  std::random_device rd;
  path = fs::temp_directory_path() / ("penloom-fonts-test-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(path);
}
TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path, ec);
}

namespace {
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 24), b[at + 1] = uint8_t(v >> 16), b[at + 2] = uint8_t(v >> 8), b[at + 3] = uint8_t(v);
}
}  // namespace

std::vector<uint8_t> make_woff1(const std::vector<uint8_t>& sfnt) {
  uint16_t count = uint16_t((sfnt[4] << 8) | sfnt[5]);
  std::vector<uint8_t> out(44 + size_t(count) * 20, 0);
  put32(out, 0, 0x774F4646);  // wOFF
  put32(out, 4, be32(sfnt, 0));
  out[12] = uint8_t(count >> 8), out[13] = uint8_t(count);
  put32(out, 16, uint32_t(sfnt.size()));
  for (uint16_t i = 0; i < count; ++i) {
    size_t rec = 12 + size_t(i) * 16;
    uint32_t tag = be32(sfnt, rec), checksum = be32(sfnt, rec + 4), off = be32(sfnt, rec + 8), len = be32(sfnt, rec + 12);
    std::vector<uint8_t> comp(compressBound(len));
    uLongf clen = comp.size();
    compress(comp.data(), &clen, sfnt.data() + off, len);
    const uint8_t* src = sfnt.data() + off;
    uint32_t stored = len;
    if (clen < len) {
      src = comp.data();
      stored = uint32_t(clen);
    }
    size_t at = out.size();
    out.insert(out.end(), src, src + stored);
    out.resize((out.size() + 3) & ~size_t(3), 0);
    size_t e = 44 + size_t(i) * 20;
    put32(out, e, tag), put32(out, e + 4, uint32_t(at)), put32(out, e + 8, stored), put32(out, e + 12, len);
    put32(out, e + 16, checksum);
  }
  put32(out, 8, uint32_t(out.size()));
  return out;
}

std::vector<uint8_t> make_woff2(const std::vector<uint8_t>& sfnt) {
  size_t cap = woff2::MaxWOFF2CompressedSize(sfnt.data(), sfnt.size());
  std::vector<uint8_t> out(cap);
  size_t len = cap;
  if (!woff2::ConvertTTFToWOFF2(sfnt.data(), sfnt.size(), out.data(), &len)) return {};
  out.resize(len);
  return out;
}

}  // namespace penloom::fonts::testing
