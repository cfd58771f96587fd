// The layout fingerprint: styles and numbering digested through their JSON form (cached by the
// identity of the shared objects), then the settings and options that change layout.

#include <penloom/layout/context.hpp>

#include <bit>
#include <cmath>
#include <string>

#include <loom/json/writer.hpp>
#include <loom/wordmodel/fingerprint.hpp>
#include <penloom/doc/document_json.hpp>

namespace penloom::layout {

namespace {

void put_u64(std::string& s, uint64_t v) {
  for (int i = 0; i < 8; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
void put_text(std::string& s, std::string_view t) {
  s.append(t);
  s.push_back(char(0xFF));
}

uint64_t styles_digest(const doc::Document& doc) {
  std::string json = "[";
  json += loom::json::to_compact(*doc.styles);
  json += ",{\"abstracts\":";
  json += loom::json::to_compact(doc.numbering->abstracts);
  json += ",\"nums\":";
  json += loom::json::to_compact(doc.numbering->nums);
  json += "},";
  float tab = doc.settings.defaultTab;
  json += std::isfinite(tab) ? loom::json::to_compact(tab) : std::string("null");
  json += ",";
  json += loom::json::to_compact(doc.settings.footnoteFormat);
  json += "]";
  return loom::wordmodel::siphash13(json);
}

}  // namespace

uint64_t layout_styles_fingerprint(const doc::Document& doc, LayoutContext& ctx, const LayoutOptions& options) {
  auto& fp = ctx.fingerprint_cache();
  uint32_t tab_bits = std::bit_cast<uint32_t>(doc.settings.defaultTab);
  uint8_t tag = uint8_t(doc.settings.footnoteFormat);
  bool reuse = false;
  if (fp.tag != 255 && fp.tag == tag && fp.size == tab_bits) {
    auto styles = fp.styles.upgrade();
    auto numbering = fp.numbering.upgrade();
    reuse = styles && numbering && ptr_eq(*styles, doc.styles) && ptr_eq(*numbering, doc.numbering);
  }
  if (!reuse) {
    fp.value = styles_digest(doc);
    fp.styles = doc.styles.downgrade();
    fp.numbering = doc.numbering.downgrade();
    fp.size = tab_bits;
    fp.tag = tag;
  }
  std::string s;
  put_u64(s, fp.value);
  put_text(s, doc.settings.majorFont);
  put_text(s, doc.settings.minorFont);
  // The kept theme fonts and source settings choose East Asian theme typefaces.
  for (const char* key : {"penloom:theme.fonts", "penloom:settings.orig"}) {
    auto it = doc.passthrough.find(key);
    put_u64(s, it != doc.passthrough.end());
    if (it != doc.passthrough.end()) {
      put_u64(s, it->second->size());
      s.append(reinterpret_cast<const char*>(it->second->data()), it->second->size());
    }
  }
  put_u64(s, doc.settings.compatMode);
  put_u64(s, uint64_t(options.show_hidden) | uint64_t(options.hide_insertions) << 1 |
                 uint64_t(options.hide_deletions) << 2 | uint64_t(options.fit_pictures) << 3 |
                 uint64_t(options.show_field_codes) << 4 |
                 uint64_t(options.numerals) << 8);
  s.push_back(char(doc.settings.autoHyphenation));
  put_u64(s, std::bit_cast<uint32_t>(doc.settings.hyphenationZone));
  s.push_back(char(doc.settings.hyphenateCaps));
  put_u64(s, doc.settings.consecutiveHyphenLimit);
  return loom::wordmodel::siphash13(s);
}

}  // namespace penloom::layout
