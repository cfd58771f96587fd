#include <algorithm>
#include <cmath>
#include <cstdio>

#include "internal.hpp"

namespace loom::pdf {
namespace detail {

void append_number(std::string& out, double v) {
  if (!std::isfinite(v)) v = 0;
  // Beyond this no PDF reader keeps precision; the writer's callers clamp geometry long before.
  v = std::clamp(v, -1e9, 1e9);
  long long scaled = std::llround(v * 10000.0);
  if (scaled == 0) {
    out.push_back('0');
    return;
  }
  if (scaled < 0) {
    out.push_back('-');
    scaled = -scaled;
  }
  long long whole = scaled / 10000, frac = scaled % 10000;
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%lld", whole);
  out.append(buf, static_cast<size_t>(n));
  if (frac) {
    char f[8];
    std::snprintf(f, sizeof f, "%04lld", frac);
    int len = 4;
    while (len > 0 && f[len - 1] == '0') --len;
    out.push_back('.');
    out.append(f, static_cast<size_t>(len));
  }
}

void append_name(std::string& out, std::string_view name) {
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : name) {
    bool regular = c > 32 && c < 127 && !std::string_view("()<>[]{}/%#").contains(static_cast<char>(c));
    if (regular) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('#');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
}

void append_hex(std::string& out, std::span<const uint8_t> bytes) {
  static const char* hex = "0123456789ABCDEF";
  for (uint8_t b : bytes) {
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 15]);
  }
}

}  // namespace detail

std::string text_string(std::string_view utf8) {
  bool ascii = true;
  for (unsigned char c : utf8)
    if (c >= 0x80 || (c < 0x20 && c != '\n' && c != '\r' && c != '\t')) ascii = false;
  std::string out;
  if (ascii) {
    out.push_back('(');
    for (char c : utf8) {
      if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
      if (c == '\r') {
        out += "\\r";
        continue;
      }
      out.push_back(c);
    }
    out.push_back(')');
    return out;
  }
  // UTF-16BE with a byte order mark; invalid UTF-8 bytes become U+FFFD.
  std::vector<uint8_t> units = {0xFE, 0xFF};
  auto push16 = [&](uint32_t u) {
    units.push_back(static_cast<uint8_t>(u >> 8));
    units.push_back(static_cast<uint8_t>(u));
  };
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6 || (c >> 4) == 14 || (c >> 3) == 30) {
      len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
      if (i + len <= utf8.size()) {
        uint32_t v = c & (0x3F >> (len - 1));
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
          unsigned char d = static_cast<unsigned char>(utf8[i + k]);
          if ((d >> 6) != 2) ok = false;
          v = (v << 6) | (d & 0x3F);
        }
        static const uint32_t min[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && v >= min[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) cp = v;
        else len = 1;
      } else {
        len = 1;
      }
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      push16(0xD800 + (cp >> 10));
      push16(0xDC00 + (cp & 0x3FF));
    } else {
      push16(cp);
    }
    i += len;
  }
  out.push_back('<');
  detail::append_hex(out, units);
  out.push_back('>');
  return out;
}

std::string pdf_date(const DateTime& d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "D:%04u%02u%02u%02u%02u%02uZ", d.year % 10000u, d.month % 100u, d.day % 100u,
                d.hour % 100u, d.minute % 100u, d.second % 100u);
  return buf;
}

std::string xmp_date(const DateTime& d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02uT%02u:%02u:%02uZ", d.year % 10000u, d.month % 100u, d.day % 100u,
                d.hour % 100u, d.minute % 100u, d.second % 100u);
  return buf;
}

}  // namespace loom::pdf
