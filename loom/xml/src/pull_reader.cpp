// The pull reader: the tokenizer's raw events turned into decoded, checked events.

#include "loom/base/saturating.hpp"
#include "loom/xml/pull_reader.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "loom/base/utf8.hpp"
#include "loom/xml/text.hpp"
#include "tokenizer.hpp"

namespace loom::xml {

namespace {

using detail::AttributeTokenizer;
using detail::Token;
using detail::TokenKind;

constexpr std::int64_t kXmlIdentity = -1;
constexpr std::int64_t kNoNamespace = -2;

// Offset of the first byte that is not ASCII, or the size.
inline __attribute__((always_inline)) std::size_t ascii_prefix(std::string_view s) {
  std::size_t i = 0;
  while (i + 8 <= s.size()) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if (w & 0x8080808080808080ULL) break;
    i += 8;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

inline std::optional<std::size_t> first_bad_utf8(std::string_view s) {
  std::size_t i = ascii_prefix(s);
  if (i == s.size()) return std::nullopt;
  auto bad = utf8::first_invalid(s.substr(i));
  if (!bad) return std::nullopt;
  return i + *bad;
}

// Replaces `out` with `bytes` (which must not point into `out`). Within the capacity this is a
// plain copy, cheaper than the general assign for the many short names and values.
inline void copy_into(std::string& out, std::string_view bytes) {
  if (bytes.size() > out.capacity()) {
    out.assign(bytes);
    return;
  }
  out.resize_and_overwrite(bytes.size(), [bytes](char* p, std::size_t n) {
    const char* q = bytes.data();
    // Names and values are mostly short: two overlapping fixed-size moves each, no call.
    if (n >= 8 && n <= 16) {
      std::uint64_t a, b;
      std::memcpy(&a, q, 8);
      std::memcpy(&b, q + n - 8, 8);
      std::memcpy(p, &a, 8);
      std::memcpy(p + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
      std::uint32_t a, b;
      std::memcpy(&a, q, 4);
      std::memcpy(&b, q + n - 4, 4);
      std::memcpy(p, &a, 4);
      std::memcpy(p + n - 4, &b, 4);
    } else if (n > 0 && n < 4) {
      p[0] = q[0];
      p[n / 2] = q[n / 2];
      p[n - 1] = q[n - 1];
    } else if (n != 0) {
      std::memcpy(p, q, n);  // an empty view may have no data
    }
    return n;
  });
}

// An attribute value of ASCII without references and without white space to replace.
inline bool is_plain_ascii_value(std::string_view value) {
  for (unsigned char c : value)
    if (c == '&' || c < 0x20 || c >= 0x80) return false;
  return true;
}

inline std::string_view local_part(std::string_view name) {
  std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

inline bool is_declaration(std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); }

// Equality of two short texts (prefixes): a byte loop, cheaper than a call for a few bytes.
inline bool same_short(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

using loom::saturating_add;

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
// Binding indices per prefix or per URI, innermost last: lookups stay constant-time however many
// bindings a hostile document keeps in scope.
using BindingIndex = std::unordered_map<std::string, std::vector<std::uint32_t>, TextHash, std::equal_to<>>;

struct RawAttribute {
  std::string_view name;
  std::string_view value;
  const char* error = nullptr;  // a syntax error in place of an attribute
  std::size_t offset = 0;       // of the name, in the text
};

}  // namespace

struct XmlPullReader::State {
  struct Open {
    std::string_view written;  // kept always: it is a slice of the text
    std::string reported;      // kept under Canonical
    std::size_t bindings = 0;  // bindings in scope before this element's declarations
  };
  struct Identity {
    std::int64_t identity = 0;
    int table_index = -2;  // the table entry naming the URI: -2 not looked up yet, -1 none
  };

  XmlReadOptions options;
  XmlInputText input;
  detail::Tokenizer tokenizer;
  std::vector<Open> stack;
  std::vector<XmlNamespaceBinding> bindings;
  std::vector<Identity> identities;
  BindingIndex by_prefix;
  BindingIndex by_uri;
  // Answers of find_binding, valid while the bindings are those of `generation`.
  struct PrefixAnswer {
    std::uint64_t generation = ~std::uint64_t{0};
    std::string prefix;
    std::ptrdiff_t index = -1;
  };
  std::uint64_t binding_generation = 0;
  mutable PrefixAnswer prefix_answers[2];
  mutable unsigned next_prefix_answer = 0;
  // Canonical names formed under `generation`, by written name: a document uses a few dozen
  // names, each thousands of times.
  struct NameAnswer {
    std::uint64_t generation = ~std::uint64_t{0};
    std::string written;
    std::string reported;
    void keep(std::uint64_t g, std::string_view w, std::string_view r) {
      generation = g;
      copy_into(written, w);
      copy_into(reported, r);
    }
  };
  static constexpr std::size_t kNameAnswers = 64;
  static std::size_t answer_slot(std::string_view w) {
    const std::size_t n = w.size();
    if (n == 0) return 0;
    const auto last = static_cast<unsigned char>(w[n - 1]), middle = static_cast<unsigned char>(w[n / 2]);
    return (n * 7 + last * 31 + middle * 131) & (kNameAnswers - 1);
  }
  NameAnswer element_answers[kNameAnswers];
  // Under an element prefix hook the reported name depends on the parent's reported name too:
  // answers are kept per (written name, parent), so a name under several parents keeps one each.
  struct HookedAnswer : NameAnswer {
    std::string parent;
    bool root = false;
  };
  static constexpr std::size_t kHookedAnswers = 256;
  static std::size_t hooked_slot(std::string_view w, std::string_view parent) {
    return (answer_slot(w) * 5 + answer_slot(parent) * 67 + parent.size()) & (kHookedAnswers - 1);
  }
  std::unique_ptr<HookedAnswer[]> hooked_answers;
  NameAnswer attribute_answers[kNameAnswers];
  std::uint64_t event_start = 0;
  std::uint64_t event_end = 0;
  bool report_end_names = true;
  bool end_pending = false;
  bool root_started = false;
  bool track_bindings = false;
  bool check_end = false;
  bool ascii_event = false;  // the tokenizer saw only ASCII in the current event
  // Scratch space reused between events.
  std::vector<RawAttribute> raw;
  std::vector<std::pair<std::string_view, std::size_t>> written_keys;
  std::vector<std::pair<std::pair<std::int64_t, std::string_view>, std::size_t>> expanded_keys;
  std::vector<std::uint8_t> duplicate;  // per raw attribute: 0, 1 as written, 2 expanded
  std::string scratch;
  std::string undefined;

  State(const XmlReadOptions& o, std::string_view bytes)
      : options(o), input(xml_detect_bom(bytes)), tokenizer(input.view(), o.strict) {
    track_bindings = o.name_mode == XmlNameMode::Canonical || o.strict;
    check_end = o.strict || o.check_end_tags;
  }

  std::string_view text() const { return tokenizer.text(); }
  std::uint64_t offset_of(std::string_view slice) const {
    return static_cast<std::uint64_t>(slice.data() - text().data());
  }

  // Offset of the first invalid byte, skipped when the tokenizer saw only ASCII in the event.
  std::optional<std::size_t> bad_utf8(std::string_view bytes) const {
    if (ascii_event) return std::nullopt;
    return first_bad_utf8(bytes);
  }

  // Checked or repaired UTF-8 into `out`.
  Result<void, XmlError> take_utf8(std::string_view bytes, std::string& out) {
    auto bad = bad_utf8(bytes);
    if (!bad) {
      copy_into(out, bytes);
      return {};
    }
    if (options.strict) return fail(XmlError::invalid_utf8(saturating_add(offset_of(bytes), *bad)));
    out = utf8::to_valid(bytes);
    return {};
  }

  // Checked (strict) or repaired text, then line ends normalised.
  Result<void, XmlError> take_text(std::string_view bytes, std::string& out) {
    auto bad = bad_utf8(bytes);
    std::string_view valid = bytes;
    if (bad) {
      if (options.strict) return fail(XmlError::invalid_utf8(saturating_add(offset_of(bytes), *bad)));
      scratch = utf8::to_valid(bytes);
      valid = scratch;
    }
    if (detail::find_byte(valid, '\r', 0) == std::string_view::npos) {
      copy_into(out, valid);
      return {};
    }
    std::string normalized;
    out.assign(xml_normalize_newlines(valid, normalized));
    return {};
  }

  Result<void, XmlError> decode_attribute_value(std::string_view raw_value, std::string& out) {
    // Fast path: nothing to decode, replace or check.
    bool plain = true;
    for (unsigned char c : raw_value) {
      if (c == '&' || c == '\t' || c == '\n' || c == '\r' || (c >= 0x80 && !ascii_event)) {
        plain = false;
        break;
      }
    }
    if (plain) {
      copy_into(out, raw_value);
      return {};
    }
    std::string_view value = raw_value;
    std::string repaired;
    if (auto bad = bad_utf8(raw_value)) {
      if (options.strict) return fail(XmlError::invalid_utf8(saturating_add(offset_of(raw_value), *bad)));
      repaired = utf8::to_valid(raw_value);
      value = repaired;
    }
    if (options.strict) {
      std::size_t amp = value.find('&');
      while (amp != std::string_view::npos) {
        std::size_t semi = value.find(';', amp + 1);
        if (semi == std::string_view::npos || !xml_is_reference_name(value.substr(amp + 1, semi - amp - 1)))
          return fail(XmlError::malformed(event_start, "an ampersand starts no reference"));
        amp = value.find('&', semi + 1);
      }
    }
    out.clear();
    if (!xml_decode_references_into(value, true, options.unknown_entities, out, &undefined))
      return fail(XmlError::undefined_entity(event_start, undefined));
    return {};
  }

  static std::unexpected<XmlError> fail(XmlError e) { return std::unexpected<XmlError>(std::move(e)); }

  // The innermost binding of `prefix`, or -1. Nearly every name of a document uses one or two
  // prefixes, and bindings change only where an element declares some: the last two answers are
  // kept until they do. Past them, a short scan for the few bindings of ordinary documents, the
  // index beyond (word-processing documents declare thirty or more on their root).
  std::ptrdiff_t find_binding(std::string_view prefix) const {
    for (const PrefixAnswer& a : prefix_answers)
      if (a.generation == binding_generation && same_short(a.prefix, prefix)) return a.index;
    const std::ptrdiff_t found = look_up_binding(prefix);
    PrefixAnswer& slot = prefix_answers[next_prefix_answer++ & 1];
    slot.generation = binding_generation;
    slot.prefix.assign(prefix);
    slot.index = found;
    return found;
  }

  std::ptrdiff_t look_up_binding(std::string_view prefix) const {
    if (bindings.size() <= 16) {
      for (std::size_t i = bindings.size(); i-- > 0;)
        if (same_short(bindings[i].prefix, prefix)) return static_cast<std::ptrdiff_t>(i);
      return -1;
    }
    auto it = by_prefix.find(prefix);
    if (it == by_prefix.end() || it->second.empty()) return -1;
    return static_cast<std::ptrdiff_t>(it->second.back());
  }

  void add_binding(std::string prefix, std::string uri) {
    ++binding_generation;
    const auto index = static_cast<std::uint32_t>(bindings.size());
    Identity id;
    if (uri == XML_NAMESPACE_URI) {
      id.identity = kXmlIdentity;
    } else {
      // The earliest binding in scope with the same URI gives the identity.
      auto it = by_uri.find(std::string_view(uri));
      id.identity = (it != by_uri.end() && !it->second.empty()) ? identities[it->second.front()].identity : index;
    }
    by_prefix[prefix].push_back(index);
    by_uri[uri].push_back(index);
    bindings.push_back({std::move(prefix), std::move(uri)});
    identities.push_back(id);
  }

  void drop_bindings_to(std::size_t count) {
    // Entries that fall empty are erased, so the indexes never outgrow the bindings in scope.
    auto release = [](BindingIndex& index, std::string_view key) {
      auto it = index.find(key);
      it->second.pop_back();
      if (it->second.empty()) index.erase(it);
    };
    if (bindings.size() > count) ++binding_generation;
    while (bindings.size() > count) {
      release(by_prefix, bindings.back().prefix);
      release(by_uri, bindings.back().uri);
      bindings.pop_back();
      identities.pop_back();
    }
  }

  // The caller's prefix for the namespace of binding `b` (or the XML namespace when b < 0).
  std::string_view table_prefix(std::ptrdiff_t b) {
    const XmlNamespaceTable* table = options.namespace_table;
    std::string_view uri = b < 0 ? XML_NAMESPACE_URI : std::string_view(bindings[b].uri);
    int index = -1;
    if (b >= 0 && identities[b].table_index != -2) {
      index = identities[b].table_index;
    } else if (table) {
      for (std::size_t i = 0; i < table->entries.size(); ++i)
        if (table->entries[i].second == uri) {
          index = static_cast<int>(i);
          break;
        }
      if (b >= 0) identities[b].table_index = index;
    }
    if (index >= 0) return table->entries[index].first;
    if (uri == XML_NAMESPACE_URI) return "xml";
    return table ? std::string_view(table->fallback_prefix) : std::string_view();
  }

  std::int64_t identity_of_prefix(std::string_view prefix) const {
    if (prefix == "xml") return kXmlIdentity;
    std::ptrdiff_t b = find_binding(prefix);
    return b < 0 ? kNoNamespace : identities[b].identity;
  }

  Result<void, XmlError> canonical_element_name(std::string_view written, std::string& out) {
    std::size_t colon = written.find(':');
    std::string_view prefix = colon == std::string_view::npos ? std::string_view() : written.substr(0, colon);
    std::string_view local = colon == std::string_view::npos ? written : written.substr(colon + 1);
    std::ptrdiff_t b;
    if (prefix == "xml") {
      b = -1;
    } else {
      b = find_binding(prefix);
      if (b < 0 || bindings[b].uri.empty()) {
        out.assign(local);
        return {};
      }
    }
    std::string_view chosen = table_prefix(b);
    std::optional<std::string> hooked;
    const XmlNamespaceTable* table = options.namespace_table;
    if (table && table->element_prefix_hook) {
      std::string_view uri = b < 0 ? XML_NAMESPACE_URI : std::string_view(bindings[b].uri);
      std::optional<std::string_view> parent;
      if (!stack.empty()) parent = std::string_view(stack.back().reported);
      hooked = table->element_prefix_hook(chosen, uri, local, parent);
      if (hooked) chosen = *hooked;
    }
    out.clear();
    if (!chosen.empty()) {
      out.append(chosen);
      out.push_back(':');
    }
    out.append(local);
    return {};
  }

  void canonical_attribute_name(std::string_view written, std::string& out) {
    std::size_t colon = written.find(':');
    if (colon == std::string_view::npos || is_declaration(written)) {
      out.assign(written);
      return;
    }
    std::string_view prefix = written.substr(0, colon);
    std::string_view local = written.substr(colon + 1);
    std::ptrdiff_t b = -1;
    if (prefix != "xml") {
      b = find_binding(prefix);
      if (b < 0 || bindings[b].uri.empty()) {
        out.assign(local);
        return;
      }
    }
    std::string_view chosen = table_prefix(b);
    out.clear();
    if (!chosen.empty()) {
      out.append(chosen);
      out.push_back(':');
    }
    out.append(local);
  }

  Result<void, XmlError> read_start_tag(const Token& t, XmlEvent& ev);
  // The attributes in `raw` into the event, every check and option applied.
  Result<void, XmlError> take_attributes(XmlEvent& ev);
  Result<bool, XmlError> next(XmlEvent& ev);
  void pop(XmlEvent& ev);
};

void XmlPullReader::State::pop(XmlEvent& ev) {
  ev.kind = XmlEventKind::End;
  ev.attributes.clear();
  ev.text.clear();
  ev.name.clear();
  if (stack.empty()) return;
  Open& top = stack.back();
  if (report_end_names) {
    switch (options.name_mode) {
      case XmlNameMode::AsWritten: copy_into(ev.name, top.written); break;
      case XmlNameMode::LocalName: copy_into(ev.name, local_part(top.written)); break;
      case XmlNameMode::Canonical: ev.name.swap(top.reported); break;
    }
  }
  drop_bindings_to(top.bindings);
  stack.pop_back();
}

Result<void, XmlError> XmlPullReader::State::read_start_tag(const Token& t, XmlEvent& ev) {
  const XmlReadOptions& o = options;
  if (o.strict && stack.empty() && root_started)
    return fail(XmlError::malformed(event_start, "more than one root element"));
  root_started = true;
  if (stack.size() >= o.max_depth) return fail(XmlError::limit_exceeded(XmlErrorKind::TooDeep, o.max_depth));

  // Split the attributes once, keeping at most one more than the limit.
  raw.clear();
  if (t.split) {
    const detail::SplitAttribute* split = tokenizer.split_attributes();
    const std::size_t count = std::min<std::size_t>(tokenizer.split_count(), saturating_add(o.max_attributes_per_element, 1));
    for (std::size_t k = 0; k < count; ++k) {
      RawAttribute a;
      a.name = split[k].name;
      a.value = split[k].value;
      a.offset = offset_of(a.name);
      raw.push_back(a);
    }
  } else {
    AttributeTokenizer attrs(t.body, o.strict);
    std::string_view name, value;
    const std::size_t body_offset = offset_of(t.body);
    while (raw.size() <= o.max_attributes_per_element) {
      auto step = attrs.next(name, value);
      if (step == AttributeTokenizer::Step::End) break;
      RawAttribute a;
      a.offset = body_offset + attrs.last_offset();
      if (step == AttributeTokenizer::Step::Error) {
        a.error = attrs.error_message();
      } else {
        a.name = name;
        a.value = value;
      }
      raw.push_back(a);
    }
  }

  const std::size_t bindings_before = bindings.size();
  if (track_bindings) {
    std::size_t seen = 0;
    for (const RawAttribute& a : raw) {
      if (seen++ >= o.max_attributes_per_element) break;
      if (a.error || !is_declaration(a.name)) continue;
      std::string prefix, uri;
      if (auto r = take_utf8(a.name.size() > 5 ? a.name.substr(6) : std::string_view(), prefix); !r) return r;
      if (auto r = decode_attribute_value(a.value, uri); !r) return r;
      add_binding(std::move(prefix), std::move(uri));
    }
    if (bindings.size() > o.max_attributes_per_element)
      return fail(XmlError::limit_exceeded(XmlErrorKind::TooManyAttributesOnElement, o.max_attributes_per_element));
  }

  // The element name.
  std::string_view written = t.name;
  if (auto bad = bad_utf8(written)) {
    if (o.strict) return fail(XmlError::invalid_utf8(saturating_add(offset_of(written), *bad)));
  }
  switch (o.name_mode) {
    case XmlNameMode::AsWritten: (void)take_utf8(written, ev.name); break;
    case XmlNameMode::LocalName: (void)take_utf8(local_part(written), ev.name); break;
    case XmlNameMode::Canonical: {
      // Valid names are used as they stand; only a repaired one needs a copy.
      if (!bad_utf8(written)) {
        // Without a hook an element's reported name depends only on its written name and the
        // bindings in scope: the answers are kept until the bindings change.
        const bool hooked = o.namespace_table && o.namespace_table->element_prefix_hook;
        if (hooked) {
          const bool root = stack.empty();
          const std::string_view parent = root ? std::string_view() : std::string_view(stack.back().reported);
          if (!hooked_answers) hooked_answers = std::make_unique<HookedAnswer[]>(kHookedAnswers);
          HookedAnswer& answer = hooked_answers[hooked_slot(written, parent)];
          if (answer.generation == binding_generation && answer.root == root && same_short(answer.written, written) &&
              same_short(answer.parent, parent)) {
            copy_into(ev.name, answer.reported);
            break;
          }
          if (auto r = canonical_element_name(written, ev.name); !r) return r;
          answer.keep(binding_generation, written, ev.name);
          copy_into(answer.parent, parent);
          answer.root = root;
          break;
        }
        NameAnswer& answer = element_answers[answer_slot(written)];
        if (answer.generation == binding_generation && same_short(answer.written, written)) {
          copy_into(ev.name, answer.reported);
          break;
        }
        if (auto r = canonical_element_name(written, ev.name); !r) return r;
        answer.keep(binding_generation, written, ev.name);
        break;
      }
      std::string valid;
      (void)take_utf8(written, valid);
      if (auto r = canonical_element_name(valid, ev.name); !r) return r;
      break;
    }
  }

  // Duplicates, found by sorting (strict only).
  if (o.strict) {
    duplicate.assign(raw.size(), 0);
    written_keys.clear();
    expanded_keys.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i].error) continue;
      written_keys.push_back({raw[i].name, i});
      if (!is_declaration(raw[i].name)) {
        std::string_view n = raw[i].name;
        std::size_t colon = n.find(':');
        std::int64_t id = colon == std::string_view::npos ? kNoNamespace : identity_of_prefix(n.substr(0, colon));
        expanded_keys.push_back({{id, local_part(n)}, i});
      }
    }
    std::sort(written_keys.begin(), written_keys.end());
    for (std::size_t k = 1; k < written_keys.size(); ++k)
      if (written_keys[k].first == written_keys[k - 1].first) duplicate[written_keys[k].second] = 1;
    std::sort(expanded_keys.begin(), expanded_keys.end());
    for (std::size_t k = 1; k < expanded_keys.size(); ++k)
      if (expanded_keys[k].first == expanded_keys[k - 1].first && duplicate[expanded_keys[k].second] == 0)
        duplicate[expanded_keys[k].second] = 2;
  }

  ev.kind = XmlEventKind::Start;
  ev.text.clear();
  ev.attributes.clear();
  // One allocation for the list (a tree builder takes it away with each element).
  ev.attributes.reserve(raw.size());
  if (ascii_event && !o.strict && o.name_mode != XmlNameMode::Canonical && raw.size() <= o.max_attributes_per_element) {
    // The usual tag: ASCII, within the limit, nothing to check or rename; values without
    // references or white space to replace are copied as they stand.
    for (const RawAttribute& a : raw) {
      if (a.error || (!o.keep_namespace_declarations && is_declaration(a.name))) continue;
      XmlAttribute& out = ev.attributes.emplace_back();
      copy_into(out.name, o.name_mode == XmlNameMode::LocalName ? local_part(a.name) : a.name);
      if (is_plain_ascii_value(a.value)) {
        copy_into(out.value, a.value);
      } else if (auto r = decode_attribute_value(a.value, out.value); !r) {
        return r;
      }
    }
  } else {
    if (auto r = take_attributes(ev); !r) return r;
  }

  Open& entry = stack.emplace_back();
  entry.written = written;
  entry.bindings = bindings_before;
  if (o.name_mode == XmlNameMode::Canonical) entry.reported = ev.name;
  return {};
}

Result<void, XmlError> XmlPullReader::State::take_attributes(XmlEvent& ev) {
  const XmlReadOptions& o = options;
  const XmlNamespaceTable* table = o.namespace_table;
  const bool value_hook = o.name_mode == XmlNameMode::Canonical && table && table->attribute_value_hook;
  std::size_t count = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const RawAttribute& a = raw[i];
    if (++count > o.max_attributes_per_element)
      return fail(XmlError::limit_exceeded(XmlErrorKind::TooManyAttributesOnElement, o.max_attributes_per_element));
    if (a.error) {
      if (o.strict) return fail(XmlError::malformed(event_start, a.error));
      continue;
    }
    if (o.strict) {
      if (auto bad = bad_utf8(a.name)) return fail(XmlError::invalid_utf8(saturating_add(a.offset, *bad)));
      if (duplicate[i] == 1)
        return fail(XmlError::malformed(event_start, "duplicate attribute `" + std::string(a.name) + "`"));
      if (duplicate[i] == 2)
        return fail(XmlError::malformed(event_start, "duplicate expanded attribute `" + std::string(a.name) + "`"));
    }
    if (!o.keep_namespace_declarations && is_declaration(a.name)) continue;
    XmlAttribute& out = ev.attributes.emplace_back();
    switch (o.name_mode) {
      case XmlNameMode::AsWritten: (void)take_utf8(a.name, out.name); break;
      case XmlNameMode::LocalName: (void)take_utf8(local_part(a.name), out.name); break;
      case XmlNameMode::Canonical: {
        if (!bad_utf8(a.name)) {
          NameAnswer& answer = attribute_answers[answer_slot(a.name)];
          if (answer.generation == binding_generation && same_short(answer.written, a.name)) {
            copy_into(out.name, answer.reported);
            break;
          }
          canonical_attribute_name(a.name, out.name);
          answer.keep(binding_generation, a.name, out.name);
          break;
        }
        std::string valid;
        (void)take_utf8(a.name, valid);
        canonical_attribute_name(valid, out.name);
        break;
      }
    }
    if (auto r = decode_attribute_value(a.value, out.value); !r) return r;
    if (value_hook) {
      if (auto replaced = table->attribute_value_hook(ev.name, out.name, out.value, bindings)) out.value = *replaced;
    }
  }
  return {};
}

Result<bool, XmlError> XmlPullReader::State::next(XmlEvent& ev) {
  if (end_pending) {
    end_pending = false;
    pop(ev);
    return true;
  }
  const XmlReadOptions& o = options;
  while (true) {
    event_start = tokenizer.offset();
    Token t = tokenizer.next();
    event_end = tokenizer.offset();
    ascii_event = t.ascii;
    switch (t.kind) {
      case TokenKind::Error:
        return fail(XmlError::malformed(tokenizer.error_offset(), tokenizer.error_message()));
      case TokenKind::StartTag:
      case TokenKind::EmptyTag:
        if (auto r = read_start_tag(t, ev); !r) return std::unexpected(std::move(r.error()));
        if (t.kind == TokenKind::EmptyTag) end_pending = true;
        return true;
      case TokenKind::EndTag:
        if (stack.empty()) {
          if (check_end) return fail(XmlError::malformed(event_start, "an end tag has no start tag"));
          continue;
        }
        if (check_end && t.name != stack.back().written) {
          return fail(XmlError::malformed(event_start, "the end tag `" + utf8::to_valid(t.name) +
                                                           "` does not match its start tag"));
        }
        pop(ev);
        return true;
      case TokenKind::Text: {
        if (t.body.empty()) continue;
        if (o.strict && stack.empty()) {
          for (unsigned char c : t.body)
            if (!detail::is_xml_space(c)) return fail(XmlError::malformed(event_start, "text outside the root element"));
        }
        if (auto r = take_text(t.body, ev.text); !r) return std::unexpected(std::move(r.error()));
        ev.kind = XmlEventKind::Text;
        ev.name.clear();
        ev.attributes.clear();
        return true;
      }
      case TokenKind::CData:
        if (o.strict && stack.empty()) return fail(XmlError::malformed(event_start, "text outside the root element"));
        if (auto r = take_text(t.body, ev.text); !r) return std::unexpected(std::move(r.error()));
        ev.kind = XmlEventKind::CData;
        ev.name.clear();
        ev.attributes.clear();
        return true;
      case TokenKind::Reference: {
        if (o.strict && stack.empty()) return fail(XmlError::malformed(event_start, "text outside the root element"));
        if (o.strict && !xml_is_reference_name(t.name))
          return fail(XmlError::malformed(event_start, "an ampersand starts no reference"));
        ev.name.clear();
        ev.attributes.clear();
        ev.kind = XmlEventKind::Text;
        if (auto c = xml_resolve_reference(t.name)) {
          ev.text.clear();
          utf8::append(ev.text, *c);
          return true;
        }
        switch (o.unknown_entities) {
          case XmlEntityPolicy::Drop: continue;
          case XmlEntityPolicy::Keep:
            ev.text.clear();
            ev.text.push_back('&');
            ev.text.append(t.name);
            ev.text.push_back(';');
            return true;
          case XmlEntityPolicy::Refuse: return fail(XmlError::undefined_entity(event_start, std::string(t.name)));
        }
        continue;
      }
      case TokenKind::Comment:
        if (auto r = take_utf8(t.body, ev.text); !r) return std::unexpected(std::move(r.error()));
        ev.kind = XmlEventKind::Comment;
        ev.name.clear();
        ev.attributes.clear();
        return true;
      case TokenKind::Declaration: continue;
      case TokenKind::ProcessingInstruction: {
        std::string_view target = t.body.substr(0, t.target_length);
        std::string_view content = t.body.substr(t.target_length);
        while (!content.empty() && detail::is_xml_space(static_cast<unsigned char>(content.front())))
          content.remove_prefix(1);
        if (auto r = take_utf8(target, ev.name); !r) return std::unexpected(std::move(r.error()));
        if (auto r = take_utf8(content, ev.text); !r) return std::unexpected(std::move(r.error()));
        ev.kind = XmlEventKind::ProcessingInstruction;
        ev.attributes.clear();
        return true;
      }
      case TokenKind::Doctype:
        if (o.doctype == XmlDoctypePolicy::Refuse ||
            (o.doctype == XmlDoctypePolicy::RefuseInternalSubset && t.body.find('[') != std::string_view::npos))
          return fail(XmlError::doctype_refused());
        continue;
      case TokenKind::End:
        if (check_end && !stack.empty())
          return fail(XmlError::malformed(text().size(), "an element is not closed"));
        return false;
    }
  }
}

XmlPullReader::XmlPullReader(const XmlReadOptions& options, std::string_view input)
    : state_(std::make_unique<State>(options, input)) {}
XmlPullReader::XmlPullReader(XmlPullReader&&) noexcept = default;
XmlPullReader& XmlPullReader::operator=(XmlPullReader&&) noexcept = default;
XmlPullReader::~XmlPullReader() = default;

Result<bool, XmlError> XmlPullReader::next_into(XmlEvent& event) { return state_->next(event); }

Result<std::optional<XmlEvent>, XmlError> XmlPullReader::next() {
  XmlEvent event;
  auto r = state_->next(event);
  if (!r) return std::unexpected(std::move(r.error()));
  if (!*r) return std::optional<XmlEvent>();
  return std::optional<XmlEvent>(std::move(event));
}

void XmlPullReader::set_report_end_names(bool on) { state_->report_end_names = on; }
std::uint64_t XmlPullReader::event_start() const { return state_->event_start; }
std::uint64_t XmlPullReader::event_end() const { return state_->event_end; }
std::size_t XmlPullReader::depth() const { return state_->stack.size(); }
std::string_view XmlPullReader::text() const { return state_->text(); }

}  // namespace loom::xml
