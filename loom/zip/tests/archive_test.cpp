// Opening archives, listing names and bounded reads.
#include <gtest/gtest.h>

#include "loom/zip/archive.hpp"
#include "loom/zip/zip_writer.hpp"
#include "loom/testsupport/zip_builder.hpp"

using namespace loom::zip;
using namespace loom::testsupport;

namespace {

std::vector<uint8_t> archive_with(int count) {
  std::vector<RawEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back(RawEntry("e" + std::to_string(i), bytes_of("x")));
  return build_zip(entries);
}

std::string read_text(Archive& a, std::size_t index, uint64_t limit = 1000) {
  auto r = zip_read_entry_at(a, index, limit);
  if (!r) return "error: " + r.error().message();
  if (!*r) return "nothing";
  return std::string((*r)->begin(), (*r)->end());
}

}  // namespace

TEST(ZipArchive, EntryLimitIsInclusive) {
  auto bytes = archive_with(5);
  EXPECT_TRUE(zip_open_archive(ArchiveBytes::borrowed(bytes), 5, kNoExpansionLimit));
  auto refused = zip_open_archive(ArchiveBytes::borrowed(bytes), 4, kNoExpansionLimit);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the archive declares 5 entries, more than 4");
}

TEST(ZipArchive, EmptyArchiveOpens) {
  auto bytes = build_zip({});
  auto a = zip_open_archive(ArchiveBytes::borrowed(bytes), 10, kNoExpansionLimit);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->entry_count(), 0u);
  EXPECT_FALSE(a->repeats_names);
  EXPECT_FALSE(zip_entry_name(*a, 0));
}

TEST(ZipArchive, SharedBytesStayAliveWithTheArchive) {
  auto buffer = loom::Arc<std::vector<uint8_t>>::make(build_zip({RawEntry("a", bytes_of("abc"))}));
  auto a = zip_open_archive(ArchiveBytes::shared(buffer), 10, kNoExpansionLimit);
  ASSERT_TRUE(a);
  EXPECT_EQ(buffer.strong_count(), 2u);
  buffer = loom::Arc<std::vector<uint8_t>>::make();
  EXPECT_EQ(read_text(*a, 0), "abc");
}

TEST(ZipArchive, UsableNames) {
  auto bytes = build_zip({
      RawEntry("/word/document.xml", bytes_of("1")),
      RawEntry("\\word\\document.xml", bytes_of("2")),
      RawEntry("../evil", bytes_of("3")),
      RawEntry("a/../b", bytes_of("4")),
      RawEntry("C:/x", bytes_of("5")),
      RawEntry("c:", bytes_of("6")),
      RawEntry(std::string("nul\0l", 5), bytes_of("7")),
      RawEntry("//", bytes_of("8")),
      RawEntry("bad\xff", bytes_of("9")),
      RawEntry("docProps/", {}),
  });
  auto a = zip_open_archive(ArchiveBytes::borrowed(bytes), 100, kNoExpansionLimit);
  ASSERT_TRUE(a);
  std::vector<std::string> listed;
  for (std::size_t i = 0; i < a->entry_count(); ++i) listed.push_back(zip_entry_name(*a, i).value_or("-"));
  EXPECT_EQ(listed, (std::vector<std::string>{"word/document.xml", "word\\document.xml", "-", "-", "-", "-", "-",
                                              "-", "-", "docProps/"}));
  EXPECT_EQ(read_text(*a, 0), "1");
  for (std::size_t i = 2; i <= 8; ++i) {
    EXPECT_EQ(read_text(*a, i), "nothing") << i;
    EXPECT_FALSE(zip_entry_size_at(*a, i)) << i;
  }
  // Unsafe names are not reachable by name either.
  auto by_name = zip_read_entry_by_name(*a, "../evil", 100);
  ASSERT_TRUE(by_name);
  EXPECT_FALSE(*by_name);
  EXPECT_FALSE(zip_entry_size(*a, "../evil"));
  // A name that is not UTF-8 stays reachable by name through the reader's decoding.
  EXPECT_TRUE(zip_find_entry(*a, "bad\xc2\xa0"));
}

TEST(ZipArchive, Utf8NameWithoutTheFlagIsFoundByName) {
  auto bytes = build_zip({RawEntry("word/m\xc3\xa9" "dia.xml", bytes_of("ok"))});
  auto a = zip_open_archive(ArchiveBytes::borrowed(bytes), 10, kNoExpansionLimit);
  ASSERT_TRUE(a);
  auto r = zip_read_entry_by_name(*a, "word/m\xc3\xa9" "dia.xml", 10);
  ASSERT_TRUE(r && *r);
  EXPECT_EQ(std::string((*r)->begin(), (*r)->end()), "ok");
  EXPECT_EQ(zip_entry_size(*a, "word/m\xc3\xa9" "dia.xml"), 2u);
  auto missing = zip_read_entry_by_name(*a, "word/other.xml", 10);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
}

TEST(ZipArchive, LimitBelowDeclaredSizeFailsBeforeDecompressing) {
  // The data is damaged; the limit must be reported, proving nothing was decompressed.
  auto bytes = build_zip({RawEntry("part.xml", bytes_of("0123456789")).with_crc(1234)});
  auto a = zip_open_archive(ArchiveBytes::borrowed(bytes), 10, kNoExpansionLimit);
  ASSERT_TRUE(a);
  auto r = zip_read_entry_at(*a, 0, 5);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "part.xml is larger than 5 bytes");
  EXPECT_EQ(read_text(*a, 0).rfind("error: part.xml: ", 0), 0u);  // bad checksum
}

TEST(ZipArchive, ExpansionBudget) {
  std::vector<uint8_t> sixty(60, 'z');
  auto bytes = build_zip({RawEntry("p", sixty, 8)});
  auto a = zip_open_archive(ArchiveBytes::borrowed(bytes), 10, 100);
  ASSERT_TRUE(a);
  EXPECT_EQ(read_text(*a, 0), std::string(60, 'z'));
  EXPECT_EQ(a->expanded(), 60u);
  EXPECT_EQ(read_text(*a, 0), "error: p does not fit in what is left of the 100 bytes the archive may expand to");
  EXPECT_EQ(a->expanded(), 60u);
}

// An archive read from inside another draws on the outer budget: however deep the nesting, the
// bytes produced in all stay within the outermost limit.
TEST(ZipArchive, NestedArchivesShareTheOuterBudget) {
  std::vector<uint8_t> sixty(60, 'z');
  auto inner_bytes = build_zip({RawEntry("p", sixty, 8)});
  auto outer_bytes = build_zip({RawEntry("inner.zip", inner_bytes), RawEntry("q", sixty, 8)});

  // Room for the inner archive's bytes and 100 more.
  const uint64_t limit = inner_bytes.size() + 100;
  auto outer_budget = ExpansionBudget::make(limit);
  auto outer = zip_open_archive(ArchiveBytes::borrowed(outer_bytes), 10, outer_budget);
  ASSERT_TRUE(outer);
  auto inner_part = zip_read_entry_at(*outer, 0, 1000);
  ASSERT_TRUE(inner_part && *inner_part);
  EXPECT_EQ(outer_budget->used(), inner_bytes.size());

  // The inner archive has a generous budget of its own, inside the outer one.
  auto inner = zip_open_archive(ArchiveBytes::borrowed((*inner_part)->span()), 10, ExpansionBudget::make(1000, outer_budget));
  ASSERT_TRUE(inner);
  EXPECT_EQ(read_text(*inner, 0), std::string(60, 'z'));
  EXPECT_EQ(inner->expanded(), 60u);
  EXPECT_EQ(outer_budget->used(), inner_bytes.size() + 60);
  // 40 bytes are left of the outer budget: it decides, and its limit is the one named.
  EXPECT_EQ(read_text(*inner, 0),
            "error: p does not fit in what is left of the " + std::to_string(limit) + " bytes the archive may expand to");
  EXPECT_EQ(read_text(*outer, 1), "error: q does not fit in what is left of the " + std::to_string(limit) +
                                      " bytes the archive may expand to");
}

TEST(ZipExpansionBudget, LevelsChargeOutwardAndTheTightestDecides) {
  auto outer = ExpansionBudget::make(100);
  auto middle = ExpansionBudget::make(50, outer);
  auto inner = ExpansionBudget::make(1000, middle);
  EXPECT_EQ(inner->left(), 50u);
  EXPECT_EQ(inner->limit_in_force(), 50u);
  inner->charge(30);
  EXPECT_EQ(outer->used(), 30u);
  EXPECT_EQ(middle->used(), 30u);
  EXPECT_EQ(inner->left(), 20u);
  outer->charge(75);  // another reader of the outer budget
  EXPECT_EQ(inner->left(), 0u);
  EXPECT_EQ(inner->limit_in_force(), 100u);
  // Exhausting one level leaves the others as they were.
  auto sibling = ExpansionBudget::make(1000, middle);
  sibling->exhaust();
  EXPECT_EQ(sibling->own_left(), 0u);
  EXPECT_EQ(middle->used(), 30u);
  // Counts saturate.
  inner->charge(UINT64_MAX);
  EXPECT_EQ(outer->used(), UINT64_MAX);
}

TEST(ZipArchive, RepeatedNamesKeepTheFirstAndSetTheFlag) {
  auto bytes = build_zip({RawEntry("a.xml", bytes_of("first")),
                          RawEntry("b.xml", bytes_of("b")),
                          RawEntry("a.xml", bytes_of("second"))});
  auto a = zip_open_archive(ArchiveBytes::borrowed(bytes), 10, kNoExpansionLimit);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->repeats_names);
  EXPECT_EQ(a->entry_count(), 2u);
  EXPECT_EQ(read_text(*a, 0), "first");
}

TEST(ZipArchive, NamesEqualOnlyWithoutTheUtf8FlagAreRepeats) {
  // One spelling carries the flag, the other does not: both read as the same UTF-8 name, so
  // they must not become two entries that different tools would resolve differently.
  auto bytes = build_zip({RawEntry("caf\xc3\xa9.xml", bytes_of("1")).with_flags(0x0800),
                          RawEntry("caf\xc3\xa9.xml", bytes_of("2"))});
  auto a = zip_open_archive(ArchiveBytes::borrowed(bytes), 10, kNoExpansionLimit);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->repeats_names);
  EXPECT_EQ(a->entry_count(), 1u);
}

TEST(ZipArchive, WrittenArchiveReadsBack) {
  auto w = zip_writer_new();
  std::string text(5000, 'q');
  ASSERT_TRUE(zip_add_entry(w, "b.txt", bytes_of(text), EntryCompression::Deflate, false));
  ASSERT_TRUE(zip_add_entry(w, "a.png", bytes_of("png"), EntryCompression::Stored, false));
  ASSERT_TRUE(zip_add_entry(w, "big.bin", bytes_of("large"), EntryCompression::Deflate, true));
  auto bytes = zip_finish(std::move(w));
  ASSERT_TRUE(bytes);
  auto a = zip_open_archive(ArchiveBytes::borrowed(*bytes), 10, kNoExpansionLimit);
  ASSERT_TRUE(a) << a.error().message();
  ASSERT_EQ(a->entry_count(), 3u);
  EXPECT_EQ(zip_entry_name(*a, 0), "b.txt");
  EXPECT_EQ(a->reader.entry(0).method, 8);
  EXPECT_EQ(a->reader.entry(1).method, 0);
  EXPECT_EQ(read_text(*a, 0, 5000), text);
  EXPECT_EQ(read_text(*a, 1), "png");
  EXPECT_EQ(read_text(*a, 2), "large");
  EXPECT_EQ(a->reader.entry(2).uncompressed_size, 5u);
}
