// Paragraph sprms: alignment, keeps, outline level, indents, spacing, borders and tab stops.
#include <algorithm>
#include <cmath>

#include "le.hpp"
#include "loom/msdoc/sprm.hpp"

namespace loom::msdoc {
namespace {

using wordmodel::Border;
using wordmodel::BorderStyle;
using wordmodel::ParaProps;
using wordmodel::TabStop;

constexpr float kMaxIndent = 1000;     // points either way
constexpr float kMaxSpacing = 3168;    // points before or after
constexpr float kMaxLinePoints = 1584;
constexpr float kMaxBorderWidth = 12;  // points, art borders excepted
constexpr std::size_t kMaxTabChanges = 64;

constexpr wordmodel::Rgb kIco[16] = {{0, 0, 0},       {0, 0, 255},     {0, 255, 255},   {0, 255, 0},
                                     {255, 0, 255},   {255, 0, 0},     {255, 255, 0},   {255, 255, 255},
                                     {0, 0, 128},     {0, 128, 128},   {0, 128, 0},     {128, 0, 128},
                                     {128, 0, 0},     {128, 128, 0},   {128, 128, 128}, {192, 192, 192}};

int16_t s16(std::span<const uint8_t> b, std::size_t at) { return static_cast<int16_t>(le::u16(b, at)); }

BorderStyle style_of(uint8_t type) {
  switch (type) {
    case 0: return BorderStyle::None;
    case 2: return BorderStyle::Thick;
    case 3: return BorderStyle::Double;
    case 6: return BorderStyle::Dotted;
    case 7: case 22: return BorderStyle::Dashed;
    case 8: case 9: return BorderStyle::DotDash;
    case 10: return BorderStyle::Triple;
    case 11: return BorderStyle::ThinThickSmallGap;
    case 12: return BorderStyle::ThickThinSmallGap;
    case 13: return BorderStyle::ThinThickThinSmallGap;
    case 14: return BorderStyle::ThinThickMediumGap;
    case 15: return BorderStyle::ThickThinMediumGap;
    case 16: return BorderStyle::ThinThickThinMediumGap;
    case 17: return BorderStyle::ThinThickLargeGap;
    case 18: return BorderStyle::ThickThinLargeGap;
    case 19: return BorderStyle::ThinThickThinLargeGap;
    case 20: case 21: return BorderStyle::Wave;
    default: return BorderStyle::Single;
  }
}

// Style, width and space, shared by Brc80 and Brc.
void line_of(Border& b, uint8_t width, uint8_t type, uint8_t space) {
  const float eighths = std::min(static_cast<float>(std::max<uint8_t>(width, 2)) / 8.0f, kMaxBorderWidth);
  if (type < 23 && type != 1 && type != 4 && type != 5) {
    b.style = style_of(type);
    b.width = eighths;
  } else {
    b.style = BorderStyle::Single;
    b.width = type >= 64 ? static_cast<float>(width) : eighths;  // art borders: points, uncapped
  }
  b.space = static_cast<float>(space & 0x1F);
}

std::optional<Border> brc_to_border(std::span<const uint8_t> b) {
  if (b.size() < 8) return std::nullopt;
  if (std::all_of(b.begin(), b.begin() + 8, [](uint8_t x) { return x == 0xFF; })) return Border{};
  Border out;
  if (b[0] != 0 || b[1] != 0 || b[2] != 0 || b[3] != 0) out.color = wordmodel::Rgb{b[0], b[1], b[2]};
  line_of(out, b[4], b[5], b[6]);
  return out;
}

void set_border(ParaProps& t, std::size_t slot, const Border& border) {
  if (!t.borders) t.borders = wordmodel::Borders{};
  std::optional<Border>* slots[5] = {&t.borders->top, &t.borders->left, &t.borders->bottom, &t.borders->right,
                                     &t.borders->between};
  *slots[slot] = border;
}

void keep(std::optional<bool>& field, std::span<const uint8_t> op) {
  if (op.empty()) return;
  if (op[0] != 0 && op[0] != 0x80 && op[0] != 0x81) field = true;
}

float twips(std::span<const uint8_t> op, float lo, float hi) {
  return std::clamp(static_cast<float>(s16(op, 0)) / 20.0f, lo, hi);
}

void change_tabs(ParaProps& t, std::span<const uint8_t> op, bool with_close) {
  const std::size_t n = op.size();
  if (n < 2) return;
  const std::size_t del = std::min<std::size_t>(op[1], kMaxTabChanges);
  std::vector<float> deletions;
  for (std::size_t k = 0; k < del; ++k) {
    if (2 + 2 * k + 2 > n) break;
    deletions.push_back(static_cast<float>(s16(op, 2 + 2 * k)) / 20.0f);
  }
  const std::size_t e = (with_close ? 4 : 2) * del;
  if (e + 2 >= n) return;
  const std::size_t add = std::min<std::size_t>(op[e + 2], kMaxTabChanges);
  std::vector<TabStop> tabs = t.tabs.value_or(std::vector<TabStop>{});
  std::erase_if(tabs, [&](const TabStop& s) {
    return std::any_of(deletions.begin(), deletions.end(), [&](float d) { return std::fabs(s.pos - d) <= 1.25f; });
  });
  for (float d : deletions) tabs.push_back({d, wordmodel::TabAlign::Clear, wordmodel::TabLeader::None});
  float pos = 0;
  for (std::size_t j = 0; j < add; ++j) {
    const std::size_t at = e + 3 + 2 * j;
    if (at + 2 <= n) pos = static_cast<float>(s16(op, at)) / 20.0f;
    const std::size_t tbd_at = e + 3 + 2 * add + j;
    if (tbd_at >= n) break;
    const uint8_t tbd = op[tbd_at];
    std::erase_if(tabs, [&](const TabStop& s) { return std::fabs(s.pos - pos) <= 0.05f; });
    TabStop stop{pos, wordmodel::TabAlign::Left, wordmodel::TabLeader::None};
    switch (tbd & 7) {
      case 1: stop.align = wordmodel::TabAlign::Center; break;
      case 2: stop.align = wordmodel::TabAlign::Right; break;
      case 3: stop.align = wordmodel::TabAlign::Decimal; break;
      case 4: stop.align = wordmodel::TabAlign::Bar; break;
      default: break;
    }
    switch ((tbd >> 3) & 7) {
      case 1: stop.leader = wordmodel::TabLeader::Dot; break;
      case 2: stop.leader = wordmodel::TabLeader::Hyphen; break;
      case 3: case 4: stop.leader = wordmodel::TabLeader::Underscore; break;
      case 5: stop.leader = wordmodel::TabLeader::MiddleDot; break;
      default: break;
    }
    tabs.push_back(stop);
  }
  // By position, keeping the order of equal positions.
  std::vector<std::size_t> order(tabs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return tabs[a].pos != tabs[b].pos ? tabs[a].pos < tabs[b].pos : a < b; });
  std::vector<TabStop> sorted;
  sorted.reserve(tabs.size());
  for (std::size_t i : order) sorted.push_back(tabs[i]);
  t.tabs = std::move(sorted);
}

}  // namespace

std::optional<Border> brc80_to_border(std::span<const uint8_t> b) {
  if (b.size() < 4) return std::nullopt;
  if (b[0] == 0xFF && b[1] == 0xFF && b[2] == 0xFF && b[3] == 0xFF) return Border{};
  Border out;
  if (b[2] >= 1 && b[2] <= 16) out.color = kIco[b[2] - 1];
  line_of(out, b[0], b[1], b[3]);
  return out;
}

void apply_para_sprm(ParaProps& t, uint16_t code, std::span<const uint8_t> op) {
  auto need = [&](std::size_t n) { return op.size() >= n; };
  switch (code) {
    case 0x2403:
    case 0x2461:
      t.align = !op.empty() && op[0] <= 4 ? static_cast<wordmodel::Align>(op[0]) : wordmodel::Align::Left;
      break;
    case 0x2405: keep(t.keepLines, op); break;
    case 0x2406: keep(t.keepNext, op); break;
    case 0x2407: keep(t.pageBreakBefore, op); break;
    case 0x2640:
      if (need(1)) t.outlineLevel = std::min<uint8_t>(op[0], 8);
      break;
    case 0x4455: if (need(2)) t.indentRightChars = static_cast<float>(s16(op, 0)) / 100.0f; break;
    case 0x4456: if (need(2)) t.indentLeftChars = static_cast<float>(s16(op, 0)) / 100.0f; break;
    case 0x4457: if (need(2)) t.indentFirstChars = static_cast<float>(s16(op, 0)) / 100.0f; break;
    case 0x6412:
      if (need(2)) {
        const int16_t line = s16(op, 0);
        wordmodel::LineSpacing ls;
        if (need(4) && s16(op, 2) == 1) {
          ls.rule = wordmodel::LineSpacingRule::Multiple;
          ls.value = std::clamp(std::fabs(static_cast<float>(line)) / 240.0f, 0.06f, 132.0f);
        } else if (line < 0) {
          ls.rule = wordmodel::LineSpacingRule::Exactly;
          ls.value = std::clamp(-static_cast<float>(line) / 20.0f, 0.7f, kMaxLinePoints);
        } else {
          ls.rule = wordmodel::LineSpacingRule::AtLeast;
          ls.value = std::min(static_cast<float>(line) / 20.0f, kMaxLinePoints);
        }
        t.lineSpacing = ls;
      }
      break;
    case 0x6424: case 0x6425: case 0x6426: case 0x6427: case 0x6428:
      if (auto b = brc80_to_border(op)) set_border(t, code - 0x6424, *b);
      break;
    case 0x840E: case 0x845D: if (need(2)) t.indentRight = twips(op, -kMaxIndent, kMaxIndent); break;
    case 0x840F: case 0x845E: if (need(2)) t.indentLeft = twips(op, -kMaxIndent, kMaxIndent); break;
    case 0x8411: case 0x8460: if (need(2)) t.indentFirst = twips(op, -kMaxIndent, kMaxIndent); break;
    case 0xA413: if (need(2)) t.spaceBefore = twips(op, 0, kMaxSpacing); break;
    case 0xA414: if (need(2)) t.spaceAfter = twips(op, 0, kMaxSpacing); break;
    case 0xC60D: if (need(2)) change_tabs(t, op, false); break;
    case 0xC615: if (need(2)) change_tabs(t, op, true); break;
    case 0xC64E: case 0xC64F: case 0xC650: case 0xC651: case 0xC652:
      if (need(9) && op[0] == 8) {
        if (auto b = brc_to_border(op.subspan(1, 8))) set_border(t, code - 0xC64E, *b);
      }
      break;
    default: break;
  }
}

}  // namespace loom::msdoc
