#include "loom/docx/embed_writer.hpp"

#include <set>

#include "loom/base/ascii.hpp"
#include "loom/base/log.hpp"
#include "loom/docx/glossary_clean.hpp"
#include "loom/docx/values.hpp"
#include "loom/opc/relationships.hpp"
#include "relationships.hpp"

namespace loom::docx {

namespace {

constexpr std::string_view kFallbackName = "word/embeddings/part.xml";
constexpr std::size_t kMaxRootLines = 2048;
// Parts of a kept glossary visited when it is cleaned.
constexpr std::size_t kMaxGlossaryParts = 4096;
constexpr std::string_view kGlossaryType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/glossaryDocument";
constexpr std::string_view kTarget = "loom_docx::write";
constexpr std::string_view kCustomXmlType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";

std::string replace_escape(std::string segment, std::string_view escape) {
  while (true) {
    const auto at = ascii_lowercase(segment).find(escape);
    if (at == std::string::npos) return segment;
    segment.replace(at, escape.size(), "_");
  }
}

std::string_view kept_text(const wordmodel::KeptData& kept, const std::string& key) {
  const auto it = kept.find(key);
  return it == kept.end() ? std::string_view() : std::string_view(*it->second);
}

}  // namespace

bool is_reserved_part_name(std::string_view n) {
  if (n.size() < 5) return false;
  if (n.ends_with(".rels")) return true;
  if (n.size() >= 9 && n.starts_with("docprops/") && (n.size() < 19 || !n.starts_with("docprops/thumbnail.")))
    return true;
  if (n.starts_with("_rels/")) return true;
  return n.size() >= 11 && (n.starts_with("word/header") || n.starts_with("word/footer")) && n.ends_with(".xml");
}

EmbedWriter::EmbedWriter(const wordmodel::WordDocument& doc) : kept_(doc.passthrough) {
  records_ = kept_parts_parse(kept_text(kept_, "penloom:embedded.parts"));
  for (std::string_view n : {"word/document.xml", "word/styles.xml", "word/numbering.xml", "word/settings.xml",
                             "word/theme/theme1.xml", "word/footnotes.xml", "word/endnotes.xml", "word/comments.xml",
                             "word/commentsextended.xml", "word/commentsids.xml", "word/commentsextensible.xml",
                             "[content_types].xml", "word/vbaproject.bin"})
    used_.emplace(n);
  if (!doc.sources.empty()) {
    used_.emplace("customxml/item1.xml");
    used_.emplace("customxml/itemprops1.xml");
  }
  const std::string_view related = kept_text(kept_, "penloom:vbaProject.related");
  std::size_t start = 0;
  while (start < related.size()) {
    const auto end = related.find('\n', start);
    const std::string_view line = related.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? related.size() : end + 1;
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const auto next = line.find('\t', tab + 1);
    used_.emplace(ascii_lowercase(line.substr(tab + 1, next == std::string_view::npos ? std::string_view::npos : next - tab - 1)));
  }
}

void EmbedWriter::reserve_name(std::string_view name) { used_.emplace(ascii_lowercase(name)); }

std::string EmbedWriter::kept_part_name(std::string_view source) {
  std::vector<std::string> segments;
  bool last_dropped = false;  // a name that ends in a folder names no part
  std::size_t start = 0;
  while (start <= source.size()) {
    const auto end = source.find('/', start);
    std::string seg(source.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    start = end == std::string_view::npos ? source.size() + 1 : end + 1;
    for (char& c : seg)
      if (c == '\\') c = '_';
    seg = replace_escape(std::move(seg), "%2f");
    seg = replace_escape(std::move(seg), "%5c");
    last_dropped = seg.empty() || seg == "." || seg == "..";
    if (last_dropped) continue;
    if (seg.ends_with('.')) {
      while (seg.ends_with('.')) seg.pop_back();
      seg += '_';
    }
    segments.push_back(std::move(seg));
  }
  std::string candidate;
  for (const auto& s : segments) {
    if (!candidate.empty()) candidate += '/';
    candidate += s;
  }
  if (candidate.empty() || last_dropped || is_reserved_part_name(ascii_lowercase(candidate))) candidate = kFallbackName;
  if (used_.emplace(ascii_lowercase(candidate)).second) return candidate;
  const auto slash = candidate.rfind('/');
  const std::size_t seg_start = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = candidate.rfind('.');
  const bool has_ext = dot != std::string::npos && dot > seg_start;
  const std::string stem = has_ext ? candidate.substr(0, dot) : candidate;
  const std::string ext = has_ext ? candidate.substr(dot) : std::string();
  uint32_t& counter = counters_.try_emplace(candidate, 1).first->second;
  while (true) {
    if (counter != UINT32_MAX) ++counter;
    std::string name = stem + "_" + std::to_string(counter) + ext;
    const std::string lower = ascii_lowercase(name);
    if (!is_reserved_part_name(lower) && used_.emplace(lower).second) return name;
    if (counter == UINT32_MAX) return name;  // every number taken: cannot happen below 4 billion parts
  }
}

std::string EmbedWriter::new_part_name(std::string_view prefix, std::string_view suffix) {
  for (uint32_t n = 1;; n = n == UINT32_MAX ? n : n + 1) {
    std::string name = std::string(prefix) + std::to_string(n) + std::string(suffix);
    const std::string lower = ascii_lowercase(name);
    if (!is_reserved_part_name(lower) && used_.emplace(lower).second) return name;
    if (n == UINT32_MAX) return name;
  }
}

std::vector<std::string> EmbedWriter::new_part_names(const std::vector<std::string_view>& prefixes,
                                                    std::string_view suffix) {
  for (uint32_t n = 1; n != UINT32_MAX; ++n) {
    std::vector<std::string> names;
    bool free = true;
    for (const std::string_view prefix : prefixes) {
      names.push_back(std::string(prefix) + std::to_string(n) + std::string(suffix));
      const std::string lower = ascii_lowercase(names.back());
      if (is_reserved_part_name(lower) || used_.contains(lower)) free = false;
    }
    if (!free) continue;
    for (const auto& name : names) used_.emplace(ascii_lowercase(name));
    return names;
  }
  return {};
}

bool EmbedWriter::is_kept_part(std::string_view name) const {
  return records_.contains(std::string(name)) && kept_.contains(std::string(name));
}

std::optional<std::string> EmbedWriter::kept_part_write(std::string_view source,
                                                        std::map<std::string, std::string>& renames) {
  const std::string src(source);
  if (const auto it = renames.find(src); it != renames.end()) return it->second;
  if (!is_kept_part(src)) return std::nullopt;
  const std::string first = kept_part_name(src);
  renames.emplace(src, first);
  std::vector<std::string> stack{src};
  while (!stack.empty()) {
    const std::string name = std::move(stack.back());
    stack.pop_back();
    if (!is_kept_part(name)) continue;
    const KeptPartRecord& record = records_.at(name);
    const std::string& new_name = renames.at(name);
    PendingPart part;
    part.name = new_name;
    for (const auto& rel : record.rels) {
      if (rel.external) {
        part.rels.push_back(rel);
        continue;
      }
      std::string target_name;
      if (const auto it = renames.find(rel.target); it != renames.end()) {
        target_name = it->second;
      } else if (is_kept_part(rel.target)) {
        target_name = kept_part_name(rel.target);
        renames.emplace(rel.target, target_name);
        stack.push_back(rel.target);
      } else {
        continue;  // its target was not kept
      }
      if (std::any_of(part.rels.begin(), part.rels.end(), [&](const KeptRelationship& r) { return r.id == rel.id; }))
        continue;
      part.rels.push_back({rel.id, rel.type, opc::opc_relative_target(new_name, target_name), false});
    }
    part.content_type = record.content_type.empty() ? "application/octet-stream" : record.content_type;
    if (const auto r = replacements_.find(name); r != replacements_.end()) part.bytes = r->second;
    else part.bytes = *kept_.at(name);
    queue_.push_back(std::move(part));
  }
  return first;
}

bool EmbedWriter::kept_font_table_write(PartRels& doc_rels) {
  auto table = kept_.find("word/fontTable.xml");
  if (table == kept_.end())
    table = std::find_if(kept_.begin(), kept_.end(), [](const auto& e) { return ascii_iequals(e.first, "word/fontTable.xml"); });
  if (table == kept_.end()) return false;
  std::map<std::string, std::string> own;
  const auto name = kept_part_write(table->first, own);
  if (!name) return false;
  doc_rels.add(std::string(kRelNs) + "fontTable", opc::opc_relative_target("word/document.xml", *name));
  return true;
}

void EmbedWriter::kept_roots_write(bool custom_xml, char source, PartRels& rels) {
  const std::string_view text = kept_text(kept_, custom_xml ? "penloom:customXml.roots" : "penloom:unmodelled.roots");
  std::size_t start = 0, lines = 0;
  while (start < text.size() && lines++ < kMaxRootLines) {
    const auto end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string_view f[4];
    std::size_t count = 0, at = 0;
    while (count < 4) {
      const auto tab = line.find('\t', at);
      f[count++] = line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at);
      if (tab == std::string_view::npos) break;
      at = tab + 1;
    }
    if (count != 3 || f[0].size() != 1 || f[0][0] != source) continue;
    if (custom_xml && !docx_same_part_name(f[1], kCustomXmlType)) continue;
    if (!custom_xml && skip_glossary_ && docx_same_part_name(f[1], kGlossaryType)) continue;
    const auto name = kept_part_write(f[2], renames_);
    if (!name) continue;
    rels.add(f[1], source == 'D' ? opc::opc_relative_target("word/document.xml", *name) : *name);
  }
}

namespace {

// The part names of the kept glossary roots: "D" lines of the unmodelled roots whose type is the
// glossary document's.
std::vector<std::string> glossary_roots(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0, lines = 0;
  while (start < text.size() && lines++ < kMaxRootLines) {
    const auto end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto t1 = line.find('\t');
    const auto t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string_view::npos || line.find('\t', t2 + 1) != std::string_view::npos) continue;
    if (line.substr(0, t1) != "D" || !docx_same_part_name(line.substr(t1 + 1, t2 - t1 - 1), kGlossaryType)) continue;
    out.emplace_back(line.substr(t2 + 1));
  }
  return out;
}

}  // namespace

bool EmbedWriter::kept_glossary_pending() const {
  for (const std::string& root : glossary_roots(kept_text(kept_, "penloom:unmodelled.roots")))
    if (renames_.contains(root) || is_kept_part(root)) return true;
  return false;
}

bool EmbedWriter::kept_glossary_clean(bool remove_personal, bool remove_dates) {
  if (!kept_.contains("penloom:unmodelled.roots")) return true;
  std::vector<std::string> stack = glossary_roots(kept_text(kept_, "penloom:unmodelled.roots"));
  std::set<std::string> seen;
  while (!stack.empty()) {
    std::string name = std::move(stack.back());
    stack.pop_back();
    if (seen.size() >= kMaxGlossaryParts || !seen.insert(name).second) continue;
    if (!is_kept_part(name)) continue;
    for (const auto& rel : records_.at(name).rels)
      if (!rel.external) stack.push_back(rel.target);
    if (!docx_kept_part_is_xml(name)) continue;
    auto cleaned = docx_clean_kept_xml(*kept_.at(name), remove_personal, remove_dates);
    if (!cleaned) {
      log::warn(kTarget, "docx: the glossary's part " + name +
                             " can't be cleaned of personal information; the glossary is written from its entries, "
                             "without what Penloom doesn't model");
      return false;
    }
    replacements_[name] = std::move(*cleaned);
  }
  return true;
}

}  // namespace loom::docx
