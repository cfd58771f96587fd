// Every word-processing package of the development corpus: the equations of its XML parts are
// read, written back and read again equal, and every part ends in a result or an XML error.
// Skips when the corpus is absent.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "loom/math/linear.hpp"
#include "loom/math/mathml.hpp"
#include "loom/math/omml.hpp"
#include "loom/zip/archive.hpp"

namespace {
namespace fs = std::filesystem;
using namespace loom::math;

std::optional<fs::path> corpus() {
  for (fs::path p = fs::current_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
    fs::path c = p / ".." / "shared" / "corpus-dev" / "files";
    if (fs::is_directory(c)) return c;
  }
  return std::nullopt;
}

TEST(MathCorpus, PackagesReadAndEquationsRoundTrip) {
  auto dir = corpus();
  if (!dir) GTEST_SKIP() << "no corpus at ../shared/corpus-dev/files";
  std::size_t equations = 0;
  for (const auto& entry : fs::directory_iterator(*dir)) {
    auto ext = entry.path().extension().string();
    if (ext != ".docx" && ext != ".dotx" && ext != ".docm") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto archive = loom::zip::zip_open_archive(loom::zip::ArchiveBytes::borrowed(bytes), 10000, 1ull << 30);
    if (!archive) continue;
    for (std::size_t i = 0; i < archive->entry_count(); ++i) {
      auto name = loom::zip::zip_entry_name(*archive, i);
      if (!name || !name->ends_with(".xml")) continue;
      auto data = loom::zip::zip_read_entry_at(*archive, i, 256u << 20);
      if (!data || !*data) continue;
      std::string_view xml(reinterpret_cast<const char*>((*data)->data()), (*data)->size());
      auto eqs = omml_read_part(xml);
      if (!eqs) continue;  // an XML error is an acceptable end
      for (const auto& eq : *eqs) {
        ++equations;
        std::string written = "<m:oMath>";
        omml_write(written, eq.math.nodes);
        written += "</m:oMath>";
        auto again = omml_read_first_math(written);
        ASSERT_TRUE(again && *again) << written;
        EXPECT_EQ((*again)->nodes, eq.math.nodes) << *name << ": " << written;
        EXPECT_TRUE(omml_is_kept_omath(eq.math.omml)) << eq.math.omml.substr(0, 200);
        std::string linear = unicodemath_string(eq.math.nodes);
        (void)mathml_write_math(eq.math.nodes, eq.display, linear);
        (void)unicodemath_read(linear);
      }
    }
  }
  std::printf("equations read from the corpus: %zu\n", equations);
}

}  // namespace
