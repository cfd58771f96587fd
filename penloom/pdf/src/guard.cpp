#include "penloom/pdf/guard.hpp"

#include <cmath>
#include <cstring>
#include <exception>
#include <new>

#include <loom/base/panic.hpp>
#include <loom/base/white_space.hpp>

namespace penloom::pdf {

std::string PdfExportError::message() const {
  struct V {
    std::string operator()(const WriterFailure& w) const { return w.failure ? w.failure->message() : std::string(); }
    std::string operator()(const Internal& i) const { return "PDF export failed internally: " + i.message; }
    std::string operator()(const FontTooLarge&) const {
      return "font exceeds the " + std::to_string(MAX_EMBEDDED_FONT_BYTES) + "-byte embedding limit";
    }
    std::string operator()(const InvalidVariationCoordinates&) const {
      return "font variation coordinates must be finite and number at most " + std::to_string(MAX_VARIATION_COORDINATES);
    }
    std::string operator()(const FontAllocationFailed&) const { return "font data could not be allocated"; }
    std::string operator()(const FontUnreadable&) const { return "font could not be read for embedding"; }
  };
  return std::visit(V{}, kind);
}

std::optional<loom::Arc<loom::pdf::Font>> PdfExportError::failed_font() const {
  auto* w = std::get_if<WriterFailure>(&kind);
  if (!w || !w->failure || w->failure->kind != loom::pdf::WriteError::Kind::FontEmbedding) return std::nullopt;
  return w->failure->font;
}

std::string PdfWriteError::message() const {
  struct V {
    std::string operator()(const NoPages&) const { return "the document has no pages to export"; }
    std::string operator()(const PageNotFound& p) const { return "page " + std::to_string(p.page) + " does not exist"; }
    std::string operator()(const Failed& f) const { return "PDF writing failed: " + f.message; }
  };
  return std::visit(V{}, kind);
}

namespace {

// The first `max` scalar values of a UTF-8 text (a lead byte starts a character).
std::string cut_chars(std::string s, size_t max) {
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (chars == max) {
        s.resize(i);
        break;
      }
      ++chars;
    }
  }
  return s;
}

}  // namespace

std::string fault_message(std::exception_ptr fault) {
  std::string text = "non-string panic payload";
  try {
    if (fault) std::rethrow_exception(fault);
  } catch (const loom::Panic& p) {
    text = p.what();
  } catch (const std::exception& e) {
    text = e.what();
  } catch (const std::string& s) {
    text = s;
  } catch (const char* s) {
    text = s ? s : "non-string panic payload";
  } catch (...) {
  }
  return cut_chars(std::move(text), MAX_FAULT_MESSAGE_CHARS);
}

std::unique_ptr<loom::pdf::Document> pdf_document_create(loom::pdf::Settings settings, loom::pdf::Metadata metadata,
                                                         std::optional<std::string> language) {
  loom::pdf::Metadata m;
  m.creator = std::move(metadata.creator);
  m.producer = std::move(metadata.producer);
  m.authors = std::move(metadata.authors);
  m.keywords = std::move(metadata.keywords);
  if (metadata.title && !metadata.title->empty()) m.title = std::move(metadata.title);
  if (metadata.subject && !metadata.subject->empty()) m.subject = std::move(metadata.subject);
  m.creation_date = metadata.creation_date;
  m.modification_date = metadata.modification_date;
  if (language && !language->empty()) m.language = std::move(language);
  return std::make_unique<loom::pdf::Document>(settings, std::move(m));
}

loom::Result<std::vector<uint8_t>, PdfExportError> pdf_finish_guard(std::unique_ptr<loom::pdf::Document> document) {
  return run_guarded<std::vector<uint8_t>>([&]() -> loom::Result<std::vector<uint8_t>, PdfExportError> {
    auto doc = std::move(document);  // released as the call ends, whatever happens
    if (!doc) return loom::fail(PdfExportError{PdfExportError::Internal{"no document to finish"}});
    auto bytes = doc->serialize();
    if (!bytes)
      return loom::fail(PdfExportError{
          PdfExportError::WriterFailure{std::make_shared<loom::pdf::WriteError>(std::move(bytes.error()))}});
    return std::move(*bytes);
  });
}

loom::Result<loom::Arc<loom::pdf::Font>, PdfExportError> pdf_font_embed_guard(
    std::span<const uint8_t> data, uint32_t index,
    const std::optional<std::vector<loom::pdf::VariationCoordinate>>& coordinates) {
  if (data.size() > MAX_EMBEDDED_FONT_BYTES) return loom::fail(PdfExportError{PdfExportError::FontTooLarge{}});
  if (coordinates) {
    if (coordinates->size() > MAX_VARIATION_COORDINATES)
      return loom::fail(PdfExportError{PdfExportError::InvalidVariationCoordinates{}});
    for (const auto& c : *coordinates)
      if (!std::isfinite(c.value)) return loom::fail(PdfExportError{PdfExportError::InvalidVariationCoordinates{}});
  }
  // The copy is allocated so that a failure is reported instead of ending the process.
  auto copy = std::make_unique<std::vector<uint8_t>>();
  if (!data.empty()) {
    try {
      copy->assign(data.begin(), data.end());
    } catch (const std::bad_alloc&) {
      return loom::fail(PdfExportError{PdfExportError::FontAllocationFailed{}});
    }
  }
  std::vector<loom::pdf::VariationCoordinate> coords = coordinates ? *coordinates : std::vector<loom::pdf::VariationCoordinate>{};
  return run_guarded<loom::Arc<loom::pdf::Font>>([&]() -> loom::Result<loom::Arc<loom::pdf::Font>, PdfExportError> {
    auto shared = loom::Arc<std::vector<uint8_t>>::make(std::move(*copy));
    auto font = loom::pdf::Font::load(std::move(shared), index, std::move(coords));
    if (!font) return loom::fail(PdfExportError{PdfExportError::FontUnreadable{}});
    return std::move(*font);
  });
}

// ---- outside link targets -----------------------------------------------------------------------

namespace {

bool ieq(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool mailto_allowed(std::string_view rest) {
  size_t q = rest.find('?');
  std::string_view address = rest.substr(0, q);
  if (!loom::utf8::trim_white_space(address).empty()) return true;
  if (q == std::string_view::npos) return false;
  std::string_view query = rest.substr(q + 1);
  while (true) {
    size_t amp = query.find('&');
    std::string_view param = query.substr(0, amp);
    size_t eq = param.find('=');
    if (eq != std::string_view::npos && ieq(param.substr(0, eq), "to") &&
        !loom::utf8::trim_white_space(param.substr(eq + 1)).empty())
      return true;
    if (amp == std::string_view::npos) return false;
    query = query.substr(amp + 1);
  }
}

bool web_allowed(std::string_view rest) {
  if (!rest.starts_with("//")) return false;
  std::string_view after = rest.substr(2);
  std::string_view authority = after.substr(0, after.find_first_of("/?\\#"));
  size_t at = authority.rfind('@');
  std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  if (host.starts_with('[')) {
    size_t close = host.find(']');
    return close != std::string_view::npos && close > 1;
  }
  return !host.substr(0, host.find(':')).empty();
}

}  // namespace

bool link_target_allowed(std::string_view target) {
  std::string_view t = loom::utf8::trim_white_space(target);
  size_t colon = t.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view scheme = t.substr(0, colon), rest = t.substr(colon + 1);
  if (ieq(scheme, "mailto")) return mailto_allowed(rest);
  if (ieq(scheme, "http") || ieq(scheme, "https")) return web_allowed(rest);
  return false;
}

}  // namespace penloom::pdf
