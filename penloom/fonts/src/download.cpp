// The compiled-in list of font download pages.

#include <penloom/fonts/download.hpp>

#include <mutex>

#include <loom/base/ascii.hpp>
#include <loom/base/utf8.hpp>
#include <loom/json/value.hpp>
#include <penloom/fonts/font_face.hpp>
#include <penloom/fonts/names.hpp>

namespace penloom::fonts {

namespace {

// Entries read from the list, at most.
constexpr size_t kMaxDownloadEntries = 1024;

constexpr std::string_view kDownloadList =
    "{\r\n"
    "  \"about\": \"Fonts a document may ask for that their publisher offers for download at no charge, and the "
    "publisher's own download page. Penloom links to the page; it never downloads, bundles or redistributes the "
    "fonts, and the user is responsible for the publisher's licence terms. 'family' also covers every name that "
    "continues it after a space: 'Aptos' covers 'Aptos Display'. 'restricted': true marks a font whose publisher "
    "limits who may use it or what for; the app then says so beside the download.\",\r\n"
    "  \"downloads\": [\r\n"
    "    {\r\n"
    "      \"family\": \"Aptos\",\r\n"
    "      \"publisher\": \"Microsoft\",\r\n"
    "      \"url\": \"https://www.microsoft.com/en-us/download/details.aspx?id=106087\",\r\n"
    "      \"note\": \"The package holds the whole Aptos family.\"\r\n"
    "    },\r\n"
    "    {\r\n"
    "      \"family\": \"Cascadia Code\",\r\n"
    "      \"publisher\": \"Microsoft\",\r\n"
    "      \"url\": \"https://github.com/microsoft/cascadia-code/releases\",\r\n"
    "      \"note\": \"The publisher's own repository; SIL Open Font License.\"\r\n"
    "    },\r\n"
    "    {\r\n"
    "      \"family\": \"Cascadia Mono\",\r\n"
    "      \"publisher\": \"Microsoft\",\r\n"
    "      \"url\": \"https://github.com/microsoft/cascadia-code/releases\",\r\n"
    "      \"note\": \"It comes in the Cascadia Code release.\"\r\n"
    "    },\r\n"
    "    {\r\n"
    "      \"family\": \"Selawik\",\r\n"
    "      \"publisher\": \"Microsoft\",\r\n"
    "      \"url\": \"https://github.com/microsoft/Selawik\",\r\n"
    "      \"note\": \"The publisher's open-source replacement for Segoe UI; SIL Open Font License.\"\r\n"
    "    },\r\n"
    "    {\r\n"
    "      \"family\": \"Segoe UI Variable\",\r\n"
    "      \"publisher\": \"Microsoft\",\r\n"
    "      \"url\": \"https://learn.microsoft.com/en-us/windows/apps/design/downloads/\",\r\n"
    "      \"restricted\": true,\r\n"
    "      \"note\": \"The publisher's Windows design downloads page; offered with the design resources for Windows "
    "apps. Plain Segoe UI is not offered for download and is not matched by this entry.\"\r\n"
    "    },\r\n"
    "    {\r\n"
    "      \"family\": \"Segoe Fluent Icons\",\r\n"
    "      \"publisher\": \"Microsoft\",\r\n"
    "      \"url\": \"https://learn.microsoft.com/en-us/windows/apps/design/downloads/\",\r\n"
    "      \"restricted\": true,\r\n"
    "      \"note\": \"The publisher's Windows design downloads page.\"\r\n"
    "    },\r\n"
    "    {\r\n"
    "      \"family\": \"Segoe MDL2 Assets\",\r\n"
    "      \"publisher\": \"Microsoft\",\r\n"
    "      \"url\": \"https://learn.microsoft.com/en-us/windows/apps/design/downloads/\",\r\n"
    "      \"restricted\": true,\r\n"
    "      \"note\": \"The publisher's Windows design downloads page.\"\r\n"
    "    }\r\n"
    "  ]\r\n"
    "}\r\n";

std::string trim_white_space(std::string_view s) {
  // Unicode White_Space at both ends.
  auto is_ws = [](char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
  };
  size_t start = 0, end = s.size();
  while (start < end) {
    size_t i = start;
    if (!is_ws(loom::utf8::decode(s, i))) break;
    start = i;
  }
  while (end > start) {
    size_t b = loom::utf8::floor_char_boundary(s, end - 1), i = b;
    if (!is_ws(loom::utf8::decode(s, i))) break;
    end = b;
  }
  return std::string(s.substr(start, end - start));
}

std::optional<DownloadEntry> read_download_entry(const loom::json::Value& v) {
  using loom::json::Kind;
  if (v.kind() != Kind::object) return std::nullopt;
  auto member = [&](std::string_view key) -> const loom::json::Value* {
    for (const auto& [k, value] : v.members())
      if (k == key) return &value;
    return nullptr;
  };
  DownloadEntry e;
  for (auto [key, field] : {std::pair{"family", &e.family}, {"publisher", &e.publisher}, {"url", &e.url}}) {
    const auto* m = member(key);
    if (!m || m->kind() != Kind::string) return std::nullopt;
    *field = trim_white_space(m->as_string());
    if (field->empty()) return std::nullopt;
  }
  const auto* r = member("restricted");
  e.restricted = r && r->kind() == Kind::boolean && r->as_bool();
  if (!e.url.starts_with("https://")) return std::nullopt;
  return e;
}

}  // namespace

std::vector<DownloadEntry> parse_download_list(std::string_view text) {
  std::vector<DownloadEntry> out;
  auto parsed = loom::json::parse_value(text);
  if (!parsed) return out;  // the diagnostic log has no output here: "font downloads: the list isn't JSON"
  const auto& root = *parsed;
  if (root.kind() != loom::json::Kind::object) return out;
  const loom::json::Value* downloads = nullptr;
  for (const auto& [k, v] : root.members())
    if (k == "downloads") {
      downloads = &v;
      break;
    }
  if (!downloads || downloads->kind() != loom::json::Kind::array) return out;
  size_t seen = 0;
  for (const auto& item : downloads->items()) {
    if (seen++ >= kMaxDownloadEntries) break;
    if (auto e = read_download_entry(item)) out.push_back(std::move(*e));
  }
  return out;
}

const DownloadEntry* download_for_family(std::string_view name) {
  static const std::vector<DownloadEntry> list = parse_download_list(kDownloadList);
  size_t start = 0;
  while (start <= name.size()) {
    size_t semi = name.find(';', start);
    std::string piece = trim_white_space(name.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
    if (!piece.empty()) {
      piece = trim_white_space(strip_charset_suffix(piece));
      for (const auto& e : list) {
        if (e.family.size() > piece.size()) continue;
        if (!loom::ascii_iequals(std::string_view(piece).substr(0, e.family.size()), e.family)) continue;
        if (piece.size() == e.family.size() || piece[e.family.size()] == ' ') return &e;
      }
    }
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return nullptr;
}

}  // namespace penloom::fonts
