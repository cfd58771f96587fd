#pragma once
// The process-wide pool of raster canvases. A canvas owns its recording and its rasterising
// workers, so renders borrow one and give it back: one primary canvas that rasterises with
// worker threads, and at most two spare single-threaded canvases for renders that overlap it.
// A large primary is let go once renders have become small again, bounding the memory kept
// between renders. The pool's lock is held only for its bookkeeping, never while drawing.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "penloom/render/canvas.hpp"

namespace penloom::render {

inline constexpr uint64_t SMALL_RENDER_LIMIT = 4'000'000;  // pixels
inline constexpr uint32_t SMALL_TAKES_BEFORE_RELEASE = 4;
inline constexpr size_t SPARE_CONTEXTS_KEPT = 2;

// Worker threads of the primary canvas for a machine with `processors` (0: unknown).
unsigned primary_worker_count(unsigned processors);

class ContextPool;

class PooledContext {
 public:
  PooledContext() = default;
  PooledContext(PooledContext&&) noexcept;
  PooledContext& operator=(PooledContext&&) noexcept;
  ~PooledContext();
  // Stops the program when the context was given back.
  RasterCanvas& canvas();
  bool holds() const { return canvas_ != nullptr; }
  bool primary() const { return primary_; }
  uint64_t size() const { return size_; }

 private:
  friend class ContextPool;
  std::unique_ptr<RasterCanvas> canvas_;
  ContextPool* pool_ = nullptr;
  uint64_t size_ = 0;
  bool primary_ = false;
};

class ContextPool {
 public:
  // `processors` as the platform reports it (0 when it cannot tell).
  explicit ContextPool(unsigned processors);
  static ContextPool& global();

  PooledContext take(uint16_t width, uint16_t height);
  void give_back(PooledContext& context);

  // Inspection for tests and diagnostics.
  bool has_primary() const;
  size_t spare_count() const;
  unsigned worker_count() const { return workers_; }

 private:
  friend class PooledContext;
  void abandon(PooledContext& context);

  mutable std::mutex mutex_;
  unsigned workers_;
  std::unique_ptr<RasterCanvas> primary_;
  bool primary_in_use_ = false;
  struct Spare {
    std::unique_ptr<RasterCanvas> canvas;
    uint64_t size;
  };
  std::vector<Spare> spares_;
  uint64_t largest_primary_request_ = 0;
  uint32_t small_streak_ = 0;
};

}  // namespace penloom::render
