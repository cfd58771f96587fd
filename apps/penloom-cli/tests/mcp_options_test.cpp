#include "mcp_options.hpp"

#include <gtest/gtest.h>

namespace penloom::cli {
namespace {

using Args = std::vector<std::string>;

TEST(CliMcpRootOptions, TakesBothSpellingsAndKeepsTheRest) {
  auto taken = mcp_root_options(Args{"--automation-read-root=/r", "foo", "--automation-write-root", "/w", "--headless"});
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->roots.read_root, "/r");
  EXPECT_EQ(taken->roots.write_root, "/w");
  EXPECT_EQ(taken->remaining, (Args{"foo", "--headless"}));

  // A value after "=" may begin with a hyphen; only the next-argument form refuses it.
  auto dashed = mcp_root_options(Args{"--automation-read-root=-r"});
  ASSERT_TRUE(dashed);
  EXPECT_EQ(dashed->roots.read_root, "-r");
  EXPECT_FALSE(dashed->roots.write_root);

  // Look-alikes are not root options.
  auto other = mcp_root_options(Args{"--automation-read-rootx", "x"});
  ASSERT_TRUE(other);
  EXPECT_EQ(other->remaining, (Args{"--automation-read-rootx", "x"}));
}

TEST(CliMcpRootOptions, Refusals) {
  const std::pair<Args, std::string> cases[] = {
      {{"--automation-read-root"}, "--automation-read-root needs a folder"},
      {{"--automation-read-root="}, "--automation-read-root needs a non-empty folder"},
      {{"--automation-write-root", ""}, "--automation-write-root needs a non-empty folder"},
      {{"--automation-write-root", "-x"},
       "--automation-write-root needs a folder; use --automation-write-root=<dir> for a folder starting with '-'"},
      {{"--automation-write-root", "--headless"},
       "--automation-write-root needs a folder; use --automation-write-root=<dir> for a folder starting with '-'"},
      {{"--automation-read-root", "/a", "--automation-read-root=/b"}, "--automation-read-root given twice"},
      {{"--automation-write-root=/a", "--automation-write-root="}, "--automation-write-root given twice"},
  };
  for (const auto& [args, message] : cases) {
    auto taken = mcp_root_options(args);
    ASSERT_FALSE(taken) << testing::PrintToString(args);
    EXPECT_EQ(taken.error(), message);
  }
}

TEST(CliMcpConnect, RemovesTheOptionWithItsAddress) {
  const std::tuple<Args, Args, bool> cases[] = {
      {{"--connect", "127.0.0.1:9", "--headless"}, {"--headless"}, true},
      // An option right after --connect stays and still counts.
      {{"--connect", "--headless"}, {"--headless"}, true},
      {{"--connect", "-"}, {}, true},
      {{"--connect=x", "a", "--connect", "--connect", "b"}, {"a"}, true},
      {{"--connect"}, {}, true},
      {{"--connectx", "a"}, {"--connectx", "a"}, false},
      {{"x"}, {"x"}, false},
  };
  for (auto [args, kept, removed] : cases) {
    Args arguments = args;
    EXPECT_EQ(remove_deprecated_connect(arguments), removed) << testing::PrintToString(args);
    EXPECT_EQ(arguments, kept) << testing::PrintToString(args);
  }
}

}  // namespace
}  // namespace penloom::cli
