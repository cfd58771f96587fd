#include "loom/testsupport/zip_builder.hpp"

#include <zlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace loom::testsupport {

namespace {
void put16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(static_cast<uint8_t>(v));
  o.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& o, uint32_t v) {
  put16(o, v & 0xFFFF);
  put16(o, v >> 16);
}
}  // namespace

std::vector<uint8_t> bytes_of(std::string_view s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> deflate_raw(std::span<const uint8_t> data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> out(deflateBound(&z, data.size()) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::vector<uint8_t> build_zip(const std::vector<RawEntry>& entries, const RawOptions& options) {
  std::vector<uint8_t> out;
  std::vector<uint32_t> offsets;
  std::vector<std::vector<uint8_t>> stored;
  for (const RawEntry& e : entries) {
    std::vector<uint8_t> body = e.method == 8 ? deflate_raw(e.content) : e.content;
    const uint32_t crc = e.crc.value_or(static_cast<uint32_t>(crc32(0, e.content.data(), static_cast<uInt>(e.content.size()))));
    const uint32_t size = e.declared_size.value_or(static_cast<uint32_t>(e.content.size()));
    offsets.push_back(static_cast<uint32_t>(out.size()));
    if (e.write_local) {
      put32(out, 0x04034b50);
      put16(out, 20);
      put16(out, e.flags);
      put16(out, e.method);
      put16(out, 0);
      put16(out, 0x21);
      put32(out, crc);
      put32(out, static_cast<uint32_t>(body.size()));
      put32(out, size);
      put16(out, static_cast<uint32_t>(e.name.size()));
      put16(out, 0);
      out.insert(out.end(), e.name.begin(), e.name.end());
      out.insert(out.end(), body.begin(), body.end());
    }
    stored.push_back(std::move(body));
  }
  const uint32_t cd = static_cast<uint32_t>(out.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const RawEntry& e = entries[i];
    const uint32_t crc = e.crc.value_or(static_cast<uint32_t>(crc32(0, e.content.data(), static_cast<uInt>(e.content.size()))));
    put32(out, 0x02014b50);
    put16(out, 20);
    put16(out, 20);
    put16(out, e.flags);
    put16(out, e.method);
    put16(out, 0);
    put16(out, 0x21);
    put32(out, crc);
    put32(out, static_cast<uint32_t>(stored[i].size()));
    put32(out, e.declared_size.value_or(static_cast<uint32_t>(e.content.size())));
    put16(out, static_cast<uint32_t>(e.name.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put32(out, 0);
    put32(out, e.central_offset.value_or(offsets[i]));
    out.insert(out.end(), e.name.begin(), e.name.end());
  }
  const uint32_t cd_size = static_cast<uint32_t>(out.size()) - cd;
  const uint16_t total = options.declared_total.value_or(static_cast<uint16_t>(entries.size()));
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, total);
  put16(out, total);
  put32(out, cd_size);
  put32(out, options.cd_offset.value_or(cd));
  put16(out, 0);
  return out;
}

std::string write_temp(std::span<const uint8_t> bytes, const std::string& suffix) {
  static std::atomic<int> counter{0};
  auto path = std::filesystem::temp_directory_path() /
              ("loom-zip-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + suffix);
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

}  // namespace loom::testsupport
