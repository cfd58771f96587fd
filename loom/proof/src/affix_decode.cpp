#include "loom/proof/affix_decode.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include <fmt/format.h>
#include <unicode/unistr.h>

#include "loom/base/utf8.hpp"

namespace loom::proof {
namespace {

// Lines split at LF; the piece after the last LF is a line too, so joining with LF restores the
// input's line structure exactly.
std::vector<std::string_view> lines_of(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (true) {
    std::size_t nl = s.find('\n', pos);
    if (nl == std::string_view::npos) {
      out.push_back(s.substr(pos));
      return out;
    }
    out.push_back(s.substr(pos, nl - pos));
    pos = nl + 1;
  }
}

std::string upper_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

void widen(std::string& out, std::string_view bytes) {
  for (char c : bytes) utf8::append(out, static_cast<unsigned char>(c));
}

bool ascii_only(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::optional<std::string> code_page(const std::string& set) {
  if (set == "UTF8" || set == "UTF-8") return std::string{};
  if (set == "KOI8R" || set == "KOI8-R") return "KOI8-R";
  if (set == "CP1251" || set == "WINDOWS-1251" || set == "MICROSOFT-CP1251") return "windows-1251";
  if (set == "ISO8859-1" || set == "ISO-8859-1") return "ISO-8859-1";
  if (set == "ISO8859-2" || set == "ISO-8859-2") return "ISO-8859-2";
  if (set == "ISO8859-7" || set == "ISO-8859-7") return "ISO-8859-7";
  if (set == "ISO8859-9" || set == "ISO-8859-9") return "ISO-8859-9";
  if (set == "ISO8859-15" || set == "ISO-8859-15") return "ISO-8859-15";
  return std::nullopt;
}

// Each byte maps to one character. The table comes from ICU's converter, byte by byte, with
// the positions a code page leaves unassigned made U+FFFD (ICU maps Windows-1251's 0x98 to
// U+0098).
std::string decode_code_page(std::string_view bytes, const std::string& name) {
  std::array<char32_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    char byte = static_cast<char>(b);
    icu::UnicodeString u(&byte, 1, name.c_str());
    table[b] = u.length() > 0 ? static_cast<char32_t>(u.char32At(0)) : 0xFFFD;
  }
  if (name == "windows-1251") table[0x98] = 0xFFFD;
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) utf8::append(out, table[static_cast<unsigned char>(c)]);
  return out;
}

// The first unescaped "/" of `s` (a backslash before "/" escapes it).
std::size_t unescaped_slash(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '/') {
      ++i;
      continue;
    }
    if (s[i] == '/') return i;
  }
  return std::string_view::npos;
}

std::optional<std::uint64_t> unsigned_integer(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    auto d = static_cast<std::uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

bool single_flag_directive(std::string_view k) {
  static constexpr std::string_view kNames[] = {
      "CIRCUMFIX", "COMPOUNDBEGIN", "COMPOUNDEND", "COMPOUNDFIRST", "COMPOUNDFLAG", "COMPOUNDFORBIDFLAG",
      "COMPOUNDLAST", "COMPOUNDMIDDLE", "COMPOUNDPERMITFLAG", "COMPOUNDROOT", "FORBIDDENWORD", "FORCEUCASE",
      "GENERATE", "HU_KOTOHANGZO", "KEEPCASE", "LEMMA_PRESENT", "NEEDAFFIX", "NOSUGGEST", "ONLYINCOMPOUND",
      "ONLYROOT", "PSEUDOROOT", "SUBSTANDARD", "WARN"};
  return std::find(std::begin(kNames), std::end(kNames), k) != std::end(kNames);
}

std::expected<std::string, std::string> aff_widen_byte_flags(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  auto lines = lines_of(bytes);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (n > 0) out += '\n';
    std::string_view line = lines[n];
    if (ascii_only(line)) {
      out += line;
      continue;
    }
    struct Segment {
      std::string_view text;
      bool field;
    };
    std::vector<Segment> segs;
    for (std::size_t i = 0; i < line.size();) {
      std::size_t j = i;
      bool is_blank = blank(line[i]);
      while (j < line.size() && blank(line[j]) == is_blank) ++j;
      segs.push_back({line.substr(i, j - i), !is_blank});
      i = j;
    }
    std::vector<std::string_view> fields;
    for (const auto& s : segs)
      if (s.field) fields.push_back(s.text);
    std::string directive = fields.empty() ? std::string() : utf8::to_valid(fields[0]);
    while (directive.starts_with("\xEF\xBB\xBF")) directive.erase(0, 3);
    if (directive.starts_with('#') || directive == "AM" || directive == "NAME" || directive == "HOME" ||
        directive == "LANG" || directive == "VERSION") {
      out += utf8::to_valid(line);
      continue;
    }
    auto field_at = [&](std::size_t k) { return k < fields.size() ? fields[k] : std::string_view{}; };
    std::size_t comment_from = 2;
    bool count_shape = unsigned_integer(field_at(1)) && (fields.size() < 3 || field_at(2).starts_with('#'));
    if (directive == "PFX" || directive == "SFX")
      comment_from = ((field_at(2) == "Y" || field_at(2) == "N") && unsigned_integer(field_at(3))) ? 4 : 5;
    else if (directive == "REP" || directive == "ICONV" || directive == "OCONV" || directive == "PHONE")
      comment_from = count_shape ? 2 : 3;
    else if (directive == "CHECKCOMPOUNDPATTERN")
      comment_from = count_shape ? 2 : 4;
    bool affix = directive == "PFX" || directive == "SFX";
    bool in_comment = false;
    std::size_t field_no = 0;
    for (const auto& s : segs) {
      std::size_t k = s.field ? field_no++ : SIZE_MAX;
      if (s.field && k >= comment_from && s.text.starts_with('#')) in_comment = true;
      if (in_comment) {
        out += utf8::to_valid(s.text);
        continue;
      }
      if (s.field && k == 1 && (affix || single_flag_directive(directive))) {
        utf8::append(out, static_cast<unsigned char>(s.text[0]));
        continue;
      }
      if (s.field && k == 1 && (directive == "AF" || directive == "COMPOUNDRULE" || directive == "SYLLABLENUM")) {
        widen(out, s.text);
        continue;
      }
      if (s.field && ((affix && k == 3) || (directive == "CHECKCOMPOUNDPATTERN" && (k == 1 || k == 2)))) {
        std::size_t slash = unescaped_slash(s.text);
        std::string_view text = s.text.substr(0, slash);
        if (auto fault = utf8_fault(text); !fault.empty())
          return std::unexpected(fmt::format(".aff line {}: not UTF-8: {}", n + 1, fault));
        out += text;
        if (slash != std::string_view::npos) widen(out, s.text.substr(slash));
        continue;
      }
      if (auto fault = utf8_fault(s.text); !fault.empty())
        return std::unexpected(fmt::format(".aff line {}: not UTF-8: {}", n + 1, fault));
      out += s.text;
    }
  }
  return out;
}

std::expected<std::string, std::string> dic_widen_byte_flags(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  auto lines = lines_of(bytes);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (n > 0) out += '\n';
    std::string_view line = lines[n];
    std::size_t first_slash = line.find('/');
    if (utf8::is_valid(line) && (first_slash == std::string_view::npos || ascii_only(line.substr(first_slash)))) {
      out += line;
      continue;
    }
    std::size_t e = std::min(line.find('\t'), line.size());
    for (std::size_t i = 0; i + 3 < line.size(); ++i)
      if (blank(line[i]) && !blank(line[i + 1]) && !blank(line[i + 2]) && line[i + 3] == ':') {
        e = std::min(e, i);
        break;
      }
    while (e > 0 && blank(line[e - 1])) --e;
    std::string_view part = line.substr(0, e);
    std::size_t slash = unescaped_slash(part);
    std::string_view word = part.substr(0, slash);
    if (auto fault = utf8_fault(word); !fault.empty())
      return std::unexpected(fmt::format(".dic line {}: not UTF-8: {}", n + 1, fault));
    out += word;
    if (slash != std::string_view::npos) widen(out, part.substr(slash));
    std::string_view rest = line.substr(e);
    if (auto fault = utf8_fault(rest); !fault.empty())
      return std::unexpected(fmt::format(".dic line {}: not UTF-8: {}", n + 1, fault));
    out += rest;
  }
  return out;
}

}  // namespace

std::string utf8_fault(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (len == 0) return fmt::format("invalid utf-8 sequence of 1 bytes from index {}", i);
    unsigned char lo = 0x80, hi = 0xBF;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
    for (std::size_t k = 1; k < len; ++k) {
      if (i + k >= s.size()) return fmt::format("incomplete utf-8 byte sequence from index {}", i);
      auto c = static_cast<unsigned char>(s[i + k]);
      if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF))
        return fmt::format("invalid utf-8 sequence of {} bytes from index {}", k, i);
    }
    i += len;
  }
  return {};
}

std::expected<AffixTexts, std::string> affix_decode_files(std::string_view aff, std::string_view dic) {
  std::optional<std::string> set, flag;
  for (std::string_view line : lines_of(aff)) {
    if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    for (auto [key, value] : {std::pair{std::string_view("SET"), &set}, std::pair{std::string_view("FLAG"), &flag}}) {
      if (*value || !line.starts_with(key) || line.size() <= key.size() || !blank(line[key.size()])) continue;
      std::string_view rest = line.substr(key.size());
      std::size_t a = rest.find_first_not_of(" \t\r");
      if (a == std::string_view::npos) continue;
      std::size_t b = rest.find_first_of(" \t\r", a);
      *value = upper_ascii(utf8::to_valid(rest.substr(a, b == std::string_view::npos ? b : b - a)));
    }
    if (set && flag) break;
  }
  std::string encoding = set.value_or("UTF-8");
  auto page = code_page(encoding);
  if (!page) return std::unexpected("unsupported encoding " + encoding);
  if (!page->empty()) return AffixTexts{decode_code_page(aff, *page), decode_code_page(dic, *page)};
  bool single_byte_flags = !flag || *flag == "DEFAULT";
  if (!single_byte_flags) {
    if (auto f = utf8_fault(aff); !f.empty()) return std::unexpected(".aff: not UTF-8: " + f);
    if (auto f = utf8_fault(dic); !f.empty()) return std::unexpected(".dic: not UTF-8: " + f);
    return AffixTexts{std::string(aff), std::string(dic)};
  }
  auto a = aff_widen_byte_flags(aff);
  if (!a) return std::unexpected(a.error());
  auto d = dic_widen_byte_flags(dic);
  if (!d) return std::unexpected(d.error());
  return AffixTexts{std::move(*a), std::move(*d)};
}

}  // namespace loom::proof
