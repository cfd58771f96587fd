#pragma once
// Revision marks: every insertion, deletion and property change of a legacy document reduced to
// a shared-model Revision record (kind, author, date), each distinct one kept once and referred
// to by its position. At most 100,000 records; further new marks get no id.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "loom/msdoc/clx.hpp"
#include "loom/wordmodel/char_props.hpp"
#include "loom/wordmodel/document.hpp"

namespace loom::msdoc {

inline constexpr std::size_t kMaxRevisions = 100'000;
inline constexpr std::size_t kMaxAuthorChars = 255;

enum class RevisionKind : uint8_t { Insert = 0, Delete = 1, Format = 2 };

struct RunRevisionMarks {
  std::optional<uint32_t> insert_dttm, delete_dttm;
  std::optional<uint16_t> insert_author, delete_author;
  std::optional<bool> inserted, deleted;
  bool operator==(const RunRevisionMarks&) const = default;
};

// What a run's piece contributes: nothing, a Prm0 (one modifier in the prm itself) or a Prm1
// (an index into the Clx's modifier lists, with their bytes when the index is valid).
struct PiecePrm {
  enum class Kind : uint8_t { None, Prm0, Prm1 };
  Kind kind = Kind::None;
  uint8_t isprm = 0;
  uint8_t val = 0;
  uint16_t igrpprl = 0;
  std::optional<std::span<const uint8_t>> grpprl;
  static PiecePrm from(uint16_t prm, const PieceTable& pieces);
};

// "YYYY-MM-DDTHH:MM:00Z", or empty when the DTTM names no valid date and time.
std::string dttm_text(uint32_t dttm);
RunRevisionMarks scan_revision_marks(std::span<const uint8_t> grpprl);

class RevisionTable {
 public:
  static RevisionTable from_fib(std::span<const uint8_t> table, std::span<const uint32_t> fc_lcb);
  static RevisionTable empty() { return {}; }

  std::optional<uint32_t> revision_id(RevisionKind kind, uint16_t author, uint32_t dttm);
  void apply_run_revisions(wordmodel::CharProps& props, std::span<const uint8_t> chpx, const PiecePrm& piece);
  const std::vector<std::string>& authors() const noexcept { return authors_; }
  std::vector<wordmodel::Revision> into_revisions() &&;

 private:
  std::vector<std::string> authors_;
  std::vector<wordmodel::Revision> records_;
  std::map<std::tuple<uint8_t, uint16_t, uint32_t>, uint32_t> lookup_;
  std::map<uint16_t, RunRevisionMarks> piece_marks_;
};

}  // namespace loom::msdoc
