#include "loom/docx/read_entry.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "loom/cfb/compound_writer.hpp"
#include "loom/crypto/encrypted_package.hpp"
#include "loom/crypto/offcrypto_error.hpp"
#include "read_test_support.hpp"

namespace {

using namespace loom::docx;
using namespace loom::docx::testing;
using loom::crypto::OffcryptoError;

std::vector<uint8_t> hello_package() {
  return package_of({{"word/document.xml", bytes_of(document_xml("<w:p><w:r><w:t>Hello</w:t></w:r></w:p>"))}});
}

std::string text_of(const loom::wordmodel::WordDocument& doc) {
  std::string text;
  for (const auto& b : doc.body)
    loom::wordmodel::for_each_paragraph(*b, [&](const loom::wordmodel::Paragraph& p) {
      if (!text.empty()) text += '\n';
      text += p.plain_text();
    });
  return text;
}

std::vector<uint8_t> compound_of(std::vector<std::pair<std::string, std::vector<uint8_t>>> streams) {
  std::vector<std::pair<std::string, std::span<const uint8_t>>> list;
  for (const auto& [name, data] : streams) list.emplace_back(name, data);
  return *loom::cfb::write_compound_file(loom::cfb::CompoundFileVersion::V3, list);
}

TEST(DocxReadEntry, PlainAndEncryptedPackages) {
  const auto plain = hello_package();
  // A plain package ignores the password it is given.
  auto read = read_docx_bytes(plain, DocxReadOptions{"unused", nullptr});
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(text_of(*read), "Hello");

  const auto encrypted = loom::crypto::agile_encryption_writer(plain, "pass", 10);
  ASSERT_TRUE(encrypted);
  auto opened = read_docx_bytes(*encrypted, DocxReadOptions{"pass", nullptr});
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(text_of(*opened), "Hello");

  const auto none = read_docx_bytes(*encrypted);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, DocxError::Kind::PasswordRequired);
  EXPECT_EQ(none.error().message(), "this document is protected with a password");
  const auto wrong = read_docx_bytes(*encrypted, DocxReadOptions{"Pass", nullptr});
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message(), "the password is incorrect");
  // An empty password is a password, not a missing one.
  const auto empty = read_docx_bytes(*encrypted, DocxReadOptions{"", nullptr});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind, DocxError::Kind::PasswordIncorrect);
}

TEST(DocxReadEntry, DecryptedBytesThatAreNoPackage) {
  const std::vector<uint8_t> junk(300, 'x');
  const auto encrypted = loom::crypto::agile_encryption_writer(junk, "pw", 10);
  ASSERT_TRUE(encrypted);
  const auto read = read_docx_bytes(*encrypted, DocxReadOptions{"pw", nullptr});
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, DocxError::Kind::NotZip);
}

TEST(DocxReadEntry, CompoundFilesThatAreNotEncryptedPackages) {
  // No EncryptionInfo beside the package: rights management, which is not supported.
  const auto rights = compound_of({{"EncryptedPackage", std::vector<uint8_t>(64, 1)}});
  const auto a = read_docx_bytes(rights, DocxReadOptions{"pw", nullptr});
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().kind, DocxError::Kind::Encrypted);
  EXPECT_EQ(a.error().message(), "encrypted document: rights-management encryption isn't supported");

  // A binary Word document given a DOCX name reaches the package reader.
  const auto binary = compound_of({{"WordDocument", std::vector<uint8_t>(600, 0)}});
  const auto b = read_docx_bytes(binary);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().kind, DocxError::Kind::NotZip);

  const auto c = read_docx_bytes({});
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().kind, DocxError::Kind::NotZip);
}

TEST(DocxReadEntry, DecryptionErrors) {
  struct Case {
    OffcryptoError error;
    DocxError::Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {OffcryptoError::password_required(), DocxError::Kind::PasswordRequired, "this document is protected with a password"},
      {OffcryptoError::wrong_password(), DocxError::Kind::PasswordIncorrect, "the password is incorrect"},
      {OffcryptoError::too_large("stream of 9 GiB"), DocxError::Kind::LimitExceeded, "limit exceeded: stream of 9 GiB"},
      {OffcryptoError::unsupported("RC4 CryptoAPI"), DocxError::Kind::Encrypted,
       "encrypted document: RC4 CryptoAPI encryption isn't supported"},
      {OffcryptoError::damaged("short key"), DocxError::Kind::Encrypted,
       "encrypted document: the encrypted file is damaged (short key)"},
      {OffcryptoError::message_only("odd"), DocxError::Kind::Encrypted, "encrypted document: odd"},
  };
  for (const auto& c : cases) {
    const auto e = docx_error_from_offcrypto(c.error);
    EXPECT_EQ(e.kind, c.kind) << c.text;
    EXPECT_EQ(e.message(), c.text);
  }
  EXPECT_EQ(DocxError{DocxError::Kind::NotWordXml}.message(), "not a Word XML document");
  EXPECT_EQ((DocxError{DocxError::Kind::MailMerge, "x"}).message(), "mail merge: x");
}

TEST(DocxReadEntry, KindFromExtension) {
  const std::pair<std::string_view, std::optional<DocxKind>> cases[] = {
      {"docx", DocxKind::Document}, {"DOCX", DocxKind::Document}, {"DocM", DocxKind::MacroDocument},
      {"dotx", DocxKind::Template}, {"dotm", DocxKind::MacroTemplate}, {".docx", std::nullopt},
      {"docx ", std::nullopt},      {"doc", std::nullopt},            {"", std::nullopt},
      {"d\xc3\xb6cx", std::nullopt},
  };
  for (const auto& [ext, kind] : cases) EXPECT_EQ(docx_kind_from_extension(ext), kind) << ext;
}

// An importer that turns any chunk into one paragraph naming its content type.
class NamingImporter : public AltChunkImporter {
 public:
  std::optional<loom::wordmodel::WordDocument> import(const ChunkInput& chunk) const override {
    auto doc = read_docx_package(package_of({{"word/document.xml",
                                              bytes_of(document_xml("<w:p><w:r><w:t>" + std::string(chunk.contentType) +
                                                                    " " + std::to_string(chunk.bytes.size()) +
                                                                    "</w:t></w:r></w:p>"))}}));
    if (!doc) return std::nullopt;
    return std::move(*doc);
  }
};

TEST(DocxReadEntry, ChunksInOtherFormatsGoToTheImporter) {
  auto parts = std::vector<loom::opc::OpcPartToWrite>{
      {"word/document.xml", bytes_of(document_xml("<w:p><w:r><w:t>A</w:t></w:r></w:p><w:altChunk r:id=\"c1\"/>"))},
      {"word/_rels/document.xml.rels", bytes_of(rels_xml({{"c1", "aFChunk", "chunk.htm"}}))},
      {"word/chunk.htm", bytes_of("<html>hi</html>")}};
  auto package = package_of(parts);
  const NamingImporter importer;
  auto with = read_docx_bytes(package, DocxReadOptions{std::nullopt, &importer});
  ASSERT_TRUE(with) << with.error().message();
  // No content type is declared for ".htm" in the test package.
  EXPECT_EQ(text_of(*with), "A\n 15");
  auto without = read_docx_bytes(package);
  ASSERT_TRUE(without);
  EXPECT_EQ(text_of(*without), "A");
}

TEST(DocxReadEntry, CorpusPasswordFile) {
  const auto file = std::filesystem::path(LOOM_SAMPLES) / ".." / ".." / "shared" / "corpus-dev" / "files" /
                    "poi-bug53475-password-is-pass.docx";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "corpus-dev is absent";
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(read_docx_bytes(bytes).error().kind, DocxError::Kind::PasswordRequired);
  auto doc = read_docx_bytes(bytes, DocxReadOptions{"pass", nullptr});
  ASSERT_TRUE(doc) << doc.error().message();
  EXPECT_FALSE(text_of(*doc).empty());
}

}  // namespace
