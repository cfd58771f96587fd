#include "text_decoding.hpp"

#include <algorithm>

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "names.hpp"
#include "xml_events.hpp"

namespace penloom::validate {

namespace {

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string_view trim_left(std::string_view s) {
  while (!s.empty() && is_xml_space(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view trim(std::string_view s) {
  s = trim_left(s);
  while (!s.empty() && is_xml_space(s.back())) s.remove_suffix(1);
  return s;
}

struct NoDeclaration {};
using DeclaredEncoding = std::variant<NoDeclaration, UnterminatedDeclaration, std::string>;

DeclaredEncoding read_declared_encoding(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, std::min(bytes.size(), kDeclarationScanBound));
  const std::size_t close = head.find("?>");
  if (close == std::string_view::npos) {
    if (bytes.size() > kDeclarationScanBound && head.find("<?xml") != std::string_view::npos) {
      return UnterminatedDeclaration{};
    }
    return NoDeclaration{};
  }
  const std::string decl_text = loom::utf8::to_valid(head.substr(0, close));
  std::string_view decl = trim_left(decl_text);
  if (!decl.starts_with("<?xml")) return NoDeclaration{};
  const std::size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return NoDeclaration{};
  std::string_view rest = trim_left(decl.substr(at + 8));
  if (rest.empty() || rest.front() != '=') return NoDeclaration{};
  rest = trim_left(rest.substr(1));
  if (rest.empty() || (rest.front() != '"' && rest.front() != '\'')) return NoDeclaration{};
  const char quote = rest.front();
  const std::size_t end = rest.find(quote, 1);
  if (end == std::string_view::npos) return NoDeclaration{};
  return std::string(rest.substr(1, end - 1));
}

enum class Encoding { Utf8, Utf16Le, Utf16Be, Unsupported, Unterminated };

struct Detected {
  Encoding encoding = Encoding::Utf8;
  std::string name;  // Unsupported: trimmed, lower case
  std::string_view content;
};

Detected detect_encoding(std::string_view bytes) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return {Encoding::Utf8, {}, bytes.substr(3)};
  if (bytes.size() >= 2) {
    if (at(0) == 0xFF && at(1) == 0xFE) return {Encoding::Utf16Le, {}, bytes.substr(2)};
    if (at(0) == 0xFE && at(1) == 0xFF) return {Encoding::Utf16Be, {}, bytes.substr(2)};
    if (at(0) == 0x00 && at(1) == 0x3C) return {Encoding::Utf16Be, {}, bytes};
    if (at(0) == 0x3C && at(1) == 0x00) return {Encoding::Utf16Le, {}, bytes};
  }
  const DeclaredEncoding declared = read_declared_encoding(bytes);
  if (std::holds_alternative<NoDeclaration>(declared)) return {Encoding::Utf8, {}, bytes};
  if (std::holds_alternative<UnterminatedDeclaration>(declared)) return {Encoding::Unterminated, {}, bytes};
  const std::string name = loom::ascii_lowercase(trim(std::get<std::string>(declared)));
  if (name == "utf8" || name == "utf-8") return {Encoding::Utf8, {}, bytes};
  if (name == "utf-16" || name == "utf-16be") return {Encoding::Utf16Be, {}, bytes};
  if (name == "utf-16le") return {Encoding::Utf16Le, {}, bytes};
  return {Encoding::Unsupported, name, bytes};
}

// Decodes UTF-16; with `lossy` an odd trailing byte is dropped and unpaired surrogates become
// U+FFFD, otherwise both are errors.
std::variant<std::string, std::string_view> decode_utf16(std::string_view bytes, bool little_endian, bool lossy) {
  if (bytes.size() % 2 != 0) {
    if (!lossy) return std::string_view("a UTF-16 part ends with a truncated unit");
    bytes.remove_suffix(1);
  }
  std::string out;
  out.reserve(bytes.size() / 2 + bytes.size() / 8);
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t i) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return little_endian ? (a | (b << 8)) : ((a << 8) | b);
  };
  for (std::size_t i = 0; i < units; ++i) {
    std::uint32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      const std::uint32_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        loom::utf8::append(out, static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
        ++i;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) {
      if (!lossy) return std::string_view("a UTF-16 part contains an unpaired surrogate");
      u = 0xFFFD;
    }
    loom::utf8::append(out, static_cast<char32_t>(u));
  }
  return out;
}

// A literal from a quote to the next equal quote: (content, remainder).
std::optional<std::pair<std::string_view, std::string_view>> parse_quoted_literal(std::string_view s) {
  if (s.empty() || (s.front() != '"' && s.front() != '\'')) return std::nullopt;
  const std::size_t end = s.find(s.front(), 1);
  if (end == std::string_view::npos) return std::nullopt;
  return std::make_pair(s.substr(1, end - 1), s.substr(end + 1));
}

// The next ">" at or after `from` outside quoted literals.
std::size_t find_close_outside_quotes(std::string_view s, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

enum class SubsetDecl { Entity, Attlist, Other };

// Walks an internal subset: calls `on_decl` with each "<!...>" declaration's text (without "<!"
// and ">"); comments and processing instructions are passed over. False when the walk stopped
// early (or `on_decl` refused).
template <class F>
bool walk_subset(std::string_view subset, F&& on_decl) {
  std::size_t i = 0;
  while (i < subset.size()) {
    if (is_xml_space(subset[i])) {
      ++i;
      continue;
    }
    const std::string_view rest = subset.substr(i);
    if (rest.starts_with("<!--")) {
      const std::size_t close = subset.find("-->", i + 4);
      if (close == std::string_view::npos) return false;
      i = close + 3;
    } else if (rest.starts_with("<?")) {
      const std::size_t close = subset.find("?>", i + 2);
      if (close == std::string_view::npos) return false;
      i = close + 2;
    } else if (rest.starts_with("<!")) {
      const std::size_t close = find_close_outside_quotes(subset, i + 2);
      if (close == std::string_view::npos) return false;
      if (!on_decl(subset.substr(i + 2, close - i - 2))) return false;
      i = close + 1;
    } else {
      return false;
    }
  }
  return true;
}

// The position of the first "[" outside quoted literals; npos when none; nullopt when the text
// ends inside a literal.
std::optional<std::size_t> find_subset_open(std::string_view s) {
  char quote = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      return i;
    }
  }
  if (quote) return std::nullopt;
  return std::string_view::npos;
}

bool keyword_then_space(std::string_view decl, std::string_view keyword, std::string_view& body) {
  if (!decl.starts_with(keyword) || decl.size() <= keyword.size() || !is_xml_space(decl[keyword.size()])) return false;
  body = decl.substr(keyword.size() + 1);
  return true;
}

bool add_saturating(std::uint64_t& counter, std::uint64_t n, std::uint64_t limit) {
  counter = counter + n < counter ? UINT64_MAX : counter + n;
  return counter <= limit;
}

bool is_predefined(std::string_view name) {
  return name == "lt" || name == "gt" || name == "amp" || name == "apos" || name == "quot";
}

bool expand_entity_text(std::string_view text, const DoctypeEntities& table, int depth, std::uint64_t limit,
                        std::uint64_t& counter, std::string& out) {
  if (depth >= kMaxExpansionDepth) return false;
  std::size_t i = 0;
  auto emit = [&](std::string_view piece) {
    out.append(piece);
    return add_saturating(counter, piece.size(), limit);
  };
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    if (rest.front() == '<') {
      std::string_view terminator;
      std::size_t skip = 0;
      if (rest.starts_with("<!--")) terminator = "-->", skip = 4;
      else if (rest.starts_with("<![CDATA[")) terminator = "]]>", skip = 9;
      else if (rest.starts_with("<?")) terminator = "?>", skip = 2;
      if (!terminator.empty()) {
        const std::size_t close = rest.find(terminator, skip);
        if (close == std::string_view::npos) return false;
        if (!emit(rest.substr(0, close + terminator.size()))) return false;
        i += close + terminator.size();
        continue;
      }
      // A tag: references inside quoted values must be predefined or character references.
      char quote = 0;
      std::size_t j = 1;
      for (; j < rest.size(); ++j) {
        const char c = rest[j];
        if (quote) {
          if (c == quote) {
            quote = 0;
          } else if (c == '&') {
            const std::size_t semi = rest.find(';', j + 1);
            if (semi == std::string_view::npos) return false;
            const std::string_view name = rest.substr(j + 1, semi - j - 1);
            if (!(name.starts_with("#") || is_predefined(name))) return false;
          }
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      if (j >= rest.size()) return false;
      if (!emit(rest.substr(0, j + 1))) return false;
      i += j + 1;
    } else if (rest.front() == '&') {
      const std::size_t semi = rest.find(';', 1);
      if (semi == std::string_view::npos) return false;
      const std::string_view name = rest.substr(1, semi - 1);
      if (name.starts_with("#") || is_predefined(name)) {
        if (!emit(rest.substr(0, semi + 1))) return false;
      } else {
        const auto found = table.entities.find(std::string(name));
        if (found == table.entities.end()) return false;
        const std::string& replacement = found->second;
        if (replacement.find('%') != std::string::npos || replacement.find("&#") != std::string::npos) return false;
        if (!add_saturating(counter, semi + 1, limit) || !add_saturating(counter, replacement.size(), limit)) {
          return false;
        }
        if (!expand_entity_text(replacement, table, depth + 1, limit, counter, out)) return false;
      }
      i += semi + 1;
    } else {
      std::size_t j = rest.find_first_of("&<");
      if (j == std::string_view::npos) j = rest.size();
      if (!emit(rest.substr(0, j))) return false;
      i += j;
    }
  }
  return true;
}

}  // namespace

DecodedPart decode_xml_part(std::span<const std::uint8_t> bytes) {
  DecodedPartInPlace decoded = decode_xml_part_in_place(bytes);
  if (auto* span = std::get_if<TextSpan>(&decoded)) {
    return DecodedText{std::string(as_text(bytes).substr(span->offset, span->length))};
  }
  if (auto* text = std::get_if<DecodedText>(&decoded)) return std::move(*text);
  if (auto* error = std::get_if<DecodeError>(&decoded)) return std::move(*error);
  if (auto* unsupported = std::get_if<UnsupportedEncoding>(&decoded)) return std::move(*unsupported);
  return UnterminatedDeclaration{};
}

DecodedPartInPlace decode_xml_part_in_place(std::span<const std::uint8_t> bytes) {
  const Detected detected = detect_encoding(as_text(bytes));
  switch (detected.encoding) {
    case Encoding::Utf8: {
      if (const auto bad = loom::utf8::first_invalid(detected.content)) {
        return DecodeError{"invalid UTF-8: invalid byte sequence at byte " + std::to_string(*bad)};
      }
      return TextSpan{static_cast<std::size_t>(detected.content.data() - as_text(bytes).data()), detected.content.size()};
    }
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
      auto decoded = decode_utf16(detected.content, detected.encoding == Encoding::Utf16Le, false);
      if (auto* error = std::get_if<std::string_view>(&decoded)) return DecodeError{std::string(*error)};
      return DecodedText{std::move(std::get<std::string>(decoded))};
    }
    case Encoding::Unsupported: return UnsupportedEncoding{detected.name};
    case Encoding::Unterminated: return UnterminatedDeclaration{};
  }
  return UnterminatedDeclaration{};
}

std::optional<std::string> decode_xml_part_lossy(std::span<const std::uint8_t> bytes) {
  const Detected detected = detect_encoding(as_text(bytes));
  switch (detected.encoding) {
    case Encoding::Utf8: {
      const auto bad = loom::utf8::first_invalid(detected.content);
      return std::string(detected.content.substr(0, bad.value_or(detected.content.size())));
    }
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
      return std::get<std::string>(decode_utf16(detected.content, detected.encoding == Encoding::Utf16Le, true));
    default: return std::nullopt;
  }
}

bool has_external_keyword(std::string_view text, std::string_view keyword) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const std::size_t end = text.find(c, i + 1);
      if (end == std::string_view::npos) return false;
      i = end + 1;
      continue;
    }
    if (is_xml_space(c)) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && !is_xml_space(text[j]) && text[j] != '"' && text[j] != '\'') ++j;
    if (text.substr(i, j - i) == keyword) return true;
    i = j;
  }
  return false;
}

std::optional<std::pair<std::string, std::string>> parse_general_entity(std::string_view body) {
  body = trim_left(body);
  if (body.empty() || body.front() == '%') return std::nullopt;
  std::size_t n = 0;
  while (n < body.size() && !is_xml_space(body[n])) ++n;
  if (n == 0) return std::nullopt;
  const std::string_view name = body.substr(0, n);
  const auto literal = parse_quoted_literal(trim_left(body.substr(n)));
  if (!literal || !trim(literal->second).empty()) return std::nullopt;
  return std::make_pair(std::string(name), std::string(literal->first));
}

DoctypeEntities read_doctype(std::string_view raw, std::uint64_t entity_limit) {
  const std::string text = loom::utf8::to_valid(raw);
  DoctypeEntities result;
  const auto open = find_subset_open(text);
  if (!open) {
    result.unresolvable = "external DOCTYPE subset";
    return result;
  }
  const std::string_view external = std::string_view(text).substr(0, *open == std::string_view::npos ? text.size() : *open);
  if (has_external_keyword(external, "SYSTEM") || has_external_keyword(external, "PUBLIC")) {
    result.unresolvable = "external DOCTYPE subset";
    return result;
  }
  if (*open == std::string_view::npos) return result;
  const std::size_t close = text.rfind(']');
  if (close == std::string::npos || close < *open) {
    result.unresolvable = "unterminated DOCTYPE internal subset";
    return result;
  }
  const std::string_view subset = std::string_view(text).substr(*open + 1, close - *open - 1);
  const bool complete = walk_subset(subset, [&](std::string_view decl) {
    std::string_view body;
    if (!keyword_then_space(decl, "ENTITY", body)) return false;
    auto entity = parse_general_entity(body);
    if (!entity || result.declared.size() >= entity_limit) return false;
    result.declared.insert(entity->first);
    result.entities.try_emplace(std::move(entity->first), std::move(entity->second));
    return true;
  });
  if (!complete) result.unresolvable = "unresolvable DOCTYPE subset";
  return result;
}

std::optional<std::string> expand_doctype_entities(std::string_view text) {
  XmlEventReader reader(text);
  XmlEvent event;
  std::string error;
  while (true) {
    if (!reader.next(event, error)) return std::nullopt;
    if (event.kind == XmlEventKind::Doctype) break;
    if (event.kind == XmlEventKind::Start || event.kind == XmlEventKind::Empty || event.kind == XmlEventKind::Eof) {
      return std::nullopt;
    }
  }
  const DoctypeEntities table = read_doctype(event.text, kMetadataEntityLimit);
  if (table.unresolvable) return std::nullopt;
  const std::size_t after = event.position + 9 + event.text.size() + 1;
  std::string out(text.substr(0, event.position));
  std::uint64_t counter = out.size();
  const std::uint64_t limit = text.size() > (UINT64_MAX - 8192) / 2 ? UINT64_MAX : 2 * text.size() + 8192;
  if (!expand_entity_text(text.substr(std::min(after, text.size())), table, 0, limit, counter, out)) return std::nullopt;
  return out;
}

DoctypeClass classify_doctype(std::string_view text) {
  XmlEventReader reader(text);
  XmlEvent event;
  std::string error;
  while (true) {
    if (!reader.next(event, error)) return DoctypeClass::None;
    if (event.kind == XmlEventKind::Doctype) break;
    if (event.kind == XmlEventKind::Text || event.kind == XmlEventKind::Comment ||
        event.kind == XmlEventKind::Declaration || event.kind == XmlEventKind::ProcessingInstruction) {
      continue;
    }
    return DoctypeClass::None;
  }
  const std::string_view raw = text.substr(event.position);
  if (!raw.starts_with("<!DOCTYPE") || raw.size() < 10 || !is_xml_space(raw[9])) return DoctypeClass::None;
  const std::string_view content = trim(event.text);
  std::size_t n = 0;
  while (n < content.size() && !is_xml_space(content[n]) && content[n] != '[') ++n;
  if (n == 0) return DoctypeClass::Other;
  const std::string_view rest = trim_left(content.substr(n));
  if (rest.size() >= 2 && rest.front() == '[' && rest.back() == ']') {
    std::optional<DoctypeClass> seen;
    const bool ok = walk_subset(rest.substr(1, rest.size() - 2), [&](std::string_view decl) {
      DoctypeClass kind;
      std::string_view body;
      if (keyword_then_space(decl, "ATTLIST", body) && !trim(body).empty()) kind = DoctypeClass::AttlistOnly;
      else if (keyword_then_space(decl, "ENTITY", body) && parse_general_entity(body)) kind = DoctypeClass::EntitiesOnly;
      else return false;
      if (seen && *seen != kind) return false;
      seen = kind;
      return true;
    });
    return ok && seen ? *seen : DoctypeClass::Other;
  }
  std::string_view body;
  if (keyword_then_space(rest, "SYSTEM", body)) {
    const auto literal = parse_quoted_literal(trim_left(body));
    if (literal && trim(literal->second).empty()) return DoctypeClass::System;
    return DoctypeClass::Other;
  }
  if (keyword_then_space(rest, "PUBLIC", body)) {
    const auto first = parse_quoted_literal(trim_left(body));
    if (!first || first->second.empty() || !is_xml_space(first->second.front())) return DoctypeClass::Other;
    const auto second = parse_quoted_literal(trim_left(first->second));
    if (second && trim(second->second).empty()) return DoctypeClass::Public;
    return DoctypeClass::Other;
  }
  return DoctypeClass::Other;
}

}  // namespace penloom::validate
