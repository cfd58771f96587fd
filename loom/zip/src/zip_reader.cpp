#include "loom/zip/zip_reader.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <fmt/format.h>

#include "crc32.hpp"
#include "le_bytes.hpp"
#include "loom/base/utf8.hpp"

namespace loom::zip {

namespace {

constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kEnd64RecordSize = 56;
constexpr uint64_t kCentralHeaderSize = 46;
constexpr uint64_t kLocalHeaderSize = 30;
constexpr uint32_t k32 = 0xFFFFFFFFu;
// The first output buffer of a read; larger ones are earned by data actually produced.
constexpr uint64_t kFirstBuffer = 64 * 1024;
// Output produced by one inflate call.
constexpr std::size_t kStep = 128 * 1024;

std::string decode_name(std::string_view raw, bool utf8_flag) {
  if (utf8::is_valid(raw)) return std::string(raw);
  return utf8_flag ? utf8::to_valid(raw) : cp437_to_utf8(raw);
}

// Reads the ZIP64 extended-information extra field: each of the three values is present only
// when its 32-bit field holds the escape value, in this order.
bool apply_zip64_extra(std::span<const uint8_t> extra, ZipEntryRecord& e, bool size32, bool csize32, bool offset32) {
  if (!size32 && !csize32 && !offset32) return true;
  uint64_t pos = 0;
  while (extra.size() - pos >= 4) {
    uint16_t id = le::u16(extra, pos);
    uint16_t len = le::u16(extra, pos + 2);
    pos += 4;
    if (len > extra.size() - pos) return false;
    if (id == 0x0001) {
      auto field = extra.subspan(pos, len);
      uint64_t at = 0;
      auto take = [&](uint64_t& v) {
        if (field.size() - at < 8) return false;
        v = le::u64(field, at);
        at += 8;
        return true;
      };
      if (size32 && !take(e.uncompressed_size)) return false;
      if (csize32 && !take(e.compressed_size)) return false;
      if (offset32 && !take(e.local_header_offset)) return false;
      return true;
    }
    pos += len;
  }
  return false;
}

}  // namespace

struct ZipReader::Inflater {
  z_stream z{};
  bool ready = false;
  ~Inflater() {
    if (ready) inflateEnd(&z);
  }
};

ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

Result<ZipReader, std::string> ZipReader::open(std::span<const uint8_t> b) {
  const uint64_t n = b.size();
  if (n < kEndRecordSize) return fail(std::string("the data is too short to hold an end of central directory record"));

  // The end record is the last one whose comment fits in the data.
  std::optional<uint64_t> end_at;
  const uint64_t lowest = n - kEndRecordSize > 0xFFFF ? n - kEndRecordSize - 0xFFFF : 0;
  for (uint64_t p = n - kEndRecordSize + 1; p-- > lowest;) {
    if (le::sig(b, p, le::kEnd[0], le::kEnd[1]) && p + kEndRecordSize + le::u16(b, p + 20) <= n) {
      end_at = p;
      break;
    }
  }
  if (!end_at) return fail(std::string("no end of central directory record"));
  const uint64_t p = *end_at;
  uint64_t disk = le::u16(b, p + 4), cd_disk = le::u16(b, p + 6);
  uint64_t on_disk = le::u16(b, p + 8), total = le::u16(b, p + 10);
  uint64_t cd_size = le::u32(b, p + 12), cd_off = le::u32(b, p + 16);
  uint64_t region_end = p;  // the directory must end before the end records

  const bool escaped = total == 0xFFFF || on_disk == 0xFFFF || cd_size == k32 || cd_off == k32;
  if (escaped && p >= 20 && le::sig(b, p - 20, le::kLocator64[0], le::kLocator64[1])) {
    const uint64_t loc = p - 20;
    const uint64_t z = le::u64(b, loc + 8);
    if (loc < kEnd64RecordSize || z > loc - kEnd64RecordSize || !le::sig(b, z, le::kEnd64[0], le::kEnd64[1]))
      return fail(std::string("the ZIP64 end of central directory record is missing or damaged"));
    disk = le::u32(b, z + 16);
    cd_disk = le::u32(b, z + 20);
    on_disk = le::u64(b, z + 24);
    total = le::u64(b, z + 32);
    cd_size = le::u64(b, z + 40);
    cd_off = le::u64(b, z + 48);
    region_end = z;
  }
  if (disk != 0 || cd_disk != 0 || on_disk != total)
    return fail(std::string("archives split over several disks are not supported"));
  if (cd_off > region_end || cd_size > region_end - cd_off)
    return fail(std::string("the central directory lies outside the file"));

  ZipReader r;
  r.bytes_ = b;
  r.cd_offset_ = cd_off;
  r.cd_end_ = cd_off + cd_size;
  uint64_t pos = cd_off;
  const uint64_t end = cd_off + cd_size;
  // Each record needs at least 46 bytes of directory, so the loop is bounded by the real data.
  for (uint64_t i = 0; i < total; ++i) {
    if (end - pos < kCentralHeaderSize || !le::sig(b, pos, le::kCentral[0], le::kCentral[1]))
      return fail(fmt::format("central directory record {} is missing or damaged", i));
    const uint64_t name_len = le::u16(b, pos + 28), extra_len = le::u16(b, pos + 30), comment_len = le::u16(b, pos + 32);
    if (end - pos - kCentralHeaderSize < name_len + extra_len + comment_len)
      return fail(fmt::format("central directory record {} runs past the directory", i));
    ZipEntryRecord e;
    e.flags = le::u16(b, pos + 8);
    e.utf8_flag = (e.flags & 0x0800) != 0;
    e.method = le::u16(b, pos + 10);
    e.crc32 = le::u32(b, pos + 16);
    e.compressed_size = le::u32(b, pos + 20);
    e.uncompressed_size = le::u32(b, pos + 24);
    e.local_header_offset = le::u32(b, pos + 42);
    const uint8_t* name = b.data() + pos + kCentralHeaderSize;
    e.raw_name.assign(reinterpret_cast<const char*>(name), name_len);
    if (!apply_zip64_extra(b.subspan(pos + kCentralHeaderSize + name_len, extra_len), e,
                           e.uncompressed_size == k32, e.compressed_size == k32, e.local_header_offset == k32))
      return fail(fmt::format("central directory record {} lacks its ZIP64 sizes", i));
    e.decoded_name = decode_name(e.raw_name, e.utf8_flag);
    ++r.record_count_;
    if (r.index_.try_emplace(e.decoded_name, r.entries_.size()).second) r.entries_.push_back(std::move(e));
    pos += kCentralHeaderSize + name_len + extra_len + comment_len;
  }

  // Refuse entries that share bytes: each entry's header and data must end before the next
  // entry's header begins. Entries whose header is damaged cannot be read and are left to fail
  // when read.
  std::vector<std::pair<uint64_t, uint64_t>> spans;
  spans.reserve(r.entries_.size());
  for (std::size_t i = 0; i < r.entries_.size(); ++i) {
    if (auto start = r.data_start(i))
      spans.emplace_back(r.entries_[i].local_header_offset, *start + r.entries_[i].compressed_size);
  }
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i - 1].second > spans[i].first)
      return fail(fmt::format("two entries overlap at offset {}", spans[i].first));
  }
  return r;
}

std::optional<std::size_t> ZipReader::index_of(std::string_view name) const {
  auto it = index_.find(std::string(name));
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

Result<uint64_t, std::string> ZipReader::data_start(std::size_t index) const {
  const ZipEntryRecord& e = entries_.at(index);
  const uint64_t off = e.local_header_offset;
  if (off > cd_offset_ || cd_offset_ - off < kLocalHeaderSize || !le::sig(bytes_, off, le::kLocal[0], le::kLocal[1]))
    return fail(std::string("the local header is missing or damaged"));
  const uint64_t start = off + kLocalHeaderSize + le::u16(bytes_, off + 26) + le::u16(bytes_, off + 28);
  if (start > cd_offset_ || e.compressed_size > cd_offset_ - start)
    return fail(std::string("the entry's data runs past the central directory"));
  return start;
}

Result<uint64_t, std::string> ZipReader::prepare(std::size_t index) const {
  const ZipEntryRecord& e = entries_.at(index);
  if (e.encrypted()) return fail(std::string("encrypted entries are not supported"));
  if (e.method != 0 && e.method != 8) return fail(fmt::format("compression method {} is not supported", e.method));
  return data_start(index);
}

Result<void, std::string> ZipReader::read(std::size_t index, uint64_t cap, ByteBuffer& out) {
  const ZipEntryRecord& e = entries_.at(index);
  out.clear();
  auto start = prepare(index);
  if (!start) return fail(start.error());
  const uint8_t* in = bytes_.data() + *start;
  uint64_t in_left = e.compressed_size;
  uint32_t crc = 0;

  if (e.method == 0) {
    const uint64_t n = cap == UINT64_MAX ? in_left : std::min(in_left, cap + 1);
    out.assign(in, static_cast<std::size_t>(n));
    if (out.size() > cap) return {};
    crc = crc32_update(crc, out.data(), out.size());
  } else {
    if (!inflater_) inflater_ = std::make_unique<Inflater>();
    z_stream& z = inflater_->z;
    if (!inflater_->ready) {
      if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return fail(std::string("the decompressor could not start"));
      inflater_->ready = true;
    } else {
      inflateReset(&z);
    }
    std::size_t produced = 0;
    out.resize_uninitialized(static_cast<std::size_t>(std::min(cap, kFirstBuffer)));
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = 0;
    for (;;) {
      if (z.avail_in == 0 && in_left > 0) {
        z.avail_in = static_cast<uInt>(std::min<uint64_t>(in_left, UINT_MAX));
        in_left -= z.avail_in;
      }
      uint8_t probe = 0;
      bool probing = false;
      if (produced == out.size()) {
        if (out.size() >= cap) {
          // Full at the cap: one more byte tells a stream that goes on from one that ends here.
          probing = true;
          z.next_out = &probe;
          z.avail_out = 1;
        } else {
          out.resize_uninitialized(
              static_cast<std::size_t>(std::min<uint64_t>(cap, std::max<uint64_t>(out.size() * 2, kFirstBuffer))));
        }
      }
      if (!probing) {
        z.next_out = out.data() + produced;
        // Small steps keep each piece in cache for the CRC that follows.
        z.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - produced, kStep));
      }
      const int ret = inflate(&z, Z_NO_FLUSH);
      if (probing) {
        if (z.avail_out == 0) {
          out.resize_uninitialized(produced);
          out.push_back(probe);
          return {};
        }
      } else {
        const std::size_t got = static_cast<std::size_t>(z.next_out - (out.data() + produced));
        crc = crc32_update(crc, out.data() + produced, got);
        produced += got;
      }
      if (ret == Z_STREAM_END) break;
      if (ret == Z_OK) continue;
      if (ret == Z_BUF_ERROR && z.avail_in == 0 && in_left > 0) continue;
      if (ret == Z_BUF_ERROR) return fail(std::string("the compressed data ends early"));
      if (ret == Z_MEM_ERROR) return fail(std::string("out of memory while decompressing"));
      return fail(fmt::format("the compressed data is damaged ({})", z.msg ? z.msg : "invalid stream"));
    }
    out.resize_uninitialized(produced);
  }
  if (out.size() != e.uncompressed_size)
    return fail(fmt::format("the entry holds {} bytes, not the {} it declares", out.size(), e.uncompressed_size));
  if (crc != e.crc32) return fail(std::string("the CRC-32 checksum does not match"));
  return {};
}

}  // namespace loom::zip
