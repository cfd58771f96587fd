#include "tokenizer.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace loom::xml::detail {

namespace {

// Bytes that may continue a tag name: ASCII name characters and every byte of a multi-byte
// sequence (names are checked as UTF-8 by the reader).
struct NameTable {
  bool start[256] = {};
  bool part[256] = {};
  constexpr NameTable() {
    for (int c = 0; c < 256; ++c) {
      bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      start[c] = letter || c == '_' || c == ':' || c >= 0x80;
      part[c] = start[c] || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }
  }
};
constexpr NameTable kName;

inline unsigned char byte_at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// Offset of the first '<' or '&' at or after `from`, or the size.
inline std::size_t find_markup(std::string_view s, std::size_t from) {
  const char* p = s.data() + from;
  const char* end = s.data() + s.size();
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i amp = _mm_set1_epi8('&');
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp)));
    if (mask) return static_cast<std::size_t>(p - s.data()) + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#else
  // Word at a time: a zero byte in (w ^ pattern) marks a match.
  constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    std::uint64_t a = w ^ (ones * '<'), b = w ^ (ones * '&');
    std::uint64_t hit = ((a - ones) & ~a & highs) | ((b - ones) & ~b & highs);
    if (hit) break;
    p += 8;
  }
#endif
  while (p < end && *p != '<' && *p != '&') ++p;
  return static_cast<std::size_t>(p - s.data());
}

// Offset of the first '>', '<', '"' or '\'' at or after `from`, or the size: the bytes that matter
// inside a tag.
inline std::size_t find_tag_byte(std::string_view s, std::size_t from) {
  const char* p = s.data() + from;
  const char* end = s.data() + s.size();
#if defined(__SSE2__)
  const __m128i gt = _mm_set1_epi8('>'), lt = _mm_set1_epi8('<'), dq = _mm_set1_epi8('"'), sq = _mm_set1_epi8('\'');
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, lt)),
                               _mm_or_si128(_mm_cmpeq_epi8(v, dq), _mm_cmpeq_epi8(v, sq)));
    int mask = _mm_movemask_epi8(hit);
    if (mask) return static_cast<std::size_t>(p - s.data()) + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && *p != '>' && *p != '<' && *p != '"' && *p != '\'') ++p;
  return static_cast<std::size_t>(p - s.data());
}

// Offset of the first byte at or after `from` that cannot continue a name (see NameTable), or the
// size. Sixteen bytes at a time: names are short, and a byte loop pays a mispredicted exit.
inline std::size_t skip_name(std::string_view s, std::size_t from) {
  const char* p = s.data() + from;
  const char* end = s.data() + s.size();
#if defined(__SSE2__)
  const __m128i fold = _mm_set1_epi8(0x20);
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i lower = _mm_or_si128(v, fold);
    __m128i alpha = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
    __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1)));
    __m128i high = _mm_cmplt_epi8(v, _mm_setzero_si128());  // 0x80 and above
    __m128i punct = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8(':'))),
                                 _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')), _mm_cmpeq_epi8(v, _mm_set1_epi8('-'))));
    unsigned part = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(alpha, digit), _mm_or_si128(high, punct))));
    if (part != 0xFFFF) return static_cast<std::size_t>(p - s.data()) + __builtin_ctz(~part);
    p += 16;
  }
#endif
  while (p < end && kName.part[static_cast<unsigned char>(*p)]) ++p;
  return static_cast<std::size_t>(p - s.data());
}

// Offset of the first `quote` at or after `from`, or npos.
inline std::size_t find_quote(std::string_view s, char quote, std::size_t from) {
  const char* p = s.data() + from;
  const char* end = s.data() + s.size();
#if defined(__SSE2__)
  const __m128i q = _mm_set1_epi8(quote);
  while (end - p >= 16) {
    int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), q));
    if (mask) return static_cast<std::size_t>(p - s.data()) + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && *p != quote) ++p;
  return p < end ? static_cast<std::size_t>(p - s.data()) : std::string_view::npos;
}

// Length of the reference name at `amp` ('&' at s[amp]) when "&name;" follows, else 0.
inline std::size_t reference_length(std::string_view s, std::size_t amp) {
  std::size_t k = amp + 1;
  while (k < s.size() && is_reference_char(byte_at(s, k))) ++k;
  if (k == amp + 1 || k >= s.size() || s[k] != ';') return 0;
  return k - amp - 1;
}

}  // namespace

void Tokenizer::fail(Token& t, std::size_t at, const char* message) {
  failed_ = true;
  error_offset_ = at;
  error_message_ = message;
  t.kind = TokenKind::Error;
  t.start = t.end = at;
}

Token Tokenizer::next() {
  // One token object filled in place (every path returns it), so that it is never copied.
  Token t;
  if (failed_) {
    fail(t, error_offset_, error_message_);
  } else if (pos_ >= text_.size()) {
    t.start = t.end = text_.size();
  } else if (text_[pos_] == '<') {
    markup(t);
  } else {
    text_run(t);
  }
  return t;
}

void Tokenizer::text_run(Token& t) {
  const std::size_t start = pos_;
  std::size_t i = pos_;
  while (true) {
    i = find_markup(text_, i);
    if (i >= text_.size() || text_[i] == '<') break;
    // '&': a reference ends the text; a bare ampersand is text unless strict.
    std::size_t len = reference_length(text_, i);
    if (len != 0) {
      if (i == start) {
        pos_ = i + len + 2;
        t.kind = TokenKind::Reference;
        t.name = text_.substr(i + 1, len);
        t.start = start;
        t.end = pos_;
        return;
      }
      break;
    }
    if (strict_) return fail(t, i, "an ampersand starts no reference");
    ++i;
  }
  pos_ = i;
  t.kind = TokenKind::Text;
  t.body = text_.substr(start, i - start);
  t.start = start;
  t.end = i;
  t.ascii = all_ascii(t.body.data(), t.body.size());
}

// The usual start tag (names of name characters, '=' right after the name, quoted values, white
// space between attributes) split in the same pass that finds its end. Anything else returns
// false and goes to the general scan, which reaches the same result on the usual form.
bool Tokenizer::split_start_tag(std::size_t body_start, Token& t) {
  const std::string_view s = text_;
  const std::size_t n = s.size();
  std::size_t j = body_start;
  std::size_t count = 0;
  while (true) {
    while (j < n && is_xml_space(byte_at(s, j))) ++j;
    if (j >= n) return false;
    const unsigned char b = byte_at(s, j);
    if (b == '>' || (b == '/' && j + 1 < n && s[j + 1] == '>')) {
      t.kind = b == '>' ? TokenKind::StartTag : TokenKind::EmptyTag;
      t.body = s.substr(body_start, j - body_start);
      t.split = true;
      split_count_ = count;
      pos_ = j + (b == '>' ? 1 : 2);
      return true;
    }
    if (count == kMaxSplit) return false;
    const std::size_t name_start = j;
    j = skip_name(s, j);
    if (j == name_start || j + 1 >= n || s[j] != '=') return false;
    const std::size_t name_stop = j++;
    const char quote = s[j];
    if (quote != '"' && quote != '\'') return false;
    const std::size_t close = find_quote(s, quote, j + 1);
    if (close == std::string_view::npos || close + 1 >= n) return false;
    const unsigned char after = byte_at(s, close + 1);
    if (!is_xml_space(after) && after != '>' && after != '/') return false;
    split_[count++] = {s.substr(name_start, name_stop - name_start), s.substr(j + 1, close - j - 1)};
    j = close + 1;
  }
}

void Tokenizer::markup(Token& t) {
  const std::string_view s = text_;
  const std::size_t n = s.size();
  const std::size_t start = pos_;
  t.start = start;
  if (start + 1 >= n) return fail(t, start, "the input ends inside a tag");
  unsigned char c = byte_at(s, start + 1);

  if (kName.start[c]) {  // start tag or empty-element tag
    std::size_t i = skip_name(s, start + 2);
    t.name = s.substr(start + 1, i - start - 1);
    if (i >= n) return fail(t, start, "the input ends inside a tag");
    unsigned char after = byte_at(s, i);
    if (!is_xml_space(after) && after != '/' && after != '>') return fail(t, i, "invalid character in a tag name");
    const std::size_t body_start = i;
    if (!strict_ && split_start_tag(body_start, t)) {
      t.end = pos_;
      t.ascii = all_ascii(s.data() + start, pos_ - start);
      return;
    }
    while (true) {
      i = find_tag_byte(s, i);
      if (i >= n) break;
      unsigned char b = byte_at(s, i);
      if (b == '>') break;
      if (b == '<') return fail(t, i, "a tag holds `<`");
      std::size_t q = find_byte(s, static_cast<char>(b), i + 1);
      if (q == std::string_view::npos) return fail(t, i, "an attribute value is not closed");
      i = q + 1;
    }
    if (i >= n) return fail(t, start, "the input ends inside a tag");
    std::size_t body_end = i;
    if (body_end > body_start && s[body_end - 1] == '/') {
      t.kind = TokenKind::EmptyTag;
      --body_end;
    } else {
      t.kind = TokenKind::StartTag;
    }
    t.body = s.substr(body_start, body_end - body_start);
    pos_ = i + 1;
    t.end = pos_;
    t.ascii = all_ascii(s.data() + start, pos_ - start);
    return;
  }

  if (c == '/') {  // end tag
    std::size_t close = find_byte(s, '>', start + 2);
    if (close == std::string_view::npos) return fail(t, start, "the input ends inside an end tag");
    std::size_t name_end = close;
    while (name_end > start + 2 && is_xml_space(byte_at(s, name_end - 1))) --name_end;
    if (name_end == start + 2) return fail(t, start, "an end tag has no name");
    if (!kName.start[byte_at(s, start + 2)]) return fail(t, start + 2, "invalid character in a tag name");
    t.kind = TokenKind::EndTag;
    t.name = s.substr(start + 2, name_end - start - 2);
    pos_ = close + 1;
    t.end = pos_;
    return;
  }

  if (c == '!') {
    std::string_view rest = s.substr(start);
    if (rest.starts_with("<!--")) {
      std::size_t e = s.find("-->", start + 4);
      if (e == std::string_view::npos) return fail(t, start, "the input ends inside a comment");
      t.kind = TokenKind::Comment;
      t.body = s.substr(start + 4, e - start - 4);
      pos_ = e + 3;
      t.end = pos_;
      return;
    }
    if (rest.starts_with("<![CDATA[")) {
      std::size_t e = s.find("]]>", start + 9);
      if (e == std::string_view::npos) return fail(t, start, "the input ends inside a CDATA section");
      t.kind = TokenKind::CData;
      t.body = s.substr(start + 9, e - start - 9);
      pos_ = e + 3;
      t.end = pos_;
      return;
    }
    if (rest.starts_with("<!DOCTYPE")) {
      // Up to the '>' outside quotes and outside the internal subset; comments inside the subset
      // may hold anything.
      std::size_t i = start + 9;
      int depth = 0;
      while (i < n) {
        char b = s[i];
        if (b == '"' || b == '\'') {
          const void* q = std::memchr(s.data() + i + 1, b, n - i - 1);
          if (!q) break;
          i = static_cast<std::size_t>(static_cast<const char*>(q) - s.data()) + 1;
          continue;
        }
        if (depth > 0 && b == '<' && s.substr(i).starts_with("<!--")) {
          std::size_t e = s.find("-->", i + 4);
          if (e == std::string_view::npos) break;
          i = e + 3;
          continue;
        }
        if (b == '[') ++depth;
        else if (b == ']' && depth > 0) --depth;
        else if (b == '>' && depth == 0) break;
        ++i;
      }
      if (i >= n) return fail(t, start, "the input ends inside a document type declaration");
      t.kind = TokenKind::Doctype;
      t.body = s.substr(start + 9, i - start - 9);
      pos_ = i + 1;
      t.end = pos_;
      return;
    }
    return fail(t, start, "`<!` starts no comment, CDATA section or document type declaration");
  }

  if (c == '?') {
    std::size_t i = start + 2;
    while (i < n && kName.part[byte_at(s, i)]) ++i;
    std::size_t target_length = i - start - 2;
    if (target_length == 0 || !kName.start[byte_at(s, start + 2)])
      return fail(t, start, "a processing instruction has no target");
    std::size_t e = s.find("?>", i);
    if (e == std::string_view::npos) return fail(t, start, "the input ends inside a processing instruction");
    t.body = s.substr(start + 2, e - start - 2);
    t.target_length = target_length;
    t.kind = t.body.substr(0, target_length) == "xml" ? TokenKind::Declaration : TokenKind::ProcessingInstruction;
    pos_ = e + 2;
    t.end = pos_;
    return;
  }

  return fail(t, start, "`<` starts no tag");
}

AttributeTokenizer::Step AttributeTokenizer::fail(const char* message, bool skip_to_space) {
  error_message_ = message;
  if (skip_to_space) {
    // Resume after the bad attribute: at the next white space outside quotes.
    std::size_t i = pos_;
    while (i < body_.size() && !is_xml_space(static_cast<unsigned char>(body_[i]))) {
      char b = body_[i];
      if (b == '"' || b == '\'') {
        std::size_t q = body_.find(b, i + 1);
        i = q == std::string_view::npos ? body_.size() : q + 1;
        continue;
      }
      ++i;
    }
    pos_ = i;
  }
  return Step::Error;
}

AttributeTokenizer::Step AttributeTokenizer::next(std::string_view& name, std::string_view& value) {
  const std::string_view s = body_;
  const std::size_t n = s.size();
  std::size_t i = pos_;
  while (i < n && is_xml_space(static_cast<unsigned char>(s[i]))) ++i;
  pos_ = i;
  if (i >= n) return Step::End;
  last_ = i;
  const std::size_t name_start = i;
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (is_xml_space(b) || b == '=' || b == '"' || b == '\'') break;
    ++i;
  }
  if (i == name_start) {
    pos_ = i + 1;
    return fail("an attribute has no name", true);
  }
  name = s.substr(name_start, i - name_start);
  while (i < n && is_xml_space(static_cast<unsigned char>(s[i]))) ++i;
  if (i >= n || s[i] != '=') {
    pos_ = i;
    return fail("an attribute has no value", false);
  }
  ++i;
  while (i < n && is_xml_space(static_cast<unsigned char>(s[i]))) ++i;
  if (i >= n || (s[i] != '"' && s[i] != '\'')) {
    pos_ = i;
    return fail("an attribute value is not quoted", true);
  }
  const char quote = s[i];
  std::size_t close = find_byte(s, quote, i + 1);
  if (close == std::string_view::npos) {
    pos_ = n;
    return fail("an attribute value is not closed", false);
  }
  value = s.substr(i + 1, close - i - 1);
  pos_ = close + 1;
  if (strict_) {
    if (value.find('<') != std::string_view::npos) return fail("an attribute value holds `<`", false);
    if (pos_ < n && !is_xml_space(static_cast<unsigned char>(s[pos_])))
      return fail("attributes are not separated by white space", false);
  }
  return Step::Attribute;
}

}  // namespace loom::xml::detail
