// Every readable DOCX of the development corpus saved as RTF and opened again keeps its words
// (word-F1 of the plain-text exports at least 0.99) and its number of tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "penloom/engine/document_io.hpp"
#include "penloom/formats/plain_text.hpp"

namespace {

using namespace penloom;

std::map<std::string, int> words(const std::string& text) {
  std::map<std::string, int> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) ++out[w];
  return out;
}

double word_f1(const std::string& a, const std::string& b) {
  const auto A = words(a), B = words(b);
  int na = 0, nb = 0, common = 0;
  for (const auto& [w, n] : A) {
    na += n;
    if (auto it = B.find(w); it != B.end()) common += std::min(n, it->second);
  }
  for (const auto& [w, n] : B) nb += n;
  if (na == 0 && nb == 0) return 1;
  if (common == 0) return 0;
  const double p = double(common) / nb, r = double(common) / na;
  return 2 * p * r / (p + r);
}

std::string plain(const doc::Document& d) {
  auto t = formats::text_export(d);
  return t ? std::string(t->begin(), t->end()) : std::string();
}

std::size_t tables(const doc::Document& d) {
  std::size_t n = 0;
  for (const auto& b : d.body) n += b->is_table() ? 1 : 0;
  return n;
}

TEST(RtfCorpusRoundTrip, DocxThroughRtfKeepsWordsAndTables) {
  const std::filesystem::path dir = LOOM_CORPUS_DEV;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  int seen = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".docx") continue;
    std::ifstream f(e.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto opened = engine::open_document_bytes(e.path().filename().string(), bytes);
    if (!opened) continue;  // unreadable corpus files are someone else's concern
    auto rtf = engine::document_bytes_for_path(opened->doc, "out.rtf");
    ASSERT_TRUE(rtf) << e.path() << ": " << rtf.error();
    auto back = engine::open_document_bytes("out.rtf", *rtf);
    ASSERT_TRUE(back) << e.path() << ": " << back.error();
    EXPECT_GE(word_f1(plain(opened->doc), plain(back->doc)), 0.99) << e.path();
    EXPECT_EQ(tables(back->doc), tables(opened->doc)) << e.path();
    ++seen;
  }
  if (seen == 0) GTEST_SKIP() << "no DOCX in the corpus";
}

}  // namespace
