// Reading Markdown and HTML, each next to the plain-text reading of the same bytes (the floor of
// any text format's import), and the reader's cost on CommonMark's pathological shapes at two
// sizes ten times apart: "ten times the input, at most twelve times the time".
#include <benchmark/benchmark.h>

#include <span>
#include <string>

#include "loom/html/import.hpp"
#include "loom/markdown/reader.hpp"
#include "penloom/formats/html.hpp"
#include "penloom/formats/markdown.hpp"
#include "penloom/formats/plain_text.hpp"

namespace {

constexpr std::size_t kTarget = 10 * 1024 * 1024;

const std::string& markdown_10mb() {
  static const std::string text = [] {
    std::string s;
    for (int n = 0; s.size() < kTarget; ++n) {
      s += "## Section " + std::to_string(n) + "\n\n";
      s += "Some *emphasis*, **strong text**, `code`, a [link](http://example.test/" + std::to_string(n) +
           ") and ~~struck~~ words in a paragraph that runs on\nover a second line &amp; an entity.\n\n";
      s += "- first item\n- second item with **bold**\n  continued\n\n1. one\n2. two\n\n";
      s += "> a quoted line\n\n| a | b |\n|---|:-:|\n| 1 | 2 |\n| 3 | 4 |\n\n```\ncode line\n```\n\n";
    }
    return s;
  }();
  return text;
}

const std::string& html_10mb() {
  static const std::string text = [] {
    std::string s = "<!DOCTYPE html><html><head><title>Bench</title></head><body>\n";
    for (int n = 0; s.size() < kTarget; ++n) {
      s += "<h2>Section " + std::to_string(n) + "</h2>\n";
      s += "<p>Some <em>emphasis</em>, <strong>strong text</strong>, <code>code</code>, a <a href=\"http://example.test/" +
           std::to_string(n) + "\">link</a> &amp; <span style=\"color:#336699;font-weight:bold\">styled</span> words.</p>\n";
      s += "<ul><li>first item</li><li>second <b>item</b></li></ul><ol><li>one<li>two</ol>\n";
      s += "<blockquote>a quoted line</blockquote><table><tr><th>a</th><th>b</th></tr><tr><td>1</td><td>2</td></tr></table>\n";
      s += "<pre>code line\nsecond</pre>\n";
    }
    return s + "</body></html>\n";
  }();
  return text;
}

std::span<const uint8_t> bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

void BM_MarkdownRead10MB(benchmark::State& state) {
  const auto& text = markdown_10mb();
  for (auto _ : state) benchmark::DoNotOptimize(penloom::formats::formats_read_markdown(bytes(text), {}));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
void BM_MarkdownAsPlainText10MB(benchmark::State& state) {
  const auto& text = markdown_10mb();
  for (auto _ : state) benchmark::DoNotOptimize(penloom::formats::text_import(bytes(text)));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
void BM_HtmlRead10MB(benchmark::State& state) {
  const auto& text = html_10mb();
  for (auto _ : state)
    benchmark::DoNotOptimize(penloom::formats::formats_read_html(bytes(text), {}, loom::html::null_resolver()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
void BM_HtmlAsPlainText10MB(benchmark::State& state) {
  const auto& text = html_10mb();
  for (auto _ : state) benchmark::DoNotOptimize(penloom::formats::text_import(bytes(text)));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// Pathological shapes: the argument is the number of repetitions of the unit.
const char* const kMarkdownUnits[] = {"[", "*a ", "_a **", "[a](", "[a](<", "`a``", "<", "![", "> ", "- "};
void BM_MarkdownPathological(benchmark::State& state) {
  const char* unit = kMarkdownUnits[state.range(0)];
  std::string text;
  for (int64_t k = 0; k < state.range(1); ++k) text += unit;
  for (auto _ : state) benchmark::DoNotOptimize(loom::markdown::markdown_parse_flow(text));
  state.SetLabel(unit);
}
const char* const kHtmlUnits[] = {"<", "<div>", "<table><tr><td>", "&amp", "<a b='", "<!--", "<math><mrow>"};
void BM_HtmlPathological(benchmark::State& state) {
  const char* unit = kHtmlUnits[state.range(0)];
  std::string text;
  for (int64_t k = 0; k < state.range(1); ++k) text += unit;
  for (auto _ : state) benchmark::DoNotOptimize(loom::html::html_to_flow(text, loom::html::null_resolver(), true));
  state.SetLabel(unit);
}

BENCHMARK(BM_MarkdownRead10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownAsPlainText10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlRead10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlAsPlainText10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownPathological)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {10000, 100000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlPathological)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1), {10000, 100000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
