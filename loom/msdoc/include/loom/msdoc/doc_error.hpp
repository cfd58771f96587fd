#pragma once
// What can stop a read of a legacy binary document (DocBinaryError), the limits that keep a
// hostile file from using unbounded time or memory, and the loss notes: material left out when
// a document repeats more shared material than the reader copies. Errors end a read; loss
// notes become warnings after a successful one.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace loom::msdoc {

struct DocBinaryError {
  enum class Kind : uint8_t {
    NotCompoundFile = 0,
    NotWord97 = 1,
    PasswordRequired = 2,
    WrongPassword = 3,
    Encrypted = 4,
    LimitExceeded = 5,
    Malformed = 6,
  };
  Kind kind = Kind::Malformed;
  std::string text;

  static DocBinaryError not_compound_file(std::string t) { return {Kind::NotCompoundFile, std::move(t)}; }
  static DocBinaryError not_word97(std::string t) { return {Kind::NotWord97, std::move(t)}; }
  static DocBinaryError password_required() { return {Kind::PasswordRequired, {}}; }
  static DocBinaryError wrong_password() { return {Kind::WrongPassword, {}}; }
  static DocBinaryError encrypted(std::string t) { return {Kind::Encrypted, std::move(t)}; }
  static DocBinaryError limit_exceeded(std::string t) { return {Kind::LimitExceeded, std::move(t)}; }
  static DocBinaryError malformed(std::string t) { return {Kind::Malformed, std::move(t)}; }

  // The kind's fixed prefix followed by the text.
  std::string message() const;
  bool operator==(const DocBinaryError&) const = default;
};

// Characters that all story walks of one read may decode together, at most.
inline constexpr uint64_t kMaxCharacters = 67'108'864;
// Paragraph and table cell ends of one read.
inline constexpr uint64_t kMaxParagraphs = 2'000'000;
// Bytes of copies of material the file stores once and the document needs again.
inline constexpr uint64_t kCopyBudgetBytes = 67'108'864;

struct CharacterBudget {
  uint64_t remaining = kMaxCharacters;
  // The smaller of twice the WordDocument stream's length and the cap.
  static CharacterBudget for_stream(uint64_t word_document_bytes);
};

struct ParagraphLimit {
  uint64_t remaining = kMaxParagraphs;
  bool exceeded = false;
};

enum class LossNote : uint8_t { PartialFormatting = 0, LinkDropped = 1, AltTextDropped = 2, ShapeDropped = 3 };

struct CopyBudget {
  uint64_t remaining = kCopyBudgetBytes;
  std::array<bool, 4> lost{};
};

bool take_character(CharacterBudget& budget);
bool count_paragraph(ParagraphLimit& limit);
bool charge_copy(CopyBudget& budget, uint64_t bytes, LossNote note);
// The error a walk's caller returns when the paragraph limit was reached.
DocBinaryError paragraph_limit_error();

std::string_view loss_note_text(LossNote note);
// One warning per raised flag, in flag order, through the caller's sink (target, message).
using WarningSink = std::function<void(std::string_view target, std::string_view message)>;
void emit_loss_warnings(const CopyBudget& budget, const WarningSink& sink);

}  // namespace loom::msdoc
