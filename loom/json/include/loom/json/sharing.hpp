#pragma once
// Reading shared values that repeat in a text (run formats, paragraph marks) once.
//
// While a `SharingScope<T>` is open over a text (the reader of a block list opens one), every
// shared value read through `SharedByText<T>` is remembered with the text it was read from, and a
// later value of the same text shares the record instead of being read again: the same text
// always reads to the same record, so only time and memory change. Outside a scope, and from the
// in-memory sources, the value is read as `SharedCodec<T>` reads it. The few most recent texts are
// kept (documents repeat a handful of formats, mostly next to each other).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "loom/base/shared.hpp"
#include "loom/json/codec.hpp"

namespace loom::json {

namespace detail {
// Over text only: skips the value `in` stands before and gives its text; `at` is where it starts
// either way. False, with the reader back at `at`, where the value is not well formed.
bool sharing_span(In& in, std::size_t& at, std::string_view& text, bool& emulating);
// Puts the reader back before the value at `at` (to read it properly, with the errors of a read).
void sharing_back(In& in, std::size_t at, uint32_t depth);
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
    const uint32_t depth = detail::sharing_depth(in);
    std::size_t at = 0;
    std::string_view text;
    bool emulating = false;  // the flavour decides how floats convert
    if (detail::sharing_span(in, at, text, emulating)) {
      for (const Entry& e : recent_) {
        if (e.text.size() == text.size() && e.emulating == emulating && e.text == text) {
          v = e.value;
          return true;
        }
      }
      detail::sharing_back(in, at, depth);
    }
    T x{};
    if (!Codec<T>::read(in, x)) return false;
    v = std::move(x);
    recent_[next_] = Entry{detail::sharing_text(in, at), emulating, v};
    next_ = (next_ + 1) % Recent;
    return true;
  }

 private:
  struct Entry {
    std::string_view text;  // in the reader's input (empty: unused)
    bool emulating = false;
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
