// List definitions: list kinds, creating, finding and restarting lists.

#include <string>

#include "loom/base/utf8.hpp"
#include "penloom/doc/document.hpp"
#include "penloom/doc/records.hpp"

namespace penloom::doc {

std::optional<ListKind> ListKind::parse(std::string_view name) {
  using B = Base;
  static constexpr std::pair<std::string_view, B> kNames[] = {
      {"bullet", B::bullet},           {"number", B::numbered},         {"numbered", B::numbered},
      {"numberedParen", B::numberedParen}, {"outline", B::outline},     {"upperLetter", B::upperLetter},
      {"lowerLetter", B::lowerLetter}, {"lowerLetterDot", B::lowerLetterDot}, {"lowerRoman", B::lowerRoman},
      {"legal", B::legal},             {"multilevel", B::legal}};
  for (auto [n, b] : kNames)
    if (n == name) return ListKind{b, std::nullopt};
  std::size_t i = 0;
  if (!name.empty()) {
    char32_t c = loom::utf8::decode(name, i);
    if (i == name.size()) return ListKind{B::bullet, c};
  }
  return std::nullopt;
}

std::vector<Level> ListKind::default_levels() const {
  std::vector<Level> out;
  for (uint32_t lv = 0; lv < 9; ++lv) {
    Level l;
    l.start = 1;
    l.restart = true;
    l.suffix = LevelSuffix::tab;
    l.align = Align::left;
    l.indent = 36.0f * static_cast<float>(lv + 1);
    l.hanging = 18;
    std::string n = std::to_string(lv + 1);
    auto by3 = [&](NumFormat a, NumFormat b, NumFormat c) { return lv % 3 == 0 ? a : lv % 3 == 1 ? b : c; };
    switch (base) {
      case Base::bullet: {
        static constexpr char32_t kBullets[] = {0x2022, 0x25CB, 0x25AA};
        char32_t ch = (bullet && lv == 0) ? *bullet : kBullets[lv % 3];
        l.format = NumFormat::Bullet;
        loom::utf8::append(l.text, ch);
        if (ch == 0x2022 || ch == 0x25CB || ch == 0x25AA)
          l.chr.font = "Arial";
        else if (ch >= 0x80 && ch != 0x2013)
          l.chr.font = "Segoe UI Symbol";
        break;
      }
      case Base::numbered:
      case Base::numberedParen:
        l.text = "%" + n + (base == Base::numberedParen ? ")" : ".");
        l.format = by3(NumFormat::Decimal, NumFormat::LowerLetter, NumFormat::LowerRoman);
        break;
      case Base::upperLetter:
        l.text = "%" + n + ".";
        l.format = by3(NumFormat::UpperLetter, NumFormat::LowerLetter, NumFormat::LowerRoman);
        break;
      case Base::lowerLetter:
      case Base::lowerLetterDot:
        l.text = "%" + n + (base == Base::lowerLetter ? ")" : ".");
        l.format = by3(NumFormat::LowerLetter, NumFormat::LowerRoman, NumFormat::Decimal);
        break;
      case Base::lowerRoman:
        l.text = "%" + n + ".";
        l.format = by3(NumFormat::LowerRoman, NumFormat::LowerLetter, NumFormat::Decimal);
        break;
      case Base::outline: {
        static constexpr NumFormat kOutline[] = {NumFormat::UpperRoman, NumFormat::UpperLetter, NumFormat::Decimal,
                                                 NumFormat::LowerLetter, NumFormat::LowerRoman};
        l.text = "%" + n + ".";
        l.format = lv < 5 ? kOutline[lv] : NumFormat::Decimal;
        break;
      }
      case Base::legal:
        for (uint32_t k = 1; k <= lv + 1; ++k) l.text += "%" + std::to_string(k) + ".";
        l.format = NumFormat::Decimal;
        l.indent = 18.0f + 25.0f * static_cast<float>(lv);
        l.hanging = 18.0f + 7.0f * static_cast<float>(lv);
        break;
    }
    out.push_back(std::move(l));
  }
  return out;
}

const Num* Numbering::num(uint32_t id) const {
  for (const Num& n : nums)
    if (n.id == id) return &n;
  return nullptr;
}

const AbstractNum* Numbering::abstract(uint32_t id) const {
  for (const AbstractNum& a : abstracts)
    if (a.id == id) return &a;
  return nullptr;
}

const Level* Numbering::effective_level(uint32_t id, std::size_t level) const {
  const Num* n = num(id);
  if (!n) return nullptr;
  for (const auto& [lv, def] : n->levelOverrides)
    if (lv == level) return &def;
  const AbstractNum* a = abstract(n->abstractId);
  if (!a || level >= a->levels.size()) return nullptr;
  return &a->levels[level];
}

namespace {
std::optional<uint32_t> free_num_id(const std::vector<Num>& nums) {
  std::vector<uint32_t> ids;
  for (const Num& n : nums) ids.push_back(n.id);
  return next_free_id(ids, 1);
}
}  // namespace

DocResult<uint32_t> Numbering::add_list_with_levels(std::optional<std::string> name, std::vector<Level> levels) {
  std::vector<uint32_t> aids;
  for (const AbstractNum& a : abstracts) aids.push_back(a.id);
  auto aid = next_free_id(aids, 0);
  auto nid = free_num_id(nums);
  if (!aid || !nid) return loom::fail(DocError::other("no free list id"));
  AbstractNum a;
  a.id = *aid;
  a.name = std::move(name);
  a.levels = std::move(levels);
  abstracts.push_back(std::move(a));
  nums.push_back(Num{*nid, *aid, {}, {}});
  return *nid;
}

DocResult<uint32_t> Numbering::add_list(const ListKind& kind) { return add_list_with_levels(std::nullopt, kind.default_levels()); }

uint32_t Numbering::add_list_or_zero(const ListKind& kind) {
  auto r = add_list(kind);
  // The failure ("add_list: " + message) is a diagnostic for the process-wide sink under
  // "penloom_doc::numbering"; no sink exists yet, so it goes nowhere, as with no sink installed.
  return r ? *r : 0;
}

std::optional<uint32_t> Numbering::find_list_of_kind(const ListKind& kind) const {
  Level first = kind.default_levels().front();
  for (const Num& n : nums) {
    const Num* own = num(n.id);
    const AbstractNum* a = own ? abstract(own->abstractId) : nullptr;
    if (!a || a->levels.empty()) continue;
    if (a->levels[0].format == first.format && a->levels[0].text == first.text) return n.id;
  }
  return std::nullopt;
}

std::optional<uint32_t> Numbering::restart_list(uint32_t id) {
  const Num* old = num(id);
  if (!old) return std::nullopt;
  auto overrides = old->levelOverrides;
  auto nid = free_num_id(nums);
  if (!nid) return std::nullopt;
  Num fresh{*nid, old->abstractId, {}, std::move(overrides)};
  const AbstractNum* a = abstract(old->abstractId);
  std::size_t n = a ? a->levels.size() : 0;
  for (std::size_t i = 0; i < n && i < 256; ++i)
    if (const Level* l = effective_level(id, i)) fresh.startOverrides.emplace_back(static_cast<uint8_t>(i), l->start);
  nums.push_back(std::move(fresh));
  return *nid;
}

}  // namespace penloom::doc
