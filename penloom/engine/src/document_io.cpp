#include "penloom/engine/document_io.hpp"

#include <algorithm>

#include "penloom/doc/document_json.hpp"

namespace penloom::engine {

std::string extension_of(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  std::string ext = name.substr(dot + 1);
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

loom::Result<OpenedDocument, std::string> open_document(const std::string& path,
                                                        const std::optional<AutomationScope>& scope,
                                                        const std::optional<std::string>&) {
  if (auto refused = check_confined(scope, path, Access::Read)) return loom::fail(refused->text);
  auto bytes = read_file_limited(path, kMaxDocumentBytes);
  if (!bytes) return loom::fail(path + ": " + bytes.error().text);
  const std::string ext = extension_of(path);
  const std::string_view sniffed = sniff_format({bytes->data(), std::min<std::size_t>(bytes->size(), 4096)});
  if (ext == "json" || (ext.empty() && sniffed == "json")) {
    if (!sniffed.empty() && sniffed != "json")
      return loom::fail(path + ": the file holds " + std::string(sniffed) + " content, not a JSON document");
    auto doc = doc::read_document_json(*bytes);
    if (!doc) return loom::fail(path + ": " + doc.error());
    return OpenedDocument{std::move(*doc), false};
  }
  if (ext.empty()) return loom::fail(path + ": unrecognised file format");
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
