// Errors, limits and loss notes of a legacy binary read.
#include "loom/msdoc/doc_error.hpp"

#include <algorithm>

namespace loom::msdoc {

std::string DocBinaryError::message() const {
  switch (kind) {
    case Kind::NotCompoundFile: return "not a Word document (compound file): " + text;
    case Kind::NotWord97: return "not a Word 97-2003 document: " + text;
    case Kind::PasswordRequired: return "this document is protected with a password";
    case Kind::WrongPassword: return "the password is incorrect";
    case Kind::Encrypted: return "encrypted document: " + text;
    case Kind::LimitExceeded: return "limit exceeded: " + text;
    case Kind::Malformed: return "malformed document: " + text;
  }
  return text;
}

CharacterBudget CharacterBudget::for_stream(uint64_t bytes) {
  const uint64_t twice = bytes > UINT64_MAX / 2 ? UINT64_MAX : bytes * 2;
  return CharacterBudget{std::min(twice, kMaxCharacters)};
}

bool take_character(CharacterBudget& budget) {
  if (budget.remaining == 0) return false;
  --budget.remaining;
  return true;
}

bool count_paragraph(ParagraphLimit& limit) {
  if (limit.remaining == 0) {
    limit.exceeded = true;
    return false;
  }
  --limit.remaining;
  return true;
}

bool charge_copy(CopyBudget& budget, uint64_t bytes, LossNote note) {
  if (budget.remaining >= bytes) {
    budget.remaining -= bytes;
    return true;
  }
  budget.lost[static_cast<std::size_t>(note)] = true;
  return false;
}

DocBinaryError paragraph_limit_error() {
  return DocBinaryError::limit_exceeded("the document has more than " + std::to_string(kMaxParagraphs) +
                                        " paragraphs and table cells");
}

std::string_view loss_note_text(LossNote note) {
  switch (note) {
    case LossNote::PartialFormatting: return "some text keeps only part of its formatting";
    case LossNote::LinkDropped: return "some hyperlinks' text is kept without its link";
    case LossNote::AltTextDropped: return "some pictures are left without their alt text";
    case LossNote::ShapeDropped: return "some floating shapes and pictures are left out";
  }
  return {};
}

void emit_loss_warnings(const CopyBudget& budget, const WarningSink& sink) {
  if (!sink) return;
  for (std::size_t i = 0; i < budget.lost.size(); ++i) {
    if (!budget.lost[i]) continue;
    sink("loom_doc_binary", ".doc: the document repeats more than Penloom copies (" + std::to_string(kCopyBudgetBytes) +
                                " bytes): " + std::string(loss_note_text(static_cast<LossNote>(i))));
  }
}

}  // namespace loom::msdoc
