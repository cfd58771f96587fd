// Reads CommonMark examples (one per line: number, section, base64 Markdown, base64 HTML, tab
// separated) and compares, per example, the flow blocks of our Markdown reading with those of our
// HTML reader's reading of the expected HTML: block kinds, list data and texts. Prints the pass
// count per section and the failing example numbers.
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "loom/flow/text.hpp"
#include "loom/html/import.hpp"
#include "loom/markdown/reader.hpp"

namespace {

std::string describe(const loom::flow::FlowBlocks& blocks) {
  namespace flow = loom::flow;
  std::string out;
  for (const flow::FlowBlock& b : blocks) {
    if (const auto* p = b.para()) {
      std::string text = flow::flow_paragraph_plain_text(*p);
      if (p->kind != flow::FlowParaKind::Code) {
        // Outside code, runs of white space are one space to a reader of either form.
        std::string folded;
        for (char c : text) {
          const bool space = c == '\n' || c == ' ' || c == '\t';
          if (space && (folded.empty() || folded.back() == ' ')) continue;
          folded.push_back(space ? ' ' : c);
        }
        while (!folded.empty() && folded.back() == ' ') folded.pop_back();
        text = folded;
      }
      if (text.empty() && p->kind == flow::FlowParaKind::Normal && !p->list) continue;
      out += "P" + std::to_string(int(p->kind)) + "/" + std::to_string(p->heading_level);
      if (p->list) out += p->list->ordered ? "/ol" : "/ul";
      out += ":" + text + "\n";
    } else {
      const flow::FlowTable& t = *b.table();
      out += "T[";
      for (const auto& row : t.rows) {
        for (const auto& cell : row.cells) out += describe(cell.blocks) + "|";
        out += "/";
      }
      out += "]\n";
    }
  }
  return out;
}

std::string unbase64(const std::string& s) {
  auto bytes = loom::flow::flow_decode_data_uri("data:;base64," + s);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

int main() {
  std::map<std::string, std::pair<int, int>> sections;
  std::vector<std::string> order;
  std::map<std::string, std::vector<std::string>> failing;
  std::string line;
  int pass = 0, total = 0;
  while (std::getline(std::cin, line)) {
    std::stringstream in(line);
    std::string number, section, md, html;
    std::getline(in, number, '\t');
    std::getline(in, section, '\t');
    std::getline(in, md, '\t');
    std::getline(in, html, '\t');
    const std::string a = describe(loom::markdown::markdown_parse_flow(unbase64(md)).blocks);
    const std::string b = describe(loom::html::html_to_flow(unbase64(html), loom::html::null_resolver(), false).blocks);
    if (!sections.contains(section)) order.push_back(section);
    auto& [ok, n] = sections[section];
    ++n, ++total;
    if (a == b) {
      ++ok, ++pass;
    } else {
      failing[section].push_back(number);
    }
  }
  for (const std::string& s : order) {
    std::printf("%-40s %3d/%3d", s.c_str(), sections[s].first, sections[s].second);
    if (!failing[s].empty()) {
      std::printf("  failing:");
      for (const auto& n : failing[s]) std::printf(" %s", n.c_str());
    }
    std::printf("\n");
  }
  std::printf("total %d/%d\n", pass, total);
  return 0;
}
