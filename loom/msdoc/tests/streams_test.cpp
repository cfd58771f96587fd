#include <gtest/gtest.h>

#include "loom/msdoc/streams.hpp"
#include "msdoc_test_util.hpp"

using namespace loom::msdoc;
using namespace msdoctest;

TEST(MsdocStreams, OpenAndRead) {
  Bytes zip = {'P', 'K', 3, 4};
  zip.resize(600, 'x');
  auto bad = open_compound_file(zip);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "not a Word document (compound file): not a compound file");

  Document d = simple_document(u"Hello", true);
  Bytes file = compound({{"WordDocument", d.word_document}, {"1Table", d.table}});
  auto cf = open_compound_file(file);
  ASSERT_TRUE(cf);
  EXPECT_EQ(**read_stream(*cf, "WordDocument"), d.word_document);
  EXPECT_FALSE(*read_stream(*cf, "Data"));
  // 0Table preferred but only 1Table present: 1Table is used.
  EXPECT_EQ(*read_table_stream(*cf, false), d.table);
  Bytes neither = compound({{"WordDocument", d.word_document}});
  EXPECT_TRUE(read_table_stream(*open_compound_file(neither), true)->empty());
  Bytes storage = compound({{"WordDocument/inner", d.word_document}});
  EXPECT_FALSE(*read_stream(*open_compound_file(storage), "WordDocument"));
}

TEST(MsdocStreams, EncryptionTest) {
  Document d = simple_document(u"Hello", true);
  EXPECT_FALSE(doc_is_encrypted(compound({{"WordDocument", d.word_document}})));
  Bytes flagged = d.word_document;
  flagged[11] |= 0x01;
  EXPECT_TRUE(doc_is_encrypted(compound({{"WordDocument", flagged}})));
  Bytes short_stream(flagged.begin(), flagged.begin() + 67);
  EXPECT_FALSE(doc_is_encrypted(compound({{"WordDocument", short_stream}})));
  Bytes word6 = flagged;
  put16(word6, 0, 0xA5DC);
  EXPECT_FALSE(doc_is_encrypted(compound({{"WordDocument", word6}})));
  EXPECT_FALSE(doc_is_encrypted(Bytes(100, 0)));
}
