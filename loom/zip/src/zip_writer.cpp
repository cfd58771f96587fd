#include "loom/zip/zip_writer.hpp"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <climits>
#include <cstdint>
#include <ctime>
#include <fmt/format.h>

#include "crc32.hpp"
#include "le_bytes.hpp"
#include "loom/zip/entry_name.hpp"

namespace loom::zip {

namespace {
constexpr uint32_t k32 = 0xFFFFFFFFu;
constexpr int kDeflateLevel = 6;
// Version 2.0 (deflate) made on MS-DOS: no permissions implied.
constexpr uint16_t kMadeBy = 20;

ArchiveError write_error(std::string message) { return ArchiveError{ArchiveError::Write{std::move(message)}}; }

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
}  // namespace

struct ArchiveWriter::Central {
  std::string name;
  uint16_t version_needed = 20;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t compressed = 0;
  uint64_t size = 0;
  uint64_t offset = 0;
  bool large_file = false;
};

struct ArchiveWriter::Deflater {
  z_stream z{};
  bool ready = false;
  ~Deflater() {
    if (ready) deflateEnd(&z);
  }
};

WriterOptions WriterOptions::from_unix_time(int64_t seconds) {
  constexpr int64_t kFirst = 315532800;   // 1980-01-01 00:00:00
  constexpr int64_t kLast = 4354819198;   // 2107-12-31 23:59:58
  seconds = std::clamp(seconds, kFirst, kLast);
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  WriterOptions o;
  o.dos_date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  o.dos_time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  return o;
}

ArchiveWriter::ArchiveWriter(WriterOptions options) : options_(options) {}
ArchiveWriter::ArchiveWriter(ArchiveWriter&&) noexcept = default;
ArchiveWriter& ArchiveWriter::operator=(ArchiveWriter&&) noexcept = default;
ArchiveWriter::~ArchiveWriter() = default;

ArchiveWriter zip_writer_new(WriterOptions options) { return ArchiveWriter(options); }

namespace {

// The checks every entry passes before anything of it is written.
Result<void, ArchiveError> check_entry(std::string_view name, std::size_t size, bool large_file) {
  if (zip_entry_name_is_unsafe(name))
    return fail(write_error(std::string(name) + ": path traversal components are not permitted"));
  const uint16_t extra_len = large_file ? 20 : 0;
  if (name.size() > 0xFFFFu - extra_len)
    return fail(write_error(std::string(name) + ": the name makes the local header 64 KiB or more"));
  if (!large_file && size >= k32)
    return fail(write_error(std::string(name) + ": an entry of 4 GiB or more needs the large-file flag"));
  return {};
}

// An entry's data is deflated in blocks of this size (the last may be shorter), each primed with
// the window before it and ended on a byte boundary, so that the blocks of one large part can
// be compressed side by side and their outputs joined into one deflate stream. The blocks never
// depend on how many threads made them: the archive's bytes are the same on every run. Priming
// keeps the loss in compression to a few bytes per block.
constexpr std::size_t kDeflateBlock = std::size_t{256} << 10;
constexpr std::size_t kWindow = std::size_t{32} << 10;

std::size_t block_count(std::size_t size) { return size == 0 ? 1 : (size + kDeflateBlock - 1) / kDeflateBlock; }

// Raw deflate of block `b` of `data` at the archive's level, appended to `out`. `deflater` is
// reset and reused, so a writer of many entries starts zlib once.
Result<void, ArchiveError> deflate_block(ArchiveWriter::Deflater& deflater, std::string_view name,
                                         std::span<const uint8_t> data, std::size_t b, std::vector<uint8_t>& out) {
  z_stream& z = deflater.z;
  if (!deflater.ready) {
    if (deflateInit2(&z, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return fail(write_error(std::string(name) + ": the compressor could not start"));
    deflater.ready = true;
  } else {
    deflateReset(&z);
  }
  const std::size_t from = b * kDeflateBlock;
  const std::size_t to = std::min(data.size(), from + kDeflateBlock);
  const bool last = to == data.size();
  if (from > 0) {
    const std::size_t window = std::min(from, kWindow);
    if (deflateSetDictionary(&z, data.data() + from - window, static_cast<uInt>(window)) != Z_OK)
      return fail(write_error(std::string(name) + ": the compressor could not start"));
  }
  const std::size_t data_at = out.size();
  std::size_t produced = 0;
  out.resize(data_at + std::max<std::size_t>(64, deflateBound(&z, static_cast<uLong>(to - from)) + 16));
  z.next_in = const_cast<Bytef*>(data.data() + from);
  z.avail_in = static_cast<uInt>(to - from);
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    if (data_at + produced == out.size()) out.resize(out.size() + out.size() / 2 + 64);
    z.next_out = out.data() + data_at + produced;
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - data_at - produced, UINT_MAX));
    const int ret = deflate(&z, flush);
    produced = static_cast<std::size_t>(z.next_out - (out.data() + data_at));
    if (ret == Z_STREAM_END) break;
    if (ret != Z_OK && ret != Z_BUF_ERROR)
      return fail(write_error(std::string(name) + fmt::format(": compression failed ({})", ret)));
    // A sync flush is complete once it leaves room in the output.
    if (!last && z.avail_in == 0 && z.avail_out != 0) break;
  }
  out.resize(data_at + produced);
  return {};
}

// An entry whose data was compressed ahead (by `zip_add_entries`' workers): its CRC and the
// bytes of each block.
struct Compressed {
  uint32_t crc = 0;
  std::vector<std::vector<uint8_t>> blocks;
};

// Writes the local header and the data of one checked entry: `ahead` holds its CRC and
// compressed bytes when they were made beforehand; otherwise they are made here.
Result<void, ArchiveError> append_entry(std::vector<ArchiveWriter::Central>& central,
                                        std::unique_ptr<ArchiveWriter::Deflater>& deflater, std::string_view name,
                                        std::span<const uint8_t> data, EntryCompression compression, bool large_file,
                                        const Compressed* ahead, std::vector<uint8_t>& out, WriterOptions options) {
  ArchiveWriter::Central c;
  c.name = std::string(name);
  c.method = compression == EntryCompression::Stored ? 0 : 8;
  c.version_needed = large_file ? 45 : (c.method == 0 ? 10 : 20);
  c.flags = is_ascii(name) ? 0 : 0x0800;
  c.size = data.size();
  c.offset = out.size();
  c.large_file = large_file;
  c.crc = ahead ? ahead->crc : crc32_update(0, data.data(), data.size());

  const std::size_t header_at = out.size();
  le::put32(out, 0x04034b50);
  le::put16(out, c.version_needed);
  le::put16(out, c.flags);
  le::put16(out, c.method);
  le::put16(out, options.dos_time);
  le::put16(out, options.dos_date);
  le::put32(out, c.crc);
  le::put32(out, 0);  // compressed size, set below
  le::put32(out, large_file ? k32 : static_cast<uint32_t>(c.size));
  le::put16(out, static_cast<uint16_t>(name.size()));
  const uint16_t extra_len = large_file ? 20 : 0;
  le::put16(out, extra_len);
  out.insert(out.end(), name.begin(), name.end());
  const std::size_t zip64_at = out.size();
  if (large_file) {
    le::put16(out, 0x0001);
    le::put16(out, 16);
    le::put64(out, c.size);
    le::put64(out, 0);  // compressed size, set below
  }

  const std::size_t data_at = out.size();
  if (c.method == 0) {
    out.insert(out.end(), data.begin(), data.end());
  } else if (ahead) {
    for (const std::vector<uint8_t>& block : ahead->blocks) out.insert(out.end(), block.begin(), block.end());
  } else {
    if (!deflater) deflater = std::make_unique<ArchiveWriter::Deflater>();
    for (std::size_t b = 0; b < block_count(data.size()); ++b)
      if (auto r = deflate_block(*deflater, name, data, b, out); !r) return r;
  }
  c.compressed = out.size() - data_at;
  if (!large_file && c.compressed >= k32)
    return fail(write_error(std::string(name) + ": an entry of 4 GiB or more needs the large-file flag"));
  le::set32(out, header_at + 18, large_file ? k32 : static_cast<uint32_t>(c.compressed));
  if (large_file) {
    le::set32(out, zip64_at + 12, static_cast<uint32_t>(c.compressed));
    le::set32(out, zip64_at + 16, static_cast<uint32_t>(c.compressed >> 32));
  }
  central.push_back(std::move(c));
  return {};
}

}  // namespace

Result<void, ArchiveError> zip_add_entry(ArchiveWriter& w, std::string_view name, std::span<const uint8_t> data,
                                         EntryCompression compression, bool large_file) {
  if (auto r = check_entry(name, data.size(), large_file); !r) return r;
  return append_entry(w.central_, w.deflater_, name, data, compression, large_file, nullptr, w.buffer_, w.options_);
}

Result<void, ArchiveError> zip_add_entries(ArchiveWriter& w, std::span<const EntryToWrite> entries, unsigned threads) {
  for (const EntryToWrite& e : entries)
    if (auto r = check_entry(e.name, e.data.size(), e.large_file); !r) return r;
  // The work worth a thread: each block of the larger compressed entries, and each of their
  // CRCs, the largest entries first so that the longest work starts first.
  struct Job {
    std::size_t entry;
    std::size_t block;  // SIZE_MAX: the entry's CRC
  };
  std::vector<std::size_t> order;
  uint64_t deflated_bytes = 0;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].compression == EntryCompression::Deflate && entries[i].data.size() >= kParallelEntryMinBytes) {
      order.push_back(i);
      deflated_bytes += entries[i].data.size();
    }
  std::ranges::stable_sort(order, std::greater{}, [&](std::size_t i) { return entries[i].data.size(); });
  std::vector<Job> jobs;
  for (std::size_t i : order) {
    jobs.push_back({i, SIZE_MAX});
    for (std::size_t b = 0; b < block_count(entries[i].data.size()); ++b) jobs.push_back({i, b});
  }
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>({threads, jobs.size(), kMaxWriterThreads}));
  std::vector<std::optional<Compressed>> ahead(entries.size());
  if (threads >= 2 && deflated_bytes >= kParallelArchiveMinBytes) {
    for (std::size_t i : order) ahead[i].emplace().blocks.resize(block_count(entries[i].data.size()));
    std::vector<std::optional<ArchiveError>> errors(jobs.size());
    std::atomic<std::size_t> next{0};
    // Each worker claims jobs from the one counter: each is done once, into its own slot. The
    // calling thread works too, so the jobs are done even when no thread can be started.
    auto work = [&] {
      ArchiveWriter::Deflater deflater;
      for (std::size_t k = next.fetch_add(1); k < jobs.size(); k = next.fetch_add(1)) {
        const EntryToWrite& e = entries[jobs[k].entry];
        Compressed& c = *ahead[jobs[k].entry];
        if (jobs[k].block == SIZE_MAX) {
          c.crc = crc32_update(0, e.data.data(), e.data.size());
          continue;
        }
        if (auto r = deflate_block(deflater, e.name, e.data, jobs[k].block, c.blocks[jobs[k].block]); !r)
          errors[k] = std::move(r.error());
      }
    };
    {
      std::vector<std::jthread> workers;
      workers.reserve(threads - 1);
      for (unsigned t = 1; t < threads; ++t) {
        try {
          workers.emplace_back(work);
        } catch (const std::system_error&) {
          break;  // no more threads to be had: the ones started and this one finish the jobs
        }
      }
      work();
    }
    for (auto& e : errors)
      if (e) return fail(std::move(*e));
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const EntryToWrite& e = entries[i];
    const Compressed* pre = ahead[i] ? &*ahead[i] : nullptr;
    if (auto r = append_entry(w.central_, w.deflater_, e.name, e.data, e.compression, e.large_file, pre, w.buffer_, w.options_); !r)
      return r;
    ahead[i].reset();
  }
  return {};
}

Result<std::vector<uint8_t>, ArchiveError> zip_finish(ArchiveWriter&& w) {
  std::vector<uint8_t> out = std::move(w.buffer_);
  const uint64_t cd_offset = out.size();
  for (const ArchiveWriter::Central& c : w.central_) {
    // Sizes go into the ZIP64 field when the entry was written as large, as its local header
    // was; the offset does when it does not fit in 32 bits.
    const bool big_offset = c.offset >= k32;
    const uint16_t extra_len = static_cast<uint16_t>((c.large_file || big_offset) ? 4 + (c.large_file ? 16 : 0) + (big_offset ? 8 : 0) : 0);
    if (c.name.size() > 0xFFFFu - extra_len)
      return fail(write_error(c.name + ": the name makes the central directory record 64 KiB or more"));
    le::put32(out, 0x02014b50);
    le::put16(out, c.large_file || big_offset ? 45 : kMadeBy);
    le::put16(out, big_offset ? 45 : c.version_needed);
    le::put16(out, c.flags);
    le::put16(out, c.method);
    le::put16(out, w.options_.dos_time);
    le::put16(out, w.options_.dos_date);
    le::put32(out, c.crc);
    le::put32(out, c.large_file ? k32 : static_cast<uint32_t>(c.compressed));
    le::put32(out, c.large_file ? k32 : static_cast<uint32_t>(c.size));
    le::put16(out, static_cast<uint16_t>(c.name.size()));
    le::put16(out, extra_len);
    le::put16(out, 0);  // comment
    le::put16(out, 0);  // disk
    le::put16(out, 0);  // internal attributes
    le::put32(out, 0);  // external attributes
    le::put32(out, big_offset ? k32 : static_cast<uint32_t>(c.offset));
    out.insert(out.end(), c.name.begin(), c.name.end());
    if (extra_len > 0) {
      le::put16(out, 0x0001);
      le::put16(out, static_cast<uint16_t>(extra_len - 4));
      if (c.large_file) {
        le::put64(out, c.size);
        le::put64(out, c.compressed);
      }
      if (big_offset) le::put64(out, c.offset);
    }
  }
  const uint64_t cd_size = out.size() - cd_offset;
  const uint64_t count = w.central_.size();
  const bool zip64 = count >= 0xFFFF || cd_size >= k32 || cd_offset >= k32;
  if (zip64) {
    const uint64_t end64_at = out.size();
    le::put32(out, 0x06064b50);
    le::put64(out, 44);  // size of the rest of this record
    le::put16(out, 45);
    le::put16(out, 45);
    le::put32(out, 0);
    le::put32(out, 0);
    le::put64(out, count);
    le::put64(out, count);
    le::put64(out, cd_size);
    le::put64(out, cd_offset);
    le::put32(out, 0x07064b50);
    le::put32(out, 0);
    le::put64(out, end64_at);
    le::put32(out, 1);
  }
  le::put32(out, 0x06054b50);
  le::put16(out, 0);
  le::put16(out, 0);
  le::put16(out, static_cast<uint16_t>(std::min<uint64_t>(count, 0xFFFF)));
  le::put16(out, static_cast<uint16_t>(std::min<uint64_t>(count, 0xFFFF)));
  le::put32(out, static_cast<uint32_t>(std::min<uint64_t>(cd_size, k32)));
  le::put32(out, static_cast<uint32_t>(std::min<uint64_t>(cd_offset, k32)));
  le::put16(out, 0);  // comment
  w.central_.clear();
  return out;
}

}  // namespace loom::zip
