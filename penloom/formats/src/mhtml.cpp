#include "penloom/formats/mhtml.hpp"

#include "penloom/formats/html.hpp"

#include <algorithm>

#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"
#include "penloom/formats/model_bridge.hpp"
#include "penloom/formats/plain_text.hpp"

namespace penloom::formats {

bool formats_sniff_mhtml(std::span<const uint8_t> bytes) {
  const std::size_t n = std::min(bytes.size(), kMhtmlSniffBytes);
  std::string head = loom::utf8::to_valid({reinterpret_cast<const char*>(bytes.data()), n});
  for (char& c : head)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return head.starts_with("mime-version:") || head.starts_with("content-type: multipart/") ||
         head.find("\ncontent-type: multipart/related") != std::string::npos;
}

doc::SectionProps flow_default_page() {
  doc::SectionProps s;
  s.pageW = 612;
  s.pageH = 792;
  s.marginTop = s.marginBottom = s.marginLeft = s.marginRight = 72;
  s.header = s.footer = 36;
  return s;
}

ResourceResolver mhtml_resource_lookup(const MimeLocationIndex& index, std::string base, uint64_t& budget) {
  return [&index, base = std::move(base), &budget](std::string_view reference) -> std::optional<SharedBytes> {
    const MimePart* part = mime_resolve_reference(index, loom::utf8::trim_white_space(reference), base);
    if (!part) return std::nullopt;
    if (part->multipart) return SharedBytes::make();
    const uint64_t n = part->body->size();
    if (n > budget) return std::nullopt;
    budget -= n;
    return part->body;
  };
}

loom::Result<doc::Document, std::string> formats_read_mhtml(std::span<const uint8_t> bytes, const doc::SectionProps& section) {
  MimeContext ctx;
  const MimePart message = mime_parse_parts(ctx, bytes.first(std::min<uint64_t>(bytes.size(), kMhtmlInputCap)), true, 0);
  const std::vector<const MimePart*> leaves = mime_collect_leaf_parts(message);
  const MimePart* root = mime_find_start_part(message);
  if (!root) {
    for (const MimePart* leaf : leaves)
      if (leaf->media_type == "text/html" || leaf->media_type == "application/xhtml+xml") {
        root = leaf;
        break;
      }
  }
  if (!root) {
    // No page: the first plain-text part (or part without a media type) is the document.
    std::span<const uint8_t> text;
    for (const MimePart* leaf : leaves) {
      const auto media = mime_part_media_type(*leaf);
      if (!media || *media == "text/plain") {
        text = *leaf->body;
        break;
      }
    }
    return text_import_with_section(text, section);
  }
  auto shared_section = wordmodel_section_for_import(section);
  if (!shared_section) return loom::fail(std::move(shared_section.error()));
  const MimeLocationIndex index = mime_location_index(message);
  uint64_t budget = kMhtmlResourceBudget;
  const ResourceResolver resolver = mhtml_resource_lookup(index, mime_part_location(*root).value_or(""), budget);
  return formats_read_html(*root->body, section, resolver, root->param("charset"));
}

loom::Result<doc::Document, std::string> formats_read_mhtml_default_page(std::span<const uint8_t> bytes) {
  return formats_read_mhtml(bytes, flow_default_page());
}

}  // namespace penloom::formats
