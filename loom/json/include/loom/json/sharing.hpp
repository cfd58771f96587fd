#pragma once
// Reading shared values that repeat in a text (run formats, paragraph marks) once.
//
// While a `SharingScope<T>` is open over a text (the reader of a block list opens one), every
// shared value read through `SharedByText<T>` is remembered with the text it was read from, and a
// later value of the same text shares the record instead of being read again: the same text
// always reads to the same record, so only time and memory change. Outside a scope, and from the
// in-memory sources, the value is read as `SharedCodec<T>` reads it. The few most recent texts are
// kept (documents repeat a handful of formats, mostly next to each other). A kept text is an
// object, array or string, whose own bytes say where it ends: the input that starts with the same
// bytes holds the same value there, so a repeat is recognised without scanning it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "loom/base/shared.hpp"
#include "loom/json/codec.hpp"

namespace loom::json {

namespace detail {
// Over text only: skips whitespace and gives the input from the value's start `at` to the end.
std::string_view sharing_rest(In& in, std::size_t& at, bool& emulating);
// Moves the reader past a value known to end at `to`, its nesting budget as it was.
void sharing_skip_to(In& in, std::size_t to, uint32_t depth);
// The deepest nesting of containers in a well-formed value's text.
uint32_t sharing_nesting(std::string_view text);
uint32_t sharing_depth(In& in);
// The text read since `at`.
std::string_view sharing_text(In& in, std::size_t at);
const void* sharing_source(const In& in);  // the text's identity, or null for in-memory sources
}  // namespace detail

template <class T, std::size_t Recent = 8> class SharingScope {
 public:
  // Active for the outermost scope opened over `in`'s text; nested scopes use the outer one.
  explicit SharingScope(const In& in) : outer_(current_) {
    const void* source = detail::sharing_source(in);
    if (source && !(outer_ && outer_->source_ == source)) {
      source_ = source;
      current_ = this;
    }
  }
  ~SharingScope() {
    if (current_ == this) current_ = outer_;
  }
  SharingScope(const SharingScope&) = delete;
  SharingScope& operator=(const SharingScope&) = delete;

  // The scope that covers `in`, or null.
  static SharingScope* over(const In& in) {
    SharingScope* s = current_;
    return s && detail::sharing_source(in) == s->source_ ? s : nullptr;
  }

  bool read(In& in, loom::Shared<T>& v) {
    const uint32_t depth = detail::sharing_depth(in);  // the nesting budget left
    std::size_t at = 0;
    bool emulating = false;  // the flavour decides how floats convert
    const std::string_view rest = detail::sharing_rest(in, at, emulating);
    for (const Entry& e : recent_) {
      // Reading it needs a nesting budget above its depth: where the budget is short, the value
      // is read for the error.
      if (!e.text.empty() && e.emulating == emulating && e.nesting < depth && rest.starts_with(e.text)) {
        detail::sharing_skip_to(in, at + e.text.size(), depth);
        v = e.value;
        return true;
      }
    }
    T x{};
    if (!Codec<T>::read(in, x)) return false;
    v = std::move(x);
    const std::string_view text = detail::sharing_text(in, at);
    if (!text.empty() && (text.front() == '{' || text.front() == '[' || text.front() == '"')) {
      recent_[next_] = Entry{text, emulating, detail::sharing_nesting(text), v};
      next_ = (next_ + 1) % Recent;
    }
    return true;
  }

 private:
  struct Entry {
    std::string_view text;  // in the reader's input (empty: unused)
    bool emulating = false;
    uint32_t nesting = 0;
    loom::Shared<T> value;
  };

  static thread_local SharingScope* current_;
  SharingScope* outer_;
  const void* source_ = nullptr;
  std::array<Entry, Recent> recent_{};
  std::size_t next_ = 0;
};
template <class T, std::size_t Recent> thread_local SharingScope<T, Recent>* SharingScope<T, Recent>::current_ = nullptr;

// Writing shared values that repeat (run formats, paragraph marks) once.
//
// While a `SharedTextScope<T>` is open (the writer of a block list opens one), the compact text
// of the few most recently written shared records is kept, and a record written again is copied
// from it. Entries hold their record, so a kept address never names another value: a holder that
// edits a kept record copies it first. The pretty text and the tree are written as usual.
template <class T, std::size_t Recent = 8> class SharedTextScope {
 public:
  SharedTextScope() : outer_(current_) {
    if (!outer_) current_ = this;
  }
  ~SharedTextScope() {
    if (current_ == this) current_ = outer_;
  }
  SharedTextScope(const SharedTextScope&) = delete;
  SharedTextScope& operator=(const SharedTextScope&) = delete;

  static SharedTextScope* active() { return current_; }

  void write(Writer& w, const loom::Shared<T>& v) {
    for (const Entry& e : recent_) {
      if (e.used && ptr_eq(e.value, v)) {
        w.compact_value(e.text);
        return;
      }
    }
    Entry& e = recent_[next_];
    next_ = (next_ + 1) % Recent;
    e.text.clear();
    Writer text = Writer::compact(e.text);
    Codec<T>::write(text, *v);
    e.value = v;
    e.used = true;
    w.compact_value(e.text);
  }

 private:
  struct Entry {
    loom::Shared<T> value;
    std::string text;
    bool used = false;
  };

  static thread_local SharedTextScope* current_;
  SharedTextScope* outer_;
  std::array<Entry, Recent> recent_{};
  std::size_t next_ = 0;
};
template <class T, std::size_t Recent> thread_local SharedTextScope<T, Recent>* SharedTextScope<T, Recent>::current_ = nullptr;

// The codec of a shared value that the open sharing scope, if any, reads once per text, and the
// open text scope, if any, writes once per record.
template <class T> struct SharedByText {
  static bool read(In& in, loom::Shared<T>& v) {
    if (auto* scope = SharingScope<T>::over(in)) return scope->read(in, v);
    return SharedCodec<T>::read(in, v);
  }
  static void write(Writer& w, const loom::Shared<T>& v) {
    if (auto* scope = SharedTextScope<T>::active(); scope && w.takes_compact_text()) return scope->write(w, v);
    SharedCodec<T>::write(w, v);
  }
};

}  // namespace loom::json
