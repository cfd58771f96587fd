#include "penloom/engine/sniff.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "loom/base/utf8.hpp"

namespace penloom::engine {

namespace {

constexpr std::size_t kHtmlSample = 4096;
constexpr std::size_t kTextSample = 65536;
constexpr int kMaxPrologItems = 64;

std::string_view view(std::span<const char> b) { return {b.data(), b.size()}; }

bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The sample as UTF-8 text: UTF-32 and UTF-16 by their marks, UTF-16 without a mark guessed
// from zero bytes, valid UTF-8 as it is, anything else byte by byte as Latin-1.
std::string decode_sample(std::string_view b) {
  auto u = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[i])); };
  std::string out;
  auto put = [&](uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    loom::utf8::append(out, static_cast<char32_t>(cp));
  };
  if (starts(b, std::string_view("\xFF\xFE\0\0", 4)) || starts(b, std::string_view("\0\0\xFE\xFF", 4))) {
    const bool le = b[0] == '\xFF';
    for (std::size_t i = 4; i + 4 <= b.size(); i += 4)
      put(le ? u(i) | u(i + 1) << 8 | u(i + 2) << 16 | u(i + 3) << 24 : u(i) << 24 | u(i + 1) << 16 | u(i + 2) << 8 | u(i + 3));
    return out;
  }
  bool le = false, be = false;
  std::size_t start = 0;
  if (starts(b, "\xFF\xFE")) {
    le = true;
    start = 2;
  } else if (starts(b, "\xFE\xFF")) {
    be = true;
    start = 2;
  } else if (b.size() >= 2 && b.size() % 2 == 0) {
    std::size_t even = 0, odd = 0, n = std::min<std::size_t>(b.size(), 512);
    for (std::size_t i = 0; i < n; ++i) (i % 2 ? odd : even) += b[i] == '\0';
    le = odd * 5 >= n && even * 20 < n;
    be = even * 5 >= n && odd * 20 < n;
  }
  if (le || be) {
    for (std::size_t i = start; i + 2 <= b.size(); i += 2) {
      uint32_t unit = le ? u(i) | u(i + 1) << 8 : u(i) << 8 | u(i + 1);
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 4 <= b.size()) {
        uint32_t lo = le ? u(i + 2) | u(i + 3) << 8 : u(i + 2) << 8 | u(i + 3);
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          put(0x10000 + ((unit - 0xD800) << 10) + (lo - 0xDC00));
          i += 2;
          continue;
        }
      }
      put(unit);
    }
    return out;
  }
  std::string_view body = starts(b, "\xEF\xBB\xBF") ? b.substr(3) : b;
  if (loom::utf8::is_valid(body)) return std::string(body);
  // A sample cut inside a character: keep the valid part.
  if (auto bad = loom::utf8::first_invalid(body); bad && body.size() - *bad < 4 && loom::utf8::is_valid(body.substr(0, *bad)))
    return std::string(body.substr(0, *bad));
  for (char c : body) put(static_cast<unsigned char>(c));
  return out;
}

bool is_white(std::string_view t, std::size_t& i) {
  std::size_t j = i;
  char32_t c = loom::utf8::decode(t, j);
  const bool w = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
                 (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
  if (w) i = j;
  return w;
}

bool tag_end(std::string_view t, std::size_t at) {
  if (at == t.size()) return true;
  char c = t[at];
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '/' || c == '>';
}

}  // namespace

bool looks_like_html(std::span<const char> bytes) {
  std::string t = decode_sample(view(bytes).substr(0, kHtmlSample));
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  std::string_view s = t;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == ' ') {
      ++i;
    } else if (starts(s.substr(i), "\xEF\xBB\xBF")) {
      i += 3;
    } else {
      break;
    }
  }
  s.remove_prefix(i);
  for (int n = 0; n < kMaxPrologItems; ++n) {
    std::string_view end;
    if (starts(s, "<!--")) end = "-->";
    else if (starts(s, "<?")) end = "?>";
    else break;
    auto at = s.find(end, 2);
    if (at == std::string_view::npos) return false;
    s.remove_prefix(at + end.size());
    std::size_t k = 0;
    while (k < s.size() && is_white(s, k)) {}
    s.remove_prefix(k);
    if (s.size() < 2) return false;
  }
  if (s.size() >= 14 && starts(s, "<!doctype html")) return tag_end(s, 14);
  if (s.size() < 5) return false;
  return starts(s, "<html") && tag_end(s, 5);
}

bool looks_like_word_xml(std::span<const char> bytes) {
  std::string_view b = view(bytes);
  std::string text;
  if (starts(b, "\xFF\xFE") || starts(b, "\xFE\xFF")) {
    text = decode_sample(b.substr(0, kHtmlSample));
  } else {
    std::size_t i = starts(b, "\xEF\xBB\xBF") ? 3 : 0;
    while (i < b.size() && (b[i] == '\t' || b[i] == '\n' || b[i] == '\f' || b[i] == '\r' || b[i] == ' ')) ++i;
    if (i >= b.size() || b[i] != '<') return false;
    text = std::string(b.substr(i, kHtmlSample));
  }
  // The root element: the first start tag after declarations, comments and a doctype.
  std::string_view s = text;
  while (true) {
    auto lt = s.find('<');
    if (lt == std::string_view::npos || lt + 1 >= s.size()) return false;
    s.remove_prefix(lt);
    if (starts(s, "<?") || starts(s, "<!")) {
      auto gt = s.find('>');
      if (gt == std::string_view::npos) return false;
      s.remove_prefix(gt + 1);
      continue;
    }
    std::size_t e = 1;
    while (e < s.size() && !tag_end(s, e)) ++e;
    std::string_view name = s.substr(1, e - 1);
    auto colon = name.find(':');
    std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
    return local == "package" || local == "wordDocument";
  }
}

bool looks_like_mime(std::span<const char> bytes) {
  std::string t(view(bytes).substr(0, kHtmlSample));
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return starts(t, "mime-version:") || starts(t, "content-type: multipart/") ||
         t.find("\ncontent-type: multipart/related") != std::string::npos;
}

bool looks_like_text(std::span<const char> bytes) {
  std::string_view b = view(bytes);
  if (b.empty() || starts(b, "\xEF\xBB\xBF") || starts(b, "\xFF\xFE") || starts(b, "\xFE\xFF")) return true;
  if (starts(b, "%PDF-")) return false;
  b = b.substr(0, kTextSample);
  auto control = [](uint32_t c) { return c <= 8 || c == 11 || (c >= 14 && c <= 25) || (c >= 28 && c <= 31) || c == 127; };
  std::size_t controls = 0, units = 0;
  bool le = false, be = false;
  if (b.size() > 3 && b.size() % 2 == 0) {
    std::size_t even = 0, odd = 0, n = std::min<std::size_t>(b.size(), 512);
    for (std::size_t i = 0; i < n; ++i) (i % 2 ? odd : even) += b[i] == '\0';
    le = odd * 5 >= n && even * 20 < n;
    be = even * 5 >= n && odd * 20 < n;
  }
  if (le || be) {
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
      uint32_t lo = static_cast<unsigned char>(b[i]), hi = static_cast<unsigned char>(b[i + 1]);
      controls += control(le ? lo | hi << 8 : lo << 8 | hi);
      ++units;
    }
  } else {
    for (char c : b) {
      if (c == '\0') return false;
      controls += control(static_cast<unsigned char>(c));
      ++units;
    }
  }
  return controls * 100 <= units;
}

std::string_view sniff_kind(std::span<const char> bytes) {
  std::string_view b = view(bytes);
  if (b.size() >= 4 && starts(b, "PK\x03\x04")) return "zip";
  if (b.size() >= 8 && starts(b, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return "ole";
  if (b.size() >= 5 && starts(b, "{\\rtf")) return "rtf";
  if (looks_like_word_xml(bytes)) return "xml";
  if (looks_like_html(bytes)) return "html";
  if (looks_like_mime(bytes)) return "mht";
  return {};
}

}  // namespace penloom::engine
