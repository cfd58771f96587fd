// Pages as PNG pictures: `file.exportPng` (one page at a chosen scale) and the bytes of a
// document saved under a ".png" name (the first page at 2 pixels a point).

#include <algorithm>
#include <cmath>

#include "families.hpp"
#include "penloom/engine/file_access.hpp"
#include "penloom/engine/params.hpp"
#include "penloom/engine/png_export.hpp"
#include "penloom/engine/session.hpp"
#include "penloom/layout/layout.hpp"
#include "penloom/render/page_display.hpp"
#include "penloom/render/strict.hpp"
#include "penloom/render/render_options.hpp"

namespace penloom::engine {

namespace {

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// A page number parameter as a page index: fractions cut, negatives and 0 the first page.
uint64_t page_index_of(const Tree* v) {
  if (!v) return 0;
  double n = 0;
  switch (v->kind()) {
    case loom::json::Kind::unsigned_: n = double(v->as_unsigned()); break;
    case loom::json::Kind::signed_: n = double(v->as_signed()); break;
    case loom::json::Kind::floating: n = v->as_float(); break;
    default: return 0;
  }
  if (!std::isfinite(n) || n <= 1) return 0;
  if (n >= 18446744073709551615.0) return UINT64_MAX - 1;
  return uint64_t(n) - 1;
}

std::optional<double> number_of(const Tree* v) {
  if (!v) return std::nullopt;
  switch (v->kind()) {
    case loom::json::Kind::unsigned_: return double(v->as_unsigned());
    case loom::json::Kind::signed_: return double(v->as_signed());
    case loom::json::Kind::floating: return v->as_float();
    default: return std::nullopt;
  }
}

CmdResult export_png(Session& s, const Tree& params) {
  auto path = params_str(params, "path");
  if (params.kind() != loom::json::Kind::object || !path) {
    Tree event = Tree::object();
    event.insert("open", Tree::string("exportPng"));
    s.push_event(std::move(event));
    Tree r = Tree::object();
    r.insert("exported", Tree::boolean(false));
    return r;
  }
  const uint64_t index = page_index_of(params_member(params, "page"));
  const bool strict = params_bool(params, "strict").value_or(false);
  double scale = number_of(params_member(params, "scale")).value_or(2);
  if (!std::isfinite(scale)) scale = 2;
  const bool markup = params_bool(params, "markup").value_or(false);
  auto laid = s.layout_for_output(s.cur.doc, markup, false);
  if (index >= laid->pages.size()) return loom::fail(CmdError::bad_params("no page " + std::to_string(index + 1)));
  if (!lower_ascii(std::string(*path)).ends_with(".png"))
    return loom::fail(CmdError::bad_params("path must end in .png"));
  const layout::LaidOutPage& page = laid->pages[index];
  // With markup shown, lines with tracked changes get their change bars.
  render::PaintOptions paint;
  paint.show_markup = markup;
  paint.mark_content_changes = paint.mark_format_changes = markup;
  render::RenderPage view = render::render_page_of(s.cur.doc, page, paint);
  if (strict) {
    render::StrictReport report = render::strict_report_build(s.cur.doc, {&view});
    if (report.failed()) return loom::fail(CmdError::message(render::strict_refusal_message(report)));
  }
  auto png = page_png(s.cur.doc, view, float(std::clamp(scale, 0.1, 8.0)));
  if (!png) return loom::fail(CmdError::message(std::move(png.error())));
  if (auto refused = check_confined(s.scope, std::string(*path), Access::Write))
    return loom::fail(CmdError::message(refused->text));
  std::span<const char> bytes(reinterpret_cast<const char*>(png->bytes.data()), png->bytes.size());
  if (auto w = safe_save(std::string(*path), bytes); !w)
    return loom::fail(CmdError::message(std::string(*path) + ": " + w.error().text));
  Tree r = Tree::object();
  r.insert("path", Tree::string(std::string(*path)));
  r.insert("width", Tree::unsigned_int(png->width));
  r.insert("height", Tree::unsigned_int(png->height));
  r.insert("bytes", Tree::unsigned_int(png->bytes.size()));
  return r;
}

CmdResult strict_report(Session& s, const Tree& params) {
  const bool markup = params_bool(params, "markup").value_or(false);
  auto laid = s.layout_for_output(s.cur.doc, markup, false);
  std::vector<render::RenderPage> views;
  if (const Tree* page = params_member(params, "page"); page && !page->is_null()) {
    uint64_t index = page_index_of(page);
    if (index < laid->pages.size()) views.push_back(render::render_page_of(s.cur.doc, laid->pages[index], {}));
  } else {
    for (const auto& p : laid->pages) views.push_back(render::render_page_of(s.cur.doc, p, {}));
  }
  std::vector<const render::RenderPage*> pages;
  for (const auto& v : views) pages.push_back(&v);
  return strict_report_json(render::strict_report_build(s.cur.doc, pages));
}

const CommandRecord kTable[] = {
    {"file.exportPng", "Export Page as PNG", "File › Export", "",
     "{\"path\": string (.png), \"page\"?: n (from 1; default 1), \"scale\"?: number (pixels per point, 0.1 to 8; "
     "default 2), \"markup\"?: bool, \"strict\"?: bool (refuse, writing nothing, when a character on the page can't be "
     "drawn or a picture on it is missing)} → {\"path\", \"width\", \"height\", \"bytes\"}",
     always_available, export_png, false},
    {"file.strictReport", "Strict Export Report", "File › Export", "",
     "{\"page\"?: n (from 1: that page as a PNG export draws it; default every page), \"markup\"?: bool} → "
     "{\"strict\": \"passed\" | \"failed\", \"missing_glyphs\", \"missing_pictures\", totals and truncation flags}",
     always_available, strict_report, false},
};

}  // namespace

loom::Result<PagePng, std::string> page_png(const doc::Document& document, const render::RenderPage& page, float scale) {
  render::PageRaster raster = render::render_page_at_scale(document, page, scale, {});
  PagePng out{raster.width, raster.height, render::render_encode_png(raster)};
  // The encoder refuses pictures past its area limit with no bytes: never write an empty file.
  if (out.bytes.empty())
    return loom::fail(std::string("the page picture of ") + std::to_string(raster.width) + "×" +
                      std::to_string(raster.height) + " pixels could not be encoded as PNG");
  return out;
}

namespace {

layout::LaidOutDocument print_layout(const doc::Document& document) {
  layout::LayoutContext ctx = layout::layout_context_new();
  layout::LayoutOptions options;
  options.view = static_cast<uint8_t>(layout::ViewKind::print);
  return layout::layout_document(document, ctx, options);
}

}  // namespace

std::optional<std::string> png_strict_refusal(const doc::Document& document) {
  layout::LaidOutDocument laid = print_layout(document);
  if (laid.pages.empty()) return std::nullopt;
  render::RenderPage view = render::render_page_of(document, laid.pages[0], {});
  render::StrictReport report = render::strict_report_build(document, {&view});
  if (!report.failed()) return std::nullopt;
  return render::strict_refusal_message(report);
}

loom::Result<std::vector<uint8_t>, std::string> document_png_bytes(const doc::Document& document) {
  layout::LaidOutDocument laid = print_layout(document);
  if (laid.pages.empty()) return loom::fail(std::string("the document has no pages"));
  auto png = page_png(document, render::render_page_of(document, laid.pages[0], {}), 2);
  if (!png) return loom::fail(std::move(png.error()));
  return std::move(png->bytes);
}

Tree strict_report_json(const render::StrictReport& r) {
  Tree glyphs = Tree::array();
  for (const auto& g : r.missing_glyphs) {
    Tree e = Tree::object();
    e.insert("count", Tree::unsigned_int(g.count));
    char cp[16];
    std::snprintf(cp, sizeof cp, "U+%04X", g.cp);
    e.insert("cp", Tree::string(cp));
    glyphs.push(std::move(e));
  }
  Tree pictures = Tree::array();
  for (const auto& p : r.missing_pictures) {
    Tree e = Tree::object();
    e.insert("part", Tree::string(p.part));
    e.insert("reason", Tree::string(render::strict_reason_name(p.reason)));
    e.insert("source_part", Tree::string(p.story));
    pictures.push(std::move(e));
  }
  Tree out = Tree::object();
  out.insert("glyphs_truncated", Tree::boolean(r.glyphs_truncated));
  out.insert("missing_glyphs", std::move(glyphs));
  out.insert("missing_pictures", std::move(pictures));
  out.insert("pictures_truncated", Tree::boolean(r.pictures_truncated));
  out.insert("schema", Tree::unsigned_int(1));
  out.insert("strict", Tree::string(r.failed() ? "failed" : "passed"));
  out.insert("total_missing_glyphs", Tree::unsigned_int(r.total_missing_glyphs));
  out.insert("total_missing_pictures", Tree::unsigned_int(r.total_missing_pictures));
  out.insert("truncated", Tree::boolean(r.glyphs_truncated || r.pictures_truncated));
  return out;
}

std::vector<std::string> strict_report_lines(const Tree& json) {
  if (json.kind() != loom::json::Kind::object) return {};
  render::StrictReport r;
  auto text_of = [](const Tree* t) { return t && t->kind() == loom::json::Kind::string ? t->as_string() : std::string(); };
  if (const Tree* g = json.find("missing_glyphs"); g && g->kind() == loom::json::Kind::array)
    for (const Tree& e : g->items()) {
      // The code point's text is shown as written: keep it by parsing "U+XXXX" back.
      std::string cp = text_of(e.find("cp"));
      uint32_t value = 0;
      if (cp.starts_with("U+")) value = uint32_t(std::strtoul(cp.c_str() + 2, nullptr, 16));
      const Tree* count = e.find("count");
      r.missing_glyphs.push_back({value, count ? count->as_unsigned() : 0});
    }
  if (const Tree* p = json.find("missing_pictures"); p && p->kind() == loom::json::Kind::array)
    for (const Tree& e : p->items()) {
      doc::MissingPicture m{text_of(e.find("part")), text_of(e.find("source_part")), doc::StrictPictureReason::Undecodable};
      std::string reason = text_of(e.find("reason"));
      for (auto k : {doc::StrictPictureReason::MissingPart, doc::StrictPictureReason::ExternalTarget,
                     doc::StrictPictureReason::LinkOnly, doc::StrictPictureReason::Undecodable,
                     doc::StrictPictureReason::UnsupportedFormat})
        if (reason == render::strict_reason_name(k)) m.reason = k;
      r.missing_pictures.push_back(std::move(m));
    }
  auto flag = [&](const char* key) {
    const Tree* t = json.find(key);
    return t && t->kind() == loom::json::Kind::boolean && t->as_bool();
  };
  if (json.find("glyphs_truncated") || json.find("pictures_truncated")) {
    r.glyphs_truncated = flag("glyphs_truncated");
    r.pictures_truncated = flag("pictures_truncated");
  } else {
    r.glyphs_truncated = r.pictures_truncated = flag("truncated");
  }
  auto total = [&](const char* key, size_t fallback) -> uint64_t {
    const Tree* t = json.find(key);
    return t && t->kind() == loom::json::Kind::unsigned_ ? t->as_unsigned() : fallback;
  };
  r.total_missing_glyphs = total("total_missing_glyphs", r.missing_glyphs.size());
  r.total_missing_pictures = total("total_missing_pictures", r.missing_pictures.size());
  std::vector<std::string> out;
  for (auto& line : render::strict_message_lines(r)) out.push_back("strict: " + line);
  return out;
}

std::span<const CommandRecord> png_export_command_table() { return kTable; }

}  // namespace penloom::engine
