// Revision records, run revision marks and DTTM dates.
#include "loom/msdoc/revisions.hpp"

#include <fmt/format.h>

#include "le.hpp"
#include "loom/msdoc/sprm.hpp"
#include "loom/msdoc/tables.hpp"

namespace loom::msdoc {
namespace {

constexpr std::size_t kPairSttbfRMark = 51;

const char* kind_name(RevisionKind k) {
  switch (k) {
    case RevisionKind::Insert: return "insert";
    case RevisionKind::Delete: return "delete";
    case RevisionKind::Format: return "format";
  }
  return "format";
}

bool is_mark(uint8_t v) { return v == 0x01 || v == 0x81; }

}  // namespace

PiecePrm PiecePrm::from(uint16_t prm, const PieceTable& pieces) {
  PiecePrm p;
  if ((prm & 0xFF) == 0) return p;
  if ((prm & 1) == 0) {
    p.kind = Kind::Prm0;
    p.isprm = static_cast<uint8_t>((prm >> 1) & 0x7F);
    p.val = static_cast<uint8_t>(prm >> 8);
    return p;
  }
  p.kind = Kind::Prm1;
  p.igrpprl = static_cast<uint16_t>(prm >> 1);
  if (p.igrpprl < pieces.grpprls.size()) p.grpprl = std::span<const uint8_t>(pieces.grpprls[p.igrpprl]);
  return p;
}

std::string dttm_text(uint32_t dttm) {
  if (dttm == 0) return {};
  const uint32_t minute = dttm & 0x3F, hour = (dttm >> 6) & 0x1F, day = (dttm >> 11) & 0x1F, month = (dttm >> 16) & 0x0F;
  const uint32_t year = 1900 + ((dttm >> 20) & 0x1FF);
  if (month == 0 || month > 12 || day == 0) return {};
  static constexpr uint32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const uint32_t last = month == 2 && leap ? 29 : kDays[month - 1];
  if (day > last || hour >= 24 || minute >= 60) return {};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:00Z", year, month, day, hour, minute);
}

RunRevisionMarks scan_revision_marks(std::span<const uint8_t> grpprl) {
  RunRevisionMarks m;
  sprm_walk(grpprl, [&](std::span<const uint8_t> op, uint16_t code) {
    switch (code) {
      case 0x0800: if (!op.empty()) m.deleted = is_mark(op[0]); break;
      case 0x0801: if (!op.empty()) m.inserted = is_mark(op[0]); break;
      case 0x4804: if (op.size() >= 2) m.insert_author = le::u16(op, 0); break;
      case 0x4863: if (op.size() >= 2) m.delete_author = le::u16(op, 0); break;
      case 0x6805: if (op.size() >= 4) m.insert_dttm = le::u32(op, 0); break;
      case 0x6864: if (op.size() >= 4) m.delete_dttm = le::u32(op, 0); break;
      default: break;
    }
  });
  return m;
}

RevisionTable RevisionTable::from_fib(std::span<const uint8_t> table, std::span<const uint32_t> fc_lcb) {
  RevisionTable t;
  if (fc_lcb.size() >= 104 && fc_lcb[103] != 0) {
    if (auto names = read_sttb(table, fc_lcb[2 * kPairSttbfRMark], fc_lcb[2 * kPairSttbfRMark + 1], kMaxAuthorChars)) {
      t.authors_ = std::move(*names);
    }
  }
  return t;
}

std::optional<uint32_t> RevisionTable::revision_id(RevisionKind kind, uint16_t author, uint32_t dttm) {
  const auto key = std::make_tuple(static_cast<uint8_t>(kind), author, dttm);
  if (auto it = lookup_.find(key); it != lookup_.end()) return it->second;
  if (records_.size() >= kMaxRevisions) return std::nullopt;
  wordmodel::Revision r;
  r.kind = kind_name(kind);
  r.author = author < authors_.size() ? authors_[author] : "Unknown";
  r.date = dttm_text(dttm);
  const auto id = static_cast<uint32_t>(records_.size());
  records_.push_back(std::move(r));
  lookup_.emplace(key, id);
  return id;
}

void RevisionTable::apply_run_revisions(wordmodel::CharProps& props, std::span<const uint8_t> chpx, const PiecePrm& piece) {
  RunRevisionMarks m = scan_revision_marks(chpx);
  if (piece.kind == PiecePrm::Kind::Prm0) {
    if (piece.isprm == 0x41) m.deleted = (piece.val & 0x7F) == 1;
    if (piece.isprm == 0x42) m.inserted = (piece.val & 0x7F) == 1;
  } else if (piece.kind == PiecePrm::Kind::Prm1 && piece.grpprl) {
    auto it = piece_marks_.find(piece.igrpprl);
    if (it == piece_marks_.end()) it = piece_marks_.emplace(piece.igrpprl, scan_revision_marks(*piece.grpprl)).first;
    const RunRevisionMarks& p = it->second;
    if (p.insert_dttm) m.insert_dttm = p.insert_dttm;
    if (p.delete_dttm) m.delete_dttm = p.delete_dttm;
    if (p.insert_author) m.insert_author = p.insert_author;
    if (p.delete_author) m.delete_author = p.delete_author;
    if (p.inserted) m.inserted = p.inserted;
    if (p.deleted) m.deleted = p.deleted;
  }
  if (m.inserted == true) props.ins = revision_id(RevisionKind::Insert, m.insert_author.value_or(0), m.insert_dttm.value_or(0));
  if (m.deleted == true) props.del = revision_id(RevisionKind::Delete, m.delete_author.value_or(0), m.delete_dttm.value_or(0));
}

std::vector<wordmodel::Revision> RevisionTable::into_revisions() && { return std::move(records_); }

}  // namespace loom::msdoc
