// Restricted-editing passwords: new hash attributes, and typed passwords checked against the
// current and the legacy attribute forms.
#include "loom/docx/protection.hpp"

#include <gtest/gtest.h>

namespace loom::docx {
namespace {

TEST(DocxProtection, NewHashAttributesVerify) {
  auto first = docx_protection_hash_attrs("secret", 100000);
  ASSERT_TRUE(first) << first.error().message();
  ASSERT_EQ(first->size(), 4u);
  const char* names[] = {"w:algorithmName", "w:hashValue", "w:saltValue", "w:spinCount"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ((*first)[i].first, names[i]);
  EXPECT_EQ((*first)[0].second, "SHA-512");
  EXPECT_EQ((*first)[3].second, "100000");
  auto second = docx_protection_hash_attrs("secret", 100000);
  ASSERT_TRUE(second);
  EXPECT_NE((*first)[2].second, (*second)[2].second);
  EXPECT_NE((*first)[1].second, (*second)[1].second);
  EXPECT_EQ(docx_verify_protection_password(*first, "secret"), ProtectionCheck::Right);
  EXPECT_EQ(docx_verify_protection_password(*second, "secret"), ProtectionCheck::Right);
  EXPECT_EQ(docx_verify_protection_password(*first, "Secret"), ProtectionCheck::Wrong);
}

TEST(DocxProtection, PasswordsRefused) {
  EXPECT_TRUE(docx_check_protection_password("ok"));
  auto empty = docx_check_protection_password("");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message(), "encrypted document: the password is empty");
  EXPECT_TRUE(docx_check_protection_password(std::string(255, 'a')));
  // Characters, not bytes: 255 two-byte characters pass.
  std::string wide;
  for (int i = 0; i < 255; ++i) wide += "\xC3\xA9";
  EXPECT_TRUE(docx_check_protection_password(wide));
  auto long_ = docx_check_protection_password(std::string(256, 'a'));
  ASSERT_FALSE(long_);
  EXPECT_EQ(long_.error().message(), "encrypted document: passwords are at most 255 characters");
  EXPECT_FALSE(docx_protection_hash_attrs("", 10));
}

TEST(DocxProtection, StoredAttributeRules) {
  auto made = docx_protection_hash_attrs("pw", 1000);
  ASSERT_TRUE(made);
  ProtectionAttrs lower = *made;
  lower[0].second = " sha512 ";
  EXPECT_EQ(docx_verify_protection_password(lower, "pw"), ProtectionCheck::Right);

  const ProtectionAttrs legacy = {{"w:hash", "AAAAAAAAAAAAAAAAAAAAAAAAAAA="},  // 20 bytes, as SHA-1 gives
                                  {"w:salt", "AAAAAAAAAAAAAAAAAAAAAA=="},
                                  {"w:cryptSpinCount", "100"},
                                  {"w:cryptAlgorithmClass", "hash"},
                                  {"w:cryptAlgorithmType", "typeAny"},
                                  {"w:cryptAlgorithmSid", "4"}};
  auto with = [](ProtectionAttrs attrs, std::string name, std::string value) {
    bool set = false;
    for (auto& [n, v] : attrs)
      if (n == name) v = value, set = true;
    if (!set) attrs.emplace_back(std::move(name), std::move(value));
    return attrs;
  };
  auto without = [](ProtectionAttrs attrs, std::string_view name) {
    std::erase_if(attrs, [&](const auto& a) { return a.first == name; });
    return attrs;
  };
  struct Case {
    const char* name;
    ProtectionAttrs attrs;
    ProtectionCheck expected;
  };
  const Case cases[] = {
      {"no algorithm name", without(*made, "w:algorithmName"), ProtectionCheck::Unusable},
      {"unknown algorithm", with(*made, "w:algorithmName", "MD5"), ProtectionCheck::Unusable},
      {"hash not base64", with(*made, "w:hashValue", "***"), ProtectionCheck::Unusable},
      {"legacy, wrong password", legacy, ProtectionCheck::Wrong},
      {"legacy with algIdExt", with(legacy, "w:algIdExt", "0"), ProtectionCheck::Unusable},
      {"legacy sid not a number", with(legacy, "w:cryptAlgorithmSid", "x"), ProtectionCheck::Unusable},
      {"legacy sid missing", without(legacy, "w:cryptAlgorithmSid"), ProtectionCheck::Unusable},
      {"legacy other class", with(legacy, "w:cryptAlgorithmClass", "cipher"), ProtectionCheck::Unusable},
      {"legacy other type", with(legacy, "w:cryptAlgorithmType", "typeRsa"), ProtectionCheck::Unusable},
      {"no hash at all", {{"w:edit", "readOnly"}, {"w:enforcement", "1"}}, ProtectionCheck::NoPassword},
      // Names are exact: an unprefixed attribute is not the hash.
      {"unprefixed", {{"hashValue", "AAAA"}, {"algorithmName", "SHA-512"}}, ProtectionCheck::NoPassword},
  };
  for (const auto& c : cases) EXPECT_EQ(docx_verify_protection_password(c.attrs, "pw"), c.expected) << c.name;
  EXPECT_EQ(docx_attr_exact({{"w:a", "  v \t"}}, "w:a"), "v");
  EXPECT_EQ(docx_attr_exact({{"w:a", "v"}}, "a"), std::nullopt);
}

}  // namespace
}  // namespace loom::docx
