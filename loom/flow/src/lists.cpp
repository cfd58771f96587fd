// List labels and list levels.
#include "loom/flow/lists.hpp"

#include <algorithm>
#include <string>

#include "loom/base/utf8.hpp"

namespace loom::flow {

namespace {

constexpr uint8_t kBulletFormat = 9;

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string first_char(std::string_view s) {
  if (s.empty()) return {};
  std::size_t i = 0;
  utf8::decode(s, i);
  return std::string(s.substr(0, i));
}

}  // namespace

std::string flow_list_affix(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t s = i;
    char32_t c = utf8::decode(text, i);
    if (is_control(c) || c == '%') continue;
    if (c == 0xFFFD && i - s == 1) continue;  // a stray byte is no character of the affix
    if (out.size() + (i - s) > kListAffixLimit) break;
    out.append(text.substr(s, i - s));
  }
  return out;
}

FlowListMarker flow_list_item_from_level_text(uint8_t format, std::string_view text) {
  FlowListMarker m;
  m.format = format;
  m.align = 255;
  if (format == kBulletFormat) {
    m.prefix = flow_list_affix(first_char(text));
    m.display_levels = 1;
    return m;
  }
  std::size_t first = text.find('%');
  m.prefix = flow_list_affix(text.substr(0, first));
  if (first != std::string_view::npos) {
    std::size_t last = text.rfind('%');
    std::string_view after = text.substr(last + 1);
    after.remove_prefix(first_char(after).size());  // the level digit
    m.suffix = flow_list_affix(after);
  }
  std::size_t count = static_cast<std::size_t>(std::count(text.begin(), text.end(), '%'));
  m.display_levels = static_cast<uint8_t>(std::clamp<std::size_t>(count, 1, 9));
  return m;
}

std::string flow_list_level_text(const FlowListMarker& marker, uint8_t level) {
  if (marker.format == kBulletFormat) {
    std::string c = first_char(marker.prefix);
    return c.empty() ? "\u2022" : c;
  }
  unsigned e = std::min<unsigned>(level, 8) + 1;
  unsigned k = std::min<unsigned>(std::max<unsigned>(marker.display_levels, 1), e);
  std::string out = marker.prefix;
  for (unsigned n = e - k + 1; n <= e; ++n) {
    if (n != e - k + 1) out += '.';
    out += '%';
    out += std::to_string(n);
  }
  out += marker.suffix;
  return out;
}

std::string flow_list_marker_text(FlowListCounters& counters, const FlowListInfo& list) {
  static constexpr std::string_view kBullets[3] = {"\u2022", "\u25E6", "\u25AA"};
  const unsigned L = std::min<unsigned>(list.level, 8);
  const uint8_t ordered = list.ordered ? 1 : 0;
  uint32_t c;
  if (counters.ordered[L] == ordered && counters.counts[L] != 0) {
    c = counters.counts[L];
  } else {
    counters.ordered[L] = ordered;
    c = list.start == 0 ? 0 : list.start - 1;
  }
  uint32_t n = c == UINT32_MAX ? c : c + 1;
  counters.counts[L] = n;
  if (list.level < 8)
    for (unsigned d = L + 1; d < 9; ++d) counters.counts[d] = 0;
  const unsigned style = list.level % 3;
  if (!list.ordered) return std::string(kBullets[style]);
  std::string out;
  if (style == 0) {
    out = std::to_string(n);
  } else if (style == 1) {
    uint32_t m = std::min<uint32_t>(n, 780) - 1;
    out.assign(m / 26 + 1, static_cast<char>('a' + m % 26));
  } else {
    static constexpr std::pair<uint32_t, std::string_view> kRoman[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    uint32_t v = std::min<uint32_t>(n, 50000);
    for (const auto& [value, text] : kRoman)
      while (v >= value) {
        out += text;
        v -= value;
      }
  }
  out += '.';
  return out;
}

std::vector<wm::Level> flow_numbered_levels() {
  static constexpr wm::NumFormat kFormats[3] = {wm::NumFormat::Decimal, wm::NumFormat::LowerLetter,
                                                wm::NumFormat::LowerRoman};
  std::vector<wm::Level> out(9);
  for (unsigned i = 0; i < 9; ++i) {
    out[i].text = "%" + std::to_string(i + 1) + ".";
    out[i].format = kFormats[i % 3];
    out[i].indent = 36.0f * static_cast<float>(i + 1);
    out[i].hanging = 18;
  }
  return out;
}

std::vector<wm::Level> flow_bullet_levels(char32_t first_bullet) {
  static constexpr char32_t kBullets[3] = {U'\u2022', U'\u25CB', U'\u25AA'};
  std::vector<wm::Level> out(9);
  for (unsigned i = 0; i < 9; ++i) {
    out[i].format = wm::NumFormat::Bullet;
    out[i].text.clear();
    utf8::append(out[i].text, i == 0 && first_bullet ? first_bullet : kBullets[i % 3]);
    out[i].indent = 36.0f * static_cast<float>(i + 1);
    out[i].hanging = 18;
  }
  return out;
}

std::vector<wm::Level> flow_list_levels(const std::array<uint8_t, 9>& kinds, uint8_t default_kind,
                                        const std::vector<wm::Level>& numbered, const std::vector<wm::Level>& bullets,
                                        const std::array<std::optional<uint32_t>, 9>& starts,
                                        const std::array<const FlowListInfo*, 9>& items) {
  std::vector<wm::Level> out;
  out.reserve(9);
  for (unsigned i = 0; i < 9; ++i) {
    const uint8_t kind = kinds[i] == 2 ? default_kind : kinds[i];
    const auto& pattern = kind == 1 ? numbered : bullets;
    wm::Level level = i < pattern.size() ? pattern[i] : wm::Level{};
    if (kind == 1 && starts[i]) level.start = *starts[i];
    if (const FlowListInfo* f = items[i]) {
      const FlowListMarker marker = f->marker.value_or(FlowListMarker{});
      if (kind == 1 && f->marker && marker.format != kBulletFormat) {
        level.text = flow_list_level_text(marker, static_cast<uint8_t>(i));
        level.format = static_cast<wm::NumFormat>(std::min<uint8_t>(marker.format, 62));
      } else if (kind == 0 && f->marker && marker.format == kBulletFormat) {
        const std::string& p = marker.prefix;
        if (!p.empty() && p.size() <= kListAffixLimit && utf8::is_valid(p)) {
          std::size_t j = 0;
          char32_t c = utf8::decode(p, j);
          std::string cs = p.substr(0, j);
          if (!is_control(c) && !level.text.starts_with(cs)) {
            // The bullet font of the ready-made levels for this character: they carry none.
            level.text = cs;
            level.runProps.font = nullptr;
          }
        }
      }
      if (f->indent_state == FlowIndentState::Present) {
        level.indent = static_cast<float>(f->indent) / 20.0f;
        level.hanging = f->hanging ? static_cast<float>(*f->hanging) / 20.0f : 0.0f;
      }
      if (f->marker && marker.align != 255 && marker.align <= 4) level.align = static_cast<wm::Align>(marker.align);
    }
    out.push_back(std::move(level));
  }
  return out;
}

}  // namespace loom::flow
