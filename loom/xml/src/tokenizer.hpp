#pragma once
// The markup tokenizer: splits UTF-8 XML text held in memory into raw events. Every event is a
// set of slices into the text (no copies, no allocation) with its byte offsets; references are
// reported unresolved; nothing is decoded, compared or checked beyond the syntax of markup.
// Markup is found by scanning sixteen bytes at a time for '<' and '&'.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace loom::xml::detail {

enum class TokenKind : std::uint8_t {
  StartTag,               // name; body = the attribute bytes
  EmptyTag,               // name; body = the attribute bytes (without the '/')
  EndTag,                 // name, trailing white space removed
  Text,                   // body, without references
  CData,                  // body
  Comment,                // body
  Declaration,            // body (the XML declaration, never interpreted)
  ProcessingInstruction,  // body = everything between "<?" and "?>"; target_length
  Doctype,                // body = the declaration after "<!DOCTYPE"
  Reference,              // name = the text between '&' and ';'
  End,                    // end of input
  Error,                  // see Tokenizer::error_offset / error_message
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view name;
  std::string_view body;
  std::size_t target_length = 0;
  std::size_t start = 0;  // offset of the event's first byte
  std::size_t end = 0;    // offset just after it
  bool ascii = false;     // tags and text: every byte of the event is ASCII
  bool split = false;     // start tags: the attributes are in Tokenizer::split_attributes()
};

// One attribute of a start tag split while the tag was scanned: raw name and raw value.
struct SplitAttribute {
  std::string_view name;
  std::string_view value;
};

class Tokenizer {
 public:
  // `strict`: a '&' that starts no reference is a syntax error instead of text.
  Tokenizer(std::string_view text, bool strict) : text_(text), strict_(strict) {}

  Token next();
  std::size_t offset() const { return pos_; }
  std::size_t error_offset() const { return error_offset_; }
  const char* error_message() const { return error_message_; }
  std::string_view text() const { return text_; }
  // The attributes of the last start tag whose token says `split`.
  const SplitAttribute* split_attributes() const { return split_; }
  std::size_t split_count() const { return split_count_; }

 private:
  // Tags with more attributes than this take the general path.
  static constexpr std::size_t kMaxSplit = 32;

  void fail(Token& t, std::size_t at, const char* message);
  bool split_start_tag(std::size_t body_start, Token& t);
  void markup(Token& t);
  void text_run(Token& t);

  std::string_view text_;
  std::size_t pos_ = 0;
  bool strict_ = false;
  bool failed_ = false;
  std::size_t error_offset_ = 0;
  const char* error_message_ = "";
  SplitAttribute split_[kMaxSplit];
  std::size_t split_count_ = 0;
};

// The attributes of one start tag, from the body the tokenizer gave. After a syntax error it
// resumes at the next white space, so a lenient reader can skip the bad attribute.
class AttributeTokenizer {
 public:
  AttributeTokenizer(std::string_view body, bool strict) : body_(body), strict_(strict) {}

  enum class Step : std::uint8_t { Attribute, Error, End };
  // On Attribute: `name` and the raw `value` (between the quotes). On Error: error_message().
  Step next(std::string_view& name, std::string_view& value);
  const char* error_message() const { return error_message_; }
  // Offset within the body of the last attribute's name.
  std::size_t last_offset() const { return last_; }

 private:
  Step fail(const char* message, bool skip_to_space);

  std::string_view body_;
  std::size_t pos_ = 0;
  std::size_t last_ = 0;
  bool strict_ = false;
  const char* error_message_ = "";
};

// Offset of the first `c` at or after `from`, or npos. Quoted values and names are short, where a
// plain loop beats memchr's set-up; long runs still go to memchr.
inline std::size_t find_byte(std::string_view s, char c, std::size_t from) {
  const std::size_t n = s.size();
  const std::size_t stop = from + 32 < n ? from + 32 : n;
  for (std::size_t i = from; i < stop; ++i)
    if (s[i] == c) return i;
  if (stop == n) return std::string_view::npos;
  const void* p = __builtin_memchr(s.data() + stop, c, n - stop);
  return p ? static_cast<std::size_t>(static_cast<const char*>(p) - s.data()) : std::string_view::npos;
}

// Whether every byte is ASCII, eight bytes at a time.
inline bool all_ascii(const char* p, std::size_t n) {
  std::uint64_t acc = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    __builtin_memcpy(&w, p + i, 8);
    acc |= w;
  }
  for (; i < n; ++i) acc |= static_cast<unsigned char>(p[i]);
  return (acc & 0x8080808080808080ULL) == 0;
}

// Byte classes shared by the scanners.
inline bool is_xml_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool is_reference_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#' || c == '-' ||
         c == '.' || c == ':' || c == '_';
}

}  // namespace loom::xml::detail
