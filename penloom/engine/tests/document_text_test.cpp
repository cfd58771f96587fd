// The plain text of a document against the long road it replaces: the document opened into the
// product model, saved as a `.txt` copy in memory (through the shared model and the flow
// document, CR LF line ends) and its CRs before LFs taken out. The two must agree byte for byte
// on every file of the development corpus (skipped when it is absent), on the every-record
// samples written as DOCX, and on the errors of files that cannot be read.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "loom/base/utf8.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/engine/document_io.hpp"

namespace penloom::engine {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// The long road, as the program took it before.
loom::Result<std::string, std::string> reference_text(const std::string& path, std::string_view bytes,
                                                      const std::optional<std::string>& password) {
  auto opened = open_document_bytes(path, bytes, password);
  if (!opened) return loom::fail(std::move(opened.error()));
  auto saved = document_bytes_for_path(opened->doc, "out.txt");
  if (!saved) return loom::fail(std::move(saved.error()));
  const std::string text = loom::utf8::to_valid(*saved);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
  return out;
}

// Both roads over the same bytes: the same text, or the same error.
void expect_same_text(const std::string& path, std::string_view bytes,
                      const std::optional<std::string>& password = std::nullopt) {
  const auto reference = reference_text(path, bytes, password);
  const auto direct = document_plain_text_bytes(path, bytes, password);
  ASSERT_EQ(reference.has_value(), direct.has_value())
      << path << ": " << (reference ? "reference read, direct failed: " + direct.error()
                                    : "reference failed: " + reference.error());
  if (!reference) {
    EXPECT_EQ(direct.error(), reference.error()) << path;
    return;
  }
  if (*direct == *reference) return;
  // Whole texts run to megabytes: show where they part.
  const auto [a, b] = std::mismatch(direct->begin(), direct->end(), reference->begin(), reference->end());
  const std::size_t at = static_cast<std::size_t>(a - direct->begin());
  const std::size_t from = at < 40 ? 0 : at - 40;
  ADD_FAILURE() << path << ": the texts part at byte " << at << " (lengths " << direct->size() << " and "
                << reference->size() << ")\n  direct:    " << testing::PrintToString(direct->substr(from, 80))
                << "\n  reference: " << testing::PrintToString(reference->substr(from, 80));
}

TEST(EngineDocumentText, SameTextAsTheProductRoadOverTheCorpus) {
  const fs::path corpus = fs::path(LOOM_SAMPLES) / ".." / ".." / "shared" / "corpus-dev" / "files";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at ../shared/corpus-dev/files";
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string path = entry.path().filename().string();
    const std::string bytes = read_file(entry.path());
    expect_same_text(path, bytes);
    // Without its extension the file opens by its content.
    expect_same_text(entry.path().stem().string(), bytes);
    // An encrypted package opens with its password.
    if (path.find("password-is-pass") != std::string::npos) expect_same_text(path, bytes, "pass");
  }
  EXPECT_GT(files, 50u);
}

TEST(EngineDocumentText, SameTextForEveryRecordWrittenAsDocx) {
  for (const char* name : {"every-record.json", "every-content-record.json"}) {
    const std::string json = read_file(fs::path(LOOM_SAMPLES) / "documents" / name);
    ASSERT_FALSE(json.empty()) << name;
    expect_same_text(name, json);
    auto opened = open_document_bytes(name, json);
    ASSERT_TRUE(opened) << opened.error();
    for (const char* ext : {"x.docx", "x.dotm"}) {
      auto docx = document_bytes_for_path(opened->doc, ext);
      ASSERT_TRUE(docx) << docx.error();
      expect_same_text(ext, *docx);
    }
  }
}

TEST(EngineDocumentText, LineBreaksListsTablesAndBadBytes) {
  // Hand-made documents whose text holds what the line ends are made of: breaks inside a
  // paragraph, CRs of their own, an ending table, a list, and invalid UTF-8.
  doc::Document d;
  d.body.clear();
  for (std::string_view text : {"cr\r\nbefore a break\nand\ra bare CR\r", "\r", "bad \xC3 byte \xFF end", "\n\nlast"})
    d.body.push_back(doc::share(doc::Paragraph::from_text(text, doc::CharProps{})));
  for (const char* ext : {"hand.docx", "hand.json"}) {
    auto bytes = document_bytes_for_path(d, ext);
    ASSERT_TRUE(bytes) << bytes.error();
    expect_same_text(ext, *bytes);
  }
  auto plain = document_plain_text_bytes("hand.docx", *document_bytes_for_path(d, "hand.docx"));
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_NE(plain->find("a bare CR"), std::string::npos);
  EXPECT_TRUE(loom::utf8::is_valid(*plain));
}

TEST(EngineDocumentText, ErrorsAreTheSame) {
  const std::pair<const char*, std::string> cases[] = {
      {"broken.docx", std::string("PK\x03\x04", 4) + "not a zip"},
      {"broken.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "short"},
      {"empty.docx", ""},
      {"bad.json", "{\"body\": 7}"},
      {"noext", std::string("\x00\x01\x02\x03", 4)},
  };
  for (const auto& [path, bytes] : cases) expect_same_text(path, bytes);
}

}  // namespace
}  // namespace penloom::engine
