// FITS header cards: 80-column cards in 2880-byte blocks up to END, long strings joined across
// CONTINUE cards, HIERARCH keywords, and the typed lookups the reader asks of them.
#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "loom/image_codecs/fits.hpp"

namespace loom::image_codecs {
namespace {

constexpr uint64_t kCard = 80;
constexpr uint64_t kBlock = 2880;

CodecError bad(std::string m) { return CodecError::malformed(ImageFormat::Fits, std::move(m)); }

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
std::string_view trim(std::string_view s) {
  s = trim_right(s);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

}  // namespace

std::string fits_fortran_exponent(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == 'D' || c == 'd') c = 'E';
  return out;
}

bool fits_is_axis_keyword(std::string_view k) {
  if (k.size() <= 5 || k.substr(0, 5) != "NAXIS") return false;
  return std::all_of(k.begin() + 5, k.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::pair<FitsValueKind, std::string> fits_parse_value(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  if (!s.empty() && s.front() == '\'') {
    std::string v;
    std::size_t i = 1;
    while (i < s.size()) {
      if (s[i] == '\'') {
        if (i + 1 < s.size() && s[i + 1] == '\'') {
          v += '\'';
          i += 2;
          continue;
        }
        break;
      }
      v += s[i++];
    }
    return {FitsValueKind::Quoted, std::string(trim_right(v))};
  }
  const std::size_t slash = s.find('/');
  return {FitsValueKind::Unquoted, std::string(trim(s.substr(0, slash)))};
}

CodecResult<FitsHeader> fits_read_header(std::span<const uint8_t> b, uint64_t start) {
  FitsHeader h;
  for (uint64_t at = start; at <= b.size() && b.size() - at >= kCard; at += kCard) {
    const uint8_t* raw = b.data() + at;
    if (raw[0] == 'E' && raw[1] == 'N' && raw[2] == 'D' && std::all_of(raw + 3, raw + kCard, [](uint8_t c) { return c == ' '; })) {
      h.data_offset = (at + kCard + kBlock - 1) / kBlock * kBlock;
      for (std::size_t i = 0; i < h.cards.size(); ++i)
        if (!h.cards[i].hierarch) h.index.emplace(h.cards[i].keyword, i);
      return h;
    }
    std::string card(kCard, ' ');
    for (uint64_t i = 0; i < kCard; ++i) card[i] = raw[i] >= 0x20 && raw[i] <= 0x7E ? char(raw[i]) : '?';
    FitsCard c;
    c.keyword = std::string(trim_right(std::string_view(card).substr(0, 8)));
    bool done = false;
    if (c.keyword == "HIERARCH") {
      const std::size_t eq = card.find('=', 9);
      if (eq != std::string::npos) {
        c.keyword = std::string(trim(std::string_view(card).substr(9, eq - 9)));
        std::tie(c.kind, c.value) = fits_parse_value(std::string_view(card).substr(eq + 1));
        c.hierarch = true;
        done = true;
      }
    }
    if (!done) {
      if (card[8] == '=' && card[9] == ' ') {
        std::tie(c.kind, c.value) = fits_parse_value(std::string_view(card).substr(10));
      } else {
        c.kind = FitsValueKind::Absent;
        c.text = std::string(trim_right(std::string_view(card).substr(8)));
      }
    }
    if (!h.cards.empty() && c.keyword == "CONTINUE" && c.kind == FitsValueKind::Absent && c.text.size() >= 2 &&
        c.text.compare(0, 2, "  ") == 0) {
      FitsCard& prev = h.cards.back();
      auto [kind, value] = fits_parse_value(c.text);
      if (prev.kind == FitsValueKind::Quoted && !prev.value.empty() && prev.value.back() == '&' && kind == FitsValueKind::Quoted) {
        prev.value.pop_back();
        prev.value += value;
        continue;
      }
    }
    h.cards.push_back(std::move(c));
  }
  return fail(bad("header ends before END"));
}

const FitsCard* fits_header_card(const FitsHeader& h, std::string_view keyword) {
  auto it = h.index.find(std::string(keyword));
  if (it == h.index.end()) return nullptr;
  const FitsCard& c = h.cards[it->second];
  return c.kind == FitsValueKind::Absent ? nullptr : &c;
}

std::optional<double> fits_header_real(const FitsHeader& h, std::string_view keyword) {
  const FitsCard* c = fits_header_card(h, keyword);
  if (!c || c->kind != FitsValueKind::Unquoted) return std::nullopt;
  std::string v = fits_fortran_exponent(c->value);
  const char* first = v.data();
  if (!v.empty() && v[0] == '+') ++first;
  if (first == v.data() + v.size()) return std::nullopt;
  double d = 0;
  auto [end, ec] = std::from_chars(first, v.data() + v.size(), d);
  if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<int64_t> fits_header_integer(const FitsHeader& h, std::string_view keyword) {
  const FitsCard* c = fits_header_card(h, keyword);
  if (!c || c->kind != FitsValueKind::Unquoted || c->value.empty()) return std::nullopt;
  std::string_view v = c->value;
  std::string_view digits = v;
  if (digits[0] == '+' || digits[0] == '-') digits.remove_prefix(1);
  if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
    int64_t n = 0;
    const char* first = v.data() + (v[0] == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(first, v.data() + v.size(), n);
    if (ec == std::errc() && end == v.data() + v.size()) return n;
  }
  auto d = fits_header_real(h, keyword);
  if (d && std::trunc(*d) == *d && std::abs(*d) < 9e18) return int64_t(*d);
  return std::nullopt;
}

std::optional<std::string> fits_header_row_order(const FitsHeader& h) {
  const FitsCard* c = fits_header_card(h, "ROWORDER");
  if (!c || c->kind != FitsValueKind::Quoted) return std::nullopt;
  return std::string(trim(c->value));
}

CodecResult<std::vector<uint64_t>> fits_axes(const FitsHeader& h) {
  auto n = fits_header_integer(h, "NAXIS");
  if (!n) return fail(bad("missing NAXIS"));
  if (*n < 0 || *n > 999) return fail(bad(fmt::format("invalid NAXIS {}", *n)));
  std::vector<uint64_t> axes;
  for (int64_t i = 1; i <= *n; ++i) {
    auto len = fits_header_integer(h, fmt::format("NAXIS{}", i));
    if (!len || *len < 0) return fail(bad(fmt::format("missing or negative NAXIS{}", i)));
    axes.push_back(uint64_t(*len));
  }
  return axes;
}

CodecResult<uint64_t> fits_data_size(const FitsHeader& h, int64_t bitpix) {
  auto axes = fits_axes(h);
  if (!axes) return fail(axes.error());
  if (axes->empty()) return uint64_t{0};
  const int64_t pcount = fits_header_integer(h, "PCOUNT").value_or(0);
  if (pcount < 0) return fail(bad("negative PCOUNT"));
  const int64_t gcount = fits_header_integer(h, "GCOUNT").value_or(1);
  if (gcount < 0) return fail(bad("negative GCOUNT"));
  unsigned __int128 size = 1;
  for (uint64_t a : *axes) {
    size *= a;
    if (size > UINT64_MAX) return fail(bad("data size overflows"));
  }
  size = (size + uint64_t(pcount));
  if (size > UINT64_MAX) return fail(bad("data size overflows"));
  size *= uint64_t(gcount);
  if (size > UINT64_MAX) return fail(bad("data size overflows"));
  size *= uint64_t(bitpix < 0 ? -bitpix : bitpix) / 8;
  if (size > UINT64_MAX) return fail(bad("data size overflows"));
  return uint64_t(size);
}

}  // namespace loom::image_codecs
