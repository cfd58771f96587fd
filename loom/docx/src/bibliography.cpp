#include "loom/docx/bibliography.hpp"

#include <fmt/format.h>

#include "loom/base/log.hpp"
#include "loom/base/utf8.hpp"
#include "loom/base/white_space.hpp"

namespace loom::docx {

namespace {

constexpr std::string_view kTarget = "loom_docx::bibliography";
constexpr std::size_t kMaxStyleChars = 64;
// Elements of one standalone sources document.
constexpr uint64_t kMaxSourcesElements = 8'000'000;

std::string_view local_name(std::string_view name) {
  const auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

xml::XmlElement child_named(xml::XmlElement parent, std::string_view local) {
  for (const auto n : parent.children())
    if (const auto e = n.element(); e && local_name(e.name()) == local) return e;
  return {};
}

// The direct text children of the first child of that name, joined.
std::string child_text(xml::XmlElement parent, std::string_view local) {
  std::string out;
  for (const auto n : child_named(parent, local).children())
    if (n.kind() == xml::XmlNodeKind::Text || n.kind() == xml::XmlNodeKind::CData) out += n.text();
  return out;
}

std::string person_names(xml::XmlElement holder) {
  std::vector<xml::XmlElement> persons;
  for (const auto n : holder.children()) {
    const auto list = n.element();
    if (!list || local_name(list.name()) != "NameList") continue;
    for (const auto p : list.children())
      if (const auto e = p.element(); e && local_name(e.name()) == "Person") persons.push_back(e);
  }
  if (persons.empty())
    for (const auto n : holder.children())
      if (const auto e = n.element(); e && local_name(e.name()) == "Person") persons.push_back(e);
  std::string out;
  for (const auto p : persons) {
    const std::string last = child_text(p, "Last"), first = child_text(p, "First"), middle = child_text(p, "Middle");
    std::string name = last;
    if (!first.empty()) {
      name += ", " + first;
      if (!middle.empty()) name += " " + middle;
    }
    if (name.empty()) continue;
    if (!out.empty()) out += "; ";
    out += name;
  }
  return out;
}

std::string kind_from_source_type(std::string_view text) {
  const std::string_view t = utf8::trim_white_space(text);
  if (t.empty()) return "book";
  static constexpr std::pair<std::string_view, std::string_view> kKinds[] = {
      {"Book", "book"}, {"BookSection", "bookSection"}, {"JournalArticle", "article"},
      {"ArticleInAPeriodical", "periodical"}, {"ConferenceProceedings", "conference"}, {"Report", "report"},
      {"InternetSite", "website"}, {"DocumentFromInternetSite", "website"}, {"ElectronicSource", "electronicsource"},
      {"Art", "art"}, {"SoundRecording", "soundrecording"}, {"Performance", "performance"}, {"Film", "film"},
      {"Interview", "interview"}, {"Patent", "patent"}, {"Case", "case"}, {"Misc", "other"}, {"Thesis", "thesis"},
      {"Standard", "standard"}};
  std::string lower(t);
  for (auto& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (const auto& [name, kind] : kKinds) {
    std::string name_lower(name);
    for (auto& c : name_lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (t == name || t == name_lower) return std::string(kind);
  }
  return lower;
}

wordmodel::Source read_source(xml::XmlElement s) {
  wordmodel::Source out;
  out.tag = child_text(s, "Tag");
  out.kind = kind_from_source_type(child_text(s, "SourceType"));
  const auto container = child_named(s, "Author");
  if (container) {
    const auto role = child_named(container, "Author");
    std::string names = role ? person_names(role) : std::string();
    out.author = names.empty() ? person_names(container) : std::move(names);
    if (role) out.corporate = std::string(utf8::trim_white_space(child_text(role, "Corporate")));
    if (const auto editor = child_named(container, "Editor")) out.editor = person_names(editor);
  }
  if (out.editor.empty())
    if (const auto editor = child_named(s, "Editor")) out.editor = person_names(editor);
  out.title = child_text(s, "Title");
  out.year = child_text(s, "Year");
  out.publisher = child_text(s, "Publisher");
  out.city = child_text(s, "City");
  out.journal = child_text(s, "JournalName");
  out.volume = child_text(s, "Volume");
  out.pages = child_text(s, "Pages");
  out.url = child_text(s, "URL");
  out.edition = child_text(s, "Edition");
  out.issue = child_text(s, "Issue");
  out.month = child_text(s, "Month");
  out.day = child_text(s, "Day");
  out.accessed = child_text(s, "Accessed");
  if (out.accessed.empty()) {
    const std::string year = child_text(s, "YearAccessed"), month = child_text(s, "MonthAccessed"),
                      day = child_text(s, "DayAccessed");
    if (!year.empty() && !month.empty()) out.accessed = day.empty() ? year + "-" + month : year + "-" + month + "-" + day;
    else out.accessed = year;
  }
  out.doi = child_text(s, "DOI");
  if (out.doi.empty()) out.doi = child_text(s, "StandardNumber");
  return out;
}

// False when the source was met already or nothing identifies it.
bool first_of_its_kind(const wordmodel::Source& s, SourceDedupState& seen) {
  if (!s.tag.empty()) return seen.tags.insert(s.tag).second;
  const std::string& name = !s.author.empty() ? s.author : !s.corporate.empty() ? s.corporate : s.editor;
  if (s.title.empty() && name.empty()) return false;
  return seen.titles.emplace(s.title, name).second;
}

}  // namespace

SourceList bibliography_read_sources(xml::XmlElement root, SourceDedupState& seen, std::size_t limit) {
  SourceList out;
  for (const auto a : root.attributes()) {
    if (local_name(a.name) != "StyleName") continue;
    const std::string_view style = utf8::trim_white_space(a.value);
    if (!style.empty()) {
      std::size_t end = 0;
      for (std::size_t n = 0; end < style.size() && n < kMaxStyleChars; ++n)
        end += std::max<std::size_t>(1, utf8::sequence_length(style, end));
      out.selected_style = std::string(style.substr(0, std::min(end, style.size())));
    }
    break;
  }
  for (const auto n : root.children()) {
    const auto e = n.element();
    if (!e || local_name(e.name()) != "Source") continue;
    if (out.sources.size() >= limit) {
      log::warn(kTarget, fmt::format("docx: more than {} bibliography sources; the rest are dropped", kMaxBibliographySources));
      break;
    }
    auto source = read_source(e);
    if (first_of_its_kind(source, seen)) out.sources.push_back(std::move(source));
  }
  return out;
}

Result<SourceList, DocxError> bibliography_sources_from_xml(std::span<const uint8_t> bytes) {
  static const xml::XmlNamespaceTable table = [] {
    xml::XmlNamespaceTable t;
    t.entries = {{"b", "http://schemas.microsoft.com/office/word/2004/10/bibliography"},
                 {"b", "http://schemas.openxmlformats.org/officeDocument/2006/bibliography"},
                 {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"}};
    t.fallback_prefix = "?";
    return t;
  }();
  xml::XmlReadOptions options = xml::xml_default_options();
  options.name_mode = xml::XmlNameMode::Canonical;
  options.namespace_table = &table;
  options.max_elements = kMaxSourcesElements;
  auto parsed = xml::xml_parse_document(options, bytes);
  if (!parsed) {
    const auto& e = parsed.error();
    const bool limit = e.kind <= xml::XmlErrorKind::TooManyAttributes;
    return std::unexpected(DocxError{limit ? DocxError::Kind::LimitExceeded : DocxError::Kind::MalformedXml, e.message()});
  }
  const auto root = parsed->root();
  if (root.name() != "b:Sources")
    return std::unexpected(DocxError{DocxError::Kind::NotWordDocument, "root element is " + std::string(root.name())});
  SourceDedupState seen;
  return bibliography_read_sources(root, seen, kMaxBibliographySources);
}

}  // namespace loom::docx
