#pragma once
// The error of every fallible document operation.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "loom/base/result.hpp"

namespace penloom::doc {

// The story a position lies in: the body, or a part by id.
struct StoryRef {
  enum class Kind : uint8_t { Body, Part };
  Kind kind = Kind::Body;
  uint32_t id = 0;  // for a part

  static StoryRef body() { return {}; }
  static StoryRef part(uint32_t id) { return {Kind::Part, id}; }
  bool is_body() const { return kind == Kind::Body; }
  bool is_part() const { return kind == Kind::Part; }

  // "Body", or "Part(7)".
  std::string to_string() const;

  friend bool operator==(const StoryRef& a, const StoryRef& b) {
    return a.kind == b.kind && (a.kind == Kind::Body || a.id == b.id);
  }
  // The body first, then parts by ascending id.
  friend auto operator<=>(const StoryRef& a, const StoryRef& b) {
    if (a.kind != b.kind) return a.kind <=> b.kind;
    return a.kind == Kind::Body ? std::strong_ordering::equal : a.id <=> b.id;
  }
};

struct DocError {
  struct BadOffset {
    std::size_t offset;
  };
  struct NoParagraph {
    std::string path;  // as printed: indices joined by "/"
  };
  struct NoStory {
    StoryRef story;
  };
  struct Other {
    std::string text;
  };
  std::variant<BadOffset, NoParagraph, NoStory, Other> value;

  static DocError bad_offset(std::size_t off) { return {BadOffset{off}}; }
  static DocError no_paragraph(std::string path) { return {NoParagraph{std::move(path)}}; }
  static DocError no_story(StoryRef s) { return {NoStory{s}}; }
  static DocError other(std::string text) { return {Other{std::move(text)}}; }

  template <class T> bool is() const { return std::holds_alternative<T>(value); }
  std::string message() const;
};

template <class T> using DocResult = loom::Result<T, DocError>;

}  // namespace penloom::doc
