// The custom document properties part and the bibliography sources (a custom XML item in the
// bibliography schema, with its properties part).
#include <algorithm>
#include <array>

#include "loom/base/ascii.hpp"
#include "loom/docx/parts.hpp"
#include "loom/docx/values.hpp"
#include "loom/docx/xml_writer.hpp"
#include "loom/xml/tree.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

constexpr std::string_view kVtNs = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
constexpr std::string_view kBibNs = "http://schemas.openxmlformats.org/officeDocument/2006/bibliography";

constexpr std::array<std::string_view, 22> kVariantTypes = {
    "i1",   "i2",   "i4",   "i8",    "r4",    "r8",  "cy",      "int",    "ui1",     "ui2",     "ui4",
    "ui8",  "bstr", "uint", "bool",  "date",  "lpstr", "error", "clsid",  "lpwstr",  "decimal", "filetime"};

bool is_variant_type(std::string_view kind) {
  return std::find(kVariantTypes.begin(), kVariantTypes.end(), kind) != kVariantTypes.end();
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::vector<std::string_view> split_words(std::string_view text) { return loom::split_runs(text, is_space); }

std::vector<std::string_view> split_at(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

void text_element(std::string& out, std::string_view name, std::string_view text) {
  xml_push_start_tag(out, name);
  xml_escape(out, text);
  xml_push_end_tag(out, name);
}

std::string_view source_type(std::string_view kind) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {"art", "Art"},
      {"book", "Book"},
      {"case", "Case"},
      {"film", "Film"},
      {"misc", "Misc"},
      {"other", "Misc"},
      {"site", "InternetSite"},
      {"website", "InternetSite"},
      {"internetsite", "InternetSite"},
      {"documentfrominternetsite", "DocumentFromInternetSite"},
      {"report", "Report"},
      {"patent", "Patent"},
      {"thesis", "Thesis"},
      {"chapter", "BookSection"},
      {"booksection", "BookSection"},
      {"article", "JournalArticle"},
      {"journal", "JournalArticle"},
      {"journalarticle", "JournalArticle"},
      {"standard", "Standard"},
      {"interview", "Interview"},
      {"periodical", "ArticleInAPeriodical"},
      {"articleinaperiodical", "ArticleInAPeriodical"},
      {"conference", "ConferenceProceedings"},
      {"proceedings", "ConferenceProceedings"},
      {"conferenceproceedings", "ConferenceProceedings"},
      {"performance", "Performance"},
      {"soundrecording", "SoundRecording"},
      {"electronicsource", "ElectronicSource"}};
  const std::string lower = ascii_lowercase(kind);
  for (const auto& [k, type] : kTypes)
    if (lower == k) return type;
  return "Book";
}

}  // namespace

std::string docx_write_custom_props(const std::vector<wm::CustomProp>& props) {
  std::string out = xml_writer_new();
  xml_push_start_tag(out, "Properties",
                     {{"xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"},
                      {"xmlns:vt", kVtNs}});
  uint32_t pid = 2;
  for (const auto& p : props) {
    if (p.name.empty()) continue;
    const std::string number = int_text(pid++);
    if (p.kind == "raw") {
      // A raw value is written only when it is XML that stands on its own.
      std::string wrapped = "<x xmlns:vt=\"" + std::string(kVtNs) + "\">" + p.value + "</x>";
      if (!xml::xml_parse_document(xml::xml_default_options(), wrapped)) continue;
    }
    XmlAttr attrs[4];
    std::size_t n = 0;
    attrs[n++] = {"fmtid", "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}"};
    attrs[n++] = {"pid", number};
    attrs[n++] = {"name", p.name};
    if (!p.linkTarget.empty()) attrs[n++] = {"linkTarget", p.linkTarget};
    xml_push_start_tag(out, "property", std::span<const XmlAttr>(attrs, n));
    if (p.kind == "raw") {
      out += p.value;
    } else {
      const std::string element = "vt:" + std::string(is_variant_type(p.kind) ? std::string_view(p.kind) : "lpwstr");
      text_element(out, element, p.value);
    }
    xml_push_end_tag(out, "property");
  }
  xml_push_end_tag(out, "Properties");
  return out;
}

std::string docx_source_kind_from_type(std::string_view type) {
  const std::string_view t = docx_trim(type);
  static constexpr std::pair<std::string_view, std::string_view> kKinds[] = {
      {"", "book"},
      {"Book", "book"},
      {"book", "book"},
      {"Case", "case"},
      {"case", "case"},
      {"Film", "film"},
      {"film", "film"},
      {"Misc", "other"},
      {"misc", "other"},
      {"Report", "report"},
      {"report", "report"},
      {"Patent", "patent"},
      {"patent", "patent"},
      {"Thesis", "thesis"},
      {"thesis", "thesis"},
      {"article", "article"},
      {"website", "website"},
      {"InternetSite", "website"},
      {"internetsite", "website"},
      {"DocumentFromInternetSite", "website"},
      {"documentfrominternetsite", "website"},
      {"JournalArticle", "article"},
      {"journalarticle", "article"},
      {"Standard", "standard"},
      {"standard", "standard"},
      {"Interview", "interview"},
      {"interview", "interview"},
      {"BookSection", "bookSection"},
      {"booksection", "bookSection"},
      {"Performance", "performance"},
      {"performance", "performance"},
      {"SoundRecording", "soundrecording"},
      {"soundrecording", "soundrecording"},
      {"ElectronicSource", "electronicsource"},
      {"electronicsource", "electronicsource"},
      {"ArticleInAPeriodical", "periodical"},
      {"articleinaperiodical", "periodical"},
      {"ConferenceProceedings", "conference"},
      {"conferenceproceedings", "conference"}};
  for (const auto& [type_name, kind] : kKinds)
    if (t == type_name) return std::string(kind);
  return ascii_lowercase(t);
}

void docx_write_name_list(std::string& out, std::string_view persons) {
  out += "<b:NameList>";
  for (std::string_view piece : split_at(persons, ';')) {
    piece = docx_trim(piece);
    if (piece.empty()) continue;
    const auto comma = piece.find(',');
    const std::string_view last = docx_trim(piece.substr(0, comma));
    const std::string_view rest = comma == std::string_view::npos ? std::string_view() : docx_trim(piece.substr(comma + 1));
    out += "<b:Person>";
    text_element(out, "b:Last", last);
    const auto words = split_words(rest);
    if (!words.empty()) text_element(out, "b:First", words[0]);
    if (words.size() > 1) {
      std::string middle;
      for (std::size_t i = 1; i < words.size(); ++i) {
        if (i > 1) middle += ' ';
        middle += words[i];
      }
      text_element(out, "b:Middle", middle);
    }
    out += "</b:Person>";
  }
  out += "</b:NameList>";
}

std::string docx_write_bibliography(const wm::WordDocument& doc) {
  std::string style_name = doc.settings.bibStyle ? std::string(docx_trim(*doc.settings.bibStyle)) : std::string();
  if (style_name.empty()) style_name = "APA";
  std::string file;
  for (char c : style_name)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) file += c;
  if (file.empty()) file = "APA";
  const std::string selected = "\\" + file + ".XSL";
  std::string out = xml_writer_new();
  xml_push_start_tag(out, "b:Sources",
                     {{"SelectedStyle", selected}, {"StyleName", style_name}, {"xmlns:b", kBibNs}, {"xmlns", kBibNs}});
  for (const auto& s : doc.sources) {
    out += "<b:Source>";
    text_element(out, "b:Tag", s.tag);
    text_element(out, "b:SourceType", source_type(s.kind));
    const std::string_view corporate = docx_trim(s.corporate);
    if (!s.author.empty() || !corporate.empty() || !s.editor.empty()) {
      out += "<b:Author>";
      if (!corporate.empty()) {
        out += "<b:Author>";
        text_element(out, "b:Corporate", corporate);
        out += "</b:Author>";
      } else if (!s.author.empty()) {
        out += "<b:Author>";
        docx_write_name_list(out, s.author);
        out += "</b:Author>";
      }
      if (!s.editor.empty()) {
        out += "<b:Editor>";
        docx_write_name_list(out, s.editor);
        out += "</b:Editor>";
      }
      out += "</b:Author>";
    }
    const std::pair<std::string_view, const std::string*> fields[] = {
        {"b:Title", &s.title},     {"b:Year", &s.year},           {"b:Month", &s.month},
        {"b:Day", &s.day},         {"b:City", &s.city},           {"b:Publisher", &s.publisher},
        {"b:JournalName", &s.journal}, {"b:Edition", &s.edition}, {"b:Volume", &s.volume},
        {"b:Issue", &s.issue},     {"b:Pages", &s.pages},         {"b:URL", &s.url}};
    for (const auto& [name, value] : fields)
      if (!value->empty()) text_element(out, name, *value);
    if (!s.accessed.empty()) {
      const std::string_view t = docx_trim(s.accessed);
      if (!t.empty()) {
        std::vector<std::string_view> pieces{t};
        if (t.find('-') != std::string_view::npos) pieces = split_at(t, '-');
        else if (t.find('/') != std::string_view::npos) pieces = split_at(t, '/');
        static constexpr std::string_view kNames[] = {"b:YearAccessed", "b:MonthAccessed", "b:DayAccessed"};
        if (pieces.size() == 2 || pieces.size() == 3) {
          for (std::size_t i = 0; i < pieces.size(); ++i)
            if (const auto v = docx_trim(pieces[i]); !v.empty()) text_element(out, kNames[i], v);
        } else {
          text_element(out, "b:YearAccessed", t);
        }
      }
      text_element(out, "b:Accessed", s.accessed);
    }
    if (!s.doi.empty()) {
      text_element(out, "b:DOI", s.doi);
      text_element(out, "b:StandardNumber", s.doi);
    }
    out += "</b:Source>";
  }
  xml_push_end_tag(out, "b:Sources");
  return out;
}

std::string docx_write_bibliography_item_props() {
  std::string out = xml_writer_new();
  out += "<ds:datastoreItem xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\" "
         "ds:itemID=\"{3315B9A8-2323-4554-B8B2-1234567890AB}\"><ds:schemaRefs><ds:schemaRef ds:uri=\"";
  out += kBibNs;
  out += "\"/></ds:schemaRefs></ds:datastoreItem>";
  return out;
}

}  // namespace loom::docx
