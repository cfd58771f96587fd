// Section properties from the SEPX of each section, and the header story ranges.
#include "loom/msdoc/sections.hpp"

#include <algorithm>

#include "le.hpp"
#include "loom/msdoc/sprm.hpp"

namespace loom::msdoc {
namespace {

using wordmodel::NumFormat;
using wordmodel::SectionProps;

constexpr float kMaxLength = 1584;   // points, any page length
constexpr float kMinPageSide = 7.2f;
constexpr uint32_t kMaxColumns = 44;

constexpr NumFormat kNfc[40] = {
    NumFormat::Decimal,          NumFormat::UpperRoman,         NumFormat::LowerRoman,
    NumFormat::UpperLetter,      NumFormat::LowerLetter,        NumFormat::Ordinal,
    NumFormat::CardinalText,     NumFormat::OrdinalText,        NumFormat::Hex,
    NumFormat::Chicago,          NumFormat::IdeographDigital,   NumFormat::JapaneseCounting,
    NumFormat::Aiueo,            NumFormat::Iroha,              NumFormat::DecimalFullWidth,
    NumFormat::DecimalHalfWidth, NumFormat::JapaneseLegal,      NumFormat::JapaneseDigitalTenThousand,
    NumFormat::DecimalEnclosedCircle, NumFormat::DecimalFullWidth2, NumFormat::AiueoFullWidth,
    NumFormat::IrohaFullWidth,   NumFormat::DecimalZero,        NumFormat::Bullet,
    NumFormat::Ganada,           NumFormat::Chosung,            NumFormat::DecimalEnclosedFullstop,
    NumFormat::DecimalEnclosedParen, NumFormat::DecimalEnclosedCircleChinese, NumFormat::IdeographEnclosedCircle,
    NumFormat::IdeographTraditional, NumFormat::IdeographZodiac, NumFormat::IdeographZodiacTraditional,
    NumFormat::TaiwaneseCounting, NumFormat::IdeographLegalTraditional, NumFormat::TaiwaneseCountingThousand,
    NumFormat::TaiwaneseDigital, NumFormat::ChineseCounting,    NumFormat::ChineseLegalSimplified,
    NumFormat::ChineseCountingThousand};

// What the walk of one SEPX keeps besides the properties.
struct WalkState {
  SectionProps props;
  bool orientation_stated = false;
  uint32_t restart = 0;
  uint32_t start = 0;
};

struct Mark {
  uint16_t author = 0;
  uint32_t dttm = 0;
};

float twips(std::span<const uint8_t> op) {
  return std::clamp(static_cast<float>(static_cast<int16_t>(le::u16(op, 0))) / 20.0f, 0.0f, kMaxLength);
}

// pageNumStart and an inferred orientation, once a walk (or a snapshot) is complete.
void finish(WalkState& w) {
  w.props.pageNumStart = w.restart == 1 ? std::optional<uint32_t>(w.start) : std::nullopt;
  if (!w.orientation_stated) {
    if (w.props.pageW > w.props.pageH) {
      w.props.landscape = true;
    } else if (w.props.pageH > w.props.pageW) {
      w.props.landscape = false;
    }
  }
}

wordmodel::SectionProps decode_sepx(std::span<const uint8_t> grpprl, RevisionTable& revisions) {
  WalkState w;
  std::optional<WalkState> snapshot;
  std::optional<std::optional<Mark>> mark;  // unset; marked (with its values); not marked
  sprm_walk(grpprl, [&](std::span<const uint8_t> op, uint16_t code) {
    auto& p = w.props;
    const bool b1 = !op.empty(), b2 = op.size() >= 2;
    switch (code) {
      case 0x3009:
        if (b1) {
          static constexpr wordmodel::SectionStart kBkc[5] = {
              wordmodel::SectionStart::Continuous, wordmodel::SectionStart::NextColumn, wordmodel::SectionStart::NextPage,
              wordmodel::SectionStart::EvenPage, wordmodel::SectionStart::OddPage};
          p.start = op[0] < 5 ? kBkc[op[0]] : wordmodel::SectionStart::NextPage;
        }
        break;
      case 0x300A: if (b1) p.titlePage = op[0] != 0; break;
      case 0x300E:
        if (b1) p.pageNumFormat = op[0] == 255 ? NumFormat::None : op[0] < 40 ? kNfc[op[0]] : NumFormat::Decimal;
        break;
      case 0x3011: if (b1 && op[0] <= 1) w.restart = op[0]; break;
      case 0x301D:
        if (b1 && (op[0] == 1 || op[0] == 2)) {
          p.landscape = op[0] == 2;
          w.orientation_stated = true;
        }
        break;
      case 0x500B:
        if (b2) {
          const int16_t v = static_cast<int16_t>(le::u16(op, 0));
          p.columns = wordmodel::Columns{};
          p.columns.count = v < 0 ? kMaxColumns : std::min<uint32_t>(static_cast<uint32_t>(v) + 1, kMaxColumns);
        }
        break;
      case 0x501C: if (b2) w.start = le::u16(op, 0); break;
      case 0x7044:
        if (op.size() >= 4 && le::u32(op, 0) < 0x7FFFFFFF) w.start = le::u32(op, 0);
        break;
      case 0x9023: if (b2) p.marginTop = twips(op); break;
      case 0x9024: if (b2) p.marginBottom = twips(op); break;
      case 0xB017: if (b2) p.header = twips(op); break;
      case 0xB018: if (b2) p.footer = twips(op); break;
      case 0xB01F: if (b2) p.pageW = std::max(twips(op), kMinPageSide); break;
      case 0xB020: if (b2) p.pageH = std::max(twips(op), kMinPageSide); break;
      case 0xB021: if (b2) p.marginLeft = twips(op); break;
      case 0xB022: if (b2) p.marginRight = twips(op); break;
      case 0xB025: if (b2) p.gutter = twips(op); break;
      case 0x3239:
        if (b1) {
          if (op[0] != 0) {
            snapshot = w;
          } else {
            snapshot.reset();
          }
        }
        break;
      case 0xD227:
      case 0xD243:
        if (op.size() >= 8 && op[0] == 7) {
          if (op[1] == 1) {
            mark = std::optional<Mark>(Mark{le::u16(op, 2), le::u32(op, 4)});
          } else if (op[1] == 0) {
            mark = std::optional<Mark>();
          }
        }
        break;
      default: break;
    }
  });
  finish(w);
  if (snapshot && mark && *mark) {
    if (auto id = revisions.revision_id(RevisionKind::Format, (*mark)->author, (*mark)->dttm)) {
      finish(*snapshot);
      w.props.fmtChange = wordmodel::PropChange<SectionProps>{*id, std::move(snapshot->props)};
    }
  }
  return std::move(w.props);
}

}  // namespace

std::vector<SectionEntry> read_sections(std::span<const uint8_t> stream, std::span<const uint8_t> table,
                                        std::span<const uint32_t> fc_lcb, RevisionTable& revisions) {
  std::vector<SectionEntry> out;
  if (fc_lcb.size() < 14) return out;
  const uint64_t fc = fc_lcb[12], lcb = fc_lcb[13];
  if (fc + lcb > table.size() || lcb < 4 || (lcb - 4) % 16 != 0) return out;
  const auto plc = table.subspan(fc, lcb);
  const uint64_t n_all = (lcb - 4) / 16;
  const uint64_t n = std::min<uint64_t>(n_all, kMaxSections);
  for (uint64_t i = 0; i < n; ++i) {
    SectionEntry e;
    e.end_cp = le::u32(plc, 4 * (i + 1));
    const uint64_t at = 4 * (n_all + 1) + 12 * i + 2;
    if (at + 4 <= lcb) {
      const uint64_t sepx = le::u32(plc, at);
      if (sepx + 2 <= stream.size()) {
        const uint64_t cb = le::u16(stream, sepx);
        if (sepx + 2 + cb <= stream.size()) e.props = decode_sepx(stream.subspan(sepx + 2, cb), revisions);
      }
    }
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<StoryRange> read_header_story_ranges(std::span<const uint8_t> table, std::span<const uint32_t> fc_lcb) {
  std::vector<StoryRange> out;
  if (fc_lcb.size() < 24) return out;
  const uint64_t fc = fc_lcb[22], lcb = fc_lcb[23];
  if (fc + lcb > table.size() || lcb < 8) return out;
  const auto plc = table.subspan(fc, lcb);
  const std::size_t m = std::min<std::size_t>(lcb / 4, kMaxHeaderStoryCps);
  uint32_t running = 0;
  for (std::size_t k = 0; k + 1 < m; ++k) {
    const uint32_t start = le::u32(plc, 4 * k);
    const uint32_t end = start >= running ? std::max(start, le::u32(plc, 4 * (k + 1))) : start;
    running = std::max(running, end);
    out.push_back({start, end});
  }
  return out;
}

}  // namespace loom::msdoc
