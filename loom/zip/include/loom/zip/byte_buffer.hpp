#pragma once
// ByteBuffer: the bytes of one decompressed entry.
//
// Entries are read into buffers that start small and grow with the data actually produced, never
// with the size an archive declares. With a std::vector each doubling copies what was read and
// touches fresh memory, which made reading a large part about half as fast as inflating it into
// a buffer of the right size. Here large buffers live in their own memory mappings and grow by
// remapping: nothing is copied, nothing is zero-filled, and each page is touched once.
// Small buffers use the ordinary heap.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace loom::zip {

class ByteBuffer {
 public:
  ByteBuffer() noexcept = default;
  explicit ByteBuffer(std::span<const uint8_t> bytes);
  ByteBuffer(const ByteBuffer& other);
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer other) noexcept;
  ~ByteBuffer();

  const uint8_t* data() const noexcept { return data_; }
  uint8_t* data() noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return size_ == 0; }
  const uint8_t* begin() const noexcept { return data_; }
  const uint8_t* end() const noexcept { return data_ + size_; }
  uint8_t operator[](std::size_t i) const noexcept { return data_[i]; }
  std::span<const uint8_t> span() const noexcept { return {data_, size_}; }
  operator std::span<const uint8_t>() const noexcept { return span(); }
  std::string_view text() const noexcept { return {reinterpret_cast<const char*>(data_), size_}; }
  std::vector<uint8_t> to_vector() const { return std::vector<uint8_t>(begin(), end()); }

  // Capacity of at least `n`, contents kept.
  void reserve(std::size_t n);
  // Size `n`; bytes past the old size are left unset.
  void resize_uninitialized(std::size_t n);
  void push_back(uint8_t byte);
  void assign(const uint8_t* bytes, std::size_t n);
  void clear() noexcept { size_ = 0; }
  void swap(ByteBuffer& other) noexcept;

  friend bool operator==(const ByteBuffer& a, const ByteBuffer& b) noexcept { return a.text() == b.text(); }
  friend bool operator==(const ByteBuffer& a, const std::vector<uint8_t>& b) noexcept {
    return a.text() == std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
  }

 private:
  void release() noexcept;
  uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool mapped_ = false;
};

}  // namespace loom::zip
