// `render` and `convert` to .png end to end: the program writes a PNG that decodes, answers with
// its size, refuses pages that do not exist, and under --strict writes nothing and exits 3 with
// the report when a character cannot be drawn. Over the development corpus (skipped when it is
// absent) every file that opens renders to a valid PNG, and none makes the program crash.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cli_process.hpp"
#include "loom/image_codecs/png.hpp"

namespace penloom::cli {
namespace {

namespace fs = std::filesystem;
namespace ic = loom::image_codecs;
using testing::Ran;

std::optional<ic::ImageBuffer> decode_png(const fs::path& path) {
  std::string bytes = testing::read_file(path);
  auto image = ic::png_decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                              {uint64_t(1) << 30, uint64_t(1) << 32, 20000, 20000});
  if (!image) return std::nullopt;
  return std::move(*image);
}

class RenderEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    program = fs::absolute(PENLOOM_CLI_PATH);
    dir = fs::temp_directory_path() / ("cli-render-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path program, dir;
};

TEST_F(RenderEndToEnd, WritesThePageAsADecodablePng) {
  const fs::path doc = fs::absolute(LOOM_TEST_DATA) / "mammoth-endnotes.docx";
  Ran r = testing::run_program(program, dir, {"render", doc.string(), "page.png", "--page", "1", "--scale", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{\"bytes\":" + std::to_string(fs::file_size(dir / "page.png")) +
                       ",\"height\":842,\"path\":\"page.png\",\"width\":596}\n");
  auto image = decode_png(dir / "page.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 596u);  // A4
  // Text was drawn: some pixels are dark.
  size_t dark = 0;
  for (size_t i = 0; i + 3 < image->pixels.size(); i += 4) dark += image->pixels[i] < 100;
  EXPECT_GT(dark, 50u);
  // Scales are clamped to 0.1..8; convert renders page 1 at scale 2.
  r = testing::run_program(program, dir, {"render", doc.string(), "small.png", "--scale", "0.01"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(decode_png(dir / "small.png")->width, 60u);
  r = testing::run_program(program, dir, {"convert", doc.string(), "whole.png"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "wrote whole.png\n");
  EXPECT_EQ(decode_png(dir / "whole.png")->width, 1191u);
  // A page past the last one is refused and nothing is written.
  r = testing::run_program(program, dir, {"render", doc.string(), "none.png", "--page", "9"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no page 9"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "none.png"));
}

TEST_F(RenderEndToEnd, StrictRefusalWritesNothingAndReports) {
  // An unassigned code point that no font draws.
  std::ofstream(dir / "pua.txt") << "Text with \xcd\xb8 in it\n";
  Ran r = testing::run_program(program, dir, {"render", "pua.txt", "out.png", "--strict"});
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_FALSE(fs::exists(dir / "out.png"));
  EXPECT_NE(r.err.find("penloom-cli: strict: 1 character cannot be drawn: U+0378 (×1)\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\"missing_glyphs\":[{\"count\":1,\"cp\":\"U+0378\"}]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\"strict\":\"failed\""), std::string::npos);
  r = testing::run_program(program, dir, {"convert", "pua.txt", "out.png", "--strict"});
  EXPECT_EQ(r.code, 3);
  EXPECT_FALSE(fs::exists(dir / "out.png"));
  // Without --strict the page is written, the character drawn as the font's missing glyph.
  r = testing::run_program(program, dir, {"render", "pua.txt", "out.png"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(decode_png(dir / "out.png"));
}

TEST_F(RenderEndToEnd, DevelopmentCorpusRendersToValidPngs) {
  const fs::path folder = fs::absolute(fs::path(LOOM_SAMPLES) / ".." / ".." / "shared" / "corpus-dev" / "files");
  if (!fs::exists(folder)) GTEST_SKIP() << "no development corpus at " << folder;
  size_t rendered = 0, refused = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path out = dir / "c.png";
    fs::remove(out);
    Ran r = testing::run_program(program, dir, {"render", entry.path().string(), "c.png", "--scale", "0.5"});
    ASSERT_FALSE(r.signalled) << entry.path() << " " << r.err;
    if (r.code != 0) {
      ++refused;
      EXPECT_FALSE(fs::exists(out)) << entry.path();
      continue;
    }
    auto image = decode_png(out);
    ASSERT_TRUE(image) << entry.path();
    EXPECT_GT(image->width, 0u);
    ++rendered;
  }
  EXPECT_GT(rendered, 50u) << refused << " refused";
}

}  // namespace
}  // namespace penloom::cli
