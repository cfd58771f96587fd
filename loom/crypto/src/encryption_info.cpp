// Reading the EncryptionInfo stream: the version dispatch, the standard header and the agile XML.
#include <fmt/format.h>

#include "loom/base/white_space.hpp"
#include "loom/crypto/encryption_info.hpp"

namespace loom::crypto {
namespace {

// The password key encryptor's URI; certificate key encryptors carry another one.
constexpr std::string_view kPasswordKeyEncryptorUri = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";

uint16_t u16(std::span<const uint8_t> b, std::size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t u32(std::span<const uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

OffcryptoError truncated() { return OffcryptoError::damaged("EncryptionInfo is truncated"); }

std::optional<std::string_view> attr(const xml::XmlElement& e, std::string_view name) {
  for (const auto a : e.attributes()) {
    if (a.name == name) return std::string_view(a.value);
  }
  return std::nullopt;
}

// An optional '+' and one or more ASCII digits, no overflow.
std::optional<uint64_t> parse_unsigned(std::string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t d = static_cast<uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

std::string hex4(uint32_t v) { return fmt::format("0x{:04X}", v); }

}  // namespace

std::string_view local_name(std::string_view qualified) {
  auto colon = qualified.rfind(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

std::optional<std::vector<uint8_t>> base64_decode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad > 0) return std::nullopt;  // data after padding
      v[k] = value(c);
      if (v[k] < 0) return std::nullopt;
    }
    const uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<uint8_t>(n >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>(n >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(n));
    // Bits that carry no data must be zero.
    if ((pad == 1 && (n & 0xFF) != 0) || (pad == 2 && (n & 0xFFFF) != 0)) return std::nullopt;
  }
  return out;
}

std::string base64_encode(std::span<const uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int k = 3; k >= 0; --k) out.push_back(kAlphabet[(n >> (6 * k)) & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest != 0) {
    uint32_t n = bytes[i] << 16;
    if (rest == 2) n |= bytes[i + 1] << 8;
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(n >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

Result<EncryptionInfo, OffcryptoError> parse_encryption_info(std::span<const uint8_t> stream) {
  if (stream.size() < 4) return fail(truncated());
  const uint16_t major = u16(stream, 0), minor = u16(stream, 2);
  if ((major == 2 || major == 3 || major == 4) && minor == 2) {
    auto s = parse_standard_encryption_info(stream);
    if (!s) return fail(s.error());
    return EncryptionInfo(std::move(*s));
  }
  if (major == 4 && minor == 4) {
    auto a = parse_agile_encryption_info(stream);
    if (!a) return fail(a.error());
    return EncryptionInfo(std::move(*a));
  }
  if ((major == 3 || major == 4) && minor == 3) return fail(OffcryptoError::unsupported("Extensible"));
  return fail(OffcryptoError::unsupported(fmt::format("version {}.{}", major, minor)));
}

Result<StandardEncryptionInfo, OffcryptoError> parse_standard_encryption_info(std::span<const uint8_t> s) {
  if (s.size() <= 7) return fail(truncated());
  const uint32_t flags = u32(s, 4);
  if (flags & 0x10) return fail(OffcryptoError::unsupported("external"));
  if (!(flags & 0x04) || !(flags & 0x20)) return fail(OffcryptoError::unsupported("RC4"));
  if (s.size() <= 11) return fail(truncated());
  const uint64_t h = u32(s, 8);
  if (h < 32) return fail(OffcryptoError::damaged("the encryption header is too short"));
  if (12 + h > s.size()) return fail(truncated());
  const uint32_t alg = u32(s, 20);
  uint32_t bits = 0;
  switch (alg) {
    case 0x0000:
    case 0x660E: bits = 128; break;
    case 0x660F: bits = 192; break;
    case 0x6610: bits = 256; break;
    default: return fail(OffcryptoError::unsupported("cipher " + hex4(alg)));
  }
  const uint32_t alg_hash = u32(s, 24);
  if (alg_hash != 0 && alg_hash != 0x8004) return fail(OffcryptoError::unsupported("hash " + hex4(alg_hash)));
  if (u32(s, 28) != bits) return fail(OffcryptoError::damaged("the key size doesn't match the encryption algorithm"));
  const uint64_t v = 12 + h;
  auto need = [&](uint64_t end) { return end <= s.size(); };
  if (!need(v + 4)) return fail(truncated());
  if (u32(s, v) != 16) return fail(OffcryptoError::damaged("the salt isn't 16 bytes"));
  StandardEncryptionInfo info;
  info.key_bits = bits;
  if (!need(v + 20)) return fail(truncated());
  std::copy_n(s.begin() + v + 4, 16, info.salt.begin());
  if (!need(v + 36)) return fail(truncated());
  std::copy_n(s.begin() + v + 20, 16, info.encrypted_verifier.begin());
  if (!need(v + 40)) return fail(truncated());
  if (u32(s, v + 36) != 20) return fail(OffcryptoError::damaged("the password verifier hash isn't SHA-1"));
  if (!need(v + 72)) return fail(truncated());
  std::copy_n(s.begin() + v + 40, 32, info.encrypted_verifier_hash.begin());
  return info;
}

xml::XmlElement child_by_local_name(xml::XmlElement element, std::string_view local) {
  for (const auto node : element.children()) {
    if (const auto e = node.element(); e && local_name(e.name()) == local) return e;
  }
  return {};
}

xml::XmlElement find_password_encrypted_key(xml::XmlElement key_encryptors) {
  for (const auto node : key_encryptors.children()) {
    const auto ke = node.element();
    if (!ke || local_name(ke.name()) != "keyEncryptor") continue;
    if (auto uri = attr(ke, "uri"); uri && *uri != kPasswordKeyEncryptorUri) continue;
    for (const auto inner : ke.children()) {
      const auto ek = inner.element();
      if (ek && local_name(ek.name()) == "encryptedKey" && attr(ek, "spinCount")) return ek;
    }
  }
  return {};
}

Result<uint64_t, OffcryptoError> read_u64_attr(const xml::XmlElement& element, std::string_view name) {
  auto bad = [&] { return OffcryptoError::damaged(fmt::format("bad {}", name)); };
  auto a = attr(element, name);
  if (!a) return fail(bad());
  auto v = parse_unsigned(utf8::trim_white_space(*a));
  if (!v) return fail(bad());
  return *v;
}

Result<std::vector<uint8_t>, OffcryptoError> read_base64_attr(const xml::XmlElement& element, std::string_view name) {
  auto a = attr(element, name);
  if (!a) return fail(OffcryptoError::damaged(fmt::format("{} is missing", name)));
  std::string compact;
  compact.reserve(a->size());
  for (char c : *a) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') compact.push_back(c);
  }
  auto bytes = base64_decode(compact);
  if (!bytes) return fail(OffcryptoError::damaged(fmt::format("{} isn't valid base64", name)));
  return std::move(*bytes);
}

Result<CipherParams, OffcryptoError> read_cipher_params(const xml::XmlElement& e) {
  const std::string_view algorithm = attr(e, "cipherAlgorithm").value_or("");
  std::string upper(algorithm);
  for (auto& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  if (upper != "AES") return fail(OffcryptoError::unsupported(std::string(algorithm)));
  const std::string_view chaining = attr(e, "cipherChaining").value_or("");
  if (chaining != "ChainingModeCBC") return fail(OffcryptoError::unsupported(std::string(chaining) + " chaining"));
  const std::string_view hash_name = attr(e, "hashAlgorithm").value_or("");
  auto hash = parse_hash_algorithm(hash_name);
  if (!hash) return fail(OffcryptoError::unsupported(std::string(hash_name) + " hash"));
  auto hash_size = read_u64_attr(e, "hashSize");
  if (!hash_size) return fail(hash_size.error());
  if (*hash_size != digest_size(*hash)) return fail(OffcryptoError::damaged("hashSize doesn't match the hash algorithm"));
  auto block = read_u64_attr(e, "blockSize");
  if (!block) return fail(block.error());
  if (*block != 16) return fail(OffcryptoError::damaged(fmt::format("AES needs a block size of 16, not {}", *block)));
  auto bits = read_u64_attr(e, "keyBits");
  if (!bits) return fail(bits.error());
  if (*bits != 128 && *bits != 192 && *bits != 256) {
    return fail(OffcryptoError::damaged(fmt::format("unsupported AES key size {}", *bits)));
  }
  auto salt = read_base64_attr(e, "saltValue");
  if (!salt) return fail(salt.error());
  auto salt_size = read_u64_attr(e, "saltSize");
  if (!salt_size) return fail(salt_size.error());
  if (salt->empty() || *salt_size != salt->size()) return fail(OffcryptoError::damaged("the salt doesn't match saltSize"));
  CipherParams p;
  p.salt = std::move(*salt);
  p.block_size = 16;
  p.key_bytes = static_cast<std::size_t>(*bits / 8);
  p.hash = *hash;
  return p;
}

Result<AgileEncryptionInfo, OffcryptoError> parse_agile_encryption_info(std::span<const uint8_t> stream) {
  auto options = xml::xml_default_options();
  options.max_bytes = kAgileXmlMaxBytes;
  options.max_depth = 256;
  options.max_nodes = 2'000'000;
  options.max_attributes_per_element = 1'024;
  options.max_attributes = 4'000'000;
  options.strict = true;
  options.check_end_tags = true;
  options.unknown_entities = xml::XmlEntityPolicy::Refuse;
  options.doctype = xml::XmlDoctypePolicy::Refuse;
  std::string_view text;
  if (stream.size() > 8) text = std::string_view(reinterpret_cast<const char*>(stream.data()) + 8, stream.size() - 8);
  auto tree = xml::xml_parse_document(options, text);
  if (!tree) return fail(OffcryptoError::damaged("EncryptionInfo isn't readable XML (" + tree.error().message() + ")"));
  const xml::XmlElement root = tree->root();
  if (local_name(root.name()) != "encryption") return fail(OffcryptoError::damaged("EncryptionInfo has no <encryption> element"));

  AgileEncryptionInfo info;
  const auto key_data = child_by_local_name(root, "keyData");
  if (!key_data) return fail(OffcryptoError::damaged("EncryptionInfo has no keyData"));
  auto kd = read_cipher_params(key_data);
  if (!kd) return fail(kd.error());
  info.keyData = std::move(*kd);

  const auto integrity = child_by_local_name(root, "dataIntegrity");
  if (!integrity) {
    return fail(OffcryptoError::damaged("EncryptionInfo has no dataIntegrity, so the document cannot be checked for tampering"));
  }
  auto hmac_key = read_base64_attr(integrity, "encryptedHmacKey");
  if (!hmac_key) return fail(hmac_key.error());
  auto hmac_value = read_base64_attr(integrity, "encryptedHmacValue");
  if (!hmac_value) return fail(hmac_value.error());
  info.encryptedHmacKey = std::move(*hmac_key);
  info.encryptedHmacValue = std::move(*hmac_value);

  const auto encryptors = child_by_local_name(root, "keyEncryptors");
  if (!encryptors) return fail(OffcryptoError::damaged("EncryptionInfo has no keyEncryptors"));
  const auto key = find_password_encrypted_key(encryptors);
  if (!key) return fail(OffcryptoError::unsupported("certificate"));
  auto ek = read_cipher_params(key);
  if (!ek) return fail(ek.error());
  info.encryptedKey = std::move(*ek);

  auto spin_text = attr(key, "spinCount");
  auto spin = spin_text ? parse_unsigned(utf8::trim_white_space(*spin_text)) : std::nullopt;
  if (!spin || *spin > UINT32_MAX) return fail(OffcryptoError::damaged("bad spinCount"));
  if (*spin > kMaxSpinCount) return fail(OffcryptoError::damaged(fmt::format("spinCount {} is over the allowed maximum", *spin)));
  info.spinCount = static_cast<uint32_t>(*spin);

  for (auto [name, field] : {std::pair{"encryptedVerifierHashInput", &info.encryptedVerifierHashInput},
                             std::pair{"encryptedVerifierHashValue", &info.encryptedVerifierHashValue},
                             std::pair{"encryptedKeyValue", &info.encryptedKeyValue}}) {
    auto v = read_base64_attr(key, name);
    if (!v) return fail(v.error());
    *field = std::move(*v);
  }
  return info;
}

}  // namespace loom::crypto
