#include "penloom/render/context_pool.hpp"

#include <algorithm>
#include <thread>

#include "loom/base/panic.hpp"

namespace penloom::render {

unsigned primary_worker_count(unsigned n) {
  if (n == 0) return 2;
  if (n == 1) return 1;
  return std::min(n - 1, 8u);
}

PooledContext::PooledContext(PooledContext&& o) noexcept
    : canvas_(std::move(o.canvas_)), pool_(o.pool_), size_(o.size_), primary_(o.primary_) {
  o.pool_ = nullptr;
}

PooledContext& PooledContext::operator=(PooledContext&& o) noexcept {
  if (this != &o) {
    if (pool_ && canvas_) pool_->abandon(*this);
    canvas_ = std::move(o.canvas_);
    pool_ = o.pool_;
    size_ = o.size_;
    primary_ = o.primary_;
    o.pool_ = nullptr;
  }
  return *this;
}

PooledContext::~PooledContext() {
  if (pool_ && canvas_) pool_->abandon(*this);
}

RasterCanvas& PooledContext::canvas() {
  if (!canvas_) loom::panic("PooledContext accessed after give_back");
  return *canvas_;
}

ContextPool::ContextPool(unsigned processors) : workers_(primary_worker_count(processors)) {}

ContextPool& ContextPool::global() {
  static ContextPool pool(std::thread::hardware_concurrency());
  return pool;
}

PooledContext ContextPool::take(uint16_t width, uint16_t height) {
  PooledContext out;
  out.pool_ = this;
  uint64_t size = uint64_t(width) * height;
  std::unique_ptr<RasterCanvas> reuse;
  {
    std::lock_guard lock(mutex_);
    if (!primary_in_use_) {
      primary_in_use_ = true;
      largest_primary_request_ = std::max(largest_primary_request_, size);
      if (size > SMALL_RENDER_LIMIT)
        small_streak_ = 0;
      else if (small_streak_ != UINT32_MAX)
        ++small_streak_;
      reuse = std::move(primary_);
      out.primary_ = true;
      out.size_ = size;
    } else {
      out.size_ = size;
      if (!spares_.empty()) {
        reuse = std::move(spares_.back().canvas);
        out.size_ = std::max(size, spares_.back().size);
        spares_.pop_back();
      }
    }
  }
  if (reuse) {
    reuse->reset(width, height);
    out.canvas_ = std::move(reuse);
  } else {
    out.canvas_ = std::make_unique<RasterCanvas>(width, height, out.primary_ ? workers_ : 0);
  }
  return out;
}

void ContextPool::give_back(PooledContext& context) {
  std::unique_ptr<RasterCanvas> canvas = std::move(context.canvas_);
  if (!canvas) return;
  std::unique_ptr<RasterCanvas> discard;
  {
    std::lock_guard lock(mutex_);
    if (context.primary_) {
      primary_in_use_ = false;
      if (primary_) {
        discard = std::move(canvas);
      } else if (largest_primary_request_ <= SMALL_RENDER_LIMIT || small_streak_ < SMALL_TAKES_BEFORE_RELEASE) {
        primary_ = std::move(canvas);
      } else {
        largest_primary_request_ = 0;
        small_streak_ = 0;
        discard = std::move(canvas);
      }
    } else if (context.size_ <= SMALL_RENDER_LIMIT && spares_.size() < SPARE_CONTEXTS_KEPT) {
      spares_.push_back({std::move(canvas), context.size_});
    } else {
      discard = std::move(canvas);
    }
  }
  // `discard` is destroyed here, outside the lock.
}

void ContextPool::abandon(PooledContext& context) {
  if (context.primary_) {
    std::lock_guard lock(mutex_);
    primary_in_use_ = false;
    largest_primary_request_ = 0;
    small_streak_ = 0;
  }
  context.canvas_.reset();
}

bool ContextPool::has_primary() const {
  std::lock_guard lock(mutex_);
  return primary_ != nullptr;
}

size_t ContextPool::spare_count() const {
  std::lock_guard lock(mutex_);
  return spares_.size();
}

}  // namespace penloom::render
