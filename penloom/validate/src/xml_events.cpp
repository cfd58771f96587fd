#include "xml_events.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "loom/base/utf8.hpp"
#include "names.hpp"

namespace penloom::validate {

namespace {

constexpr std::uint32_t kMaxLevel = 65535;
constexpr std::size_t kMaxDeclarationsPerTag = 256;
// Tags with more attributes than this find duplicates through a hash set: a root with a hundred
// thousand attributes is checked in linear time, while ordinary tags allocate nothing.
constexpr std::size_t kLinearDuplicateScan = 16;

std::size_t find_from(std::string_view s, std::size_t from, std::string_view what) {
  return from > s.size() ? std::string_view::npos : s.find(what, from);
}

bool name_char_ok(char c) { return !is_xml_space(c) && c != '<' && c != '>' && c != '&' && c != '=' && c != '/'; }

}  // namespace

std::optional<std::string> parse_attributes(std::string_view text, std::vector<RawAttribute>& out,
                                            bool check_duplicates) {
  out.clear();
  std::unordered_set<std::string_view> seen;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (true) {
    const std::size_t before = i;
    while (i < n && is_xml_space(text[i])) ++i;
    if (i >= n) break;
    if (i == before && !out.empty()) return "attributes are not separated by whitespace";
    const std::size_t name_start = i;
    while (i < n && name_char_ok(text[i]) && text[i] != '"' && text[i] != '\'') ++i;
    if (i == name_start) return "an attribute has no name";
    const std::string_view name = text.substr(name_start, i - name_start);
    while (i < n && is_xml_space(text[i])) ++i;
    if (i >= n || text[i] != '=') return "attribute " + std::string(name) + " has no value";
    ++i;
    while (i < n && is_xml_space(text[i])) ++i;
    if (i >= n || (text[i] != '"' && text[i] != '\'')) return "the value of attribute " + std::string(name) + " is not quoted";
    const char quote = text[i++];
    const std::size_t value_start = i;
    const std::size_t close = text.find(quote, i);
    if (close == std::string_view::npos) return "the value of attribute " + std::string(name) + " is not closed";
    const std::string_view value = text.substr(value_start, close - value_start);
    if (value.find('<') != std::string_view::npos) return "the value of attribute " + std::string(name) + " holds '<'";
    if (check_duplicates) {
      if (out.size() < kLinearDuplicateScan) {
        for (const auto& a : out) {
          if (a.name == name) return "duplicate attribute " + std::string(name);
        }
      } else {
        if (seen.empty()) {
          // Sized once for every attribute the tag can hold, so the set never rehashes.
          seen.reserve(static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), '=')) +
                       out.size() + 1);
          for (const auto& a : out) seen.insert(a.name);
        }
        if (!seen.insert(name).second) return "duplicate attribute " + std::string(name);
      }
    }
    out.push_back({name, value});
    i = close + 1;
  }
  return std::nullopt;
}

bool unescape_basic(std::string_view raw, std::string& out) {
  out.clear();
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::size_t amp = raw.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(raw.substr(i));
      break;
    }
    out.append(raw.substr(i, amp - i));
    const std::size_t semi = raw.find(';', amp + 1);
    if (semi == std::string_view::npos) return false;
    const std::string_view name = raw.substr(amp + 1, semi - amp - 1);
    if (name == "lt") out.push_back('<');
    else if (name == "gt") out.push_back('>');
    else if (name == "amp") out.push_back('&');
    else if (name == "apos") out.push_back('\'');
    else if (name == "quot") out.push_back('"');
    else if (name.size() >= 2 && name[0] == '#') {
      std::uint32_t value = 0;
      std::size_t j = 1;
      int base = 10;
      if (name[1] == 'x') {
        base = 16;
        j = 2;
      }
      if (j >= name.size()) return false;
      for (; j < name.size(); ++j) {
        const char c = name[j];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        if (value > 0x10FFFF) return false;
        value = value * base + digit;
      }
      if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
      loom::utf8::append(out, static_cast<char32_t>(value));
    } else {
      return false;
    }
    i = semi + 1;
  }
  return true;
}

Ns namespace_id(std::string_view uri) noexcept {
  static constexpr std::pair<std::string_view, Ns> kKnown[] = {
      {kNsW, Ns::W},
      {kNsWStrict, Ns::WStrict},
      {kNsMath, Ns::Math},
      {kNsA, Ns::A},
      {kNsAStrict, Ns::AStrict},
      {kNsR, Ns::R},
      {kNsRStrict, Ns::RStrict},
      {kNsMc, Ns::Mc},
      {kNsW14, Ns::W14},
      {kNsVmlOffice, Ns::VmlOffice},
      {kNsVml, Ns::Vml},
      {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", Ns::WpDrawing},
      {kNsContentTypes, Ns::ContentTypes},
      {kNsPackageRels, Ns::PackageRels},
      {"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties", Ns::CustomProperties},
  };
  for (const auto& [name, id] : kKnown) {
    if (name == uri) return id;
  }
  return Ns::Other;
}

XmlEventReader::XmlEventReader(std::string_view text) : text_(text) {
  bindings_.reserve(64);
  bindings_.push_back({"xml", std::string(kNsXml), 0, Ns::Other});
  bindings_.push_back({"xmlns", std::string(kNsXmlns), 0, Ns::Other});
}

bool XmlEventReader::fail(std::string& error, std::string message) {
  error = std::move(message);
  pos_ = text_.size();
  return false;
}

void XmlEventReader::pop_scope() {
  if (level_ > 0) --level_;
  while (!bindings_.empty() && bindings_.back().level > level_) {
    bindings_.pop_back();
    cache_valid_ = false;
  }
}

const XmlEventReader::Binding* XmlEventReader::find_binding(std::string_view prefix) const {
  if (cache_valid_ && cached_prefix_ == prefix) return cached_binding_;
  const Binding* found = nullptr;
  for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
    if (it->prefix == prefix) {
      found = &*it;
      break;
    }
  }
  cache_valid_ = true;
  cached_binding_ = found;
  cached_prefix_ = found ? std::string_view(found->prefix) : std::string_view();
  if (!found) cache_valid_ = false;
  return found;
}

std::optional<std::string_view> XmlEventReader::lookup(std::string_view prefix) const {
  if (const Binding* b = find_binding(prefix)) return std::string_view(b->uri);
  return std::nullopt;
}

Resolution XmlEventReader::resolve_element(std::string_view qname) const {
  const auto colon = qname.find(':');
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
  const Binding* bound = find_binding(prefix);
  Resolution r;
  if (!bound) {
    if (colon != std::string_view::npos) {
      r.kind = Resolution::Kind::UnknownPrefix;
      r.prefix = prefix;
    }
    return r;
  }
  if (bound->uri.empty()) return r;
  if (bound->uri == kUnresolvedNamespace) {
    r.kind = Resolution::Kind::UnknownPrefix;
    return r;
  }
  r.kind = Resolution::Kind::Bound;
  r.uri = bound->uri;
  r.ns = bound->ns;
  return r;
}

Resolution XmlEventReader::resolve_attribute(std::string_view qname) const {
  const auto colon = qname.find(':');
  if (colon == std::string_view::npos) return {};
  return resolve_element(qname);
}

bool XmlEventReader::declare(std::string& error) {
  std::size_t declarations = 0;
  for (const auto& a : attributes_) {
    std::string_view prefix;
    if (a.name == "xmlns") {
      prefix = {};
    } else if (a.name.starts_with("xmlns:")) {
      prefix = a.name.substr(6);
    } else {
      continue;
    }
    if (++declarations > kMaxDeclarationsPerTag) {
      return fail(error, "more than " + std::to_string(kMaxDeclarationsPerTag) + " namespace declarations on one tag");
    }
    std::string uri;
    const bool is_default = a.name == "xmlns";
    if (!unescape_basic(a.value, uri)) uri = is_default ? std::string(kUnresolvedNamespace) : std::string();
    if (prefix == "xml") {
      if (uri != kNsXml) return fail(error, "the prefix xml cannot be bound to another namespace");
      continue;
    }
    if (prefix == "xmlns") return fail(error, "the prefix xmlns cannot be declared");
    if (!is_default && (uri == kNsXml || uri == kNsXmlns)) {
      return fail(error, "a reserved namespace cannot be bound to the prefix " + std::string(prefix));
    }
    const Ns ns = namespace_id(uri);
    bindings_.push_back({std::string(prefix), std::move(uri), level_, ns});
    cache_valid_ = false;
  }
  return true;
}

bool XmlEventReader::next(XmlEvent& event, std::string& error) {
  if (pending_pop_) {
    pending_pop_ = false;
    pop_scope();
  }
  event.name = {};
  event.text = {};
  event.position = pos_;
  if (pos_ >= text_.size()) {
    event.kind = XmlEventKind::Eof;
    return true;
  }
  const char c = text_[pos_];
  if (c == '<') return read_markup(event, error);
  if (c == '&') {
    std::size_t i = pos_ + 1;
    while (i < text_.size() && text_[i] != ';' && text_[i] != '<' && text_[i] != '&' && !is_xml_space(text_[i])) ++i;
    if (i >= text_.size() || text_[i] != ';' || i == pos_ + 1) return fail(error, "a lone '&' in text");
    event.kind = XmlEventKind::Reference;
    event.name = text_.substr(pos_ + 1, i - pos_ - 1);
    pos_ = i + 1;
    return true;
  }
  // A run of text up to the next markup or reference.
  const char* base = text_.data();
  const char* end = base + text_.size();
  const char* lt = static_cast<const char*>(std::memchr(base + pos_, '<', end - (base + pos_)));
  const char* stop = lt ? lt : end;
  const char* amp = static_cast<const char*>(std::memchr(base + pos_, '&', stop - (base + pos_)));
  if (amp) stop = amp;
  event.kind = XmlEventKind::Text;
  event.text = text_.substr(pos_, static_cast<std::size_t>(stop - (base + pos_)));
  pos_ = static_cast<std::size_t>(stop - base);
  return true;
}

bool XmlEventReader::read_markup(XmlEvent& event, std::string& error) {
  const std::string_view rest = text_.substr(pos_);
  const char second = rest.size() > 1 ? rest[1] : '\0';
  if (second != '?' && second != '!' && second != '/') goto start_tag;
  if (second == '?') {
    const std::size_t close = find_from(text_, pos_ + 2, "?>");
    if (close == std::string_view::npos) return fail(error, "unclosed processing instruction");
    const std::string_view body = text_.substr(pos_ + 2, close - pos_ - 2);
    std::size_t t = 0;
    while (t < body.size() && !is_xml_space(body[t])) ++t;
    event.name = body.substr(0, t);
    event.text = body.substr(t);
    event.kind = event.name == "xml" ? XmlEventKind::Declaration : XmlEventKind::ProcessingInstruction;
    if (event.name.empty()) return fail(error, "a processing instruction has no target");
    pos_ = close + 2;
    return true;
  }
  if (rest.starts_with("<!--")) {
    const std::size_t close = find_from(text_, pos_ + 4, "-->");
    if (close == std::string_view::npos) return fail(error, "unclosed comment");
    event.kind = XmlEventKind::Comment;
    event.text = text_.substr(pos_ + 4, close - pos_ - 4);
    pos_ = close + 3;
    return true;
  }
  if (rest.starts_with("<![CDATA[")) {
    const std::size_t close = find_from(text_, pos_ + 9, "]]>");
    if (close == std::string_view::npos) return fail(error, "unclosed CDATA section");
    event.kind = XmlEventKind::CData;
    event.text = text_.substr(pos_ + 9, close - pos_ - 9);
    pos_ = close + 3;
    return true;
  }
  if (rest.size() >= 9 && rest.starts_with("<!") && loom::ascii_iequals(rest.substr(2, 7), "DOCTYPE")) {
    // The declaration ends at the first ">" outside quoted literals, the internal subset and
    // comments inside it.
    std::size_t i = pos_ + 9;
    int depth = 0;
    char quote = 0;
    while (i < text_.size()) {
      const char ch = text_[i];
      if (quote) {
        if (ch == quote) quote = 0;
        ++i;
      } else if (ch == '"' || ch == '\'') {
        quote = ch;
        ++i;
      } else if (ch == '[') {
        ++depth;
        ++i;
      } else if (ch == ']') {
        if (depth > 0) --depth;
        ++i;
      } else if (depth > 0 && text_.compare(i, 4, "<!--") == 0) {
        const std::size_t close = find_from(text_, i + 4, "-->");
        if (close == std::string_view::npos) break;
        i = close + 3;
      } else if (ch == '>' && depth == 0) {
        break;
      } else {
        ++i;
      }
    }
    if (i >= text_.size()) return fail(error, "unclosed DOCTYPE declaration");
    event.kind = XmlEventKind::Doctype;
    event.text = text_.substr(pos_ + 9, i - pos_ - 9);
    pos_ = i + 1;
    return true;
  }
  if (rest.starts_with("<!")) return fail(error, "unknown markup declaration");
  if (second == '/') {
    const std::size_t close = text_.find('>', pos_ + 2);
    if (close == std::string_view::npos) return fail(error, "unclosed end tag");
    std::string_view name = text_.substr(pos_ + 2, close - pos_ - 2);
    while (!name.empty() && is_xml_space(name.back())) name.remove_suffix(1);
    if (open_.empty()) return fail(error, "end tag </" + std::string(name) + "> without a start tag");
    if (open_.back() != name) {
      return fail(error, "end tag </" + std::string(name) + "> does not match start tag <" + std::string(open_.back()) + ">");
    }
    open_.pop_back();
    event.kind = XmlEventKind::End;
    event.name = name;
    pos_ = close + 1;
    pending_pop_ = true;
    return true;
  }
start_tag:
  // A start or empty-element tag: it ends at the first ">" outside quoted values.
  std::size_t i = pos_ + 1;
  char quote = 0;
  while (i < text_.size()) {
    const char ch = text_[i];
    if (quote) {
      if (ch == quote) quote = 0;
    } else if (ch == '"' || ch == '\'') {
      quote = ch;
    } else if (ch == '>') {
      break;
    }
    ++i;
  }
  if (i >= text_.size()) return fail(error, "unclosed start tag");
  std::string_view body = text_.substr(pos_ + 1, i - pos_ - 1);
  bool empty = false;
  if (!body.empty() && body.back() == '/') {
    empty = true;
    body.remove_suffix(1);
  }
  std::size_t n = 0;
  while (n < body.size() && !is_xml_space(body[n])) ++n;
  event.name = body.substr(0, n);
  event.text = body.substr(n);
  if (event.name.empty()) return fail(error, "a tag has no name");
  if (level_ >= kMaxLevel) return fail(error, "XML namespace nesting overflow");
  ++level_;
  attribute_error_ = parse_attributes(event.text, attributes_, false);
  if (!declare(error)) return false;
  event.kind = empty ? XmlEventKind::Empty : XmlEventKind::Start;
  if (empty) pending_pop_ = true;
  else open_.push_back(event.name);
  pos_ = i + 1;
  return true;
}

}  // namespace penloom::validate
