// Writing: reproducible bytes, safe names, and acceptance by Info-ZIP's tools when present.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "loom/zip/archive.hpp"
#include "loom/zip/zip_writer.hpp"
#include "loom/testsupport/zip_builder.hpp"

using namespace loom::zip;
using namespace loom::testsupport;

namespace {

std::vector<uint8_t> sample_archive(WriterOptions options = {}) {
  auto w = zip_writer_new(options);
  EXPECT_TRUE(zip_add_entry(w, "[Content_Types].xml", bytes_of("<Types/>"), EntryCompression::Deflate, false));
  EXPECT_TRUE(zip_add_entry(w, "word/document.xml", bytes_of(std::string(2000, 'w')), EntryCompression::Deflate, false));
  EXPECT_TRUE(zip_add_entry(w, "word/media/image1.png", bytes_of("\x89PNG"), EntryCompression::Stored, false));
  EXPECT_TRUE(zip_add_entry(w, "empty.txt", {}, EntryCompression::Deflate, false));
  EXPECT_TRUE(zip_add_entry(w, "empty-stored.txt", {}, EntryCompression::Stored, false));
  EXPECT_TRUE(zip_add_entry(w, "docs/r\xc3\xa9sum\xc3\xa9.xml", bytes_of("<r/>"), EntryCompression::Deflate, false));
  EXPECT_TRUE(zip_add_entry(w, "large.bin", bytes_of("flagged"), EntryCompression::Deflate, true));
  auto out = zip_finish(std::move(w));
  EXPECT_TRUE(out);
  return out ? *out : std::vector<uint8_t>{};
}

// Runs a command and returns its exit status and output.
std::pair<int, std::string> run(const std::string& command) {
  std::string output;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return {-1, ""};
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  int status = pclose(p);
  return {WEXITSTATUS(status), output};
}

bool have(const char* tool) { return run(std::string("command -v ") + tool).first == 0; }

}  // namespace

TEST(ZipWriter, SameEntriesGiveSameBytesWithTheFixedTimeStamp) {
  auto a = sample_archive();
  auto b = sample_archive();
  EXPECT_EQ(a, b);
  // 1980-01-01 00:00:00 in the first local header: time word 0, date word 0x0021.
  EXPECT_EQ(a[10], 0);
  EXPECT_EQ(a[11], 0);
  EXPECT_EQ(a[12], 0x21);
  EXPECT_EQ(a[13], 0);
  auto later = sample_archive(WriterOptions::from_unix_time(1700000000));  // 2023-11-14 22:13:20
  EXPECT_NE(a, later);
  EXPECT_EQ(later[12] | (later[13] << 8), ((2023 - 1980) << 9) | (11 << 5) | 14);
  EXPECT_EQ(later[10] | (later[11] << 8), (22 << 11) | (13 << 5) | 10);
}

TEST(ZipWriter, EntriesKeepTheirOrderAndContent) {
  auto bytes = sample_archive();
  auto a = zip_open_archive(ArchiveBytes::borrowed(bytes), 100, kNoExpansionLimit);
  ASSERT_TRUE(a) << a.error().message();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < a->entry_count(); ++i) names.push_back(*zip_entry_name(*a, i));
  EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "word/document.xml", "word/media/image1.png",
                                             "empty.txt", "empty-stored.txt", "docs/r\xc3\xa9sum\xc3\xa9.xml",
                                             "large.bin"}));
  EXPECT_TRUE(a->reader.entry(5).utf8_flag);
  EXPECT_FALSE(a->reader.entry(0).utf8_flag);
  auto empty = zip_read_entry_at(*a, 3, 10);
  ASSERT_TRUE(empty && *empty);
  EXPECT_TRUE((*empty)->empty());
  // Local headers come in the order added, each right after the previous entry's data.
  for (std::size_t i = 1; i < a->entry_count(); ++i)
    EXPECT_LT(a->reader.entry(i - 1).local_header_offset, a->reader.entry(i).local_header_offset);
}

TEST(ZipWriter, UnsafeNamesAreRefused) {
  for (std::string name : {"../x", "C:/x", "/abs", "\\abs", "a/../../b"}) {
    auto w = zip_writer_new();
    auto r = zip_add_entry(w, name, bytes_of("x"), EntryCompression::Deflate, false);
    ASSERT_FALSE(r) << name;
    EXPECT_EQ(r.error().message(), "the ZIP archive could not be written: " + name + ": path traversal components are not permitted");
  }
  auto w = zip_writer_new();
  EXPECT_TRUE(zip_add_entry(w, "word/document.xml", bytes_of("x"), EntryCompression::Deflate, false));
  EXPECT_FALSE(zip_add_entry(w, std::string(70000, 'n'), bytes_of("x"), EntryCompression::Stored, false));
}

// Entries added together are deflated side by side on several threads (a large one in blocks),
// and must give the bytes of adding them one by one, whatever the thread count: a part of three
// blocks, parts large enough to get a thread, small and empty ones, stored ones, a large-file
// entry and a name outside ASCII, in an order that is not the order of their sizes. The large
// part reads back whole.
TEST(ZipWriter, EntriesAddedTogetherGiveTheBytesOfOneByOne) {
  std::string text;
  for (int i = 0; text.size() < 700'000; ++i) text += "<w:p><w:r><w:t>paragraph " + std::to_string(i * 7919 % 10007) + "</w:t></w:r></w:p>";
  std::string noise(40'000, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  const std::vector<uint8_t> big = bytes_of(text), mid = bytes_of(text.substr(0, 70'000)), rough = bytes_of(noise),
                             small = bytes_of("<Types/>"), picture = bytes_of(noise.substr(0, 20'000));
  const std::vector<EntryToWrite> entries{
      {"[Content_Types].xml", small, EntryCompression::Deflate, false},
      {"word/styles.xml", mid, EntryCompression::Deflate, false},
      {"word/document.xml", big, EntryCompression::Deflate, false},
      {"word/media/image1.png", picture, EntryCompression::Stored, false},
      {"empty.txt", {}, EntryCompression::Deflate, false},
      {"docs/r\xc3\xa9sum\xc3\xa9.bin", rough, EntryCompression::Deflate, false},
      {"large.bin", mid, EntryCompression::Deflate, true},
  };
  auto one_by_one = zip_writer_new();
  for (const EntryToWrite& e : entries)
    ASSERT_TRUE(zip_add_entry(one_by_one, e.name, e.data, e.compression, e.large_file));
  const auto expected = zip_finish(std::move(one_by_one));
  ASSERT_TRUE(expected);
  for (unsigned threads : {1u, 2u, 3u, 8u, 0u}) {
    auto w = zip_writer_new();
    ASSERT_TRUE(zip_add_entries(w, entries, threads)) << threads;
    auto out = zip_finish(std::move(w));
    ASSERT_TRUE(out) << threads;
    EXPECT_EQ(*out, *expected) << threads << " threads";
  }
  auto a = zip_open_archive(ArchiveBytes::borrowed(*expected), 100, kNoExpansionLimit);
  ASSERT_TRUE(a) << a.error().message();
  auto doc = zip_read_entry_at(*a, 2, 10'000'000);
  ASSERT_TRUE(doc && *doc);
  EXPECT_EQ(**doc, big);
}

// Every entry is checked before any is compressed: a bad name anywhere writes nothing.
TEST(ZipWriter, EntriesAddedTogetherAreCheckedFirst) {
  const std::vector<uint8_t> data = bytes_of(std::string(300'000, 'x'));
  const std::vector<EntryToWrite> entries{{"word/document.xml", data, EntryCompression::Deflate, false},
                                          {"word/other.xml", data, EntryCompression::Deflate, false},
                                          {"../escape.xml", data, EntryCompression::Deflate, false}};
  auto w = zip_writer_new();
  auto r = zip_add_entries(w, entries, 4);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "the ZIP archive could not be written: ../escape.xml: path traversal components are not permitted");
  auto out = zip_finish(std::move(w));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->size(), 22u);
}

TEST(ZipWriter, EmptyArchive) {
  auto out = zip_finish(zip_writer_new());
  ASSERT_TRUE(out);
  EXPECT_EQ(out->size(), 22u);
  auto a = zip_open_archive(ArchiveBytes::borrowed(*out), 10, kNoExpansionLimit);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->entry_count(), 0u);
}

TEST(ZipWriter, ManyEntriesUseZip64EndRecords) {
  auto w = zip_writer_new();
  for (int i = 0; i < 70000; ++i)
    ASSERT_TRUE(zip_add_entry(w, "e/" + std::to_string(i), {}, EntryCompression::Stored, false));
  auto out = zip_finish(std::move(w));
  ASSERT_TRUE(out);
  auto a = zip_open_archive(ArchiveBytes::borrowed(*out), 100000, kNoExpansionLimit);
  ASSERT_TRUE(a) << a.error().message();
  EXPECT_EQ(a->entry_count(), 70000u);
  EXPECT_EQ(zip_entry_name(*a, 69999), "e/69999");
  auto refused = zip_open_archive(ArchiveBytes::borrowed(*out), 69999, kNoExpansionLimit);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the archive declares 70000 entries, more than 69999");
}

TEST(ZipWriter, InfoZipToolsAcceptWhatWeWrite) {
  if (!have("unzip") || !have("zipinfo")) GTEST_SKIP() << "unzip and zipinfo are not installed";
  std::vector<std::vector<uint8_t>> archives = {sample_archive(), *zip_finish(zip_writer_new())};
  for (const auto& bytes : archives) {
    std::string path = write_temp(bytes, ".zip");
    // Both tools exit 1 (a warning, "zipfile is empty") for an archive with no entries.
    const int expected = bytes.size() == 22 ? 1 : 0;
    auto [test_status, test_out] = run("unzip -t '" + path + "'");
    EXPECT_EQ(test_status, expected) << test_out;
    auto [info_status, info_out] = run("zipinfo '" + path + "'");
    EXPECT_EQ(info_status, expected) << info_out;
    std::filesystem::remove(path);
  }
  std::string path = write_temp(sample_archive(), ".zip");
  auto [status, out] = run("zipinfo -l '" + path + "'");
  std::filesystem::remove(path);
  EXPECT_NE(out.find("word/media/image1.png"), std::string::npos) << out;
  EXPECT_NE(out.find("80-Jan-01 00:00"), std::string::npos) << out;
}
