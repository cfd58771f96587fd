#include "penloom/pdf/export.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <penloom/doc/document.hpp>
#include <penloom/pdf/metadata.hpp>
#include <penloom/pdf/painter.hpp>
#include <penloom/pdf/structure.hpp>
#include <loom/base/white_space.hpp>

namespace penloom::pdf {

std::vector<size_t> pdf_arrange_copies(size_t sides, uint32_t copies, bool collate, bool booklet) {
  if (collate) return imposition_copies_collated(sides, copies);
  if (booklet) return imposition_copies_uncollated_pairs(sides, copies);
  return imposition_copies_uncollated(sides, copies);
}

namespace {

struct Placement {
  uint64_t side = 0;
  float scale = 1, x = 0, y = 0;
};

PdfWriteError failed(std::string m) { return PdfWriteError{PdfWriteError::Failed{std::move(m)}}; }

// Whether any item of the list draws text or a picture (tagged content), groups looked into.
bool is_content(const render::DrawOp& op) {
  return std::holds_alternative<render::Glyphs>(op.value) || std::holds_alternative<render::Image>(op.value) ||
         std::holds_alternative<render::Figure>(op.value);
}

class Attempt {
 public:
  Attempt(const doc::Document& d, const PdfPageSource& src, const PdfExportOptions& o,
          const std::set<const fonts::FontFace*>& outlines, bool tagging)
      : doc_(d), src_(src), opt_(o), ctx_(d, outlines), tagging_(tagging) {
    ctx_.tagged = tagging;
  }

  PdfExportContext& context() { return ctx_; }

  void write_side(loom::pdf::Document& pdf, const PrintSheet& sheet, uint32_t side_index) {
    loom::pdf::Canvas& c = pdf.begin_page(sheet_side_length(sheet.width), sheet_side_length(sheet.height));
    for (const SheetCell& cell : sheet.cells) {
      PageBox box = src_.page_box(cell.page);
      float s = std::min(cell.width / box.width, cell.height / box.height);
      if (std::isnan(cell.height / box.height)) s = cell.width / box.width;
      if (!std::isfinite(s)) s = 0;
      float tx = cell.x + (cell.width - s * box.width) / 2, ty = cell.y + (cell.height - s * box.height) / 2;
      c.save();
      if (std::isfinite(cell.x) && std::isfinite(cell.y)) {
        float w = std::isnan(cell.width) || cell.width < 0 ? 0 : cell.width;
        float h = std::isnan(cell.height) || cell.height < 0 ? 0 : cell.height;
        if (auto clip = rect_path(cell.x, cell.y, w, h)) {
          pdf_append_path(c, *clip);
          c.clip();
        }
      }
      c.transform(s, 0, 0, s, tx, ty);
      render::PageLayers layers = src_.page_layers(cell.page);
      ++page_ordinal_;
      paint_decorations(c, box);
      paint_layer(c, layers.header_footer, side_index, true);
      std::optional<std::vector<TaggedContent>> pieces = tagging_ ? src_.tagged_body(cell.page) : std::nullopt;
      if (pieces) paint_tagged(c, *pieces, layers.body.opacity, side_index);
      else paint_layer(c, layers.body, side_index, false);
      c.restore();
      if (opt_.links) add_links(pdf, cell.page, s, tx, ty, side_index);
    }
  }

  void set_placements(std::map<uint64_t, Placement> p) { placements_ = std::move(p); }

  std::vector<loom::pdf::OutlineItem> outline() const {
    std::vector<loom::pdf::OutlineItem> items;
    for (const OutlineHeading& h : src_.headings()) {
      auto dest = destination(h.page, h.y);
      if (!dest) continue;
      items.push_back({h.title, std::max<uint32_t>(1, h.level), *dest});
    }
    return items;
  }

  std::vector<loom::pdf::StructChild> structure() {
    std::vector<StructureEntry> entries = std::move(entries_);
    order_structure_entries(entries);
    return pdf_structure_tree_build(doc_, std::move(entries));
  }

 private:
  std::optional<loom::pdf::Destination> destination(uint64_t page, float y) const {
    auto it = placements_.find(page);
    if (it == placements_.end()) return std::nullopt;
    const Placement& p = it->second;
    return loom::pdf::Destination{static_cast<uint32_t>(p.side), p.x, p.y + (std::isfinite(y) ? y : 0) * p.scale};
  }

  // Page colour, page picture and watermark: under the page's own items, never read aloud.
  void paint_decorations(loom::pdf::Canvas& c, const PageBox& box) {
    const doc::Settings& s = doc_.settings;
    if (!s.pageColor && !s.pagePicture && !s.watermark) return;
    if (tagging_) c.begin_artifact();
    if (s.pageColor)
      if (auto r = rect_path(0, 0, box.width, box.height)) {
        c.save();
        c.set_fill({(*s.pageColor)[0], (*s.pageColor)[1], (*s.pageColor)[2]});
        pdf_append_path(c, *r);
        c.fill();
        c.restore();
      }
    if (s.pagePicture) pdf_paint_page_picture(ctx_, c, *s.pagePicture, box.width, box.height);
    if (s.watermark) pdf_paint_watermark(ctx_, c, *s.watermark, box.width, box.height, box.content_box);
    if (tagging_) c.end_marked();
  }

  // The body piece by piece. In a paragraph, text (and turned text) is marked content of the
  // paragraph's element, every picture and figure an element of its own (Div > Figure with its
  // alternative text), and everything else (rules, fills, shapes) an artifact.
  void paint_tagged(loom::pdf::Canvas& c, const std::vector<TaggedContent>& pieces, float opacity, uint32_t side) {
    c.save();
    float a = std::isfinite(opacity) ? std::clamp(opacity, 0.0f, 1.0f) : 1.0f;
    if (a < 1) c.set_opacity(a, a);
    uint64_t place = 0;
    for (const TaggedContent& piece : pieces) {
      ++place;
      if (piece.items.empty()) continue;
      if (piece.tag.empty()) {
        c.begin_artifact();
        for (const auto& op : piece.items) pdf_paint_item(ctx_, c, op);
        c.end_marked();
        continue;
      }
      auto element = std::make_unique<loom::pdf::StructElement>();
      element->type = piece.tag;
      loom::pdf::StructElement* para = element.get();
      entries_.push_back(StructureEntry{std::move(element), piece.story, piece.path, page_ordinal_, place});
      for (const auto& op : piece.items) {
        const bool text = std::holds_alternative<render::Glyphs>(op.value) ||
                          std::holds_alternative<render::VerticalText>(op.value) ||
                          ((std::holds_alternative<render::Transform>(op.value) ||
                            std::holds_alternative<render::Clip>(op.value)) &&
                           display_items_have_text(render::DrawList{op}) && !display_items_have_picture(render::DrawList{op}));
        if (text) {
          uint32_t mcid = c.begin_tagged("Span");
          pdf_paint_item(ctx_, c, op);
          c.end_marked();
          para->children.emplace_back(loom::pdf::MarkedContentRef{side, mcid});
          continue;
        }
        std::optional<std::string> alt = figure_alt(op);
        if (!alt) {
          c.begin_artifact();
          pdf_paint_item(ctx_, c, op);
          c.end_marked();
          continue;
        }
        uint32_t mcid = c.begin_tagged("Figure");
        pdf_paint_item(ctx_, c, op);
        c.end_marked();
        auto figure = std::make_unique<loom::pdf::StructElement>();
        figure->type = "Figure";
        figure->alt = *alt;
        figure->children.emplace_back(loom::pdf::MarkedContentRef{side, mcid});
        auto div = std::make_unique<loom::pdf::StructElement>();
        div->type = "Div";
        div->children.emplace_back(std::move(figure));
        std::optional<doc::BlockPath> path;
        if (piece.path && piece.path->size() >= 4) path = piece.path;
        entries_.push_back(StructureEntry{std::move(div), piece.story, path, page_ordinal_, place});
      }
    }
    c.restore();
  }

  // The alternative text of a picture or figure operation; nothing for what is decoration
  // (a decorative picture, shapes, rules).
  static std::optional<std::string> figure_alt(const render::DrawOp& op) {
    auto text_or = [](const std::string& alt, const char* fallback) {
      return loom::utf8::trim_white_space(alt).empty() ? std::string(fallback) : alt;
    };
    if (auto* im = std::get_if<render::Image>(&op.value)) {
      if (im->decorative) return std::nullopt;
      return text_or(im->alt_text, "picture");
    }
    if (auto* f = std::get_if<render::Figure>(&op.value)) {
      const char* kind = f->graphic_kind == 0 ? "chart" : f->graphic_kind == 1 ? "diagram" : f->graphic_kind == 2 ? "ink" : "picture";
      return text_or(f->alt_text, kind);
    }
    if ((std::holds_alternative<render::Transform>(op.value) || std::holds_alternative<render::Clip>(op.value)) &&
        display_items_have_picture(render::DrawList{op}))
      return std::string("picture");
    return std::nullopt;
  }

  void paint_layer(loom::pdf::Canvas& c, const render::PageLayer& layer, uint32_t side, bool artifact) {
    c.save();
    float a = std::isfinite(layer.opacity) ? std::clamp(layer.opacity, 0.0f, 1.0f) : 1.0f;
    if (a < 1) c.set_opacity(a, a);
    uint64_t place = 0;
    for (const render::DrawOp& op : layer.items) {
      ++place;
      if (!tagging_) {
        pdf_paint_item(ctx_, c, op);
        continue;
      }
      if (artifact || !is_content(op)) {
        // Headers, footers, page numbers and decoration are not part of the reading order.
        c.begin_artifact();
        pdf_paint_item(ctx_, c, op);
        c.end_marked();
        continue;
      }
      auto element = std::make_unique<loom::pdf::StructElement>();
      if (auto* f = std::get_if<render::Figure>(&op.value)) {
        element->type = "Figure";
        if (!f->alt_text.empty()) element->alt = f->alt_text;
      } else if (auto* im = std::get_if<render::Image>(&op.value)) {
        if (im->decorative) {
          c.begin_artifact();
          pdf_paint_item(ctx_, c, op);
          c.end_marked();
          continue;
        }
        element->type = "Figure";
        if (!im->alt_text.empty()) element->alt = im->alt_text;
      } else {
        element->type = "P";
      }
      uint32_t mcid = c.begin_tagged(element->type);
      pdf_paint_item(ctx_, c, op);
      c.end_marked();
      element->children.emplace_back(loom::pdf::MarkedContentRef{side, mcid});
      entries_.push_back(StructureEntry{std::move(element), doc::StoryRef::body(), std::nullopt, page_ordinal_, place});
    }
    c.restore();
  }

  void add_links(loom::pdf::Document& pdf, uint64_t page, float s, float tx, float ty, uint32_t side) {
    for (const PageLink& l : src_.page_links(page)) {
      loom::pdf::LinkAnnotation a{tx + l.x * s, ty + l.y * s, l.w * s, l.h * s, std::string(), l.tooltip};
      if (!l.bookmark.empty()) {
        auto pos = src_.bookmark_position(l.bookmark);
        if (!pos) continue;
        auto dest = destination(pos->first, pos->second);
        if (!dest) continue;
        a.target = *dest;
      } else {
        if (!link_target_allowed(l.target)) continue;
        a.target = std::string(loom::utf8::trim_white_space(l.target));
      }
      uint32_t index = pdf.add_link(std::move(a));
      if (tagging_) {
        auto element = std::make_unique<loom::pdf::StructElement>();
        element->type = "Link";
        element->children.emplace_back(loom::pdf::AnnotationRef{side, index});
        // Links follow the page's content in reading order.
        entries_.push_back(
            StructureEntry{std::move(element), doc::StoryRef::body(), std::nullopt, page_ordinal_, UINT64_MAX});
      }
    }
  }

  const doc::Document& doc_;
  const PdfPageSource& src_;
  const PdfExportOptions& opt_;
  PdfExportContext ctx_;
  bool tagging_;
  std::map<uint64_t, Placement> placements_;
  std::vector<StructureEntry> entries_;
  uint64_t page_ordinal_ = 0;
};

loom::Result<std::vector<uint8_t>, PdfWriteError> export_core(const doc::Document& document, const PdfPageSource& src,
                                                              const PdfExportOptions& options) {
  const PdfExportOptions opt = options;
  const size_t n = src.page_count();
  std::vector<uint64_t> selection;
  if (opt.pages) {
    for (uint64_t i : *opt.pages)
      if (i >= n) return loom::fail(PdfWriteError{PdfWriteError::PageNotFound{i + 1}});
    selection = *opt.pages;
  } else {
    for (size_t i = 0; i < n; ++i) selection.push_back(i);
  }
  std::vector<PageBox> boxes(n);
  for (size_t i = 0; i < n; ++i) boxes[i] = src.page_box(i);

  std::set<const fonts::FontFace*> outlined;
  while (true) {
    auto sheets = plan_print_sheets(opt.sheetKind, opt.sheetCount, boxes, selection, opt.sheetSize);
    if (!sheets) return loom::fail(std::move(sheets.error()));
    const uint32_t copies = opt.copies == 0 ? 1 : std::min(opt.copies, 999u);
    if ((opt.sheetKind != 0 || copies > 1) && sheets->size() * static_cast<uint64_t>(copies) > MAX_SHEET_SIDES)
      return loom::fail(failed("the print job exceeds 5000 sheet sides"));
    std::vector<size_t> order = pdf_arrange_copies(sheets->size(), copies, opt.collate, opt.sheetKind == 2);

    std::map<uint64_t, Placement> placements;
    for (size_t side = 0; side < order.size(); ++side)
      for (const SheetCell& cell : (*sheets)[order[side]].cells) {
        if (cell.page >= n) return loom::fail(PdfWriteError{PdfWriteError::PageNotFound{cell.page + 1}});
        const PageBox& b = boxes[cell.page];
        float s = std::min(cell.width / b.width, cell.height / b.height);
        if (std::isnan(cell.height / b.height)) s = cell.width / b.width;
        placements.emplace(cell.page, Placement{side, s, cell.x + (cell.width - s * b.width) / 2,
                                                cell.y + (cell.height - s * b.height) / 2});
      }

    const bool tagging = opt.tagged && options.copies <= 1;
    std::optional<std::string> language;
    if (auto& lang = document.styles->defaultChr.lang;
        lang && std::all_of(lang->begin(), lang->end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
      language = lang;
    auto meta = build_pdf_metadata(document, MetadataOverrides{opt.title, opt.author});
    auto pdf = pdf_document_create(loom::pdf::Settings{opt.compress, tagging}, std::move(meta), language);

    Attempt attempt(document, src, opt, outlined, tagging);
    attempt.set_placements(std::move(placements));
    pdf->set_outline(attempt.outline());
    for (size_t side = 0; side < order.size(); ++side)
      attempt.write_side(*pdf, (*sheets)[order[side]], static_cast<uint32_t>(side));
    if (tagging) pdf->set_structure(attempt.structure());

    auto bytes = pdf_finish_guard(std::move(pdf));
    if (bytes) return std::move(*bytes);
    const PdfExportError& err = bytes.error();
    if (auto font = err.failed_font()) {
      auto* w = std::get_if<PdfExportError::WriterFailure>(&err.kind);
      std::string reason = w && w->failure ? w->failure->detail : std::string();
      auto face = pdf_face_of(attempt.context(), *font);
      if (!face) return loom::fail(failed("a font could not be embedded (" + reason + ")"));
      if (outlined.size() < MAX_OUTLINED_FACES && outlined.insert(face->get()).second) continue;
      return loom::fail(failed("font " + (*face)->family() + " " + (*face)->style() + " could not be embedded (" + reason + ")"));
    }
    return loom::fail(failed(err.message()));
  }
}

}  // namespace

loom::Result<std::vector<uint8_t>, PdfWriteError> pdf_export_core(const doc::Document& document,
                                                                  const PdfPageSource& pages,
                                                                  const PdfExportOptions& options) {
  try {
    return export_core(document, pages, options);
  } catch (...) {
    return loom::fail(failed("PDF export failed internally: " + fault_message(std::current_exception())));
  }
}

}  // namespace penloom::pdf
