#pragma once
// Pages of a document as PNG pictures, for `file.exportPng` and saves under a ".png" name.

#include <cstdint>
#include <string>
#include <vector>

#include "loom/base/result.hpp"
#include "penloom/doc/document.hpp"
#include "loom/json/value.hpp"
#include "penloom/render/page.hpp"
#include "penloom/render/strict.hpp"

namespace penloom::engine {

struct PagePng {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> bytes;
};
// The page drawn at `scale` pixels a point and encoded; a message when encoding refused it.
loom::Result<PagePng, std::string> page_png(const doc::Document& document, const render::RenderPage& page, float scale);
// The first page of the document, laid out for print, at 2 pixels a point.
loom::Result<std::vector<uint8_t>, std::string> document_png_bytes(const doc::Document& document);

// The refusal message of a strict save under a ".png" name (its first page), or nothing.
std::optional<std::string> png_strict_refusal(const doc::Document& document);
// The strict report as `file.strictReport` answers it, and its messages read back from that form.
loom::json::Tree strict_report_json(const render::StrictReport& report);
std::vector<std::string> strict_report_lines(const loom::json::Tree& json);

}  // namespace penloom::engine
