#include "loom/base/log.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using loom::log::Level;
using loom::log::LevelFilter;

// Installs a sink for the test's duration and puts back what was there.
struct Installed {
  std::vector<std::string> lines;
  loom::log::Sink previous_sink;
  LevelFilter previous_level;
  explicit Installed(LevelFilter level) {
    previous_sink = loom::log::set_sink([this](const loom::log::Record& r) {
      lines.push_back(std::to_string(static_cast<int>(r.level)) + " " + std::string(r.target) + " " + std::string(r.message));
    });
    previous_level = loom::log::set_max_level(level);
  }
  ~Installed() {
    loom::log::set_max_level(previous_level);
    loom::log::set_sink(std::move(previous_sink));
  }
};

TEST(BaseLog, NothingIsReceivedUntilASinkAndALevelAreInstalled) {
  EXPECT_EQ(loom::log::max_level(), LevelFilter::Off);
  EXPECT_FALSE(loom::log::enabled(Level::Error));
  loom::log::warn("t", "dropped");  // no sink: nothing happens

  // A level without a sink still receives nothing.
  const LevelFilter before = loom::log::set_max_level(LevelFilter::Trace);
  EXPECT_FALSE(loom::log::enabled(Level::Error));
  loom::log::set_max_level(before);
}

TEST(BaseLog, TheMaximumLevelFiltersRecords) {
  Installed sink(LevelFilter::Warn);
  EXPECT_TRUE(loom::log::enabled(Level::Warn));
  EXPECT_FALSE(loom::log::enabled(Level::Info));
  loom::log::error("loom_x::a", "one");
  loom::log::warn("loom_x::b", "two");
  loom::log::info("loom_x::c", "three");
  loom::log::debug("loom_x::d", "four");
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"1 loom_x::a one", "2 loom_x::b two"}));
}

TEST(BaseLog, ANestedSinkReplacesAndRestoresTheOuterOne) {
  Installed outer(LevelFilter::Trace);
  {
    Installed inner(LevelFilter::Error);
    loom::log::warn("t", "filtered by the inner level");
    loom::log::error("t", "inner");
    EXPECT_EQ(inner.lines, std::vector<std::string>{"1 t inner"});
  }
  loom::log::warn("t", "outer");
  EXPECT_EQ(outer.lines, std::vector<std::string>{"2 t outer"});
}

TEST(BaseLog, ASinkMayLogInTurn) {
  std::vector<std::string> seen;
  auto previous = loom::log::set_sink([&](const loom::log::Record& r) {
    seen.emplace_back(r.message);
    if (r.message == "first") loom::log::warn("t", "from the sink");
  });
  auto level = loom::log::set_max_level(LevelFilter::Warn);
  loom::log::warn("t", "first");
  loom::log::set_max_level(level);
  loom::log::set_sink(std::move(previous));
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "from the sink"}));
}

TEST(BaseLog, OnceClaimsAKeyForTheWholeProcessEvenWithoutASink) {
  loom::log::forget_once_keys();
  EXPECT_TRUE(loom::log::once("base-test-key"));
  EXPECT_FALSE(loom::log::once("base-test-key"));
  EXPECT_TRUE(loom::log::once("base-test-other"));

  loom::log::warn_once("base-test-warning", "t", "unheard");  // claimed, though nobody listens
  Installed sink(LevelFilter::Warn);
  loom::log::warn_once("base-test-warning", "t", "again");
  loom::log::warn_once("base-test-fresh", "t", "heard");
  loom::log::warn_once("base-test-fresh", "t", "heard twice");
  EXPECT_EQ(sink.lines, std::vector<std::string>{"2 t heard"});

  loom::log::forget_once_keys();
  EXPECT_TRUE(loom::log::once("base-test-key"));
}

TEST(BaseLog, ThreadsLogWhileTheSinkChanges) {
  std::atomic<int> received{0};
  auto counting = [&](const loom::log::Record&) { received.fetch_add(1, std::memory_order_relaxed); };
  auto previous = loom::log::set_sink(counting);
  auto level = loom::log::set_max_level(LevelFilter::Warn);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 2000; ++i) loom::log::warn("t", "m");
    });
  for (int i = 0; i < 200; ++i) loom::log::set_sink(counting);
  for (auto& t : threads) t.join();
  loom::log::set_max_level(level);
  loom::log::set_sink(std::move(previous));
  EXPECT_EQ(received.load(), 8000);
}

}  // namespace
