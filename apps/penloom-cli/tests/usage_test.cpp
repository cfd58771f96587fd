#include "usage.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "loom/base/utf8.hpp"

namespace penloom::cli {
namespace {

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::size_t leading_spaces(const std::string& line) {
  auto n = line.find_first_not_of(' ');
  return n == std::string::npos ? line.size() : n;
}

TEST(CliUsage, HasItsLinesInTheirColumns) {
  const auto text = usage_text();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const auto lines = lines_of(text);
  ASSERT_EQ(lines.size(), 76u);
  EXPECT_EQ(lines[0], "penloom-cli — Penloom from the command line");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "USAGE:");
  EXPECT_EQ(lines[75], "same output on every machine.");

  // Synopsis lines start after two spaces, continuations after 20, descriptions after 46.
  std::size_t synopses = 0, continuations = 0, descriptions = 0;
  for (std::size_t i = 3; i < 66; ++i) {
    const auto& line = lines[i];
    const auto indent = leading_spaces(line);
    if (indent == 2) {
      ++synopses;
      EXPECT_TRUE(line.starts_with("  penloom-cli ")) << line;
      // A synopsis with its description on the same line puts it in the description column.
      auto gap = line.find("  ", 2);
      if (gap != std::string::npos) {
        const auto description = line.find_first_not_of(' ', gap);
        EXPECT_EQ(loom::utf8::count_chars(std::string_view(line).substr(0, description)), 46u) << line;
      }
    } else if (indent == 20) {
      ++continuations;
    } else {
      EXPECT_EQ(indent, 46u) << line;
      ++descriptions;
    }
  }
  EXPECT_EQ(synopses, 13u);
  EXPECT_EQ(continuations, 2u);
  EXPECT_EQ(descriptions, 48u);

  EXPECT_EQ(lines[15], "  penloom-cli text <file>                     plain text");
  EXPECT_EQ(lines[30], std::string(46, ' ') + "\"params\"?: {…}} | id, …], \"save\"?: [OUT, …]}; save");
  EXPECT_EQ(lines[43], std::string(46, ' ') + "Inkloom Launcher › Settings › AI agents, each tool");
  EXPECT_EQ(lines[64], "  penloom-cli [<command>] -h | --help         this help");
  EXPECT_EQ(lines[65], "  penloom-cli --version");
  EXPECT_EQ(lines[66], "");
  EXPECT_EQ(lines[71], "");
}

TEST(CliUsage, VersionLine) { EXPECT_EQ(version_line(), "penloom-cli 0.20.2\n"); }

}  // namespace
}  // namespace penloom::cli
