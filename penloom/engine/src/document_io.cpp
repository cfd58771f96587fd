#include "penloom/engine/document_io.hpp"

#include <algorithm>
#include <variant>

#include <sys/stat.h>

#include <cerrno>

#include "loom/crypto/encrypted_package.hpp"
#include "loom/docx/read_entry.hpp"
#include "loom/base/utf8.hpp"
#include "loom/docx/reader.hpp"
#include "loom/msdoc/reader.hpp"
#include "loom/msdoc/streams.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/docx/bridge.hpp"
#include "penloom/engine/alt_chunks.hpp"
#include "penloom/engine/png_export.hpp"
#include "penloom/engine/sniff.hpp"
#include "penloom/formats/comments_section.hpp"
#include "penloom/formats/dispatch.hpp"
#include "penloom/formats/model_bridge.hpp"
#include "penloom/formats/plain_text.hpp"
#include "penloom/layout/context.hpp"
#include "penloom/layout/layout.hpp"
#include "penloom/pdf/export_document.hpp"
#include "penloom/pdf/metadata.hpp"
#include "penloom/render/page_display.hpp"
#include "penloom/render/strict.hpp"

namespace penloom::engine {

std::string extension_of(const std::string& path) {
  // The name is what follows the last "/" or "\"; a name that is only ".docx" has an extension.
  const std::size_t slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot + 1);
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

namespace {

using Bytes = std::span<const uint8_t>;

Bytes as_bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }
std::span<const char> as_chars(std::string_view s) { return {s.data(), s.size()}; }

bool one_of(std::string_view e, std::initializer_list<std::string_view> list) {
  return std::ranges::find(list, e) != list.end();
}
bool docx_family(std::string_view e) { return one_of(e, {"docx", "docm", "dotx", "dotm"}); }
bool legacy_family(std::string_view e) { return one_of(e, {"doc", "dot"}); }
bool word_family(std::string_view e) { return docx_family(e) || legacy_family(e) || e == "rtf"; }

// The file's bytes, links followed: a folder or anything but a regular file is no file, and the
// read is bounded.
loom::Result<std::string, std::string> read_input(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return loom::fail(path + ": " + os_error_text(errno));
  if (S_ISDIR(st.st_mode)) return loom::fail(path + ": not a file");
  auto bytes = read_file_limited(path, kMaxDocumentBytes);
  if (bytes) return std::move(*bytes);
  switch (bytes.error().kind) {
    case IoError::Kind::Refused:
      return loom::fail(path + (bytes.error().text == "not a regular file" ? ": not a file" : ": file is larger than 2 GB"));
    case IoError::Kind::NotFound:
    case IoError::Kind::Denied: return loom::fail(path + ": " + bytes.error().text);
    case IoError::Kind::Other: break;
  }
  return loom::fail(path + ": could not be read as a file");
}

std::string offcrypto_text(const loom::crypto::OffcryptoError& e) {
  using K = loom::crypto::OffcryptoError::Kind;
  switch (e.kind) {
    case K::PasswordRequired: return "this document is protected with a password";
    case K::WrongPassword: return "the password is incorrect";
    case K::TooLarge: return "limit exceeded: " + e.message();
    default: return "encrypted document: " + e.message();
  }
}

// What the opening roads produce: a product document, or, for a caller that only walks the
// document (its plain text), the shared model a Word-family reader made, kept as it is.
using Read = std::variant<doc::Document, loom::wordmodel::WordDocument>;
using ReadResult = loom::Result<Read, std::string>;

// Whether the Word-family readers' shared model is brought into the product model (opening a
// document) or kept (taking its text: the product model and the way back are never needed).
enum class Road : uint8_t { Document, KeepShared };

ReadResult arrive(Road road, loom::wordmodel::WordDocument shared) {
  if (road == Road::KeepShared) return Read(std::move(shared));
  auto d = docx::doc_from_wordmodel(std::move(shared));
  if (!d) return loom::fail(std::move(d.error()));
  return Read(std::move(*d));
}

ReadResult product(loom::Result<doc::Document, std::string> d) {
  if (!d) return loom::fail(std::move(d.error()));
  return Read(std::move(*d));
}

// A DOCX-family package, plain or encrypted (the password is used only for an encrypted one),
// through the DOCX library's one read entry.
ReadResult read_docx(Road road, Bytes bytes, const std::optional<std::string>& password = std::nullopt) {
  loom::docx::DocxReadOptions options;
  if (password) options.password = *password;
  options.alt_chunk_importer = &engine_alt_chunk_importer();
  auto shared = loom::docx::read_docx_bytes(bytes, options);
  if (!shared) return loom::fail(shared.error().message());
  return arrive(road, std::move(*shared));
}

loom::Result<doc::Document, std::string> read_word_xml(Bytes bytes) {
  auto d = docx::docx_read_xml_file(bytes);
  if (!d) return loom::fail(d.error().message());
  return std::move(*d);
}

struct OpenedRead {
  Read read;
  bool encrypted = false;
};

// A legacy binary document with the password, when one was given.
loom::Result<OpenedRead, std::string> open_legacy(Road road, Bytes bytes, const std::optional<std::string>& password) {
  std::optional<std::string_view> pw;
  if (password) pw = *password;
  auto shared = loom::msdoc::doc_binary_read(bytes, pw);
  if (!shared) return loom::fail(shared.error().message());
  const bool encrypted = loom::msdoc::doc_is_encrypted(bytes);
  auto d = arrive(road, std::move(*shared));
  if (!d) return loom::fail(std::move(d.error()));
  return OpenedRead{std::move(*d), encrypted};
}

// A reader's answer: a document, an error text, or "not handled" (nullopt).
using Answer = std::optional<ReadResult>;

// The Word family without a password; every other kind goes to the format dispatcher.
Answer word_open_bytes(Road road, std::string_view ext, Bytes bytes, const doc::SectionProps& section) {
  if (legacy_family(ext)) {
    auto shared = loom::msdoc::doc_binary_read(bytes, std::nullopt);
    if (!shared) return ReadResult(loom::fail(shared.error().message()));
    return arrive(road, std::move(*shared));
  }
  if (ext == "xml") return product(read_word_xml(bytes));
  if (docx_family(ext)) return read_docx(road, bytes);
  if (!formats::formats_routes_import(ext)) return std::nullopt;
  auto imported = formats::formats_import_document(ext, bytes, section);
  if (imported && *imported && ext != "odt" && ext != "ott" && ext != "fodt") fit_inline_pictures(**imported);
  if (!imported) return std::nullopt;
  return product(std::move(*imported));
}

bool is_compound_file(Bytes b) {
  static constexpr uint8_t kSig[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  return b.size() >= 8 && std::equal(std::begin(kSig), std::end(kSig), b.begin());
}

// The last step of every road: a product document is brought into normal form (a kept shared
// model is, when its text is taken).
loom::Result<OpenedRead, std::string> finish_read(ReadResult d, bool encrypted = false) {
  if (!d) return loom::fail(std::move(d.error()));
  if (auto* product_doc = std::get_if<doc::Document>(&*d)) product_doc->ensure_final_paragraphs();
  return OpenedRead{std::move(*d), encrypted};
}
loom::Result<OpenedRead, std::string> finish(loom::Result<doc::Document, std::string> d, bool encrypted = false) {
  return finish_read(product(std::move(d)), encrypted);
}

// The content-first road: signatures in the bytes decide before the format name does.
loom::Result<OpenedRead, std::string> import_by_format_name(Road road, const std::string& path, std::string_view format,
                                                            std::string_view text,
                                                            const std::optional<std::string>& password,
                                                            const doc::SectionProps& section) {
  const Bytes bytes = as_bytes(text);
  if (is_compound_file(bytes)) {
    if (loom::crypto::is_encrypted_package(bytes)) return finish_read(read_docx(road, bytes, password), true);
    auto legacy = open_legacy(road, bytes, password);
    if (legacy) return finish_read(std::move(legacy->read), legacy->encrypted);
    const std::string& e = legacy.error();
    if (e.find("this document is protected with a password") != std::string::npos ||
        e.find("the password is incorrect") != std::string::npos)
      return loom::fail(e);
    return loom::fail(path + ": not a document Penloom can open (" + e + ")");
  }
  if (bytes.size() >= 4 && text.starts_with(std::string_view("PK\x03\x04", 4))) {
    if (formats::formats_sniff_odt(bytes)) return finish(*formats::formats_import_document("odt", bytes, section));
    auto d = read_docx(road, bytes);
    if (!d) return loom::fail(path + ": not a document Penloom can open (" + d.error() + ")");
    return finish_read(std::move(d));
  }
  if (text.starts_with("{\\rtf")) {
    if (!formats::formats_can_import("rtf")) return loom::fail(path + ": opening RTF documents is not available yet");
    return finish(*formats::formats_import_by_kind("rtf", bytes));
  }
  if (looks_like_word_xml(as_chars(text))) {
    auto d = read_word_xml(bytes);
    if (!d) return loom::fail(path + ": " + d.error());
    return finish(std::move(d));
  }
  if (word_family(format)) {
    if (looks_like_html(as_chars(text))) {
      if (!formats::formats_can_import("html")) return loom::fail(path + ": can't open web pages");
      return finish_read(*word_open_bytes(road, "html", bytes, section));
    }
    if (looks_like_mime(as_chars(text))) {
      if (!formats::formats_can_import("mht")) return loom::fail(path + ": can't open web archives");
      return finish_read(*word_open_bytes(road, "mht", bytes, section));
    }
  }
  const bool utf32 = bytes.size() >= 4 && (text.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
                                           text.starts_with(std::string_view("\0\0\xFE\xFF", 4)));
  if (utf32 || looks_like_text(as_chars(text))) return finish(formats::text_import_with_section(bytes, section));
  if (!format.empty())
    return loom::fail(path + ": unsupported format `." + std::string(format) + "` (not a document or text file)");
  return loom::fail(path + ": not a document or text file Penloom can open");
}

loom::Result<OpenedRead, std::string> open_read(Road road, const std::string& path, std::string_view text,
                                                const std::optional<std::string>& password,
                                                const std::optional<doc::SectionProps>& import_section) {
  const doc::SectionProps section = import_section.value_or(doc::SectionProps{});
  const std::string ext = extension_of(path);
  const Bytes bytes = as_bytes(text);
  if (ext.empty()) return import_by_format_name(road, path, "", text, password, section);

  // An encrypted DOCX-family package, whatever Word extension it has.
  if ((docx_family(ext) || legacy_family(ext)) && is_compound_file(bytes) && loom::crypto::is_encrypted_package(bytes))
    return finish_read(read_docx(road, bytes, password), true);

  // A Word extension over another format's content opens by the content.
  std::string_view expected;
  if (docx_family(ext)) expected = "zip";
  else if (legacy_family(ext)) expected = "ole";
  else if (ext == "rtf") expected = "rtf";
  if (!expected.empty()) {
    const std::string_view found = sniff_kind(as_chars(text));
    if (found == "html" || (!found.empty() && found != expected) || (found == "zip" && formats::formats_sniff_odt(bytes)))
      return import_by_format_name(road, path, ext, text, password, section);
  }

  if (ext == "txt" || ext == "text") return finish(formats::text_import_with_section(bytes, section));
  if (ext == "json") {
    auto d = doc::read_document_json(text);
    if (!d) return loom::fail(path + ": " + d.error());
    return finish(std::move(*d));
  }
  if (legacy_family(ext)) {
    auto legacy = open_legacy(road, bytes, password);
    if (!legacy) return loom::fail(std::move(legacy.error()));
    return finish_read(std::move(legacy->read), legacy->encrypted);
  }
  Answer answer = word_open_bytes(road, ext, bytes, section);
  if (!answer) return import_by_format_name(road, path, ext, text, password, section);
  if (!*answer && !formats::formats_can_import(ext) && !docx_family(ext) && ext != "xml")
    return loom::fail(path + ": " + answer->error());
  return finish_read(std::move(*answer));
}

}  // namespace

loom::Result<OpenedDocument, std::string> open_document(const std::string& path,
                                                        const std::optional<AutomationScope>& scope,
                                                        const std::optional<std::string>& password,
                                                        const std::optional<doc::SectionProps>& import_section) {
  if (auto refused = check_confined(scope, path, Access::Read)) return loom::fail(refused->text);
  auto bytes = read_input(path);
  if (!bytes) return loom::fail(std::move(bytes.error()));
  return open_document_bytes(path, *bytes, password, import_section);
}

loom::Result<OpenedDocument, std::string> open_document_bytes(const std::string& path, std::string_view text,
                                                              const std::optional<std::string>& password,
                                                              const std::optional<doc::SectionProps>& import_section) {
  auto opened = open_read(Road::Document, path, text, password, import_section);
  if (!opened) return loom::fail(std::move(opened.error()));
  return OpenedDocument{std::move(std::get<doc::Document>(opened->read)), opened->encrypted};
}

loom::Result<std::string, std::string> document_plain_text(const std::string& path,
                                                           const std::optional<AutomationScope>& scope,
                                                           const std::optional<std::string>& password,
                                                           const std::optional<doc::SectionProps>& import_section) {
  if (auto refused = check_confined(scope, path, Access::Read)) return loom::fail(refused->text);
  auto bytes = read_input(path);
  if (!bytes) return loom::fail(std::move(bytes.error()));
  return document_plain_text_bytes(path, *bytes, password, import_section);
}

loom::Result<std::string, std::string> document_plain_text_bytes(const std::string& path, std::string_view bytes,
                                                                 const std::optional<std::string>& password,
                                                                 const std::optional<doc::SectionProps>& import_section) {
  auto opened = open_read(Road::KeepShared, path, bytes, password, import_section);
  if (!opened) return loom::fail(std::move(opened.error()));
  std::string text;
  if (auto* shared = std::get_if<loom::wordmodel::WordDocument>(&opened->read)) {
    text = formats::wordmodel_document_text(std::move(*shared), formats::TextLineEnd::Lf);
  } else {
    // The name only selects the plain-text writer in messages, as saving a copy would.
    auto t = formats::document_text(std::get<doc::Document>(opened->read), formats::TextLineEnd::Lf);
    if (!t) return loom::fail("out.txt: " + t.error());
    text = std::move(*t);
  }
  if (loom::utf8::first_invalid(text)) text = loom::utf8::to_valid(text);
  return text;
}

namespace {

std::string text_of(std::vector<uint8_t> b) { return std::string(b.begin(), b.end()); }

loom::Result<std::string, std::string> docx_bytes(const doc::Document& document, std::string_view ext) {
  auto shared = formats::document_to_wordmodel(document);
  if (!shared) return loom::fail(std::move(shared.error()));
  using K = loom::docx::DocxKind;
  const K kind = ext == "docm" ? K::MacroDocument : ext == "dotx" ? K::Template : ext == "dotm" ? K::MacroTemplate : K::Document;
  auto bytes = loom::docx::write_docx_package(*shared, kind);
  if (!bytes) return loom::fail(bytes.error().message());
  return text_of(std::move(*bytes));
}

// Word family, Word XML and what the format dispatcher writes; nullopt when no writer knows
// the extension.
std::optional<loom::Result<std::string, std::string>> word_save_bytes(std::string_view ext, const doc::Document& document,
                                                                      const SaveOptions& options) {
  if (docx_family(ext)) return docx_bytes(document, ext);
  if (ext == "xml") {
    if (options.wordml2003) return loom::fail(std::string("saving as Word 2003 XML is not available yet"));
    auto shared = formats::document_to_wordmodel(document);
    if (!shared) return loom::fail(std::move(shared.error()));
    auto xml = loom::docx::write_flat_opc(*shared);
    if (!xml) return loom::fail(xml.error().message());
    return std::move(*xml);
  }
  auto out = formats::formats_save_as(ext, document, options.markup);
  if (!out) return std::nullopt;
  if (!*out) return loom::fail(std::move(out->error()));
  return text_of(std::move(**out));
}

}  // namespace

loom::Result<std::string, std::string> document_bytes_for_path(const doc::Document& document, const std::string& path,
                                                               const SaveOptions& options) {
  const std::string ext = extension_of(path);
  loom::Result<std::string, std::string> plain = loom::fail(std::string());
  if (ext == "json") {
    plain = doc::write_document_json(document);
  } else if (ext == "txt" || ext == "text") {
    auto text = formats::text_export(document);
    if (!text) return loom::fail(path + ": " + text.error());
    if (options.markup) *text = formats::comments_append_section("txt", document, std::move(*text));
    plain = text_of(std::move(*text));
  } else if (ext == "png") {
    auto png = document_png_bytes(document);
    if (!png) return loom::fail(path + ": " + png.error());
    plain = std::string(png->begin(), png->end());
  } else if (ext == "pdf") {
    // A document without a readable creation date is exported as a copy dated now (or at
    // SOURCE_DATE_EPOCH), so that the file always carries one.
    auto dated = pdf::document_with_creation_date(document);
    const doc::Document& source = dated ? *dated : document;
    if (options.strict) {
      layout::LayoutContext ctx = layout::layout_context_new();
      layout::LaidOutDocument laid = layout::layout_document(source, ctx, layout::LayoutOptions{});
      std::vector<render::RenderPage> pages;
      for (const auto& page : laid.pages) pages.push_back(render::render_page_of(source, page, {}));
      std::vector<const render::RenderPage*> views;
      for (const auto& page : pages) views.push_back(&page);
      render::StrictReport report = render::strict_report_build(source, views);
      // The refusal is reported as it stands, so that callers recognise it.
      if (report.failed()) return loom::fail(render::strict_refusal_message(report));
    }
    pdf::PdfExportOptions export_options;
    export_options.markup = options.markup;
    auto bytes = pdf::pdf_export_document(source, export_options);
    if (!bytes) return loom::fail(path + ": " + bytes.error().message());
    plain = std::string(bytes->begin(), bytes->end());
  } else {
    auto bytes = word_save_bytes(ext, document, options);
    if (!bytes) return loom::fail(path + ": can't save as `." + ext + "`");
    if (!*bytes) return loom::fail(path + ": " + bytes->error());
    plain = std::move(**bytes);
  }
  if (!options.password || !docx_family(ext)) return plain;
  auto sealed = loom::crypto::agile_encryption_writer(as_bytes(*plain), *options.password, 100'000);
  if (!sealed) return loom::fail(path + ": " + offcrypto_text(sealed.error()));
  return text_of(std::move(*sealed));
}

loom::Result<void, std::string> save_document(const doc::Document& document, const std::string& path,
                                              const std::optional<AutomationScope>& scope, const SaveOptions& options) {
  if (auto refused = check_confined(scope, path, Access::Write)) return loom::fail(refused->text);
  auto bytes = document_bytes_for_path(document, path, options);
  if (!bytes) return loom::fail(std::move(bytes.error()));
  if (auto r = safe_save(path, *bytes); !r) return loom::fail(path + ": " + r.error().text);
  return {};
}

}  // namespace penloom::engine
