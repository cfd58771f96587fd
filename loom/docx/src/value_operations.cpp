// Small operations over attributes, texts and kept markup shared by the reader and the writers.
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace {

constexpr std::size_t kMaxPlaceholderChars = 1024;
// Kept markup of one object: far more elements than any drawing holds.
constexpr uint64_t kMaxKeptElements = 8'000'000;

xml::XmlElement first_child(xml::XmlElement e, std::string_view name) {
  for (auto n : e.children())
    if (const auto c = n.element(); c && c.name() == name) return c;
  return {};
}

bool has_descendant(xml::XmlElement e, std::string_view name, int depth) {
  if (!e || depth > 256) return false;
  for (auto n : e.children())
    if (const auto c = n.element(); c && (c.name() == name || has_descendant(c, name, depth + 1))) return true;
  return false;
}

}  // namespace

bool docx_attr_flag(xml::XmlElement element, std::string_view name) noexcept {
  const auto v = docx_xml_attr(element, name);
  return v && !docx_is_off_value(*v);
}

std::string docx_placeholder_text(std::string_view text) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size() && chars < kMaxPlaceholderChars; ++chars) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    len = std::min(len, text.size() - i);
    const bool c0 = c < 0x20 || c == 0x7F;
    const bool c1 = c == 0xC2 && len == 2 && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c0 || c1) out += ' ';
    else out.append(text.substr(i, len));
    i += len;
  }
  std::size_t start = 0, end = out.size();
  while (start < end) {
    const std::size_t n = docx_white_space_at(out, start);
    if (n == 0) break;
    start += n;
  }
  // Trailing white space: step back over whole characters.
  while (end > start) {
    std::size_t back = end - 1;
    while (back > start && (static_cast<unsigned char>(out[back]) & 0xC0) == 0x80) --back;
    if (docx_white_space_at(out, back) != end - back) break;
    end = back;
  }
  return out.substr(start, end - start);
}

void docx_prefix_chunk_texts(std::string_view name, std::vector<std::string> texts, std::vector<std::string>& out) {
  for (auto& t : texts) out.push_back(std::string(name) + " > " + t);
}

bool docx_xml_is_drawing(std::string_view text) {
  auto options = xml::xml_default_options();
  options.max_elements = kMaxKeptElements;
  const auto doc = xml::xml_parse_document(options, text);
  if (!doc) return false;
  const auto root = doc->root();
  if (root.name() == "a:graphic" || root.name() == "w:contentPart") return true;
  if (root.name() != "mc:AlternateContent") return false;
  const auto drawing = first_child(first_child(root, "mc:Choice"), "w:drawing");
  return drawing && has_descendant(drawing, "a:graphic", 0);
}

}  // namespace loom::docx
