// The writers: compact, pretty, counting and tree sinks behind one token interface.
#include "loom/json/writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "loom/base/panic.hpp"

namespace loom::json {

namespace {

// Lays out the shortest digits of a float: plain decimal for kk in (low, high], exponent form
// otherwise (kk: the decimal exponent of the first digit plus one).
template <class F>
std::size_t layout_float(F v, char* out, int low, int high) {
  if (!std::isfinite(v)) {
    std::memcpy(out, "null", 4);
    return 4;
  }
  char sci[48];
  auto res = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
  const char* p = sci;
  const char* end = res.ptr;
  char* o = out;
  if (*p == '-') {
    *o++ = '-';
    ++p;
  }
  char digits[24];
  int n = 0;
  while (p < end && *p != 'e') {
    if (*p != '.') digits[n++] = *p;
    ++p;
  }
  ++p;  // 'e'
  bool neg = *p == '-';
  ++p;
  int e = 0;
  while (p < end) e = e * 10 + (*p++ - '0');
  if (neg) e = -e;
  int kk = e + 1;
  int k = kk - n;
  if (k >= 0 && kk <= high) {
    std::memcpy(o, digits, n);
    o += n;
    for (int i = 0; i < k; ++i) *o++ = '0';
    *o++ = '.';
    *o++ = '0';
  } else if (kk > 0 && kk <= high) {
    std::memcpy(o, digits, kk);
    o += kk;
    *o++ = '.';
    std::memcpy(o, digits + kk, n - kk);
    o += n - kk;
  } else if (kk > low && kk <= 0) {
    *o++ = '0';
    *o++ = '.';
    for (int i = 0; i < -kk; ++i) *o++ = '0';
    std::memcpy(o, digits, n);
    o += n;
  } else {
    *o++ = digits[0];
    if (n > 1) {
      *o++ = '.';
      std::memcpy(o, digits + 1, n - 1);
      o += n - 1;
    }
    *o++ = 'e';
    auto r = std::to_chars(o, o + 8, e);
    o = r.ptr;
  }
  return static_cast<std::size_t>(o - out);
}

constexpr char kHex[] = "0123456789abcdef";

// 0: copied as is; 'u': \u00XX; other: the letter after the backslash.
constexpr auto kEscape = [] {
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 'u';
  t['\b'] = 'b';
  t['\f'] = 'f';
  t['\n'] = 'n';
  t['\r'] = 'r';
  t['\t'] = 't';
  t['"'] = '"';
  t['\\'] = '\\';
  return t;
}();

}  // namespace

std::size_t format_f32(float v, char* buf) { return layout_float(v, buf, -6, 13); }
std::size_t format_f64(double v, char* buf) { return layout_float(v, buf, -5, 16); }
std::string f32_text(float v) {
  char buf[40];
  return std::string(buf, format_f32(v, buf));
}
std::string f64_text(double v) {
  char buf[40];
  return std::string(buf, format_f64(v, buf));
}

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;

// The index of the first byte that needs an escape, or s.size().
std::size_t first_escape(std::string_view s) {
  const char* p = s.data();
  std::size_t n = s.size(), i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    uint64_t q = w ^ (kOnes * '"');
    uint64_t b = w ^ (kOnes * '\\');
    uint64_t stop = ((q - kOnes) & ~q) | ((b - kOnes) & ~b) | ((w - kOnes * 0x20) & ~w);
    if (stop & kHighs) break;
  }
  for (; i < n; ++i) {
    if (kEscape[static_cast<unsigned char>(p[i])]) return i;
  }
  return n;
}

void append_escaped_tail(std::string& out, std::string_view s, std::size_t from) {
  const char* p = s.data() + from;
  const char* end = s.data() + s.size();
  const char* run = p;
  for (; p < end; ++p) {
    char e = kEscape[static_cast<unsigned char>(*p)];
    if (e == 0) {
      // Clean stretches between escapes are found a word at a time.
      std::size_t next = first_escape(std::string_view(p, static_cast<std::size_t>(end - p)));
      p += next;
      if (p == end) break;
      e = kEscape[static_cast<unsigned char>(*p)];
    }
    out.append(run, p);
    if (e == 'u') {
      char u[6] = {'\\', 'u', '0', '0', kHex[(static_cast<unsigned char>(*p) >> 4) & 0xF],
                   kHex[static_cast<unsigned char>(*p) & 0xF]};
      out.append(u, 6);
    } else {
      char two[2] = {'\\', e};
      out.append(two, 2);
    }
    run = p + 1;
  }
  out.append(run, end);
}

// Appends `pre`, the quoted string and `post` in one step when the string needs no escape.
void put_string(std::string& out, char pre, std::string_view s, char post) {
  std::size_t clean = first_escape(s);
  if (clean == s.size()) {
    std::size_t extra = s.size() + 2 + (pre ? 1 : 0) + (post ? 1 : 0);
    // (g++ 12 hands the operation the grown capacity instead of the asked size on growth, so the
    // old size is kept here.)
    const std::size_t old = out.size();
    out.resize_and_overwrite(old + extra, [&](char* buf, std::size_t) {
      char* o = buf + old;
      if (pre) *o++ = pre;
      *o++ = '"';
      std::memcpy(o, s.data(), s.size());
      o += s.size();
      *o++ = '"';
      if (post) *o++ = post;
      return old + extra;
    });
    return;
  }
  if (pre) out.push_back(pre);
  out.push_back('"');
  out.append(s.data(), clean);
  append_escaped_tail(out, s, clean);
  out.push_back('"');
  if (post) out.push_back(post);
}

}  // namespace

void append_escaped(std::string& out, std::string_view s) { put_string(out, 0, s, 0); }

uint64_t escaped_length(std::string_view s) {
  uint64_t n = 2 + s.size();
  for (unsigned char c : s) {
    char e = kEscape[c];
    if (e == 'u') n += 5;
    else if (e) n += 1;
  }
  return n;
}

void Writer::newline_indent() {
  if (mode_ == Mode::pretty) {
    out_->push_back('\n');
    out_->append(static_cast<std::size_t>(level_) * 2, ' ');
  }
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (level_ > 0) {
    if (!first_) {
      if (mode_ == Mode::count) add(1); else out_->push_back(',');
    }
    newline_indent();
  }
  first_ = false;
}

void Writer::null() {
  if (mode_ == Mode::tree) return tree_put(Tree());
  before_value();
  raw("null");
}
void Writer::boolean(bool b) {
  if (mode_ == Mode::tree) return tree_put(Tree::boolean(b));
  before_value();
  raw(b ? "true" : "false");
}
void Writer::unsigned_int(uint64_t n) {
  if (mode_ == Mode::tree) return tree_put(Tree::unsigned_int(n));
  before_value();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  raw(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}
void Writer::signed_int(int64_t n) {
  if (mode_ == Mode::tree) return tree_put(n < 0 ? Tree::signed_int(n) : Tree::unsigned_int(static_cast<uint64_t>(n)));
  before_value();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  raw(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}
void Writer::f32(float f) {
  // A tree holds a 32-bit float as the 64-bit float of exactly the same value.
  if (mode_ == Mode::tree) return tree_put(Tree::floating(static_cast<double>(f)));
  before_value();
  char buf[40];
  raw(std::string_view(buf, format_f32(f, buf)));
}
void Writer::f64(double f) {
  if (mode_ == Mode::tree) return tree_put(Tree::floating(f));
  before_value();
  char buf[40];
  raw(std::string_view(buf, format_f64(f, buf)));
}
void Writer::string(std::string_view s) {
  if (mode_ == Mode::tree) return tree_put(Tree::string(std::string(s)));
  before_value();
  if (mode_ == Mode::count) add(escaped_length(s));
  else put_string(*out_, 0, s, 0);
}
void Writer::open_slow(char bracket) {
  if (mode_ == Mode::tree) return tree_open(bracket == '{' ? Tree::object() : Tree::array());
  before_value();
  raw(std::string_view(&bracket, 1));
  ++level_;
  first_ = true;
}
void Writer::key(std::string_view k) {
  if (mode_ == Mode::compact) {
    put_string(*out_, first_ ? 0 : ',', k, ':');
    first_ = false;
    after_key_ = true;
    return;
  }
  if (mode_ == Mode::tree) {
    tkeys_.emplace_back(k);
    return;
  }
  if (!first_) {
    if (mode_ == Mode::count) add(1); else out_->push_back(',');
  }
  first_ = false;
  newline_indent();
  if (mode_ == Mode::count) {
    add(escaped_length(k) + 1);
  } else {
    append_escaped(*out_, k);
    out_->append(": ", 2);
  }
  after_key_ = true;
}
void Writer::plain_key(std::string_view k) {
  if (mode_ != Mode::compact) return key(k);
  const std::size_t old = out_->size();
  const std::size_t extra = k.size() + 3 + (first_ ? 0 : 1);
  const bool comma = !first_;
  out_->resize_and_overwrite(old + extra, [&](char* buf, std::size_t) {
    char* o = buf + old;
    if (comma) *o++ = ',';
    *o++ = '"';
    std::memcpy(o, k.data(), k.size());
    o += k.size();
    *o++ = '"';
    *o++ = ':';
    return old + extra;
  });
  first_ = false;
  after_key_ = true;
}
void Writer::close_slow(char bracket) {
  if (mode_ == Mode::tree) return tree_close();
  bool had = !first_;
  --level_;
  if (had) newline_indent();
  raw(std::string_view(&bracket, 1));
  first_ = false;
}

void Writer::value(const Value& v) {
  switch (v.kind()) {
    case Kind::null: return null();
    case Kind::boolean: return boolean(v.as_bool());
    case Kind::unsigned_: return unsigned_int(v.as_unsigned());
    case Kind::signed_: return signed_int(v.as_signed());
    case Kind::floating: return f64(v.as_float());
    case Kind::string: return string(v.as_string());
    case Kind::array:
      begin_array();
      for (const auto& x : v.items()) value(x);
      return end_array();
    case Kind::object:
      begin_object();
      for (const auto& [k, x] : v.members()) {
        key(k);
        value(x);
      }
      return end_object();
  }
}

void Writer::tree(const Tree& t) {
  switch (t.kind()) {
    case Kind::null: return null();
    case Kind::boolean: return boolean(t.as_bool());
    case Kind::unsigned_: return unsigned_int(t.as_unsigned());
    case Kind::signed_: return signed_int(t.as_signed());
    case Kind::floating: return f64(t.as_float());
    case Kind::string: return string(t.as_string());
    case Kind::array:
      begin_array();
      for (const auto& x : t.items()) tree(x);
      return end_array();
    case Kind::object:
      begin_object();
      for (const auto& [k, x] : t.members()) {
        key(k);
        tree(x);
      }
      return end_object();
  }
}

// ---- tree sink

void Writer::tree_put(Tree t) {
  if (tstack_.empty()) {
    troot_ = std::move(t);
    return;
  }
  Tree& top = tstack_.back();
  if (top.kind() == Kind::array) {
    top.push(std::move(t));
  } else {
    if (tkeys_.empty()) loom::panic("json tree writer: member value without a key");
    top.insert(std::move(tkeys_.back()), std::move(t));
    tkeys_.pop_back();
  }
}
void Writer::tree_open(Tree t) { tstack_.push_back(std::move(t)); }
void Writer::tree_close() {
  if (tstack_.empty()) loom::panic("json tree writer: close without open");
  Tree t = std::move(tstack_.back());
  tstack_.pop_back();
  tree_put(std::move(t));
}
Tree Writer::take_tree() { return std::move(troot_); }

}  // namespace loom::json
