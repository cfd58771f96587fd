// Every WordprocessingML package of the development corpus that the reader accepts, written and
// read back, gives the same shared model (compared as JSON, record by record); every package
// written passes `unzip -t` and the validator. Skips when the corpus is absent.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "loom/docx/package.hpp"
#include "loom/docx/reader.hpp"
#include "loom/json/record.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "loom/wordmodel/json/document.hpp"
#include "penloom/validate/validate.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

const std::filesystem::path kCorpus =
    std::filesystem::path(LOOM_SAMPLES) / ".." / ".." / "shared" / "corpus-dev" / "files";

// The records of a document that a write keeps, each as JSON, by name.
std::vector<std::pair<std::string, std::string>> model_json(const wm::WordDocument& doc) {
  std::vector<std::pair<std::string, std::string>> out;
  std::string body;
  {
    json::Writer w = json::Writer::compact(body);
    json::Codec<wm::BlockList>::write(w, doc.body);
  }
  out.emplace_back("body", std::move(body));
  out.emplace_back("lastSection", json::to_compact(doc.last_section));
  for (const auto& [id, part] : doc.parts) out.emplace_back("part " + std::to_string(id), json::to_compact(part));
  out.emplace_back("styles", json::to_compact(*doc.styles));
  out.emplace_back("numbering", json::to_compact(*doc.numbering));
  for (const auto& [id, c] : doc.comments) out.emplace_back("comment " + std::to_string(id), json::to_compact(c));
  out.emplace_back("settings", json::to_compact(doc.settings));
  out.emplace_back("core", json::to_compact(doc.core));
  for (const auto& s : doc.sources) out.emplace_back("source", json::to_compact(s));
  for (const auto& p : doc.custom_props) out.emplace_back("customProp", json::to_compact(p));
  out.emplace_back("footnoteSeparators", json::to_compact(doc.footnote_separators));
  out.emplace_back("endnoteSeparators", json::to_compact(doc.endnote_separators));
  for (const auto& g : doc.glossary) out.emplace_back("glossary", json::to_compact(g));
  for (const auto& [key, bytes] : doc.media) out.emplace_back("media " + key, std::to_string(bytes->size()));
  return out;
}

std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const std::size_t from = i > 80 ? i - 80 : 0;
  return "\n  read:    ..." + a.substr(from, 200) + "\n  written: ..." + b.substr(from, 200);
}

TEST(DocxWriteRoundTrip, CorpusPackagesComeBackEqual) {
  if (!std::filesystem::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    const auto ext = entry.path().extension().string();
    if (ext == ".docx" || ext == ".docm" || ext == ".dotx" || ext == ".dotm") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  const bool have_unzip = std::system("command -v unzip >/dev/null 2>&1") == 0;
  const auto scratch = std::filesystem::temp_directory_path() / ("docxw-roundtrip-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  std::size_t compared = 0;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    auto doc = read_docx_package(bytes);
    if (!doc) continue;
    auto written = write_docx_package(*doc, DocxKind::Document);
    ASSERT_TRUE(written) << path << ": " << written.error().message();
    const auto out_path = scratch / path.filename().replace_extension(".docx");
    {
      std::ofstream out(out_path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(written->data()), static_cast<std::streamsize>(written->size()));
    }
    if (have_unzip) {
      const std::string cmd = "unzip -tq '" + out_path.string() + "' >/dev/null 2>&1";
      EXPECT_EQ(std::system(cmd.c_str()), 0) << path << ": unzip -t refuses the written package";
    }
    const auto report = penloom::validate::validate_docx_bytes(*written);
    std::string findings;
    for (const auto& f : report.findings) findings += "\n  " + f.rule + " " + f.part.value_or("") + ": " + f.message;
    EXPECT_EQ(report.verdict, penloom::validate::Verdict::Pass) << path << findings;

    auto again = read_docx_package(*written);
    ASSERT_TRUE(again) << path << ": " << again.error().message();
    const auto before = model_json(*doc), after = model_json(*again);
    ++compared;
    EXPECT_EQ(before.size(), after.size()) << path << ": record count";
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
      EXPECT_EQ(before[i].first, after[i].first) << path;
      if (before[i].second != after[i].second)
        ADD_FAILURE() << path.filename() << ": " << before[i].first << " differs"
                      << first_difference(before[i].second, after[i].second);
    }
  }
  std::filesystem::remove_all(scratch);
  EXPECT_GT(compared, 30u);
}

}  // namespace
}  // namespace loom::docx
