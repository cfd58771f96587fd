// The glossary document written from the model's building blocks, with its own styles and
// numbering parts.
#include <algorithm>
#include <array>
#include <cstdio>

#include "loom/docx/embed_writer.hpp"
#include "loom/docx/parts.hpp"
#include "loom/docx/xml_writer.hpp"
#include "loom/json/record.hpp"
#include "loom/wordmodel/json/document.hpp"
#include "story_writer.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

constexpr std::array<std::string_view, 7> kTypes = {"none", "normal", "autoExp", "toolbar", "speller", "formFld", "bbPlcHdr"};
constexpr std::array<std::string_view, 3> kBehaviors = {"content", "p", "pg"};

template <std::size_t N>
void write_filtered_val_list(std::string& out, std::string_view container, std::string_view item,
                             const std::vector<std::string>& values, const std::array<std::string_view, N>& allowed) {
  bool open = false;
  for (const auto& v : values) {
    if (std::find(allowed.begin(), allowed.end(), v) == allowed.end()) continue;
    if (!open) xml_push_start_tag(out, container);
    open = true;
    xml_push_val_element(out, item, v);
  }
  if (open) xml_push_end_tag(out, container);
}

}  // namespace

std::string docx_glossary_fingerprint(const std::vector<wm::BuildingBlock>& glossary) {
  std::string text = "[";
  for (std::size_t i = 0; i < glossary.size(); ++i) {
    if (i) text += ',';
    json::to_compact(glossary[i], text);
  }
  text += ']';
  uint64_t h = 0xcbf29ce484222325ull;
  for (const unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  char hex[24];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

bool docx_glossary_changed(const wm::WordDocument& doc) {
  const auto it = doc.passthrough.find("penloom:glossary.read");
  if (it == doc.passthrough.end()) return !doc.glossary.empty();
  // Fingerprints kept in either letter case match.
  const std::string& kept = *it->second;
  const std::string now = docx_glossary_fingerprint(doc.glossary);
  return kept.size() != now.size() ||
         !std::equal(kept.begin(), kept.end(), now.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? a + 32 : a) == (b >= 'A' && b <= 'Z' ? b + 32 : b);
         });
}

void docx_write_glossary(StoryWriterContext& ctx, std::vector<PackagePart>& parts,
                         std::vector<std::pair<std::string, std::string>>& overrides, PartRels& doc_rels) {
  const wm::WordDocument& doc = *ctx.doc;
  if (doc.glossary.empty() || !ctx.embed) return;
  const auto names = ctx.embed->new_part_names({"word/glossary", "word/glossaryStyles", "word/glossaryNumbering"}, ".xml");
  if (names.size() != 3) return;
  PartRels rels;
  std::string out = xml_writer_new();
  xml_push_start_tag(out, "w:glossaryDocument", docx_root_namespaces());
  out += "<w:docParts>";
  for (const auto& b : doc.glossary) {
    out += "<w:docPart><w:docPartPr>";
    xml_push_val_element(out, "w:name", b.name);
    out += "<w:category>";
    xml_push_val_element(out, "w:name", b.category.empty() ? std::string_view("General") : std::string_view(b.category));
    xml_push_val_element(out, "w:gallery", b.gallery.empty() ? std::string_view("docParts") : std::string_view(b.gallery));
    out += "</w:category>";
    write_filtered_val_list(out, "w:types", "w:type", b.types, kTypes);
    write_filtered_val_list(out, "w:behaviors", "w:behavior", b.behaviors, kBehaviors);
    if (!b.description.empty()) xml_push_val_element(out, "w:description", b.description);
    if (!b.guid.empty()) xml_push_val_element(out, "w:guid", b.guid);
    out += "</w:docPartPr><w:docPartBody>";
    if (b.blocks.empty()) out += "<w:p/>";
    else docx_write_blocks(ctx, out, b.blocks, rels);
    out += "</w:docPartBody></w:docPart>";
  }
  out += "</w:docParts></w:glossaryDocument>";
  const bool numbering = !doc.numbering->abstracts.empty() || !doc.numbering->nums.empty();
  rels.add(std::string(kRelNs) + "styles", std::string_view(names[1]).substr(5));
  if (numbering) rels.add(std::string(kRelNs) + "numbering", std::string_view(names[2]).substr(5));
  doc_rels.add(std::string(kRelNs) + "glossaryDocument", std::string_view(names[0]).substr(5));

  constexpr std::string_view kWordprocessing = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
  auto add = [&](const std::string& name, std::string data, std::string type, const PartRels* r) {
    if (r && !r->empty()) parts.push_back({docx_rels_part_name(name), r->write()});
    overrides.emplace_back("/" + name, std::move(type));
    parts.push_back({name, std::move(data)});
  };
  add(names[0], std::move(out), std::string(kWordprocessing) + "document.glossary+xml", &rels);
  PartWriterContext pctx{&doc, 0};
  add(names[1], write_styles_part(pctx, *doc.styles), std::string(kWordprocessing) + "styles+xml", nullptr);
  if (numbering) add(names[2], write_numbering_part(*doc.numbering), std::string(kWordprocessing) + "numbering+xml", nullptr);
}

}  // namespace loom::docx
