#pragma once
// The process-wide diagnostic log: every warning and log record of every component goes here,
// as a level, a target naming the module ("loom_opc::read") and a message. No component prints.
//
// The program decides what becomes of records by installing a sink and a maximum level; with no
// sink, or a record more detailed than the maximum, the record is dropped. Until one is installed
// the maximum is Off, so a component asks `enabled(level)` before it builds a costly message.
//
// Guarantees: the sink is called outside any lock of this module (it may log in turn, and
// several threads may call it at once, so it must be safe to call concurrently); installing or
// removing a sink is safe while other threads log. A record written after `set_sink` returns
// goes to the new sink.
//
// Once per process: some warnings are given only the first time their cause is met. `once(key)`
// answers true for the first claim of a key in the process and false ever after, whether or not
// a sink would have shown the record, so a warning dropped while nothing listened stays given.

#include <cstdint>
#include <functional>
#include <string_view>

namespace loom::log {

enum class Level : std::uint8_t { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// The most detailed level a sink receives.
enum class LevelFilter : std::uint8_t { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

struct Record {
  Level level = Level::Warn;
  std::string_view target;
  std::string_view message;
};

using Sink = std::function<void(const Record&)>;

// Installs the sink (an empty function removes it) and returns the previous one.
Sink set_sink(Sink sink);
// Sets the most detailed level passed to the sink and returns the previous one.
LevelFilter set_max_level(LevelFilter level);
LevelFilter max_level();

// Whether a record of this level would reach a sink now.
bool enabled(Level level);

// Hands the record to the sink when `enabled(level)`.
void write(Level level, std::string_view target, std::string_view message);

inline void error(std::string_view target, std::string_view message) { write(Level::Error, target, message); }
inline void warn(std::string_view target, std::string_view message) { write(Level::Warn, target, message); }
inline void info(std::string_view target, std::string_view message) { write(Level::Info, target, message); }
inline void debug(std::string_view target, std::string_view message) { write(Level::Debug, target, message); }

// True the first time `key` is claimed in this process, false after.
bool once(std::string_view key);
// A warning given once per process under `key`.
void warn_once(std::string_view key, std::string_view target, std::string_view message);

// Forgets every claimed key, so that a test can see a once-per-process warning again.
void forget_once_keys();

}  // namespace loom::log
