#include "penloom/engine/print_job.hpp"

#include <algorithm>
#include <cmath>

#include "loom/base/white_space.hpp"
#include "penloom/engine/params.hpp"
#include "penloom/engine/session.hpp"
#include "penloom/layout/laid_out.hpp"
#include "penloom/page_setup/paper.hpp"
#include "penloom/pdf/export_document.hpp"
#include "penloom/pdf/metadata.hpp"

namespace penloom::engine {

using loom::json::Kind;
using loom::json::Tree;

namespace {

std::optional<std::string> text_member(const Tree& params, std::string_view key) {
  const Tree* v = params_member(params, key);
  if (!v || v->kind() != Kind::string) return std::nullopt;
  return v->as_string();
}

// A page list such as "1-3, 5": numbers and ranges from 1, in the order given.
loom::Result<std::vector<uint64_t>, std::string> parse_page_list(std::string_view text, uint64_t page_count) {
  std::vector<uint64_t> out;
  auto bad = [&] {
    return std::string("pages `") + std::string(text) + "` must be page numbers and ranges such as 1-3, 5";
  };
  auto number = [](std::string_view s) -> std::optional<uint64_t> {
    s = loom::utf8::trim_white_space(s);
    if (s.empty() || s.size() > 9) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    return v;
  };
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string_view piece = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (!loom::utf8::trim_white_space(piece).empty()) {
      size_t dash = piece.find('-');
      auto first = number(piece.substr(0, dash));
      auto last = dash == std::string_view::npos ? first : number(piece.substr(dash + 1));
      if (!first || !last || *first == 0 || *last < *first) return loom::fail(bad());
      if (*last > page_count)
        return loom::fail("page " + std::to_string(*last) + " does not exist (the document has " +
                          std::to_string(page_count) + (page_count == 1 ? " page)" : " pages)"));
      if (*last - *first + 1 + out.size() > MAX_PRINTED_PAGES)
        return loom::fail(std::string("pages `") + std::string(text) + "` name more pages than a print job can hold");
      for (uint64_t p = *first; p <= *last; ++p) out.push_back(p - 1);
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace

loom::Result<PageSequence, std::string> print_page_sequence(const Tree& params, uint64_t page_count, uint64_t current,
                                                            uint64_t selection_end) {
  auto pages_text = text_member(params, "pages");
  bool has_pages = pages_text && !loom::utf8::trim_white_space(*pages_text).empty();
  std::string range = text_member(params, "range").value_or(has_pages ? "custom" : "all");
  std::vector<uint64_t> chosen;
  const uint64_t last = page_count ? page_count - 1 : 0;
  if (range == "all") {
    for (uint64_t p = 0; p < page_count; ++p) chosen.push_back(p);
  } else if (range == "current") {
    if (page_count) chosen.push_back(std::min(current, last));
  } else if (range == "selection") {
    if (page_count)
      for (uint64_t p = std::min(current, last); p <= std::min(std::max(selection_end, current), last); ++p)
        chosen.push_back(p);
  } else if (range == "custom") {
    if (has_pages) {
      auto list = parse_page_list(*pages_text, page_count);
      if (!list) return loom::fail(std::move(list.error()));
      chosen = std::move(*list);
    }
  } else {
    return loom::fail("unknown range `" + range + "`; use all, current, selection or custom");
  }
  std::string parity = text_member(params, "parity").value_or("all");
  if (parity != "all" && parity != "odd" && parity != "even")
    return loom::fail("unknown parity `" + parity + "`; use all, odd or even");
  if (parity != "all")
    std::erase_if(chosen, [&](uint64_t p) { return ((p + 1) % 2 == 1) != (parity == "odd"); });
  if (chosen.empty()) return loom::fail(std::string("no pages to print with these settings"));

  uint32_t copies = 1;
  if (const Tree* c = params_member(params, "copies")) {
    double v = c->kind() == Kind::unsigned_ ? static_cast<double>(c->as_unsigned())
               : c->kind() == Kind::signed_ ? static_cast<double>(c->as_signed())
               : c->kind() == Kind::floating ? c->as_float()
                                              : 1.0;
    if (std::isfinite(v) && v >= 0) copies = static_cast<uint32_t>(std::clamp(std::trunc(v), 1.0, 999.0));
  }
  if (chosen.size() * copies > MAX_PRINTED_PAGES)
    return loom::fail(std::to_string(chosen.size()) + " pages × " + std::to_string(copies) + " copies is more than the " +
                      std::to_string(MAX_PRINTED_PAGES) + " pages one print job can hold");
  const Tree* collate = params_member(params, "collate");
  bool collated = !(collate && collate->kind() == Kind::boolean && !collate->as_bool());
  PageSequence seq{{}, chosen, copies};
  if (collated) {
    for (uint32_t k = 0; k < copies; ++k) seq.sequence.insert(seq.sequence.end(), chosen.begin(), chosen.end());
  } else {
    for (uint64_t p : chosen) seq.sequence.insert(seq.sequence.end(), copies, p);
  }
  return seq;
}

loom::Result<std::pair<uint8_t, uint8_t>, std::string> print_pages_per_sheet(const Tree& params) {
  const Tree* v = params_member(params, "pagesPerSheet");
  if (!v || v->is_null()) return std::pair<uint8_t, uint8_t>{0, 0};
  if (v->kind() == Kind::string) {
    if (v->as_string() == "booklet") return std::pair<uint8_t, uint8_t>{2, 0};
    if (v->as_string() == "bookletReverse") return std::pair<uint8_t, uint8_t>{2, 1};
  } else {
    double n = v->kind() == Kind::unsigned_ ? static_cast<double>(v->as_unsigned())
               : v->kind() == Kind::signed_ ? static_cast<double>(v->as_signed())
               : v->kind() == Kind::floating ? v->as_float()
                                              : -1;
    if (n == 1) return std::pair<uint8_t, uint8_t>{0, 0};
    for (int k : {2, 4, 6, 9, 16})
      if (n == k) return std::pair<uint8_t, uint8_t>{1, static_cast<uint8_t>(k)};
  }
  return loom::fail(std::string("pagesPerSheet must be 1, 2, 4, 6, 9, 16, booklet or bookletReverse"));
}

loom::Result<std::optional<std::pair<float, float>>, std::string> print_sheet(const Tree& params,
                                                                              const std::vector<pdf::PageBox>& pages,
                                                                              const std::vector<uint64_t>& distinct) {
  std::optional<std::pair<float, float>> paper;
  if (const Tree* p = params_member(params, "paper"); p && !p->is_null()) {
    auto size = p->kind() == Kind::string ? page_setup::paper_size_by_name(p->as_string()) : std::nullopt;
    if (!size) return loom::fail(std::string("paper must be a paper size name or none"));
    paper = std::pair{size->width, size->height};
  }
  std::string orientation = "auto";
  if (const Tree* o = params_member(params, "orientation"); o && !o->is_null()) {
    orientation = o->kind() == Kind::string ? o->as_string() : "?";
    if (orientation != "auto" && orientation != "portrait" && orientation != "landscape")
      return loom::fail(std::string("orientation must be auto, portrait or landscape"));
  }
  auto per_sheet = print_pages_per_sheet(params);
  if (!per_sheet) return loom::fail(std::move(per_sheet.error()));
  if (orientation != "auto") {
    if (!paper && !distinct.empty() && distinct.front() < pages.size())
      paper = std::pair{pages[distinct.front()].width, pages[distinct.front()].height};
    if (paper) {
      auto [w, h] = *paper;
      float lo = std::min(w, h), hi = std::max(w, h);
      paper = orientation == "portrait" ? std::pair{lo, hi} : std::pair{hi, lo};
    }
  }
  return paper;
}

std::pair<uint64_t, uint64_t> print_page_context(const Session& session, const layout::LaidOutDocument& laid) {
  auto page_of = [&](const Pos& pos) -> std::optional<uint64_t> {
    auto found = laid.block_index.find(layout::StoryPathKey{pos.story, pos.path});
    if (found == laid.block_index.end() || found->second.empty()) return std::nullopt;
    // The piece whose lines hold the offset; else the paragraph's first page.
    for (auto [page, index] : found->second) {
      if (page >= laid.pages.size() || index >= laid.pages[page].items.size()) continue;
      auto* p = laid.pages[page].items[index].get<layout::item::Paragraph>();
      if (!p) continue;
      const auto& lines = p->layout->lines;
      if (p->end_line > 0 && p->end_line <= lines.size() && pos.off < lines[p->end_line - 1].end) return page;
    }
    return found->second.back().first;
  };
  const Pos& a = session.cur.anchor;
  const Pos& f = session.cur.focus;
  const Pos& first = f < a ? f : a;
  const Pos& second = f < a ? a : f;
  uint64_t start = page_of(first).value_or(0);
  uint64_t end = page_of(second).value_or(start);
  return {start, std::max(end, start)};
}

loom::Result<PrintResult, CmdError> print_document(Session& session, const Tree& params, bool print) {
  if (params.kind() != Kind::object) return loom::fail(CmdError::bad_params("print settings must be an object"));
  const bool markup = params_bool(params, "markup").value_or(false);
  // A document without a readable creation date prints as a copy dated now.
  auto dated = pdf::document_with_creation_date(session.cur.doc);
  const doc::Document& document = dated ? *dated : session.cur.doc;
  auto laid = session.layout_for_output(document, markup, !markup);
  auto [current, sel_end] = print_page_context(session, *laid);
  auto seq = print_page_sequence(params, laid->pages.size(), current, sel_end);
  if (!seq) return loom::fail(CmdError::bad_params(std::move(seq.error())));
  std::vector<pdf::PageBox> boxes;
  for (const auto& p : laid->pages) boxes.push_back(pdf::PageBox{p.width, p.height, 0, {p.body_x, p.body_y, p.body_w, p.body_h}});
  auto sheet = print_sheet(params, boxes, seq->distinct);
  if (!sheet) return loom::fail(CmdError::bad_params(std::move(sheet.error())));
  auto per_sheet = print_pages_per_sheet(params);
  if (!per_sheet) return loom::fail(CmdError::bad_params(std::move(per_sheet.error())));
  const Tree* collate = params_member(params, "collate");
  const Tree* compress = params_member(params, "compress");
  pdf::PdfExportOptions o;
  o.pages = seq->distinct;
  o.copies = seq->copies;
  o.collate = !(collate && collate->kind() == Kind::boolean && !collate->as_bool());
  o.compress = !(compress && compress->kind() == Kind::boolean && !compress->as_bool());
  o.sheetKind = per_sheet->first;
  o.sheetCount = per_sheet->second;
  o.sheetSize = *sheet;
  o.tagged = seq->copies <= 1;
  o.markup = markup;
  (void)print;
  pdf::LaidOutPdfPages pages(document, *laid);
  auto bytes = pdf::pdf_export_core(document, pages, o);
  if (!bytes) return loom::fail(CmdError::message(bytes.error().message()));
  return PrintResult{std::move(*bytes), std::move(seq->sequence), seq->distinct.size(), seq->copies};
}

}  // namespace penloom::engine
