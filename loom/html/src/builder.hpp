#pragma once
// The state of one HTML import: the stack of open elements, the block lists of open table
// cells, the open tables and the paragraph being filled.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loom/flow/types.hpp"
#include "loom/html/import.hpp"
#include "loom/html/tokenizer.hpp"

namespace loom::html {

enum class ElementKind : uint8_t {
  Inline = 0, Block = 1, Heading = 2, Quote = 3, Preformatted = 4, List = 5, ListItem = 6, Table = 7,
  TableRow = 8, TableCell = 9, Head = 10
};

struct OpenElement {
  std::string name;
  flow::FlowRunStyle run_props;
  std::optional<flow::Rgb> background;
  ElementKind kind = ElementKind::Inline;
  uint8_t level = 0;  // heading level; for lists 1 when ordered
  bool verbatim = false;
  bool break_before = false, break_after = false;
  bool has_content = false;
  uint8_t align = 255;
  uint32_t list_start = 1;
};

struct TableContext {
  flow::FlowTable table;
  std::optional<flow::FlowRow> row;
  bool in_head = false;
};

enum class Tri : uint8_t { No, Yes, None };

class HtmlDocBuilder {
 public:
  HtmlDocBuilder(const ResourceResolver& resolver, bool document_defaults);

  void before_start_tag(std::string_view name);
  void start_tag(tok::StartTag& tag);
  void end_tag(std::string_view name);
  void text(std::string_view text);
  void insert_ruby(std::string base, std::string annotation);
  void insert_equation(std::string linear, bool display);
  bool in_head() const;
  flow::FlowDocument finish();

 private:
  flow::FlowRunStyle current_style() const;
  flow::FlowParagraph& open_paragraph();
  void close_paragraph();
  void pop_to(std::size_t depth);
  void push(OpenElement e);
  std::optional<std::size_t> find_from_top(std::string_view name, bool stop_at_table) const;
  void implied_closes(std::string_view name, ElementKind kind);
  void close_cell();
  void close_row();
  void finish_table();
  void image(const HtmlAttributes& attrs);
  flow::FlowBlocks& top_blocks() { return block_lists_.back(); }

  const ResourceResolver& resolver_;
  bool document_defaults_;
  std::vector<flow::FlowBlocks> block_lists_;
  std::vector<flow::FlowCell> cells_;
  std::vector<TableContext> tables_;
  std::vector<OpenElement> open_;
  std::array<std::string, 6> doc_strings_;
  std::optional<flow::FlowParagraph> paragraph_;
  std::optional<std::string> title_text_;
  bool list_item_continues_ = false;
  bool page_break_pending_ = false;
  bool last_text_verbatim_ = false;
  Tri paragraph_started_verbatim_ = Tri::None;
};

}  // namespace loom::html
