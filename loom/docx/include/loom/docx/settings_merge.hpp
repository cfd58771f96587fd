#pragma once
// The settings merge: a document read from DOCX keeps the raw text of its settings part (kept
// data "penloom:settings.orig"); on save the freshly written settings part is merged into it.
// The model wins for the settings it holds; every other child of "w:settings" stays, byte for
// byte and in the kept order. The merge works on text with a small scanner of top-level
// children and gives up (the fresh part is written unchanged) on anything it does not
// understand. Nothing here fails or reports.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/wordmodel/document.hpp"

namespace loom::docx {

// One top-level child: its qualified name as written and its byte range ("<" to after ">").
struct ScannedChild {
  std::string name;
  std::size_t start = 0, end = 0;
};
struct ScanResult {
  std::size_t contentStart = 0, contentEnd = 0;
  std::vector<ScannedChild> children;
};

// The children of the first element named `root` (well-formed text assumed; CDATA, DOCTYPE
// and unbalanced markup refused).
std::optional<ScanResult> xml_scan_children(std::string_view text, std::string_view root);

// Whether a source settings part holds anything the model does not: the reader keeps it then.
bool docx_settings_worth_keeping(std::string_view part);

// The settings part to store: the fresh part merged into the kept one, or the fresh part.
std::string docx_merge_settings(std::string fresh, const wordmodel::WordDocument& doc);

// The kept "w:compat" with the model's three flags and compatibility mode: the merged element,
// an empty text (no compat element), or nothing (cannot merge).
std::optional<std::string> docx_merge_compat(std::string_view kept, std::string_view fresh);

// Whether the element text starts with the "compatibilityMode" compatibility setting.
bool docx_is_compatibility_mode_setting(std::string_view element);

}  // namespace loom::docx
