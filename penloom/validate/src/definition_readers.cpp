#include "definition_readers.hpp"

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "xml_events.hpp"

namespace penloom::validate {

namespace {

struct Open {
  Ns ns;
  std::string_view local;
  std::string_view uri;  // valid while the start tag is handled
};

std::string_view local_of(std::string_view qname) {
  const auto colon = qname.find(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

std::optional<std::string> attribute_in(const XmlEventReader& reader, Ns ns, std::string_view local) {
  for (const auto& a : reader.attributes()) {
    const auto colon = a.name.find(':');
    if (colon == std::string_view::npos || a.name.substr(colon + 1) != local) continue;
    const Resolution r = reader.resolve_attribute(a.name);
    if (r.kind != Resolution::Kind::Bound || r.ns != ns) continue;
    std::string out;
    if (!unescape_basic(a.value, out)) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

// Walks a part's elements under the event and depth budgets; `on_start(element, stack, reader)`
// sees every start and empty tag with the open ancestors, `on_end(element)` every closing.
// Returns the outcome and, for a budget stop, which budget.
template <class Start, class End>
ReadOutcome walk(std::string_view text, const ValidationLimits& limits, std::string& budget, bool& unresolved,
                 std::string_view watched, Start&& on_start, End&& on_end) {
  XmlEventReader reader(text);
  XmlEvent event;
  std::string error;
  std::vector<Open> stack;
  std::uint64_t events = 0;
  bool root_seen = false;
  while (true) {
    if (!reader.next(event, error)) return ReadOutcome::DoesNotParse;
    if (event.kind == XmlEventKind::Eof) break;
    if (++events > limits.max_xml_events) {
      budget = "event";
      return ReadOutcome::BudgetStop;
    }
    switch (event.kind) {
      case XmlEventKind::Start:
      case XmlEventKind::Empty: {
        if (stack.empty()) {
          if (root_seen) return ReadOutcome::DoesNotParse;
          root_seen = true;
        }
        if (event.kind == XmlEventKind::Start && stack.size() >= limits.max_xml_depth) {
          budget = "depth";
          return ReadOutcome::BudgetStop;
        }
        if (reader.attribute_error()) return ReadOutcome::DoesNotParse;
        const Resolution r = reader.resolve_element(event.name);
        const Open element{r.kind == Resolution::Kind::Bound ? r.ns : Ns::Other, local_of(event.name),
                           r.kind == Resolution::Kind::Bound ? r.uri : std::string_view()};
        if (r.kind == Resolution::Kind::UnknownPrefix && element.local == watched) unresolved = true;
        on_start(element, stack, reader);
        if (event.kind == XmlEventKind::Start) stack.push_back(element);
        else on_end(element);
        break;
      }
      case XmlEventKind::End:
        if (!stack.empty()) {
          on_end(stack.back());
          stack.pop_back();
        }
        break;
      case XmlEventKind::Text:
        if (stack.empty() && event.text.find_first_not_of(" \t\r\n") != std::string_view::npos) {
          return ReadOutcome::DoesNotParse;
        }
        break;
      case XmlEventKind::Reference: {
        const std::string_view n = event.name;
        if (!(n.starts_with("#") || n == "lt" || n == "gt" || n == "amp" || n == "apos" || n == "quot")) {
          return ReadOutcome::DoesNotParse;
        }
        break;
      }
      default: break;
    }
  }
  if (!stack.empty() || !root_seen) return ReadOutcome::DoesNotParse;
  return ReadOutcome::Read;
}

}  // namespace

StyleRead read_style_definitions(std::string_view part, std::string_view text, const ValidationLimits& limits) {
  StyleRead out;
  bool in_style = false;
  StyleDefinition current;
  out.outcome = walk(
      text, limits, out.budget, out.unresolved, "style",
      [&](const Open& e, const std::vector<Open>&, const XmlEventReader& reader) {
        if (e.ns != Ns::W) return;
        if (e.local == "style") {
          ++out.counted;
          in_style = true;
          current = {attribute_in(reader, Ns::W, "styleId"), std::nullopt, attribute_in(reader, Ns::W, "type")};
        } else if (in_style && e.local == "name" && !current.name) {
          current.name = attribute_in(reader, Ns::W, "val");
        } else if (in_style && e.local == "numId") {
          if (auto v = attribute_in(reader, Ns::W, "val")) {
            if (out.numbering_refs.size() < limits.max_facts) out.numbering_refs.push_back(decimal_fact(*v, part));
            else out.entry_budget = true;
          }
        }
      },
      [&](const Open& e) {
        if (e.ns != Ns::W || e.local != "style" || !in_style) return;
        in_style = false;
        if (out.styles.size() < limits.max_facts) out.styles.push_back(std::move(current));
        else out.entry_budget = true;
      });
  return out;
}

NumberingRead read_numbering_definitions(std::string_view part, std::string_view text, const ValidationLimits& limits) {
  NumberingRead out;
  std::optional<NumDefinition> current;
  out.outcome = walk(
      text, limits, out.budget, out.unresolved, "num",
      [&](const Open& e, const std::vector<Open>& stack, const XmlEventReader& reader) {
        if (e.ns != Ns::W) return;
        if (e.local == "num") {
          if (auto id = attribute_in(reader, Ns::W, "numId")) current = NumDefinition{decimal_fact(*id, part), std::nullopt};
          else current.reset();
        } else if (e.local == "abstractNum") {
          if (auto id = attribute_in(reader, Ns::W, "abstractNumId")) {
            if (out.abstract_nums.size() < limits.max_facts) out.abstract_nums.push_back(decimal_fact(*id, part));
            else out.entry_budget = true;
          }
        } else if (e.local == "abstractNumId" && current && !stack.empty() && stack.back().local == "num") {
          if (auto v = attribute_in(reader, Ns::W, "val")) current->abstract_id = decimal_fact(*v, part);
        }
      },
      [&](const Open& e) {
        if (e.ns != Ns::W || e.local != "num" || !current) return;
        if (out.nums.size() < limits.max_facts) out.nums.push_back(std::move(*current));
        else out.entry_budget = true;
        current.reset();
      });
  return out;
}

NameRead read_names(std::string_view text, const ValidationLimits& limits, NameMode mode) {
  NameRead out;
  bool unresolved = false;
  const bool fonts = mode == NameMode::Fonts;
  out.outcome = walk(
      text, limits, out.budget, unresolved, fonts ? "font" : "property",
      [&](const Open& e, const std::vector<Open>&, const XmlEventReader& reader) {
        if (fonts ? (e.ns != Ns::W || e.local != "font") : (e.ns != Ns::CustomProperties || e.local != "property")) return;
        std::optional<std::string> name;
        if (fonts) {
          name = attribute_in(reader, Ns::W, "name");
        } else {
          for (const auto& a : reader.attributes()) {
            if (a.name != "name") continue;
            std::string v;
            if (unescape_basic(a.value, v)) name = std::move(v);
            break;
          }
        }
        if (!name) return;
        if (out.names.size() < limits.max_facts) out.names.push_back(std::move(*name));
        else out.entry_budget = true;
      },
      [](const Open&) {});
  return out;
}

IdFact para_id_fact(std::string_view value, std::string_view part) {
  IdFact f;
  f.kind = 2;
  f.text = std::string(value);
  f.part = std::string(part);
  std::string_view key = value;
  while (key.size() > 1 && key.front() == '0') key.remove_prefix(1);
  f.key = loom::ascii_lowercase(key);
  return f;
}

namespace {

std::optional<std::string> attribute_in_uri(const XmlEventReader& reader, std::string_view uri, std::string_view local) {
  for (const auto& a : reader.attributes()) {
    const auto colon = a.name.find(':');
    if (colon == std::string_view::npos || a.name.substr(colon + 1) != local) continue;
    const Resolution r = reader.resolve_attribute(a.name);
    if (r.kind != Resolution::Kind::Bound || r.uri != uri) continue;
    std::string out;
    if (!unescape_basic(a.value, out)) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

constexpr std::string_view kNsW15 = "http://schemas.microsoft.com/office/word/2012/wordml";
constexpr std::string_view kNsW16Cid = "http://schemas.microsoft.com/office/word/2016/wordml/cid";

CommentLinkRead read_links(std::string_view part, std::string_view text, const ValidationLimits& limits,
                           std::string_view element, std::string_view uri, bool parents) {
  CommentLinkRead out;
  bool unresolved = false;
  out.outcome = walk(
      text, limits, out.budget, unresolved, element,
      [&](const Open& e, const std::vector<Open>&, const XmlEventReader& reader) {
        if (e.local != element) return;
        auto id = attribute_in_uri(reader, uri, "paraId");
        if (!id) return;
        CommentLinkEntry entry{para_id_fact(*id, part), std::nullopt};
        if (parents) {
          if (auto parent = attribute_in_uri(reader, uri, "paraIdParent")) entry.parent = para_id_fact(*parent, part);
        }
        if (out.entries.size() < limits.max_facts) out.entries.push_back(std::move(entry));
        else out.entry_budget = true;
      },
      [](const Open&) {});
  return out;
}

}  // namespace

ValueRead read_attribute_values(std::string_view text, const ValidationLimits& limits, std::string_view element_uri,
                                std::string_view element, std::string_view attribute) {
  ValueRead out;
  out.outcome = walk(
      text, limits, out.budget, out.unresolved, element,
      [&](const Open& e, const std::vector<Open>&, const XmlEventReader& reader) {
        if (e.local != element || e.uri != element_uri) return;
        auto value = attribute_in_uri(reader, element_uri, attribute);
        if (!value) return;
        if (out.values.size() < limits.max_facts) out.values.push_back(std::move(*value));
        else out.entry_budget = true;
      },
      [](const Open&) {});
  return out;
}

CommentLinkRead read_comment_ex_entries(std::string_view part, std::string_view text, const ValidationLimits& limits) {
  return read_links(part, text, limits, "commentEx", kNsW15, true);
}

CommentLinkRead read_comment_ids(std::string_view part, std::string_view text, const ValidationLimits& limits) {
  return read_links(part, text, limits, "commentId", kNsW16Cid, false);
}

std::string fold_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c));
      ++i;
      continue;
    }
    char32_t cp = loom::utf8::decode(text, i);
    if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) || (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) ||
        (cp >= 0x410 && cp <= 0x42F)) {
      cp += 0x20;
    } else if (cp >= 0x400 && cp <= 0x40F) {
      cp += 0x50;
    } else if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x138 && cp != 0x149 && cp != 0x17F) {
      // Latin Extended-A pairs capitals with the next code point, on even code points up to
      // U+0137 and from U+014A, on odd ones in between.
      const bool even_block = cp < 0x139 || cp >= 0x14A;
      if (even_block ? cp % 2 == 0 : cp % 2 == 1) cp += 1;
    }
    loom::utf8::append(out, cp);
  }
  return out;
}

std::string_view trim_white_space(std::string_view text) {
  auto space_at_front = [&](std::size_t& len) {
    if (text.empty()) return false;
    const auto c = static_cast<unsigned char>(text.front());
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return len = 1, true;
    std::size_t i = 0;
    const char32_t cp = loom::utf8::decode(text, i);
    len = i;
    return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
           cp == 0x202F || cp == 0x205F || cp == 0x3000;
  };
  std::size_t len = 0;
  while (space_at_front(len)) text.remove_prefix(len);
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::string_view last = text.substr(start);
    std::size_t i = 0;
    const char32_t cp = loom::utf8::decode(last, i);
    const bool space = cp == ' ' || (cp >= 0x09 && cp <= 0x0D) || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
                       (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
                       cp == 0x3000;
    if (!space) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

}  // namespace penloom::validate
