#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "crypto_test_util.hpp"
#include "loom/cfb/compound_file.hpp"
#include "loom/crypto/encrypted_package.hpp"

using namespace loom::crypto;
using namespace cryptotest;

namespace {

const std::string kDamaged = "the encrypted file is damaged (";

std::string error_of(const auto& r) { return r ? std::string("ok") : r.error().message(); }

Bytes stream_of(const Bytes& file, std::string_view name) {
  auto f = loom::cfb::CompoundFile::open(file, loom::cfb::kDefaultMaxStreamBytes, loom::cfb::kDefaultMaxEntries);
  return *f->read_stream(*f->find_path(name), 1u << 30);
}

// The file with one stream replaced (the others kept).
Bytes with_stream(const Bytes& file, std::string_view name, const Bytes& replacement) {
  std::vector<std::pair<std::string, Bytes>> streams;
  for (std::string_view s : {"EncryptionInfo", "EncryptedPackage"}) {
    streams.emplace_back(std::string(s), s == name ? replacement : stream_of(file, s));
  }
  return compound(streams);
}

}  // namespace

TEST(CryptoAgile, WriterOutputDecryptsWithItsPassword) {
  for (std::size_t size : {0u, 100u, 4097u, 70'000u}) {
    Bytes package = pattern(size, 11);
    auto file = agile_encryption_writer(package, "Sécret ü", 1000);
    ASSERT_TRUE(file) << file.error().message();
    EXPECT_TRUE(is_encrypted_package(*file));
    auto back = decrypt_package(*file, "Sécret ü");
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->to_vector(), package) << size;
    auto wrong = decrypt_package(*file, "secret ü");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().kind, OffcryptoError::Kind::WrongPassword);
    EXPECT_EQ(wrong.error().message(), "the password is incorrect");
    EXPECT_EQ(decrypt_package(*file, "").error().kind, OffcryptoError::Kind::WrongPassword);
    EXPECT_EQ(decrypt_package(*file, std::nullopt).error().message(), "a password is required");
  }
}

TEST(CryptoAgile, WriterLayout) {
  Bytes package = pattern(4097, 12);
  auto file = agile_encryption_writer(package, "pw", 100'000);
  ASSERT_TRUE(file);
  EXPECT_EQ(stream_of(*file, "EncryptionInfo").size(), 1213u);
  EXPECT_EQ(stream_of(*file, "EncryptedPackage").size(), 8u + 4096 + 16);
  EXPECT_EQ(stream_of(*file, "\x06" "DataSpaces/Version"), dataspace_version_stream());
  EXPECT_EQ(dataspace_version_stream().size(), 76u);
  EXPECT_EQ(dataspace_map_stream().size(), 112u);
  EXPECT_EQ(dataspace_definition_stream().size(), 64u);
  EXPECT_EQ(encryption_transform_stream().size(), 200u);
  EXPECT_EQ(stream_of(*file, "\x06" "DataSpaces/TransformInfo/StrongEncryptionTransform/\x06Primary"), encryption_transform_stream());
  Bytes info = stream_of(*file, "EncryptionInfo");
  EXPECT_EQ(Bytes(info.begin(), info.begin() + 8), hex("04 00 04 00 40 00 00 00"));
  std::string xml(info.begin() + 8, info.end());
  EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<encryption xmlns="));
  EXPECT_NE(xml.find("<p:encryptedKey spinCount=\"100000\" saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" "
                     "cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\" saltValue=\""),
            std::string::npos);
  EXPECT_TRUE(xml.ends_with("/></keyEncryptor></keyEncryptors></encryption>"));

  // Two files from the same input differ in their random values, not in their layout.
  auto again = agile_encryption_writer(package, "pw", 100'000);
  EXPECT_NE(*again, *file);
  EXPECT_EQ(again->size(), file->size());

  // Fixed random values give fixed bytes.
  AgileRandomValues r;
  r.secret_key[0] = 1;
  EXPECT_EQ(*agile_encryption_writer_with(package, "pw", 10, r), *agile_encryption_writer_with(package, "pw", 10, r));

  auto empty = agile_encryption_writer({}, "pw", 0);
  EXPECT_EQ(stream_of(*empty, "EncryptedPackage"), Bytes(8, 0));
  const Bytes empty_info = stream_of(*empty, "EncryptionInfo");
  EXPECT_NE(std::string(empty_info.begin(), empty_info.end()).find("spinCount=\"0\""), std::string::npos);
  EXPECT_TRUE(decrypt_package(*empty, "pw")->empty());
}

TEST(CryptoAgile, WriterPasswordRules) {
  EXPECT_EQ(error_of(agile_encryption_writer(pattern(10), "", 1)), "the password is empty");
  EXPECT_EQ(error_of(agile_encryption_writer(pattern(10), std::string(256, 'x'), 1)), "passwords are at most 255 characters");
  auto ok = agile_encryption_writer(pattern(10), std::string(255, 'x'), 1);
  ASSERT_TRUE(ok);
  EXPECT_EQ(decrypt_package(*ok, std::string(255, 'x'))->to_vector(), pattern(10));
}

TEST(CryptoAgile, IntegrityCheck) {
  Bytes package = pattern(9000, 13);
  Bytes file = *agile_encryption_writer(package, "pw", 10);
  Bytes stream = stream_of(file, "EncryptedPackage");
  const std::string failed = kDamaged + "the document is damaged (its integrity check failed))";
  Bytes changed = stream;
  changed[100] ^= 1;
  EXPECT_EQ(error_of(decrypt_package(with_stream(file, "EncryptedPackage", changed), "pw")), failed);
  Bytes size_changed = stream;
  size_changed[0] ^= 1;
  EXPECT_EQ(error_of(decrypt_package(with_stream(file, "EncryptedPackage", size_changed), "pw")), failed);
  Bytes appended = stream;
  appended.push_back(0);
  EXPECT_EQ(error_of(decrypt_package(with_stream(file, "EncryptedPackage", appended), "pw")), failed);
  // A wrong password is found before the integrity check.
  EXPECT_EQ(decrypt_package(with_stream(file, "EncryptedPackage", changed), "nope").error().kind, OffcryptoError::Kind::WrongPassword);
  EXPECT_EQ(decrypt_package(with_stream(file, "EncryptedPackage", stream), "pw")->to_vector(), package);
}

TEST(CryptoAgile, PackageReadingFailures) {
  Bytes good = *agile_encryption_writer(pattern(100), "pw", 10);
  Bytes zip = ascii("PK\x03\x04 not a compound file at all, but long enough to be looked at........");
  EXPECT_FALSE(is_encrypted_package(zip));
  EXPECT_EQ(error_of(decrypt_package(zip, "pw")), kDamaged + "not a readable compound file (not a compound file))");

  Bytes legacy = compound({{"WordDocument", pattern(600)}, {"1Table", pattern(100)}});
  EXPECT_FALSE(is_encrypted_package(legacy));
  EXPECT_EQ(error_of(decrypt_package(legacy, "pw")), kDamaged + "no EncryptedPackage stream)");

  Bytes storage = compound({{"EncryptedPackage/inner", pattern(10)}, {"EncryptionInfo", pattern(10)}});
  EXPECT_FALSE(is_encrypted_package(storage));

  Bytes rights = compound({{"EncryptedPackage", pattern(100)}});
  EXPECT_TRUE(is_encrypted_package(rights));
  EXPECT_EQ(error_of(decrypt_package(rights, "pw")), "rights-management encryption isn't supported");
  EXPECT_EQ(error_of(decrypt_package(rights, std::nullopt)), "rights-management encryption isn't supported");

  Bytes info = stream_of(good, "EncryptionInfo");
  Bytes big_info = info;
  big_info.resize(1'048'576, ' ');  // XML with trailing white space: still readable
  EXPECT_TRUE(decrypt_package(with_stream(good, "EncryptionInfo", big_info), "pw"));
  big_info.push_back(' ');
  auto too_large = decrypt_package(with_stream(good, "EncryptionInfo", big_info), "pw");
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().kind, OffcryptoError::Kind::TooLarge);
  EXPECT_EQ(too_large.error().message(), "the encrypted file is too large (EncryptionInfo is too large)");

  // A directory entry that claims more bytes than the whole input.
  Bytes lying = good;
  {
    auto f = loom::cfb::CompoundFile::open(lying, loom::cfb::kDefaultMaxStreamBytes, loom::cfb::kDefaultMaxEntries);
    uint32_t id = *f->find_child(0, "EncryptedPackage");
    std::size_t dir = (static_cast<std::size_t>(lying[48] | (lying[49] << 8) | (lying[50] << 16)) + 1) * 512;
    put32(lying, dir + 128 * id + 120, static_cast<uint32_t>(lying.size() + 1));
  }
  EXPECT_EQ(error_of(decrypt_package(lying, "pw")), "the encrypted file is too large (EncryptedPackage is too large)");

  // A damaged description is reported before the missing password.
  Bytes bad_info = info;
  bad_info[2] = 9;
  EXPECT_EQ(error_of(decrypt_package(with_stream(good, "EncryptionInfo", bad_info), std::nullopt)),
            "version 4.9 encryption isn't supported");

  // A package stream shorter than its size field: only the password finds out.
  Bytes short_stream = stream_of(good, "EncryptedPackage");
  short_stream.resize(short_stream.size() - 16);
  Bytes truncated = with_stream(good, "EncryptedPackage", short_stream);
  EXPECT_EQ(error_of(decrypt_package(truncated, std::nullopt)), "a password is required");

  // Stream names are found whatever their letter case.
  Bytes lower = compound({{"encryptioninfo", info}, {"ENCRYPTEDPACKAGE", stream_of(good, "EncryptedPackage")}});
  EXPECT_TRUE(is_encrypted_package(lower));
  EXPECT_EQ(decrypt_package(lower, "pw")->to_vector(), pattern(100));
}

TEST(CryptoAgile, CorpusFileWithItsPasswordInItsName) {
  const std::filesystem::path path = std::filesystem::path(LOOM_CORPUS_DEV) / "poi-bug53475-password-is-pass.docx";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus-dev is not here: " << path;
  std::ifstream in(path, std::ios::binary);
  Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(is_encrypted_package(file));
  auto package = decrypt_package(file, "pass");
  ASSERT_TRUE(package) << package.error().message();
  ASSERT_GE(package->size(), 4u);
  EXPECT_EQ(package->span()[0], 'P');  // a ZIP package
  EXPECT_EQ(package->span()[1], 'K');
  // The end of central directory record near the end: the last segments decrypted too.
  const Bytes tail(package->data() + package->size() - 22, package->data() + package->size());
  EXPECT_EQ(Bytes(tail.begin(), tail.begin() + 4), hex("50 4b 05 06"));
  EXPECT_EQ(decrypt_package(file, "wrong").error().kind, OffcryptoError::Kind::WrongPassword);
  EXPECT_EQ(decrypt_package(file, std::nullopt).error().kind, OffcryptoError::Kind::PasswordRequired);
}
