// The pull reader over JSON text.
#include "loom/json/reader.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "loom/base/utf8.hpp"
#include "loom/json/value.hpp"

namespace loom::json {

std::string_view syntax_text(Syntax s) {
  switch (s) {
    case Syntax::eof_list: return "EOF while parsing a list";
    case Syntax::eof_object: return "EOF while parsing an object";
    case Syntax::eof_string: return "EOF while parsing a string";
    case Syntax::eof_value: return "EOF while parsing a value";
    case Syntax::expected_colon: return "expected `:`";
    case Syntax::expected_list_comma_or_end: return "expected `,` or `]`";
    case Syntax::expected_object_comma_or_end: return "expected `,` or `}`";
    case Syntax::expected_ident: return "expected ident";
    case Syntax::expected_value: return "expected value";
    case Syntax::expected_quote: return "expected `\"`";
    case Syntax::invalid_escape: return "invalid escape";
    case Syntax::invalid_number: return "invalid number";
    case Syntax::number_out_of_range: return "number out of range";
    case Syntax::invalid_unicode: return "invalid unicode code point";
    case Syntax::control_character: return "control character (\\u0000-\\u001F) found while parsing a string";
    case Syntax::key_must_be_string: return "key must be a string";
    case Syntax::key_not_number: return "invalid value: expected key to be a number in quotes";
    case Syntax::lone_surrogate: return "lone leading surrogate in hex escape";
    case Syntax::trailing_comma: return "trailing comma";
    case Syntax::trailing_characters: return "trailing characters";
    case Syntax::unexpected_end_of_hex: return "unexpected end of hex escape";
    case Syntax::recursion_limit: return "recursion limit exceeded";
  }
  return "";
}

Found Number::found() const {
  switch (kind) {
    case Kind::unsigned_: return Found::unsigned_int(u);
    case Kind::signed_: return Found::signed_int(i);
    case Kind::floating: return Found::floating(f);
  }
  return Found::null();
}

namespace {

// Bytes that stop the fast string scan: quote, backslash, controls, and non-ASCII (for the
// UTF-8 check). 1 = stop.
constexpr auto kStringStop = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 1;
  t['"'] = 1;
  t['\\'] = 1;
  for (int c = 0x80; c < 0x100; ++c) t[c] = 2;
  return t;
}();

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

inline uint64_t load8(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
// True when none of the eight bytes is a quote, a backslash or a control character.
inline bool plain8(uint64_t w) {
  uint64_t q = w ^ (kOnes * '"');
  uint64_t b = w ^ (kOnes * '\\');
  uint64_t stop = ((q - kOnes) & ~q) | ((b - kOnes) & ~b) | ((w - kOnes * 0x20) & ~w);
  return (stop & kHighs) == 0;
}

// Advances `p` over bytes that need no attention inside a string (no quote, backslash or control
// character), or-ing the bytes passed into `seen`. Stops at such a byte or near the end.
inline const unsigned char* scan_plain(const unsigned char* p, const unsigned char* end, uint64_t& seen) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i slash = _mm_set1_epi8('\\');
  const __m128i ctl = _mm_set1_epi8(0x1F);
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, slash)),
                                _mm_cmpeq_epi8(_mm_min_epu8(v, ctl), v));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
    unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (mask != 0) {
      unsigned before = mask & (0u - mask);  // lowest stop bit
      if (high & (before - 1)) seen |= kHighs;
      return p + __builtin_ctz(mask);
    }
    if (high) seen |= kHighs;
    p += 16;
  }
#endif
  while (end - p >= 8) {
    uint64_t w = load8(p);
    if (!plain8(w)) break;
    seen |= w;
    p += 8;
  }
  return p;
}

// UTF-8 validity (no overlongs, no surrogates, nothing above U+10FFFF), with an ASCII fast path.
bool valid_utf8(std::string_view sv) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(sv.data());
  const unsigned char* e = p + sv.size();
  while (p < e) {
    if (e - p >= 8 && (load8(p) & kHighs) == 0) {
      p += 8;
      continue;
    }
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    auto cont = [&](std::ptrdiff_t i, unsigned char lo, unsigned char hi) {
      return p + i < e && p[i] >= lo && p[i] <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF) {
      if (!cont(1, 0x80, 0xBF)) return false;
      p += 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
      if (!cont(1, lo, hi) || !cont(2, 0x80, 0xBF)) return false;
      p += 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
      if (!cont(1, lo, hi) || !cont(2, 0x80, 0xBF) || !cont(3, 0x80, 0xBF)) return false;
      p += 4;
    } else {
      return false;
    }
  }
  return true;
}

int hex_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether an out-of-range decimal is too large (true) or too small (false): the decimal
// exponent of its first significant digit decides.
bool decimal_is_large(const char* s, const char* e) {
  if (s < e && *s == '-') ++s;
  int64_t lead = 0;  // exponent of the first significant digit, before the written exponent
  bool found = false;
  const char* p = s;
  int64_t int_digits = 0;
  while (p < e && *p >= '0' && *p <= '9') {
    if (found || *p != '0') {
      if (!found) found = true;
      ++int_digits;
    }
    ++p;
  }
  if (found) {
    lead = int_digits - 1;
  } else if (p < e && *p == '.') {
    ++p;
    int64_t zeros = 0;
    while (p < e && *p == '0') {
      ++zeros;
      ++p;
    }
    if (p < e && *p >= '1' && *p <= '9') {
      found = true;
      lead = -(zeros + 1);
    }
  }
  while (p < e && *p != 'e' && *p != 'E') ++p;
  int64_t ex = 0;
  if (p < e) {
    ++p;
    bool neg = false;
    if (*p == '-' || *p == '+') neg = *p++ == '-';
    while (p < e) {
      if (ex < 1000000000) ex = ex * 10 + (*p - '0');
      ++p;
    }
    if (neg) ex = -ex;
  }
  return found && lead + ex >= 0;
}

}  // namespace

void Reader::position_at(std::size_t index, Error& e) const {
  std::size_t size = static_cast<std::size_t>(end_ - begin_);
  if (index > size) index = size;
  if (index < mark_line_start_) {  // on an earlier line: count again from the start
    mark_index_ = mark_line_start_ = 0;
    mark_line_ = 1;
  }
  // Forward from the last position counted; an index behind it on the same line needs nothing.
  for (std::size_t i = mark_index_; i < index; ++i) {
    if (begin_[i] == '\n') {
      ++mark_line_;
      mark_line_start_ = i + 1;
    }
  }
  if (index > mark_index_) mark_index_ = index;
  e.line = mark_line_;
  e.column = static_cast<uint32_t>(index - mark_line_start_);
}

bool Reader::fail_at(Syntax s, std::size_t index) {
  err_ = Error{std::string(syntax_text(s)), {}, 0, 0};
  err_at_ = index;
  return false;
}
bool Reader::fail_peek(Syntax s) { return fail_at(s, offset() + 1); }
bool Reader::fail_here(Syntax s) { return fail_at(s, offset()); }
bool Reader::fail_text(std::string text) {
  err_ = Error{std::move(text), {}, 0, 0};
  err_at_ = kUnplaced;
  return false;
}
void Reader::fix_position() {
  if (err_at_ == kUnplaced && !err_.positioned()) err_at_ = offset();
}

bool Reader::enter() {
  if (depth_ <= 1) return fail_peek(Syntax::recursion_limit);
  --depth_;
  return true;
}

bool Reader::literal(std::string_view rest) {
  ++p_;
  for (char want : rest) {
    if (p_ == end_) return fail_here(Syntax::eof_value);
    if (*p_++ != static_cast<unsigned char>(want)) return fail_here(Syntax::expected_ident);
  }
  return true;
}

// ---- strings

bool Reader::string(std::string_view& out) {
  const unsigned char* start = ++p_;
  // (Keys compare by their first word only where the word's byte order matches key_head.)
  head_ok_ = std::endian::native == std::endian::little && end_ - start >= 8;
  if (head_ok_) head_ = load8(start);
  uint64_t seen = 0;  // the bytes passed, or-ed together: their high bits tell of non-ASCII text
  p_ = scan_plain(p_, end_, seen);
  while (p_ < end_ && kStringStop[*p_] != 1) seen |= *p_++;
  if (p_ == end_) return fail_here(Syntax::eof_string);
  unsigned char c = *p_;
  if (c == '\\') {
    head_ok_ = false;
    return string_slow(start, out);
  }
  if (c != '"') {
    ++p_;
    return fail_here(Syntax::control_character);
  }
  out = std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start));
  ++p_;
  if (out.size() < 8) head_ &= out.empty() ? 0 : ~uint64_t{0} >> (64 - 8 * out.size());
  if ((seen & kHighs) != 0 && !valid_utf8(out)) return fail_here(Syntax::invalid_unicode);
  return true;
}

bool Reader::hex4(uint32_t& out) {
  out = 0;
  for (int i = 0; i < 4; ++i) {
    if (p_ == end_) return fail_here(Syntax::eof_string);
    int d = hex_digit(*p_++);
    if (d < 0) return fail_here(Syntax::invalid_escape);
    out = out * 16 + static_cast<uint32_t>(d);
  }
  return true;
}

bool Reader::unicode_escape() {
  uint32_t n = 0;
  if (!hex4(n)) return false;
  if (n >= 0xDC00 && n <= 0xDFFF) return fail_here(Syntax::lone_surrogate);
  if (n >= 0xD800 && n <= 0xDBFF) {
    if (p_ == end_) return fail_here(Syntax::eof_string);
    if (*p_++ != '\\') return fail_here(Syntax::unexpected_end_of_hex);
    if (p_ == end_) return fail_here(Syntax::eof_string);
    if (*p_++ != 'u') return fail_here(Syntax::unexpected_end_of_hex);
    uint32_t n2 = 0;
    if (!hex4(n2)) return false;
    if (n2 < 0xDC00 || n2 > 0xDFFF) return fail_here(Syntax::lone_surrogate);
    n = (((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000;
  }
  utf8::append(scratch_, static_cast<char32_t>(n));
  return true;
}

bool Reader::string_slow(const unsigned char* start, std::string_view& out) {
  scratch_.assign(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start));
  for (;;) {
    const unsigned char* run = p_;
    uint64_t seen = 0;
    p_ = scan_plain(p_, end_, seen);
    while (p_ < end_ && kStringStop[*p_] != 1) ++p_;
    scratch_.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
    if (p_ == end_) return fail_here(Syntax::eof_string);
    unsigned char c = *p_++;
    if (c == '"') break;
    if (c != '\\') return fail_here(Syntax::control_character);
    if (p_ == end_) return fail_here(Syntax::eof_string);
    unsigned char e = *p_++;
    switch (e) {
      case '"': scratch_ += '"'; break;
      case '\\': scratch_ += '\\'; break;
      case '/': scratch_ += '/'; break;
      case 'b': scratch_ += '\b'; break;
      case 'f': scratch_ += '\f'; break;
      case 'n': scratch_ += '\n'; break;
      case 'r': scratch_ += '\r'; break;
      case 't': scratch_ += '\t'; break;
      case 'u':
        if (!unicode_escape()) return false;
        break;
      default: return fail_here(Syntax::invalid_escape);
    }
  }
  out = scratch_;
  if (!valid_utf8(out)) return fail_here(Syntax::invalid_unicode);
  return true;
}

bool Reader::skip_string() {
  ++p_;
  for (;;) {
    uint64_t seen = 0;
    p_ = scan_plain(p_, end_, seen);
    while (p_ < end_ && kStringStop[*p_] != 1) ++p_;
    if (p_ == end_) return fail_here(Syntax::eof_string);
    unsigned char c = *p_++;
    if (c == '"') return true;
    if (c != '\\') return fail_here(Syntax::control_character);
    if (p_ == end_) return fail_here(Syntax::eof_string);
    switch (*p_++) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
      case 'u': {
        uint32_t n = 0;
        if (!hex4(n)) return false;
        break;
      }
      default: return fail_here(Syntax::invalid_escape);
    }
  }
}

// ---- numbers

bool Reader::number(Number& out, bool single) {
  const unsigned char* start = p_;
  bool neg = false;
  if (*p_ == '-') {
    neg = true;
    ++p_;
    if (p_ == end_) return fail_here(Syntax::eof_value);
  }
  uint64_t sig = 0;
  bool overflow = false;
  unsigned char c = *p_;
  if (c == '0') {
    ++p_;
    if (p_ < end_ && *p_ >= '0' && *p_ <= '9') return fail_peek(Syntax::invalid_number);
  } else if (c >= '1' && c <= '9') {
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
      uint64_t d = *p_ - '0';
      if (sig > (UINT64_MAX - d) / 10) overflow = true;
      else sig = sig * 10 + d;
      ++p_;
    }
  } else {
    ++p_;
    return fail_here(Syntax::invalid_number);
  }
  bool is_float = false;
  // For the exact fast path: all digits as one integer, and the power of ten to apply.
  uint64_t mant = sig;
  int digits_ok = !overflow;
  int scale = 0;
  if (p_ < end_ && *p_ == '.') {
    is_float = true;
    ++p_;
    if (p_ == end_) return fail_peek(Syntax::eof_value);
    if (!(*p_ >= '0' && *p_ <= '9')) return fail_peek(Syntax::invalid_number);
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
      if (mant < (uint64_t{1} << 53) / 10) {
        mant = mant * 10 + static_cast<uint64_t>(*p_ - '0');
        --scale;
      } else {
        digits_ok = false;
      }
      ++p_;
    }
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    is_float = true;
    ++p_;
    bool eneg = false;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) eneg = *p_++ == '-';
    if (p_ == end_) return fail_here(Syntax::eof_value);
    if (!(*p_ >= '0' && *p_ <= '9')) {
      ++p_;
      return fail_here(Syntax::invalid_number);
    }
    int ex = 0;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
      if (ex < 100000) ex = ex * 10 + (*p_ - '0');
      ++p_;
    }
    scale += eneg ? -ex : ex;
  }
  if (is_float && digits_ok) {
    // Exact fast path: the digits and the power of ten are both exact at the width, so one
    // multiplication or division rounds once, as the full conversion would.
    static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (single) {
      if (mant <= (uint64_t{1} << 24) && scale >= -10 && scale <= 10) {
        float f = static_cast<float>(mant);
        float p10 = static_cast<float>(kPow10[scale < 0 ? -scale : scale]);
        f = scale < 0 ? f / p10 : f * p10;
        out.kind = Number::Kind::floating;
        out.f = neg ? -f : f;
        return true;
      }
    } else if (mant <= (uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
      double d = static_cast<double>(mant);
      d = scale < 0 ? d / kPow10[-scale] : d * kPow10[scale];
      out.kind = Number::Kind::floating;
      out.f = neg ? -d : d;
      return true;
    }
  }
  if (!is_float && !overflow) {
    if (!neg) {
      out.kind = Number::Kind::unsigned_;
      out.u = sig;
      return true;
    }
    if (sig != 0 && sig <= (uint64_t{1} << 63)) {
      out.kind = Number::Kind::signed_;
      out.i = static_cast<int64_t>(0 - sig);
      return true;
    }
    if (sig == 0) {  // -0 is a float
      out.kind = Number::Kind::floating;
      out.f = -0.0;
      return true;
    }
  }
  out.kind = Number::Kind::floating;
  const char* s = reinterpret_cast<const char*>(start);
  const char* e = reinterpret_cast<const char*>(p_);
  if (single) {
    float f = 0;
    auto r = std::from_chars(s, e, f);
    if (r.ec == std::errc::result_out_of_range || std::isinf(f)) {
      if (decimal_is_large(s, e)) return fail_here(Syntax::number_out_of_range);
      f = neg ? -0.0f : 0.0f;
    }
    out.f = f;
  } else {
    double d = 0;
    auto r = std::from_chars(s, e, d);
    if (r.ec == std::errc::result_out_of_range || std::isinf(d)) {
      if (decimal_is_large(s, e)) return fail_here(Syntax::number_out_of_range);
      d = neg ? -0.0 : 0.0;
    }
    out.f = d;
  }
  return true;
}

// ---- containers

bool Reader::close_object() {
  int c = peek();
  if (c == '}') {
    ++p_;
    return true;
  }
  if (c == ',') {
    ++p_;
    if (peek() == '}') return fail_peek(Syntax::trailing_comma);
    return fail_peek(Syntax::trailing_characters);
  }
  if (c < 0) return fail_peek(Syntax::eof_object);
  return fail_peek(Syntax::trailing_characters);
}

bool Reader::close_array() {
  int c = peek();
  if (c == ']') {
    ++p_;
    return true;
  }
  if (c == ',') {
    ++p_;
    if (peek() == ']') return fail_peek(Syntax::trailing_comma);
    return fail_peek(Syntax::trailing_characters);
  }
  if (c < 0) return fail_peek(Syntax::eof_list);
  return fail_peek(Syntax::trailing_characters);
}

bool Reader::finish() {
  if (peek() < 0) return true;
  return fail_peek(Syntax::trailing_characters);
}

// ---- skipping

bool Reader::skip(bool budgeted) {
  // The open brackets of the skipped value: its own stack, not the nesting budget (unless asked).
  std::string& stack = stack_;
  stack.clear();
  for (;;) {
    int c = peek();
    bool opened = false;
    switch (c) {
      case -1: return fail_peek(Syntax::eof_value);
      case 'n': if (!literal("ull")) return false; break;
      case 't': if (!literal("rue")) return false; break;
      case 'f': if (!literal("alse")) return false; break;
      case '"': if (!skip_string()) return false; break;
      case '[': case '{':
        if (budgeted && !enter()) return false;
        stack.push_back(static_cast<char>(c));
        ++p_;
        opened = true;
        break;
      default:
        if (c == '-' || (c >= '0' && c <= '9')) {
          Number n;
          if (!number(n, false)) {
            // Skipping checks the grammar only; a magnitude beyond the float range is no fault.
            if (err_.text != syntax_text(Syntax::number_out_of_range)) return false;
          }
        } else {
          return fail_peek(Syntax::expected_value);
        }
    }
    // After a value (or just after an opening bracket): close what can be closed.
    bool need_value = false;
    while (!stack.empty() && !need_value) {
      char frame = stack.back();
      int d = peek();
      char close = frame == '[' ? ']' : '}';
      if (d == close) {
        ++p_;
        stack.pop_back();
        if (budgeted) leave();
        opened = false;
        continue;
      }
      if (d < 0) return fail_peek(frame == '[' ? Syntax::eof_list : Syntax::eof_object);
      if (!opened) {
        if (d != ',') {
          return fail_peek(frame == '[' ? Syntax::expected_list_comma_or_end
                                        : Syntax::expected_object_comma_or_end);
        }
        ++p_;
        if (peek() == close) return fail_peek(Syntax::trailing_comma);
      }
      if (frame == '{') {
        int k = peek();
        if (k < 0) return fail_peek(Syntax::eof_object);
        if (k != '"') return fail_peek(Syntax::key_must_be_string);
        if (!skip_string()) return false;
        if (!colon()) return false;
      }
      need_value = true;
    }
    if (stack.empty()) return true;
  }
}

// ---- describing a value for a type error

bool Reader::found(Found& out, std::string& storage) {
  int c = peek();
  switch (c) {
    case 'n': if (!literal("ull")) return false; out = Found::null(); return true;
    case 't': if (!literal("rue")) return false; out = Found::boolean(true); return true;
    case 'f': if (!literal("alse")) return false; out = Found::boolean(false); return true;
    case '"': {
      std::string_view s;
      if (!string(s)) return false;
      storage.assign(s);
      out = Found::string(storage);
      return true;
    }
    case '[': out = Found::sequence(); return true;
    case '{': out = Found::map(); return true;
    default:
      if (c == '-' || (c >= '0' && c <= '9')) {
        Number n;
        if (!number(n, false)) return false;
        out = n.found();
        return true;
      }
      if (c < 0) return fail_peek(Syntax::eof_value);
      return fail_peek(Syntax::expected_value);
  }
}

}  // namespace loom::json
