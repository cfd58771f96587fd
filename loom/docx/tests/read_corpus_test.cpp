// The reader over every WordprocessingML package of the development corpus (documents made by
// other programs, some broken on purpose): each ends with a document or a DocxError, never a
// crash. Skips when the corpus is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "loom/docx/read_entry.hpp"

namespace loom::docx {
namespace {

const std::filesystem::path kCorpus =
    std::filesystem::path(LOOM_SAMPLES) / ".." / ".." / "shared" / "corpus-dev" / "files";

TEST(DocxReadCorpus, EveryPackageReadsOrFails) {
  if (!std::filesystem::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    const auto ext = entry.path().extension().string();
    if (ext == ".docx" || ext == ".docm" || ext == ".dotx" || ext == ".dotm") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::size_t read = 0, failed = 0, paragraphs = 0;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    // Through the read entry, so that an encrypted package is told apart (it asks for a password).
    auto doc = read_docx_bytes(bytes);
    if (doc) {
      ++read;
      paragraphs += doc->body.size();
      EXPECT_FALSE(doc->body.empty()) << path;
      if (path.filename() == "oxsdk-Strict01.docx") {
        // The strict form names its relationships with other URIs: its content still reads.
        std::size_t text = 0;
        for (const auto& b : doc->body)
          wordmodel::for_each_paragraph(*b, [&](const wordmodel::Paragraph& p) { text += p.plain_text().size(); });
        EXPECT_GT(text, 100u);
        EXPECT_GT(doc->styles->styles.size(), 5u);
      }
    } else {
      ++failed;
      std::printf("  %s: %s\n", path.filename().c_str(), doc.error().message().c_str());
    }
  }
  std::printf("%zu packages: %zu read (%zu body blocks), %zu ended with an error\n", files.size(), read, paragraphs,
              failed);
  EXPECT_GT(read, files.size() / 2);
}

}  // namespace
}  // namespace loom::docx
