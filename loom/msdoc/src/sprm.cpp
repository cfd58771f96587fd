// The sprm walk and the character sprms.
#include "loom/msdoc/sprm.hpp"

#include <algorithm>

#include "le.hpp"

namespace loom::msdoc {
namespace {

using wordmodel::CharProps;

constexpr uint16_t kChgTabs = 0xC615;
constexpr uint16_t kDefTable = 0xD608;

// The Ico colours, 1 to 16.
constexpr wordmodel::Rgb kIco[16] = {{0, 0, 0},       {0, 0, 255},     {0, 255, 255},   {0, 255, 0},
                                     {255, 0, 255},   {255, 0, 0},     {255, 255, 0},   {255, 255, 255},
                                     {0, 0, 128},     {0, 128, 128},   {0, 128, 0},     {128, 0, 128},
                                     {128, 0, 0},     {128, 128, 0},   {128, 128, 128}, {192, 192, 192}};

constexpr wordmodel::Highlight kHighlight[17] = {
    wordmodel::Highlight::None,     wordmodel::Highlight::Black,      wordmodel::Highlight::Blue,
    wordmodel::Highlight::Turquoise, wordmodel::Highlight::BrightGreen, wordmodel::Highlight::Pink,
    wordmodel::Highlight::Red,      wordmodel::Highlight::Yellow,     wordmodel::Highlight::White,
    wordmodel::Highlight::DarkBlue, wordmodel::Highlight::Teal,       wordmodel::Highlight::Green,
    wordmodel::Highlight::Violet,   wordmodel::Highlight::DarkRed,    wordmodel::Highlight::DarkYellow,
    wordmodel::Highlight::Gray50,   wordmodel::Highlight::Gray25};

wordmodel::Underline underline_of(uint8_t v) {
  using U = wordmodel::Underline;
  switch (v) {
    case 0: return U::None;
    case 2: return U::Words;
    case 3: return U::Double;
    case 4: case 20: return U::Dotted;
    case 6: case 23: return U::Thick;
    case 7: case 24: return U::Dash;
    case 9: case 25: return U::DotDash;
    case 10: case 26: return U::DotDotDash;
    case 11: return U::Wave;
    case 27: return U::DoubleWave;
    default: return U::Single;
  }
}

void toggle(std::optional<bool>& field, uint8_t v, const std::optional<bool>& base) {
  if (v == 0) {
    field = false;
  } else if (v == 0x80) {
    // unchanged
  } else if (v == 0x81) {
    field = !base.value_or(false);
  } else {
    field = true;
  }
}

void set_font(Owned<std::string>& field, std::span<const uint8_t> operand, std::span<const std::string> fonts) {
  const uint16_t ftc = le::u16(operand, 0);
  if (ftc < fonts.size()) field = fonts[ftc];
}

}  // namespace

void sprm_walk(std::span<const uint8_t> g, const std::function<void(std::span<const uint8_t>, uint16_t)>& visit) {
  std::size_t o = 0;
  while (g.size() - o >= 2) {
    const uint16_t code = le::u16(g, o);
    const std::size_t rest = g.size() - o - 2;
    const std::size_t at = o + 2;
    std::size_t length;
    if (code == kChgTabs) {
      if (rest < 1) return;
      const uint8_t cb = g[at];
      if (cb < 255) {
        length = static_cast<std::size_t>(cb) + 1;
      } else {
        if (rest < 2) return;
        const std::size_t deleted = g[at + 1];
        const std::size_t add_at = 4 * deleted + 2;
        if (add_at >= rest) return;
        length = 4 * deleted + 3 * static_cast<std::size_t>(g[at + add_at]) + 3;
      }
    } else if (code == kDefTable) {
      if (rest < 2) return;
      length = static_cast<std::size_t>(le::u16(g, at)) + 1;
    } else {
      switch (sprm_spra(code)) {
        case 0: case 1: length = 1; break;
        case 2: case 4: case 5: length = 2; break;
        case 3: length = 4; break;
        case 7: length = 3; break;
        default:
          if (rest < 1) return;
          length = static_cast<std::size_t>(g[at]) + 1;
      }
    }
    if (length > rest) return;
    visit(g.subspan(at, length), code);
    o = at + length;
  }
}

void apply_char_sprm(CharProps& t, uint16_t code, std::span<const uint8_t> op, const CharProps& base,
                     std::span<const std::string> fonts) {
  auto need = [&](std::size_t n) { return op.size() >= n; };
  switch (code) {
    case 0x0835: if (need(1)) toggle(t.bold, op[0], base.bold); break;
    case 0x0836: if (need(1)) toggle(t.italic, op[0], base.italic); break;
    case 0x0837: if (need(1)) toggle(t.strike, op[0], base.strike); break;
    case 0x083A: if (need(1)) toggle(t.smallCaps, op[0], base.smallCaps); break;
    case 0x083B: if (need(1)) toggle(t.caps, op[0], base.caps); break;
    case 0x083C: if (need(1)) toggle(t.hidden, op[0], base.hidden); break;
    case 0x2A0C:
      if (need(1) && op[0] <= 16) t.highlight = kHighlight[op[0]];
      break;
    case 0x2A3E:
      if (need(1)) t.underline = underline_of(op[0]);
      break;
    case 0x2A42:
      if (need(1)) {
        if (op[0] == 0) {
          t.color.reset();
        } else if (op[0] <= 16) {
          t.color = wordmodel::Color::of(kIco[op[0] - 1]);
        }
      }
      break;
    case 0x4845:
      if (need(2)) {
        const auto pos = static_cast<int16_t>(le::u16(op, 0));
        t.vertAlign = pos < 0 ? wordmodel::VertAlign::Subscript : pos == 0 ? wordmodel::VertAlign::Baseline
                                                                           : wordmodel::VertAlign::Superscript;
      }
      break;
    case 0x4A43:
      if (need(2)) t.size = std::clamp(static_cast<float>(le::u16(op, 0)) * 0.5f, 1.0f, 1638.0f);
      break;
    case 0x4A4F: if (need(2)) set_font(t.font, op, fonts); break;
    case 0x4A50: if (need(2)) set_font(t.fontEa, op, fonts); break;
    case 0x4A5E: if (need(2)) set_font(t.fontCs, op, fonts); break;
    case 0x6870:
      if (need(3)) t.color = wordmodel::Color::of({op[0], op[1], op[2]});
      break;
    default: break;
  }
}

}  // namespace loom::msdoc
