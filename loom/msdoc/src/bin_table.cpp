// Bin tables and formatted disk pages: the character and paragraph modifiers at an FC.
#include "loom/msdoc/bin_table.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "le.hpp"

namespace loom::msdoc {
namespace {

// The FKP page of the bin-table entry holding fc, with the entry's index + 1 (i).
struct Page {
  std::span<const uint8_t> bytes;
  std::size_t i = 0;
};

std::optional<Page> find_page(const BinTable& bins, std::span<const uint8_t> stream, uint32_t fc) {
  const std::size_t i = static_cast<std::size_t>(std::upper_bound(bins.fcs.begin(), bins.fcs.end(), fc) - bins.fcs.begin());
  if (i == 0 || i - 1 >= bins.pns.size()) return std::nullopt;
  const uint64_t pn = bins.pns[i - 1];
  if (pn > 0x7FFFFF || (pn + 1) * kFkpPage > stream.size()) return std::nullopt;
  return Page{stream.subspan(pn * kFkpPage, kFkpPage), i};
}

uint32_t rgfc(std::span<const uint8_t> page, std::size_t k) { return le::u32(page, 4 * k); }

// The last run with fc_first <= fc, or the end.
std::vector<PropertyRun>::const_iterator run_at(const BinTable& bins, uint32_t fc) {
  auto it = std::upper_bound(bins.runs.begin(), bins.runs.end(), fc,
                             [](uint32_t v, const PropertyRun& r) { return v < r.fc_first; });
  return it == bins.runs.begin() ? bins.runs.end() : it - 1;
}

}  // namespace

Result<BinTable, DocBinaryError> read_bin_table(std::span<const uint8_t> table, uint32_t fc, uint32_t lcb) {
  BinTable bins;
  if (lcb < 4 || (lcb - 4) % 8 != 0) return bins;
  if (static_cast<uint64_t>(fc) + lcb > table.size()) return fail(DocBinaryError::malformed("bin table outside the Table stream"));
  const uint64_t n = (static_cast<uint64_t>(lcb) - 4) / 8;
  if (n > kMaxBinTableEntries) return fail(DocBinaryError::limit_exceeded(fmt::format("bin table has {} entries", n)));
  const auto s = table.subspan(fc, lcb);
  bins.fcs.reserve(n + 1);
  for (uint64_t k = 0; k <= n; ++k) bins.fcs.push_back(le::u32(s, 4 * k));
  bins.pns.reserve(n);
  for (uint64_t k = 0; k < n; ++k) bins.pns.push_back(le::u32(s, 4 * (n + 1) + 4 * k) & 0x3FFFFF);
  bins.sorted = std::is_sorted(bins.fcs.begin(), bins.fcs.end());
  return bins;
}

ChpxAt chpx_at_fc(const BinTable& bins, std::span<const uint8_t> stream, uint32_t fc) {
  ChpxAt out;
  if (bins.run_form) {
    auto it = run_at(bins, fc);
    if (it != bins.runs.end() && fc < it->fc_lim) return {it->grpprl, it->fc_first, it->fc_lim};
    const auto after = it == bins.runs.end() ? bins.runs.begin() : it + 1;
    out.fc_first = it == bins.runs.end() ? 0 : it->fc_lim;
    out.fc_lim = after == bins.runs.end() ? 0xFFFFFFFFu : after->fc_first;
    return out;
  }
  auto page = find_page(bins, stream, fc);
  if (!page) return out;
  const uint32_t lower = bins.sorted ? bins.fcs[page->i - 1] : 1;
  const uint32_t upper = bins.sorted ? bins.fcs[page->i] : 0;
  const auto& p = page->bytes;
  const uint32_t crun = std::min<uint32_t>(p[511], kMaxChpxRunsPerPage);
  std::optional<uint32_t> found;
  for (uint32_t k = crun; k-- > 0;) {
    if (rgfc(p, k) <= fc) {
      found = k;
      break;
    }
  }
  const uint32_t j = found ? *found + 1 : 0;
  uint32_t lim = upper;
  for (uint32_t k = j; k < crun; ++k) lim = std::min(lim, rgfc(p, k));
  out.fc_lim = lim;
  if (!found) {
    out.fc_first = lower;
    return out;
  }
  out.fc_first = std::max(lower, rgfc(p, *found));
  const uint32_t o = p[4 * (crun + 1) + *found];
  if (o != 0) {
    const uint32_t at = 2 * o;
    const uint32_t cb = p[at];
    if (at + 1 + cb <= kFkpPage) out.grpprl = p.subspan(at + 1, cb);
  }
  return out;
}

PapxAt papx_at_fc(const BinTable& bins, std::span<const uint8_t> stream, uint32_t fc) {
  if (bins.run_form) {
    auto it = run_at(bins, fc);
    if (it != bins.runs.end() && fc < it->fc_lim) return {it->istd, it->grpprl};
    return {};
  }
  auto page = find_page(bins, stream, fc);
  if (!page) return {};
  const auto& p = page->bytes;
  const uint32_t crun = p[511];
  const uint32_t m = 4 * crun + 4 > 511 ? 0 : std::min(crun, (507 - 4 * crun) / 13);
  std::optional<uint32_t> found;
  for (uint32_t k = m; k-- > 0;) {
    if (rgfc(p, k) <= fc) {
      found = k;
      break;
    }
  }
  if (!found) return {};
  const uint32_t bx = 4 * (m + 1) + 13 * *found;
  if (bx > 511) return {};
  const uint32_t o = p[bx];
  if (o == 0) return {};
  const uint32_t at = 2 * o;
  uint32_t s, length;
  if (p[at] != 0) {
    s = at + 1;
    length = 2 * static_cast<uint32_t>(p[at]) - 1;
  } else {
    if (at + 1 > 511) return {};
    s = at + 2;
    length = 2 * static_cast<uint32_t>(p[at + 1]);
  }
  if (length < 2) return {};
  PapxAt out;
  out.istd = s <= 510 ? le::u16(p, s) : 0;
  if (s + length <= kFkpPage) out.grpprl = p.subspan(s + 2, length - 2);
  return out;
}

std::vector<FkpRun> read_word6_fkp_runs(std::span<const uint8_t> stream, uint32_t fc, uint32_t lcb, bool papx) {
  std::vector<FkpRun> runs;
  if (lcb < 4 || (lcb - 4) % 6 != 0 || static_cast<uint64_t>(fc) + lcb > stream.size()) return runs;
  const uint64_t n = (static_cast<uint64_t>(lcb) - 4) / 6;
  std::vector<uint32_t> pages;
  for (uint64_t i = 0; i < std::min<uint64_t>(n, kMaxWord6Pages); ++i) {
    const uint64_t at = 4 * (n + 1) + 2 * i;
    if (at + 2 > lcb) break;
    pages.push_back(le::u16(stream, fc + at));
  }
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  const uint32_t e = papx ? 7 : 1;
  for (uint32_t pn : pages) {
    if (runs.size() >= kMaxWord6Runs) break;
    if ((static_cast<uint64_t>(pn) + 1) * kFkpPage > stream.size()) continue;
    const auto p = stream.subspan(static_cast<std::size_t>(pn) * kFkpPage, kFkpPage);
    const uint32_t crun = p[511];
    if (crun == 0 || (e + 4) * crun + 4 > 511) continue;
    for (uint32_t i = 0; i < crun; ++i) {
      FkpRun r;
      r.fc_first = rgfc(p, i);
      r.fc_lim = rgfc(p, i + 1);
      const uint32_t o = p[4 * crun + 4 + e * i];
      if (o != 0) {
        const uint32_t at = 2 * o;
        if (!papx) {
          const uint32_t cb = p[at];
          if (at + 1 + cb <= kFkpPage) r.grpprl = p.subspan(at + 1, cb);
        } else {
          const uint32_t length = 2 * static_cast<uint32_t>(p[at]);
          if (at + 1 + length <= kFkpPage && length >= 2) {
            r.istd = le::u16(p, at + 1);
            r.grpprl = p.subspan(at + 3, length - 2);
          }
        }
      }
      runs.push_back(r);
    }
  }
  return runs;
}

BinTable bin_table_from_runs(std::vector<PropertyRun> runs) {
  // By fc_first, keeping the given order among equal starts.
  std::vector<std::size_t> order(runs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return runs[a].fc_first != runs[b].fc_first ? runs[a].fc_first < runs[b].fc_first : a < b;
  });
  BinTable bins;
  bins.run_form = true;
  for (std::size_t i : order) {
    PropertyRun& r = runs[i];
    if (r.fc_first >= r.fc_lim) continue;
    if (!bins.runs.empty() && r.fc_first < bins.runs.back().fc_lim) continue;
    bins.runs.push_back(std::move(r));
  }
  return bins;
}

}  // namespace loom::msdoc
