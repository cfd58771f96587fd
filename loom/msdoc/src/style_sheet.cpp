// The Word 97-2003 style sheet and the built-in style names.
#include "loom/msdoc/style_sheet.hpp"

#include <algorithm>

#include "le.hpp"
#include "loom/msdoc/code_pages.hpp"
#include "loom/msdoc/word6_sprm.hpp"

namespace loom::msdoc {
namespace {

constexpr uint16_t kBuiltinStyles = 267;

std::vector<std::string> make_builtin_names() {
  std::vector<std::string> n;
  n.reserve(kBuiltinStyles);
  auto add = [&](std::string s) { n.push_back(std::move(s)); };
  auto range = [&](const std::string& stem, int from, int to) {
    for (int i = from; i <= to; ++i) add(stem + std::to_string(i));
  };
  add("Normal");
  range("heading ", 1, 9);
  range("index ", 1, 9);
  range("toc ", 1, 9);
  for (const char* s : {"Normal Indent", "footnote text", "annotation text", "header", "footer", "index heading", "caption",
                        "table of figures", "envelope address", "envelope return", "footnote reference",
                        "annotation reference", "line number", "page number", "endnote reference", "endnote text",
                        "table of authorities", "macro", "toa heading", "List", "List Bullet", "List Number"}) {
    add(s);
  }
  range("List ", 2, 5);
  range("List Bullet ", 2, 5);
  range("List Number ", 2, 5);
  for (const char* s : {"Title", "Closing", "Signature", "Default Paragraph Font", "Body Text", "Body Text Indent",
                        "List Continue"}) {
    add(s);
  }
  range("List Continue ", 2, 5);
  for (const char* s : {"Message Header", "Subtitle", "Salutation", "Date", "Body Text First Indent",
                        "Body Text First Indent 2", "Note Heading", "Body Text 2", "Body Text 3", "Body Text Indent 2",
                        "Body Text Indent 3", "Block Text", "Hyperlink", "FollowedHyperlink", "Strong", "Emphasis",
                        "Document Map", "Plain Text", "E-mail Signature", "HTML Top of Form", "HTML Bottom of Form",
                        "Normal (Web)", "HTML Acronym", "HTML Address", "HTML Cite", "HTML Code", "HTML Definition",
                        "HTML Keyboard", "HTML Preformatted", "HTML Sample", "HTML Typewriter", "HTML Variable",
                        "Normal Table", "annotation subject", "No List"}) {
    add(s);
  }
  range("Outline List ", 1, 3);
  range("Table Simple ", 1, 3);
  range("Table Classic ", 1, 4);
  range("Table Colorful ", 1, 3);
  range("Table Columns ", 1, 5);
  range("Table Grid ", 1, 8);
  range("Table List ", 1, 8);
  range("Table 3D effects ", 1, 3);
  for (const char* s : {"Table Contemporary", "Table Elegant", "Table Professional", "Table Subtle 1", "Table Subtle 2"}) add(s);
  range("Table Web ", 1, 3);
  for (const char* s : {"Balloon Text", "Table Grid", "Table Theme", "Placeholder Text", "No Spacing", "Light Shading",
                        "Light List", "Light Grid", "Medium Shading 1", "Medium Shading 2", "Medium List 1",
                        "Medium List 2", "Medium Grid 1", "Medium Grid 2", "Medium Grid 3", "Dark List",
                        "Colorful Shading", "Colorful List", "Colorful Grid"}) {
    add(s);
  }
  static constexpr const char* kAccented[14] = {
      "Light Shading",   "Light List",      "Light Grid",    "Medium Shading 1", "Medium Shading 2",
      "Medium List 1",   "Medium List 2",   "Medium Grid 1", "Medium Grid 2",    "Medium Grid 3",
      "Dark List",       "Colorful Shading", "Colorful List", "Colorful Grid"};
  auto accent = [&](int k, int from, int to) {
    for (int i = from; i < to; ++i) add(std::string(kAccented[i]) + " Accent " + std::to_string(k));
  };
  accent(1, 0, 6);
  for (const char* s : {"Revision", "List Paragraph", "Quote", "Intense Quote"}) add(s);
  accent(1, 6, 14);
  for (int k = 2; k <= 6; ++k) accent(k, 0, 14);
  for (const char* s : {"Subtle Emphasis", "Intense Emphasis", "Subtle Reference", "Intense Reference", "Book Title",
                        "Bibliography", "TOC Heading"}) {
    add(s);
  }
  return n;
}

}  // namespace

std::optional<std::string_view> builtin_style_name(uint16_t sti) {
  static const std::vector<std::string> names = make_builtin_names();
  if (sti >= names.size()) return std::nullopt;
  return names[sti];
}

Result<std::vector<StdEntry>, DocBinaryError> read_stsh(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb) {
  if (static_cast<uint64_t>(fc) + lcb > table.size()) return fail(DocBinaryError::malformed("STSH outside the Table stream"));
  std::vector<StdEntry> out;
  const auto s = table.subspan(fc, lcb);
  if (lcb < 4) return out;
  const uint64_t cb_stshi = le::u16(s, 0);
  if (cb_stshi < 4 || lcb < cb_stshi + 2) return out;
  const uint16_t cstd = le::u16(s, 2);
  const uint64_t stdf = le::u16(s, 4) == 18 ? 18 : 10;
  uint64_t o = 2 + cb_stshi;
  const std::size_t records = std::min<std::size_t>(cstd, kMaxStyles);
  for (std::size_t r = 0; r < records && out.size() < kMaxStyles; ++r) {
    if (lcb - o < 2 || o > lcb) break;
    const uint64_t remaining = lcb - o;
    const uint64_t cb_std = le::u16(s, o);
    const uint64_t span_len = std::min<uint64_t>(cb_std + 2, remaining);
    const auto std_bytes = s.subspan(o + 2, span_len - 2);
    const uint64_t fixed = std::min<uint64_t>(cb_std, stdf);
    o += span_len;
    StdEntry e;
    if (cb_std == 0 || remaining < 2 + fixed) {
      out.push_back(std::move(e));
      continue;
    }
    const uint64_t n_std = std_bytes.size();
    uint16_t sti = 0x0FFF;
    e.sgc = 1;
    e.istd_base = kNoBaseStyle;
    uint32_t cupx = 0;
    if (n_std >= 2) sti = le::u16(std_bytes, 0) & 0x0FFF;
    if (n_std >= 3) {
      const uint8_t sgc = std_bytes[2] & 0x0F;
      e.sgc = sgc <= 1 ? 1 : sgc;
    }
    if (n_std >= 4) e.istd_base = le::u16(std_bytes, 2) >> 4;
    if (n_std >= 5) cupx = std::min<uint32_t>(std_bytes[4] & 0x0F, 3);

    std::string file_name;
    std::vector<std::vector<uint8_t>> upx;
    if (stdf + 2 <= n_std) {
      const uint64_t cch = le::u16(std_bytes, stdf);
      const uint64_t n = std::min<uint64_t>(cch, kMaxStyleNameUnits);
      if (stdf + 2 + 2 * n <= n_std) {
        std::vector<uint16_t> units;
        for (uint64_t k = 0; k < n; ++k) units.push_back(le::u16(std_bytes, stdf + 2 + 2 * k));
        file_name = decode_utf16_text(units, SIZE_MAX);
      }
      uint64_t p = stdf + 2 + 2 * n + 2;
      for (uint32_t k = 0; k < cupx; ++k) {
        if (p + 2 > n_std) break;
        const uint64_t cb = le::u16(std_bytes, p);
        if (cb != 0 && p + 2 + cb <= n_std) {
          upx.emplace_back(std_bytes.begin() + static_cast<std::ptrdiff_t>(p + 2),
                           std_bytes.begin() + static_cast<std::ptrdiff_t>(p + 2 + cb));
        } else {
          upx.emplace_back();
        }
        p += 2 + cb + (cb % 2);
      }
    }
    if (e.sgc == 1) {
      if (!upx.empty() && upx[0].size() >= 3) e.papx.assign(upx[0].begin() + 2, upx[0].end());
      if (upx.size() >= 2) e.chpx = std::move(upx[1]);
    } else if (e.sgc == 2) {
      if (!upx.empty()) e.chpx = std::move(upx[0]);
    }
    if (auto builtin = builtin_style_name(sti)) {
      e.name = std::string(*builtin);
    } else {
      e.name = std::move(file_name);
    }
    out.push_back(std::move(e));
  }
  return out;
}

Word6StyleSheet read_word6_stsh(std::span<const uint8_t> stream, uint32_t fc, uint32_t lcb) {
  Word6StyleSheet out;
  if (lcb < 6 || static_cast<uint64_t>(fc) + lcb > stream.size()) return out;
  const auto s = stream.subspan(fc, lcb);
  const uint64_t cb_stshi = le::u16(s, 0);
  const std::size_t cstd = std::min<std::size_t>(le::u16(s, 2), kMaxWord6Styles);
  const uint64_t base = le::u16(s, 4);
  uint64_t o = 2 + cb_stshi;
  for (std::size_t r = 0; r < cstd; ++r) {
    if (o + 2 > lcb) break;
    const uint64_t cb_std = le::u16(s, o);
    if (o + 2 + cb_std > lcb) break;
    const auto d = s.subspan(o + 2, cb_std);
    o += 2 + cb_std;
    StdEntry e;
    StyleFontInfo info;
    const bool shaped = base >= 8 && cb_std >= 6 && base < cb_std;
    const uint64_t name_length = shaped ? d[base] : 0;
    if (!shaped || 1 + name_length > cb_std - base) {
      out.entries.push_back(std::move(e));
      out.fonts.push_back(info);
      continue;
    }
    const uint16_t sti = le::u16(d, 0) & 0x0FFF;
    e.sgc = static_cast<uint8_t>(le::u16(d, 2) & 0x0F);
    e.istd_base = le::u16(d, 2) >> 4;
    const uint32_t cupx = std::min<uint32_t>(le::u16(d, 4) & 0x0F, 3);
    if (auto builtin = builtin_style_name(sti)) {
      e.name = std::string(*builtin);
    } else {
      e.name = decode_cp1252_text(d.subspan(base + 1, name_length));
    }
    std::vector<std::span<const uint8_t>> upx;
    uint64_t p = base + 1 + name_length + 1;
    for (uint32_t k = 0; k < cupx; ++k) {
      p += p % 2;
      if (p + 2 > cb_std) break;
      const uint64_t cb = le::u16(d, p);
      if (p + 2 + cb > cb_std) break;
      upx.push_back(d.subspan(p + 2, cb));
      p += 2 + cb;
    }
    std::span<const uint8_t> papx, chpx;
    if (e.sgc == 1) {
      if (!upx.empty() && upx[0].size() >= 2) papx = upx[0].subspan(2);
      if (upx.size() >= 2) chpx = upx[1];
    } else if (!upx.empty()) {
      chpx = upx[0];
    }
    std::span<const uint8_t> cursor = chpx;
    while (auto sprm = next_word6_sprm(cursor)) {
      if (sprm->code == 93 && sprm->operand.size() >= 2) {
        info.has_ftc = true;
        info.ftc = le::u16(sprm->operand, 0);
      } else if (sprm->code == 97 && sprm->operand.size() >= 2) {
        info.has_lid = true;
        info.lid = le::u16(sprm->operand, 0);
      }
    }
    info.istd_base = e.istd_base;
    e.papx = translate_word6_papx(papx);
    e.chpx = translate_word6_chpx(chpx);
    out.entries.push_back(std::move(e));
    out.fonts.push_back(info);
  }
  return out;
}

StshDefaultFonts read_stsh_default_fonts(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb) {
  StshDefaultFonts f;
  if (static_cast<uint64_t>(fc) + lcb > table.size()) return f;
  const auto s = table.subspan(fc, lcb);
  const uint64_t cb_stshi = lcb < 2 ? 0 : le::u16(s, 0);
  const uint64_t d = std::min<uint64_t>(cb_stshi, lcb < 2 ? 0 : lcb - 2);
  auto at = [&](uint64_t offset) { return le::u16(s, 2 + offset); };
  if (d >= 14) f.ascii = at(12);
  if (d >= 16) f.far_east = at(14);
  if (d >= 18) f.other = at(16);
  if (d >= 20) {
    const uint16_t v = at(18);
    // A 4 here followed by another value is the cbLSD field of a header without ftcBi.
    if (!(v == 4 && d >= 22 && at(20) != 4)) f.complex = v;
  }
  return f;
}

}  // namespace loom::msdoc
