#include "loom/zip/byte_buffer.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace loom::zip {

namespace {
// From this capacity on a buffer gets its own mapping and grows by remapping.
constexpr std::size_t kMapFrom = 1 << 20;

std::size_t page_rounded(std::size_t n) {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (n + page - 1) / page * page;
}

// Memory exhaustion ends the process, as everywhere in this system.
[[noreturn]] void out_of_memory() { std::abort(); }
}  // namespace

ByteBuffer::ByteBuffer(std::span<const uint8_t> bytes) { assign(bytes.data(), bytes.size()); }
ByteBuffer::ByteBuffer(const ByteBuffer& other) { assign(other.data_, other.size_); }
ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}
ByteBuffer& ByteBuffer::operator=(ByteBuffer other) noexcept {
  swap(other);
  return *this;
}
ByteBuffer::~ByteBuffer() { release(); }

void ByteBuffer::swap(ByteBuffer& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
  std::swap(mapped_, other.mapped_);
}

void ByteBuffer::release() noexcept {
  if (!data_) return;
  if (mapped_)
    munmap(data_, capacity_);
  else
    std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = 0;
  mapped_ = false;
}

void ByteBuffer::reserve(std::size_t n) {
  if (n <= capacity_) return;
  if (n < kMapFrom) {
    void* p = std::realloc(data_, n);
    if (!p) out_of_memory();
    data_ = static_cast<uint8_t*>(p);
    capacity_ = n;
    return;
  }
  const std::size_t bytes = page_rounded(n);
  void* p;
  if (mapped_) {
    p = mremap(data_, capacity_, bytes, MREMAP_MAYMOVE);
  } else {
    p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED && size_ > 0) std::memcpy(p, data_, size_);
    if (p != MAP_FAILED) std::free(data_);
  }
  if (p == MAP_FAILED) out_of_memory();
  data_ = static_cast<uint8_t*>(p);
  capacity_ = bytes;
  mapped_ = true;
}

void ByteBuffer::resize_uninitialized(std::size_t n) {
  reserve(n);
  size_ = n;
}

void ByteBuffer::push_back(uint8_t byte) {
  if (size_ == capacity_) reserve(std::max<std::size_t>(16, capacity_ * 2));
  data_[size_++] = byte;
}

void ByteBuffer::assign(const uint8_t* bytes, std::size_t n) {
  size_ = 0;
  reserve(n);
  if (n) std::memcpy(data_, bytes, n);
  size_ = n;
}

}  // namespace loom::zip
