#pragma once
// The guard between the PDF export and the PDF writer (`loom/pdf`): the two calls that may fail
// on what a document brings in (loading a font face for embedding and serialising the file) run
// here, and every failure of theirs, returned or thrown, becomes a `PdfExportError` value. An
// export that goes wrong ends with a message and never ends the process.
//
// Also here: the export's own error (`PdfWriteError`), the document builder that drops empty
// metadata texts, and the check that decides which outside link targets become URI links.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <loom/base/result.hpp>
#include <loom/pdf/writer.hpp>

namespace penloom::pdf {

// Limits of a face offered for embedding.
inline constexpr uint64_t MAX_EMBEDDED_FONT_BYTES = 536'870'912;  // 512 MiB; exactly this passes
inline constexpr size_t MAX_VARIATION_COORDINATES = 256;
// A fault's message is cut to this many characters (Unicode scalar values).
inline constexpr size_t MAX_FAULT_MESSAGE_CHARS = 1024;

struct PdfExportError {
  struct WriterFailure {
    std::shared_ptr<loom::pdf::WriteError> failure;
  };
  struct Internal {
    std::string message;
  };
  struct FontTooLarge {};
  struct InvalidVariationCoordinates {};
  struct FontAllocationFailed {};
  struct FontUnreadable {};
  std::variant<WriterFailure, Internal, FontTooLarge, InvalidVariationCoordinates, FontAllocationFailed,
               FontUnreadable>
      kind;

  std::string message() const;
  // The face that failed to embed, when this is a writer failure of the font kind.
  std::optional<loom::Arc<loom::pdf::Font>> failed_font() const;
};

// The error of the PDF export as the engine reports it.
struct PdfWriteError {
  struct NoPages {};
  struct PageNotFound {
    uint64_t page = 0;  // 1-based
  };
  struct Failed {
    std::string message;
  };
  std::variant<NoPages, PageNotFound, Failed> kind;

  std::string message() const;
};

// A fault's payload as text: the exception's message, or "non-string panic payload" for a
// payload that carries none; cut to MAX_FAULT_MESSAGE_CHARS characters.
std::string fault_message(std::exception_ptr fault);

// Runs `body`, turning a fault (an exception of any kind, `loom::Panic` included) into
// `Internal`.
template <class T>
loom::Result<T, PdfExportError> run_guarded(const std::function<loom::Result<T, PdfExportError>()>& body) {
  try {
    return body();
  } catch (...) {
    return loom::fail(PdfExportError{PdfExportError::Internal{fault_message(std::current_exception())}});
  }
}

// Creates the writer document; empty creator, producer, title, subject and language are left out.
std::unique_ptr<loom::pdf::Document> pdf_document_create(loom::pdf::Settings settings, loom::pdf::Metadata metadata,
                                                         std::optional<std::string> language);

// Serialises the whole file, consuming the document whatever the outcome.
loom::Result<std::vector<uint8_t>, PdfExportError> pdf_finish_guard(std::unique_ptr<loom::pdf::Document> document);

// Loads face `index` of `data` for embedding, after the size and coordinate checks.
loom::Result<loom::Arc<loom::pdf::Font>, PdfExportError> pdf_font_embed_guard(
    std::span<const uint8_t> data, uint32_t index,
    const std::optional<std::vector<loom::pdf::VariationCoordinate>>& coordinates);

// Whether an outside link target may become a URI link: web addresses with a host and e-mail
// addresses only. The caller writes the target with its surrounding white space removed.
bool link_target_allowed(std::string_view target);

}  // namespace penloom::pdf
