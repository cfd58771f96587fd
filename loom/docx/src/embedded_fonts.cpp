#include "loom/docx/embedded_fonts.hpp"

#include <set>
#include <tuple>

#include "loom/base/ascii.hpp"
#include "loom/base/log.hpp"
#include "loom/docx/values.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

constexpr std::string_view kTarget = "loom_docx::fonts";
// A document embeds a few faces; past these it is damaged or hostile.
constexpr std::size_t kMaxFonts = 64;
constexpr uint64_t kFontBudget = 268435456;  // 256 MiB of font data per document
constexpr std::size_t kMaxKeptParts = 4096;
constexpr std::size_t kMaxKeptRels = 1024;

std::vector<std::string_view> split(std::string_view line, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto at = line.find(sep, start);
    out.push_back(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

std::optional<std::array<uint8_t, 16>> font_key(std::string_view text) {
  std::string hex;
  for (char c : text)
    if (c != '-' && c != '{' && c != '}') hex += c;
  if (hex.size() != 32) return std::nullopt;
  std::array<uint8_t, 16> key{};
  for (int k = 0; k < 16; ++k) {
    int v = 0;
    for (int j = 0; j < 2; ++j) {
      const char c = hex[2 * k + j];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + d;
    }
    key[15 - k] = static_cast<uint8_t>(v);
  }
  return key;
}

}  // namespace

std::map<std::string, KeptPartRecord> kept_parts_parse(std::string_view text) {
  std::map<std::string, KeptPartRecord> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto f = split(line, '\t');
    if (f.size() == 3 && f[0] == "P") {
      if (out.size() < kMaxKeptParts) out.try_emplace(std::string(f[1]), KeptPartRecord{std::string(f[2]), {}});
    } else if (f.size() == 6 && f[0] == "R") {
      const auto it = out.find(std::string(f[1]));
      if (it == out.end() || it->second.rels.size() >= kMaxKeptRels) continue;
      auto& rels = it->second.rels;
      if (std::any_of(rels.begin(), rels.end(), [&](const KeptRelationship& r) { return r.id == f[2]; })) continue;
      rels.push_back({std::string(f[2]), std::string(f[3]), std::string(f[4]), f[5] == "E"});
    }
  }
  return out;
}

std::vector<EmbeddedFont> docx_read_embedded_fonts(const wm::WordDocument& doc) {
  std::vector<EmbeddedFont> out;
  const auto& kept = doc.passthrough;
  std::map<std::string, KeptPartRecord> records;
  if (const auto it = kept.find("penloom:embedded.parts"); it != kept.end()) records = kept_parts_parse(*it->second);
  // The kept font table, by its name or the same name in another letter case.
  auto table = kept.find("word/fontTable.xml");
  if (table == kept.end())
    table = std::find_if(kept.begin(), kept.end(), [](const auto& e) { return ascii_iequals(e.first, "word/fontTable.xml"); });
  if (table == kept.end()) return out;
  auto tree = xml::xml_parse_document(xml::xml_default_options(), std::string_view(*table->second));
  if (!tree) return out;
  const auto rec = records.find(table->first);
  if (rec == records.end()) return out;

  uint64_t budget = kFontBudget;
  std::size_t over_budget = 0;
  std::set<std::tuple<std::string, std::array<uint8_t, 16>, std::string>> loaded;
  for (const auto& child : tree->root().children()) {
    const xml::XmlElement font = child.element();
    if (!font || font.name() != "w:font") continue;
    const std::string name(docx_xml_attr(font, "w:name").value_or(""));
    for (const auto& face_node : font.children()) {
      const xml::XmlElement face = face_node.element();
      if (!face) continue;
      const std::string_view kind = face.name();
      if (kind != "w:embedRegular" && kind != "w:embedBold" && kind != "w:embedItalic" && kind != "w:embedBoldItalic")
        continue;
      if (out.size() == kMaxFonts) {
        log::warn(kTarget, "docx: more than " + std::to_string(kMaxFonts) + " embedded fonts; the rest are not loaded");
        goto done;
      }
      const auto id = docx_xml_attr(face, "r:id");
      if (!id) continue;
      const auto rel = std::find_if(rec->second.rels.begin(), rec->second.rels.end(),
                                    [&](const KeptRelationship& r) { return r.id == *id && !r.external; });
      if (rel == rec->second.rels.end()) continue;
      const auto part = kept.find(rel->target);
      if (part == kept.end()) continue;
      std::array<uint8_t, 16> key{};
      if (const auto key_text = docx_xml_attr(face, "w:fontKey")) {
        const auto k = font_key(*key_text);
        if (!k) {
          log::warn(kTarget, "docx: embedded font " + name + " has an unreadable key");
          continue;
        }
        key = *k;
      }
      if (!loaded.emplace(rel->target, key, name).second) continue;
      const std::string& bytes = *part->second;
      if (bytes.size() > budget) {
        ++over_budget;
        continue;
      }
      EmbeddedFont f{name, std::vector<uint8_t>(bytes.begin(), bytes.end())};
      for (std::size_t i = 0; i < 32 && i < f.data.size(); ++i) f.data[i] ^= key[i % 16];
      budget -= bytes.size();
      out.push_back(std::move(f));
    }
  }
done:
  if (over_budget)
    log::warn(kTarget, "docx: embedded fonts past the " + std::to_string(kFontBudget) + " byte budget; " +
                           std::to_string(over_budget) + " of them are not loaded");
  return out;
}

}  // namespace loom::docx
