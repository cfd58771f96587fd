#include "loom/base/log.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>

namespace loom::log {

namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct State {
  std::mutex lock;  // guards `sink`, `max` and `keys`; never held while a sink runs
  std::shared_ptr<const Sink> sink;
  LevelFilter max = LevelFilter::Off;
  // The level that reaches a sink: Off while none is installed. Read without the lock, so that a
  // record nobody receives costs one atomic load.
  std::atomic<std::uint8_t> effective{0};
  std::unordered_set<std::string, TextHash, std::equal_to<>> keys;

  void update_effective() { effective.store(sink ? static_cast<std::uint8_t>(max) : 0, std::memory_order_release); }
};

State& state() {
  static State s;
  return s;
}

}  // namespace

Sink set_sink(Sink sink) {
  State& s = state();
  std::shared_ptr<const Sink> fresh = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
  std::shared_ptr<const Sink> previous;
  {
    std::lock_guard guard(s.lock);
    previous = std::exchange(s.sink, std::move(fresh));
    s.update_effective();
  }
  // A copy: a thread that took the old sink a moment ago may still be running it.
  return previous ? *previous : Sink();
}

LevelFilter set_max_level(LevelFilter level) {
  State& s = state();
  std::lock_guard guard(s.lock);
  const LevelFilter previous = std::exchange(s.max, level);
  s.update_effective();
  return previous;
}

LevelFilter max_level() {
  State& s = state();
  std::lock_guard guard(s.lock);
  return s.max;
}

bool enabled(Level level) {
  return static_cast<std::uint8_t>(level) <= state().effective.load(std::memory_order_acquire);
}

void write(Level level, std::string_view target, std::string_view message) {
  if (!enabled(level)) return;
  State& s = state();
  std::shared_ptr<const Sink> sink;
  {
    std::lock_guard guard(s.lock);
    if (static_cast<std::uint8_t>(level) > static_cast<std::uint8_t>(s.max)) return;
    sink = s.sink;
  }
  if (sink) (*sink)(Record{level, target, message});
}

bool once(std::string_view key) {
  State& s = state();
  std::lock_guard guard(s.lock);
  if (s.keys.find(key) != s.keys.end()) return false;
  s.keys.emplace(key);
  return true;
}

void warn_once(std::string_view key, std::string_view target, std::string_view message) {
  if (once(key)) warn(target, message);
}

void forget_once_keys() {
  State& s = state();
  std::lock_guard guard(s.lock);
  s.keys.clear();
}

}  // namespace loom::log
