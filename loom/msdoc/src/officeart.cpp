// OfficeArt records: the drawing group's picture store and the shapes of each drawing.
#include "loom/msdoc/officeart.hpp"

#include <algorithm>

#include "le.hpp"
#include "loom/base/saturating.hpp"
#include "loom/msdoc/code_pages.hpp"

namespace loom::msdoc {
namespace {

enum : uint16_t {
  kDggContainer = 0xF000,
  kBStoreContainer = 0xF001,
  kDgContainer = 0xF002,
  kSpgrContainer = 0xF003,
  kSpContainer = 0xF004,
  kFbse = 0xF007,
  kFspgr = 0xF009,
  kFsp = 0xF00A,
  kFopt = 0xF00B,
  kClientTextbox = 0xF00D,
  kChildAnchor = 0xF00F,
  kSecondaryFopt = 0xF121,
  kTertiaryFopt = 0xF122,
};

constexpr uint32_t kDeleted = 0x0008;
constexpr std::size_t kMaxDrawings = 8;

Rect32 rect(std::span<const uint8_t> b) {
  return {static_cast<int32_t>(le::u32(b, 0)), static_cast<int32_t>(le::u32(b, 4)), static_cast<int32_t>(le::u32(b, 8)),
          static_cast<int32_t>(le::u32(b, 12))};
}

std::optional<wordmodel::Rgb> colorref(uint32_t v) {
  if (v & (0x01000000 | 0x08000000 | 0x10000000)) return std::nullopt;
  return wordmodel::Rgb{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
}

void read_properties(ShapeRecord& s, std::span<const uint8_t> b, uint16_t instance) {
  const uint64_t m = std::min<uint64_t>(instance, b.size() / 6);
  uint64_t cursor = 6 * m;
  for (uint64_t i = 0; i < m && 6 * i + 6 <= b.size(); ++i) {
    const uint16_t word = le::u16(b, 6 * i);
    const uint32_t op = le::u32(b, 6 * i + 2);
    const uint16_t id = word & 0x3FFF;
    if (word & 0x8000) {
      const uint64_t at = cursor;
      cursor = saturating_add(cursor, op);
      if (id == 0x0381 && at <= b.size()) {
        const uint64_t end = std::min<uint64_t>(at + op, b.size());
        auto data = b.subspan(at, (end - at) & ~uint64_t{1});
        std::vector<uint16_t> units;
        for (std::size_t k = 0; k + 1 < data.size() && units.size() < kMaxAltTextUnits; k += 2) {
          const uint16_t u = le::u16(data, k);
          if (u == 0) break;
          units.push_back(u);
        }
        s.alt_text = decode_utf16_text(units, SIZE_MAX);
      }
      continue;
    }
    const auto sop = static_cast<int32_t>(op);
    auto crop = [&](int slot) { s.crop[slot] = std::clamp(static_cast<float>(sop) / 65536.0f, 0.0f, 0.99f); };
    switch (id) {
      case 0x0004: s.rotation = static_cast<float>(sop) / 65536.0f; break;
      case 0x0100: crop(1); break;
      case 0x0101: crop(3); break;
      case 0x0102: crop(0); break;
      case 0x0103: crop(2); break;
      case 0x0104: s.pib = op; break;
      case 0x01CB: s.line_width = op; break;
      case 0x038F: s.posh = op; break;
      case 0x0390: s.posrelh = op; break;
      case 0x0391: s.posv = op; break;
      case 0x0392: s.posrelv = op; break;
      case 0x0384: case 0x0385: case 0x0386: case 0x0387: s.wrap_distances[id - 0x0384] = op; break;
      case 0x0181: s.fill_color = colorref(op); break;
      case 0x01C0: s.line_color = colorref(op); break;
      case 0x01BF: if (op & 0x00100000) s.filled = (op & 0x10) != 0; break;
      case 0x01FF: if (op & 0x00080000) s.stroked = (op & 0x08) != 0; break;
      case 0x03BF: if (op & 0x80000000u) s.layout_in_cell = (op & 0x8000) != 0; break;
      default: break;
    }
  }
}

void enter(std::map<uint32_t, ShapeNode>& map, ShapeNode node) {
  const uint32_t spid = node.shape.spid;
  map.emplace(spid, std::move(node));  // the first node of a spid stays
}

}  // namespace

std::vector<OfficeArtRecord> split_records(std::span<const uint8_t> bytes, uint32_t& allowance) {
  std::vector<OfficeArtRecord> out;
  uint64_t o = 0;
  while (allowance > 0 && o <= bytes.size() && bytes.size() - o >= 8) {
    const uint16_t word = le::u16(bytes, o);
    const uint16_t type = le::u16(bytes, o + 2);
    const uint64_t remaining = bytes.size() - o - 8;
    const uint64_t length = std::min<uint64_t>(le::u32(bytes, o + 4), remaining);
    out.push_back({bytes.subspan(o + 8, length), static_cast<uint16_t>(word >> 4), type});
    --allowance;
    o = saturating_add(o, 8 + length);
  }
  return out;
}

ShapeRecord read_shape_container(std::span<const uint8_t> body, uint32_t& allowance) {
  ShapeRecord s;
  for (const auto& r : split_records(body, allowance)) {
    switch (r.record_type) {
      case kFsp:
        s.shape_type = r.instance;
        s.spid = r.body.size() >= 4 ? le::u32(r.body, 0) : 0;
        s.flags = r.body.size() >= 8 ? le::u32(r.body, 4) : 0;
        break;
      case kFspgr: if (r.body.size() >= 16) s.group_rect = rect(r.body); break;
      case kChildAnchor: if (r.body.size() >= 16) s.child_anchor = rect(r.body); break;
      case kClientTextbox: s.has_client_textbox = true; break;
      case kFopt: case kSecondaryFopt: case kTertiaryFopt: read_properties(s, r.body, r.instance); break;
      default: break;
    }
  }
  return s;
}

std::optional<ShapeNode> read_group_container(std::span<const uint8_t> body, uint32_t depth, uint32_t& allowance) {
  const auto records = split_records(body, allowance);
  auto own = std::find_if(records.begin(), records.end(), [](const OfficeArtRecord& r) { return r.record_type == kSpContainer; });
  if (own == records.end()) return std::nullopt;
  ShapeNode group;
  group.group = true;
  group.shape = read_shape_container(own->body, allowance);
  for (auto it = own + 1; it != records.end(); ++it) {
    if (it->record_type == kSpgrContainer) {
      if (depth + 1 > kMaxGroupDepth) continue;
      if (auto nested = read_group_container(it->body, depth + 1, allowance)) group.children.push_back(std::move(*nested));
    } else if (it->record_type == kSpContainer) {
      ShapeNode node;
      node.shape = read_shape_container(it->body, allowance);
      if (!(node.shape.flags & kDeleted)) group.children.push_back(std::move(node));
    }
  }
  return group;
}

OfficeArtData read_officeart_data(std::span<const uint8_t> range) {
  OfficeArtData out;
  uint32_t allowance = kOfficeArtRecordAllowance;
  const uint64_t n = range.size();
  if (n < 8) return out;
  const uint16_t first_type = le::u16(range, 2);
  const uint64_t first_length = std::min<uint64_t>(le::u32(range, 4), n - 8);
  if (first_type == kDggContainer) {
    for (const auto& child : split_records(range.subspan(8, first_length), allowance)) {
      if (child.record_type != kBStoreContainer) continue;
      std::vector<std::span<const uint8_t>> blips;
      for (const auto& r : split_records(child.body, allowance)) {
        if (r.record_type == kFbse && blips.size() < kMaxBlips) blips.push_back(r.body);
      }
      out.blip_store = std::move(blips);
    }
  }
  uint64_t o = 8 + first_length;
  for (std::size_t turn = 0; turn < kMaxDrawings; ++turn) {
    if (o > n || n - o < 9) break;
    const uint8_t dgglbl = range[o];
    const uint16_t type = le::u16(range, o + 3);
    const uint64_t length = std::min<uint64_t>(le::u32(range, o + 5), n - o - 9);
    const auto body = range.subspan(o + 9, length);
    o = saturating_add(o, 9 + length);
    if (type != kDgContainer) continue;
    auto& map = dgglbl == 0 ? out.main_shapes : out.header_shapes;
    for (const auto& child : split_records(body, allowance)) {
      if (child.record_type != kSpgrContainer) continue;
      if (auto patriarch = read_group_container(child.body, 0, allowance)) {
        for (auto& node : patriarch->children) enter(map, std::move(node));
      }
    }
  }
  return out;
}

}  // namespace loom::msdoc
