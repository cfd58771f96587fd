// The property readers over every property element of the development corpus (documents made by
// other programs, some broken on purpose): each read ends with a record, and what the writers
// make of that record reads back as the same record. Skips when the corpus is absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "loom/docx/props_reader.hpp"
#include "loom/docx/props_writer.hpp"
#include "loom/opc/package.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {
namespace {

namespace wm = wordmodel;

const std::filesystem::path kCorpus =
    std::filesystem::path(LOOM_SAMPLES) / ".." / ".." / "shared" / "corpus-dev" / "files";

std::vector<uint8_t> load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

xml::XmlElement reparse(xml::XmlDocument& holder, std::string_view root, const std::string& children) {
  auto doc = xml::xml_parse_document(
      xml::xml_default_options(),
      "<" + std::string(root) + " xmlns:w=\"w\" xmlns:w14=\"w14\" xmlns:w15=\"w15\">" + children + "</" +
          std::string(root) + ">");
  EXPECT_TRUE(doc);
  holder = std::move(*doc);
  return holder.root();
}

// Theme font references are written only while a theme is set: they are left out of the
// comparison.
wm::CharProps comparable(wm::CharProps c) {
  c.fontAsciiTheme.reset();
  c.fontHansiTheme.reset();
  return c;
}

struct Counts {
  std::size_t runs = 0, paragraphs = 0, sections = 0, tables = 0, cells = 0;
};

void visit(xml::XmlElement e, Counts& counts, const std::string& where, int depth) {
  if (!e || depth > 200) return;
  const DocxReadContext ctx;
  const std::string_view name = e.name();
  if (name == "w:rPr") {
    ++counts.runs;
    const wm::CharProps c = docx_read_run_props(ctx, e);
    std::string xml;
    write_run_props(xml, c);
    xml::XmlDocument holder;
    EXPECT_EQ(comparable(docx_read_run_props(ctx, reparse(holder, "w:rPr", xml))), comparable(c)) << where << " " << xml;
  } else if (name == "w:pPr") {
    ++counts.paragraphs;
    const ParaAndMark p = docx_read_para_props(ctx, e);
    std::string xml;
    write_para_props(xml, p.para, true);
    xml::XmlDocument holder;
    EXPECT_EQ(docx_read_para_props(ctx, reparse(holder, "w:pPr", xml)).para, p.para) << where << " " << xml;
  } else if (name == "w:sectPr") {
    ++counts.sections;
    const auto s = docx_read_section_props(ctx, e);
    std::string xml;
    write_section_props(xml, s.section);
    xml::XmlDocument holder;
    EXPECT_EQ(docx_read_section_props(ctx, reparse(holder, "w:sectPr", xml)).section, s.section) << where << " " << xml;
  } else if (name == "w:tblPr") {
    ++counts.tables;
    (void)docx_read_table_props(ctx, e);
  } else if (name == "w:trPr") {
    (void)docx_read_row_props(e);
  } else if (name == "w:tcPr") {
    ++counts.cells;
    const auto c = docx_read_cell_props(ctx, e);
    std::string xml;
    write_cell_props(xml, c.cell);
    xml::XmlDocument holder;
    EXPECT_EQ(docx_read_cell_props(ctx, reparse(holder, "w:tcPr", xml)).cell, c.cell) << where << " " << xml;
  }
  for (const auto& child : e.children()) visit(child.element(), counts, where, depth + 1);
}

TEST(DocxReadCorpus, PropertyElementsReadAndWriteBack) {
  if (!std::filesystem::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  Counts counts;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    const std::vector<uint8_t> bytes = load(entry.path());
    auto package = opc::opc_read_package(bytes, {});
    if (!package) continue;
    for (const auto& [name, part] : package->parts()) {
      if (!name.starts_with("word/") || !name.ends_with(".xml")) continue;
      auto tree = xml::xml_parse_document(xml::xml_default_options(), part->text());
      if (!tree) continue;
      visit(tree->root(), counts, entry.path().filename().string() + ":" + name, 0);
    }
  }
  std::printf("%zu run, %zu paragraph, %zu section, %zu table and %zu cell property elements\n", counts.runs,
              counts.paragraphs, counts.sections, counts.tables, counts.cells);
}

}  // namespace
}  // namespace loom::docx
