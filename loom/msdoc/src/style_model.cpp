// Style entries to the shared model's style sheet.
#include "loom/msdoc/style_model.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "loom/msdoc/sprm.hpp"

namespace loom::msdoc {
namespace {

// The list instances a paragraph or style can name: sprmPIlfo beyond this names none.
constexpr int32_t kMaxListInstance = 2046;

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return out;
}

// The full upper-case mapping of one character (which may be several characters).
void append_upper(std::string& out, char32_t c) {
  UChar src[2];
  int32_t n = 0;
  U16_APPEND_UNSAFE(src, n, static_cast<UChar32>(c));
  UChar dst[8];
  UErrorCode e = U_ZERO_ERROR;
  const int32_t len = u_strToUpper(dst, 8, src, n, "", &e);
  if (U_FAILURE(e)) {
    utf8::append(out, c);
    return;
  }
  for (int32_t i = 0; i < len;) {
    UChar32 u;
    U16_NEXT(dst, i, len, u);
    utf8::append(out, static_cast<char32_t>(u));
  }
}

wordmodel::StyleKind kind_of(uint8_t sgc) {
  switch (sgc) {
    case 2: return wordmodel::StyleKind::Character;
    case 3: return wordmodel::StyleKind::Table;
    case 4: return wordmodel::StyleKind::Numbering;
    default: return wordmodel::StyleKind::Paragraph;
  }
}

std::optional<std::string> font_name(std::span<const std::string> fonts, std::optional<uint16_t> ftc) {
  if (ftc && *ftc < fonts.size()) return fonts[*ftc];
  return std::nullopt;
}

}  // namespace

std::optional<uint8_t> heading_level_of_name(std::string_view name) {
  const std::string t = ascii_lower(utf8::trim_white_space(name));
  constexpr std::string_view kPrefix = "heading ";
  if (!t.starts_with(kPrefix) || t.size() == kPrefix.size()) return std::nullopt;
  std::string_view rest = std::string_view(t).substr(kPrefix.size());
  if (rest.starts_with('+')) rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  unsigned v = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > 255) return std::nullopt;
  }
  if (v < 1 || v > 9) return std::nullopt;
  return static_cast<uint8_t>(v);
}

std::string style_display_name(std::string_view name) {
  const std::string_view trimmed = utf8::trim_white_space(name);
  const std::string t = ascii_lower(trimmed);
  if (t == "title") return "Title";
  if (t == "normal") return "Normal";
  if (t == "subtitle") return "Subtitle";
  if (t == "default paragraph font") return "Default Paragraph Font";
  for (std::string_view s : {"quote", "body text", "body text 2", "body text 3", "body text indent", "body text indent 2",
                             "body text indent 3"}) {
    if (t == s) {
      std::string out = t;
      out[0] = static_cast<char>(out[0] - 32);
      return out;
    }
  }
  std::string out;
  out.reserve(trimmed.size());
  bool word_start = true;
  for (char32_t c : utf8::CodePoints(trimmed)) {
    if (word_start && c != ' ') {
      append_upper(out, c);
    } else {
      utf8::append(out, c);
    }
    word_start = c == ' ';
  }
  return out;
}

wordmodel::StyleSheet build_style_sheet(std::span<const StdEntry> entries, std::span<const std::string> fonts,
                                        const StshDefaultFonts& defaults) {
  wordmodel::StyleSheet sheet = wordmodel::wordmodel_style_sheet_empty();
  if (auto f = font_name(fonts, defaults.ascii)) {
    sheet.defaultChr.font = *f;
  } else if (!fonts.empty()) {
    sheet.defaultChr.font = fonts[0];
  }
  if (auto f = font_name(fonts, defaults.far_east)) sheet.defaultChr.fontEa = *f;
  if (auto f = font_name(fonts, defaults.complex)) sheet.defaultChr.fontCs = *f;
  if (!sheet.defaultChr.size) sheet.defaultChr.size = 10.0f;

  const std::size_t n = entries.size();
  auto links = [&](std::size_t from) -> std::optional<std::size_t> {
    const uint16_t base = entries[from].istd_base;
    if (base == kNoBaseStyle || base == from || base >= n || entries[base].name.empty()) return std::nullopt;
    return base;
  };
  for (std::size_t istd = 0; istd < n; ++istd) {
    const StdEntry& e = entries[istd];
    if (e.name.empty()) continue;
    wordmodel::Style style;
    style.id = style_display_name(e.name);
    style.kind = kind_of(e.sgc);
    if (auto base = links(istd)) style.basedOn = style_display_name(entries[*base].name);

    std::vector<std::size_t> chain{istd};
    while (chain.size() < kMaxStyleChainLength) {
      auto next = links(chain.back());
      if (!next || std::find(chain.begin(), chain.end(), *next) != chain.end()) break;
      chain.push_back(*next);
    }
    std::reverse(chain.begin(), chain.end());
    // A style's list (headings numbered through their style): its list instance and level, read
    // as a paragraph's are, inherited down the chain.
    int32_t ilfo = 0;
    uint8_t ilvl = 0;
    for (std::size_t k : chain) {
      const wordmodel::CharProps toggle_base = style.chr;
      sprm_walk(entries[k].chpx, [&](std::span<const uint8_t> op, uint16_t code) {
        if (sprm_sgc(code) == 2) apply_char_sprm(style.chr, code, op, toggle_base, fonts);
      });
      sprm_walk(entries[k].papx, [&](std::span<const uint8_t> op, uint16_t code) {
        if (code == 0x260A) {
          if (!op.empty()) ilvl = std::min<uint8_t>(op[0], 8);
        } else if (code == 0x460B) {
          ilfo = op.size() >= 2 ? static_cast<int16_t>(op[0] | (op[1] << 8)) : 0;
        } else if (sprm_sgc(code) == 1) {
          apply_para_sprm(style.para, code, op);
        }
      });
    }
    if ((ilfo >= 1 && ilfo <= kMaxListInstance) || (ilfo <= -1 && ilfo >= -kMaxListInstance))
      style.para.numbering = wordmodel::NumRef{static_cast<uint32_t>(ilfo < 0 ? -ilfo : ilfo), ilvl};
    const auto level = heading_level_of_name(e.name);
    if (e.sgc != 2 && e.sgc != 3 && e.sgc != 4 && !style.para.outlineLevel && level) {
      style.para.outlineLevel = static_cast<uint8_t>(*level - 1);
    }
    const std::string t = ascii_lower(utf8::trim_white_space(e.name));
    if (auto h = heading_level_of_name(t)) {
      style.name = "Heading " + std::to_string(*h);
    } else if (t == "body text") {
      style.name = "Body Text";
    } else {
      style.name = style.id;
    }
    sheet.styles.push_back(std::move(style));
  }
  return sheet;
}

}  // namespace loom::msdoc
