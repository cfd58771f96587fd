// List definitions and instances. A damaged level ends level reading for good; an instance
// whose list is missing makes no numbering instance; formatting overrides become their own
// abstract definitions.
#include "loom/msdoc/lists.hpp"

#include <algorithm>

#include "le.hpp"
#include "loom/base/utf8.hpp"
#include "loom/msdoc/sprm.hpp"

namespace loom::msdoc {
namespace {

using wordmodel::NumFormat;

constexpr uint64_t kNoPosition = UINT64_MAX;

uint32_t clamp_start(uint32_t v) { return v <= 32766 ? v : kMaxListStart; }

NumFormat format_of(uint8_t nfc) {
  static constexpr NumFormat kFormats[] = {
      NumFormat::Decimal, NumFormat::UpperRoman, NumFormat::LowerRoman, NumFormat::UpperLetter, NumFormat::LowerLetter,
      NumFormat::Ordinal, NumFormat::CardinalText, NumFormat::OrdinalText, NumFormat::Hex, NumFormat::Chicago,
      NumFormat::IdeographDigital, NumFormat::JapaneseCounting, NumFormat::Aiueo, NumFormat::Iroha,
      NumFormat::DecimalFullWidth, NumFormat::DecimalHalfWidth, NumFormat::JapaneseLegal,
      NumFormat::JapaneseDigitalTenThousand, NumFormat::DecimalEnclosedCircle, NumFormat::DecimalFullWidth2,
      NumFormat::AiueoFullWidth, NumFormat::IrohaFullWidth, NumFormat::DecimalZero, NumFormat::Bullet, NumFormat::Ganada,
      NumFormat::Chosung, NumFormat::DecimalEnclosedFullstop, NumFormat::DecimalEnclosedParen,
      NumFormat::DecimalEnclosedCircleChinese, NumFormat::IdeographEnclosedCircle, NumFormat::IdeographTraditional,
      NumFormat::IdeographZodiac, NumFormat::IdeographZodiacTraditional, NumFormat::TaiwaneseCounting,
      NumFormat::IdeographLegalTraditional, NumFormat::TaiwaneseCountingThousand, NumFormat::TaiwaneseDigital,
      NumFormat::ChineseCounting, NumFormat::ChineseLegalSimplified, NumFormat::ChineseCountingThousand};
  if (nfc == 255) return NumFormat::None;
  if (nfc < std::size(kFormats)) return kFormats[nfc];
  return NumFormat::Decimal;
}

bool fits(std::span<const uint8_t> t, uint64_t at, uint64_t n) { return at <= t.size() && n <= t.size() - at; }

}  // namespace

std::optional<LvlRecord> read_lvl(std::span<const uint8_t> t, uint64_t p) {
  if (!fits(t, p, 28)) return std::nullopt;
  LvlRecord r;
  r.start = clamp_start(le::u32(t, p));
  r.nfc = t[p + 4];
  r.flags = t[p + 5];
  std::copy(t.begin() + static_cast<std::ptrdiff_t>(p + 6), t.begin() + static_cast<std::ptrdiff_t>(p + 15), r.placeholders);
  r.follow = t[p + 15];
  const uint64_t cb_chpx = t[p + 24], cb_papx = t[p + 25];
  uint64_t at = p + 28;
  if (fits(t, at, cb_papx)) r.papx.assign(t.begin() + static_cast<std::ptrdiff_t>(at), t.begin() + static_cast<std::ptrdiff_t>(at + cb_papx));
  at += cb_papx;
  if (fits(t, at, cb_chpx)) r.chpx.assign(t.begin() + static_cast<std::ptrdiff_t>(at), t.begin() + static_cast<std::ptrdiff_t>(at + cb_chpx));
  at += cb_chpx;
  if (!fits(t, at, 2)) return std::nullopt;
  const uint64_t cch = le::u16(t, at);
  const uint64_t kept = std::min<uint64_t>(cch, kMaxLevelTextUnits);
  if (!fits(t, at + 2, 2 * kept)) return std::nullopt;
  for (uint64_t i = 0; i < kept; ++i) r.text.push_back(static_cast<char16_t>(le::u16(t, at + 2 + 2 * i)));
  r.size = 30 + cb_papx + cb_chpx + 2 * cch;
  return r;
}

wordmodel::Level convert_list_level(const LvlRecord& r, std::size_t level, std::span<const std::string> fonts) {
  wordmodel::Level out;
  std::string text;
  for (std::size_t i = 0; i < r.text.size(); ++i) {
    const char16_t u = r.text[i];
    const uint8_t position = static_cast<uint8_t>(i + 1);
    if (u < 9 && std::find(std::begin(r.placeholders), std::end(r.placeholders), position) != std::end(r.placeholders)) {
      text += '%';
      text += static_cast<char>('1' + u);
    } else if ((u & 0xFF00) == 0xF000) {
      switch (u) {
        case 0xF06F: utf8::append(text, U'\u25CB'); break;
        case 0xF077:
        case 0xF078: utf8::append(text, U'\u25CF'); break;
        case 0xF0A7: utf8::append(text, U'\u25AA'); break;
        case 0xF0B7: utf8::append(text, U'\u2022'); break;
        default: utf8::append(text, static_cast<char32_t>(u & 0xFF)); break;
      }
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      utf8::append(text, U'\u2022');
    } else {
      utf8::append(text, static_cast<char32_t>(u));
    }
  }
  out.text = r.text.empty() ? std::string("\u2022") : text;
  out.format = format_of(r.nfc);
  out.start = r.start == 0 ? 1 : r.start;
  const uint8_t jc = r.flags & 3;
  out.align = jc == 1 ? wordmodel::Align::Center : jc == 2 ? wordmodel::Align::Right : wordmodel::Align::Left;
  out.suffix = r.follow == 1 ? wordmodel::LevelSuffix::Space
               : r.follow == 2 ? wordmodel::LevelSuffix::Nothing
                               : wordmodel::LevelSuffix::Tab;
  out.restart = (r.flags & 0x08) == 0;
  out.legal = (r.flags & 0x04) != 0;
  // The level's restart limit and tab position are not read, so they stay as the default level has them.
  out.restartAfter.reset();
  out.tab.reset();
  wordmodel::ParaProps para;
  sprm_walk(r.papx, [&](std::span<const uint8_t> op, uint16_t code) {
    if (sprm_sgc(code) == 1) apply_para_sprm(para, code, op);
  });
  out.indent = std::clamp(para.indentLeft.value_or(static_cast<float>(level + 1) * 18.0f), 0.0f, 1000.0f);
  out.hanging = para.indentFirst ? std::clamp(-*para.indentFirst, 0.0f, 1000.0f) : 18.0f;
  const wordmodel::CharProps empty;
  sprm_walk(r.chpx, [&](std::span<const uint8_t> op, uint16_t code) {
    if (sprm_sgc(code) == 2) apply_char_sprm(out.runProps, code, op, empty, fonts);
  });
  return out;
}

wordmodel::Numbering read_lists(std::span<const uint8_t> t, std::span<const uint32_t> fc_lcb, std::span<const std::string> fonts) {
  wordmodel::Numbering out;
  if (fc_lcb.size() < 148) return out;
  const uint64_t fc_lst = fc_lcb[146];
  if (!fits(t, fc_lst, 2)) return out;
  const uint32_t count = le::u16(t, fc_lst);
  if (count < 1 || count > kMaxLists) return out;
  struct ListDef {
    uint32_t lsid;
    std::vector<LvlRecord> levels;
  };
  std::vector<ListDef> lists;
  uint64_t at = fc_lst + 2 + 28ull * count;
  bool reading = true;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t lstf = fc_lst + 2 + 28ull * i;
    ListDef def{fits(t, lstf, 4) ? le::u32(t, lstf) : 0xFFFFFFFFu, {}};
    const std::size_t levels = fits(t, lstf + 26, 1) && (t[lstf + 26] & 1) ? 1 : kMaxLevels;
    for (std::size_t l = 0; l < levels && reading; ++l) {
      auto lvl = read_lvl(t, at);
      if (!lvl) {
        reading = false;
        break;
      }
      at = lvl->size > kNoPosition - at ? kNoPosition : at + lvl->size;
      def.levels.push_back(std::move(*lvl));
    }
    wordmodel::AbstractNum abs;
    abs.id = i;
    for (std::size_t l = 0; l < def.levels.size(); ++l) abs.levels.push_back(convert_list_level(def.levels[l], l, fonts));
    out.abstracts.push_back(std::move(abs));
    lists.push_back(std::move(def));
  }

  if (fc_lcb.size() < 150 || fc_lcb[149] == 0) return out;
  const uint64_t fc_lfo = fc_lcb[148];
  if (!fits(t, fc_lfo, 4)) return out;
  const uint64_t lfo_mac = le::u32(t, fc_lfo);
  const uint64_t n = std::min<uint64_t>(lfo_mac, kMaxListInstances);
  uint64_t data = fc_lfo + 4 + 16 * lfo_mac;
  // Moves past one LFOLVL (and its LVL when it has one); false when the header does not fit.
  auto skip_lfolvl = [&]() {
    if (!fits(t, data, 8)) return false;
    const bool formatting = (t[data + 4] & 0x20) != 0;
    data += 8;
    if (formatting)
      if (auto lvl = read_lvl(t, data)) data = lvl->size > kNoPosition - data ? kNoPosition : data + lvl->size;
    return true;
  };
  for (uint64_t k = 0; k < n; ++k) {
    const uint64_t lfo = fc_lfo + 4 + 16 * k;
    const uint32_t lsid = fits(t, lfo, 4) ? le::u32(t, lfo) : 0xFFFFFFFFu;
    const uint32_t clfolvl = fits(t, lfo + 12, 1) ? t[lfo + 12] : 0;
    const auto list = std::find_if(lists.begin(), lists.end(), [&](const ListDef& d) { return d.lsid == lsid; });
    data = data > kNoPosition - 4 ? kNoPosition : data + 4;
    if (list == lists.end()) {
      for (uint32_t j = 0; j < clfolvl; ++j)
        if (!skip_lfolvl()) break;
      continue;
    }
    wordmodel::Num num;
    num.id = static_cast<uint32_t>(k + 1);
    num.abstractId = static_cast<uint32_t>(list - lists.begin());
    std::vector<std::pair<uint8_t, LvlRecord>> overrides;
    bool stopped = false;
    for (uint32_t j = 0; j < std::min<uint32_t>(clfolvl, kMaxLevels) && !stopped; ++j) {
      if (!fits(t, data, 8)) {
        stopped = true;
        break;
      }
      const uint32_t start = clamp_start(le::u32(t, data));
      const uint8_t flags = t[data + 4];
      data += 8;
      const uint8_t ilvl = flags & 0x0F;
      std::optional<LvlRecord> lvl;
      if (flags & 0x20) {
        lvl = read_lvl(t, data);
        if (!lvl) {
          stopped = true;
          break;
        }
        data = lvl->size > kNoPosition - data ? kNoPosition : data + lvl->size;
      }
      if (flags & 0x10) num.startOverrides[ilvl] = start;
      if (lvl) overrides.emplace_back(ilvl, std::move(*lvl));
    }
    if (!stopped)
      for (uint32_t rest = kMaxLevels; rest < clfolvl; ++rest)
        if (!skip_lfolvl()) break;
    if (!overrides.empty()) {
      wordmodel::AbstractNum abs = out.abstracts[num.abstractId];
      abs.id = static_cast<uint32_t>(out.abstracts.size());
      for (const auto& [ilvl, rec] : overrides)
        if (ilvl < abs.levels.size()) abs.levels[ilvl] = convert_list_level(rec, ilvl, fonts);
      num.abstractId = abs.id;
      out.abstracts.push_back(std::move(abs));
    }
    out.nums.push_back(std::move(num));
  }
  return out;
}

}  // namespace loom::msdoc
