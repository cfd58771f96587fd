// Kept glossary parts cleaned of authors, initials, presence information and dates.
#include "loom/docx/glossary_clean.hpp"

#include <utility>
#include <vector>

#include "loom/xml/pull_reader.hpp"

namespace loom::docx {

namespace {

constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kStrictNs = "http://purl.oclc.org/ooxml/wordprocessingml/main";
constexpr std::string_view kW15Ns = "http://schemas.microsoft.com/office/word/2012/wordml";

struct RawAttr {
  std::string_view name, value;  // value as written, without its quotes
};
struct RawTag {
  std::string_view name;
  std::vector<RawAttr> attrs;
  bool empty = false;
};

bool ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A start or empty-element tag as written; the reader has checked that it is well-formed.
std::optional<RawTag> parse_tag(std::string_view raw) {
  if (raw.size() < 3 || raw.front() != '<' || raw.back() != '>') return std::nullopt;
  RawTag tag;
  tag.empty = raw.size() >= 2 && raw[raw.size() - 2] == '/';
  std::size_t i = 1;
  const std::size_t end = raw.size() - (tag.empty ? 2 : 1);
  const std::size_t name_start = i;
  while (i < end && !ws(raw[i])) ++i;
  tag.name = raw.substr(name_start, i - name_start);
  while (true) {
    while (i < end && ws(raw[i])) ++i;
    if (i >= end) break;
    const std::size_t n0 = i;
    while (i < end && raw[i] != '=' && !ws(raw[i])) ++i;
    const std::string_view name = raw.substr(n0, i - n0);
    while (i < end && ws(raw[i])) ++i;
    if (i >= end || raw[i] != '=') return std::nullopt;
    ++i;
    while (i < end && ws(raw[i])) ++i;
    if (i >= end || (raw[i] != '"' && raw[i] != '\'')) return std::nullopt;
    const char quote = raw[i++];
    const std::size_t v0 = i;
    while (i < end && raw[i] != quote) ++i;
    if (i >= end) return std::nullopt;
    tag.attrs.push_back({name, raw.substr(v0, i - v0)});
    ++i;
  }
  return tag;
}

std::pair<std::string_view, std::string_view> split_name(std::string_view q) {
  const auto colon = q.find(':');
  if (colon == std::string_view::npos) return {{}, q};
  return {q.substr(0, colon), q.substr(colon + 1)};
}

using Scope = std::vector<std::pair<std::string_view, std::string_view>>;  // prefix, uri

std::string_view lookup(const std::vector<Scope>& scopes, std::string_view prefix) {
  if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
  for (auto s = scopes.rbegin(); s != scopes.rend(); ++s)
    for (auto b = s->rbegin(); b != s->rend(); ++b)
      if (b->first == prefix) return b->second;
  return {};
}

bool is_main(std::string_view ns) { return ns == kMainNs || ns == kStrictNs; }

}  // namespace

bool docx_kept_part_is_xml(std::string_view name) {
  if (name.ends_with("xml")) return true;
  if (name.size() < 4) return false;
  const std::string_view tail = name.substr(name.size() - 4);
  return tail[0] == '.' && (tail[1] | 0x20) == 'x' && (tail[2] | 0x20) == 'm' && (tail[3] | 0x20) == 'l';
}

std::optional<std::string> docx_clean_kept_xml(std::string_view bytes, bool remove_personal, bool remove_dates) {
  if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
  if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
    return std::nullopt;
  xml::XmlReadOptions options = xml::xml_default_options();
  xml::XmlPullReader reader(options, bytes);
  const std::string_view text = reader.text();
  std::string out;
  out.reserve(text.size() + 3);
  // A byte-order mark the reader consumed is kept.
  if (bytes.starts_with("\xEF\xBB\xBF") && !text.starts_with("\xEF\xBB\xBF")) out += "\xEF\xBB\xBF";
  std::vector<Scope> scopes;
  std::vector<std::string> open;  // names of the elements open, as written
  std::size_t pos = 0;
  std::size_t skip_depth = 0;  // inside a left-out element while non-zero
  xml::XmlEvent event;
  while (true) {
    auto more = reader.next_into(event);
    if (!more) return std::nullopt;
    if (!*more) break;
    const auto start = static_cast<std::size_t>(reader.event_start());
    const auto end = static_cast<std::size_t>(reader.event_end());
    if (end < start || end > text.size()) return std::nullopt;
    // The end of an empty-element tag spans the tag again: nothing more to write.
    const bool repeat = event.kind == xml::XmlEventKind::End && start < pos;
    if (start < pos && !repeat) return std::nullopt;
    if (!repeat) {
      if (skip_depth == 0) out.append(text.substr(pos, start - pos));
      pos = end;
    }
    const std::string_view raw = repeat ? std::string_view() : text.substr(start, end - start);
    if (event.kind == xml::XmlEventKind::Start) {
      const auto tag = parse_tag(raw);
      if (!tag) return std::nullopt;
      Scope scope;
      for (const auto& a : tag->attrs) {
        if (a.name == "xmlns") scope.emplace_back(std::string_view(), a.value);
        else if (a.name.starts_with("xmlns:")) scope.emplace_back(a.name.substr(6), a.value);
      }
      scopes.push_back(std::move(scope));
      open.push_back(std::string(tag->name));
      if (skip_depth != 0) {
        ++skip_depth;
        continue;
      }
      const auto [eprefix, elocal] = split_name(tag->name);
      const std::string_view ens = lookup(scopes, eprefix);
      if (remove_personal && ens == kW15Ns && elocal == "presenceInfo") {
        skip_depth = 1;
        continue;
      }
      out += '<';
      out += tag->name;
      for (const auto& a : tag->attrs) {
        const auto [aprefix, alocal] = split_name(a.name);
        const bool xmlns = a.name == "xmlns" || aprefix == "xmlns";
        const std::string_view ans = xmlns ? std::string_view() : aprefix.empty() ? std::string_view() : lookup(scopes, aprefix);
        const bool main_attr = is_main(ans) || (aprefix.empty() && !xmlns && is_main(ens));
        std::string_view value = a.value;
        if (!xmlns && remove_personal && alocal == "author" && (main_attr || ans == kW15Ns)) value = "Author";
        else if (!xmlns && remove_personal && alocal == "initials" && main_attr) value = "A";
        else if (!xmlns && remove_dates && alocal == "date" && main_attr) continue;
        else if (!xmlns && remove_dates && alocal == "dateUtc") continue;
        out += ' ';
        out += a.name;
        out += "=\"";
        for (char c : value) {
          if (c == '"') out += "&quot;";
          else out += c;
        }
        out += '"';
      }
      out += tag->empty ? "/>" : ">";
    } else if (event.kind == xml::XmlEventKind::End) {
      // End tags must close what they name: the part is refused otherwise.
      if (open.empty() || open.back() != event.name) return std::nullopt;
      open.pop_back();
      scopes.pop_back();
      if (skip_depth != 0) {
        --skip_depth;
        continue;
      }
      out.append(raw);  // empty for the end of an empty-element tag
    } else if (skip_depth == 0) {
      out.append(raw);
    }
  }
  if (skip_depth != 0 || !open.empty()) return std::nullopt;
  out.append(text.substr(std::min(pos, text.size())));
  return out;
}

}  // namespace loom::docx
