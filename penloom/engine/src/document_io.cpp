#include "penloom/engine/document_io.hpp"

#include <algorithm>

#include <sys/stat.h>

#include <cerrno>

#include "penloom/doc/document_json.hpp"
#include "penloom/engine/sniff.hpp"

namespace penloom::engine {

std::string extension_of(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  std::string ext = name.substr(dot + 1);
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

namespace {

bool word_family(const std::string& ext) {
  for (std::string_view e : {"doc", "dot", "docx", "docm", "dotx", "dotm", "rtf"})
    if (ext == e) return true;
  return false;
}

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

}  // namespace

loom::Result<OpenedDocument, std::string> open_document(const std::string& path,
                                                        const std::optional<AutomationScope>& scope,
                                                        const std::optional<std::string>&) {
  if (auto refused = check_confined(scope, path, Access::Read)) return loom::fail(refused->text);
  auto bytes = read_input(path);
  if (!bytes) return loom::fail(std::move(bytes.error()));
  return open_document_bytes(path, *bytes);
}

loom::Result<OpenedDocument, std::string> open_document_bytes(const std::string& path, std::string_view bytes_in) {
  const std::string_view* bytes = &bytes_in;
  const std::string ext = extension_of(path);
  if (ext == "json") {
    auto doc = doc::read_document_json(*bytes);
    if (!doc) return loom::fail(path + ": " + doc.error());
    return OpenedDocument{std::move(*doc), false};
  }
  const std::span<const char> content(bytes->data(), bytes->size());
  const std::string_view kind = sniff_kind(content);
  // The readers of the other formats join through here; until then the content decides the
  // message, so that a web page or an unknown file is named for what it is.
  if (kind == "html" && word_family(ext)) return loom::fail(path + ": can't open web pages");
  if (kind == "mht" && word_family(ext)) return loom::fail(path + ": can't open web archives");
  if (kind.empty() && !looks_like_text(content)) {
    if (ext.empty()) return loom::fail(path + ": not a document or text file Penloom can open");
    return loom::fail(path + ": unsupported format `." + ext + "` (not a document or text file)");
  }
  if (ext.empty()) return loom::fail(path + ": opening " + std::string(kind.empty() ? "text" : kind) + " files is not available yet");
  return loom::fail(path + ": opening ." + ext + " files is not available yet");
}

loom::Result<std::string, std::string> document_bytes_for_path(const doc::Document& document, const std::string& path) {
  const std::string ext = extension_of(path);
  if (ext == "json") return doc::write_document_json(document);
  if (ext.empty()) return loom::fail(path + ": the file name has no extension to choose a format by");
  return loom::fail(path + ": saving as ." + ext + " is not available yet");
}

loom::Result<void, std::string> save_document(const doc::Document& document, const std::string& path,
                                              const std::optional<AutomationScope>& scope) {
  if (auto refused = check_confined(scope, path, Access::Write)) return loom::fail(refused->text);
  auto bytes = document_bytes_for_path(document, path);
  if (!bytes) return loom::fail(std::move(bytes.error()));
  if (auto r = safe_save(path, *bytes); !r) return loom::fail(path + ": " + r.error().text);
  return {};
}

}  // namespace penloom::engine
