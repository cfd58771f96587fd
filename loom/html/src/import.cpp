#include "loom/html/import.hpp"

#include "builder.hpp"
#include "loom/flow/text.hpp"
#include "loom/flow/to_wordmodel.hpp"
#include "loom/math/mathml.hpp"

namespace loom::html {

namespace {

// Nesting of a math subtree kept as a tree; deeper elements still consume their tokens.
constexpr std::size_t kMaxMathDepth = 64;

std::string_view local_name(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The tokens of a math element up to its end tag, as an element tree.
math::MathXmlNode read_math_subtree(HtmlTokenizer& t, tok::StartTag start) {
  math::MathXmlNode root;
  root.name = "math";
  root.attributes = std::move(start.attributes);
  std::vector<math::MathXmlNode*> stack{&root};
  std::size_t dropped = 0;  // open elements past the depth limit
  while (auto token = html_next_token(t)) {
    if (auto* text = std::get_if<tok::Text>(&*token)) {
      if (dropped == 0) {
        math::MathXmlNode n;
        n.is_text = true;
        n.text = std::move(text->text);
        stack.back()->children.push_back(std::move(n));
      }
    } else if (auto* s = std::get_if<tok::StartTag>(&*token)) {
      if (s->self_closing && dropped == 0) {
        math::MathXmlNode n;
        n.name = std::string(local_name(s->name));
        n.attributes = std::move(s->attributes);
        stack.back()->children.push_back(std::move(n));
      } else if (!s->self_closing) {
        if (dropped > 0 || stack.size() >= kMaxMathDepth) {
          ++dropped;
          continue;
        }
        math::MathXmlNode n;
        n.name = std::string(local_name(s->name));
        n.attributes = std::move(s->attributes);
        stack.back()->children.push_back(std::move(n));
        stack.push_back(&stack.back()->children.back());
      }
    } else {
      const std::string_view name = local_name(std::get<tok::EndTag>(*token).name);
      if (dropped > 0) {
        --dropped;
        continue;
      }
      if (name == "math") return root;
      // Close the nearest open element of that name; an unmatched end tag is ignored.
      for (std::size_t i = stack.size(); i-- > 1;)
        if (stack[i]->name == name) {
          stack.resize(i);
          break;
        }
    }
  }
  return root;
}

// Base and annotation texts of a ruby element: rt text is the annotation, rp text is dropped.
std::pair<std::string, std::string> read_ruby(HtmlTokenizer& t) {
  std::string base, annotation;
  int in_rt = 0, in_rp = 0;
  while (auto token = html_next_token(t)) {
    if (auto* text = std::get_if<tok::Text>(&*token)) {
      if (in_rp > 0) continue;
      (in_rt > 0 ? annotation : base).append(text->text);
    } else if (auto* s = std::get_if<tok::StartTag>(&*token)) {
      if (s->self_closing) continue;
      if (s->name == "rt") ++in_rt;
      else if (s->name == "rp") ++in_rp;
    } else {
      const std::string& name = std::get<tok::EndTag>(*token).name;
      if (name == "ruby") break;
      if (name == "rt" && in_rt > 0) --in_rt;
      else if (name == "rp" && in_rp > 0) --in_rp;
    }
  }
  return {std::move(base), std::move(annotation)};
}

bool has_cr(std::string_view s) { return s.find('\r') != std::string_view::npos; }

std::string normalize_line_ends(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

ResourceResolver null_resolver() {
  return [](std::string_view) -> std::optional<SharedBytes> { return std::nullopt; };
}

flow::FlowDocument html_to_flow(std::string_view text_in, const ResourceResolver& resolver, bool document_defaults) {
  std::string copy;
  std::string_view text = text_in;
  if (has_cr(text)) {
    copy = normalize_line_ends(text);
    text = copy;
  }
  HtmlTokenizer t(text);
  HtmlDocBuilder b(resolver, document_defaults);
  uint64_t tokens = 0;
  while (auto token = html_next_token(t)) {
    if (++tokens > kMaxTokens) break;
    if (auto* s = std::get_if<tok::Text>(&*token)) {
      b.text(s->text);
      continue;
    }
    if (auto* e = std::get_if<tok::EndTag>(&*token)) {
      b.end_tag(e->name);
      continue;
    }
    auto& start = std::get<tok::StartTag>(*token);
    b.before_start_tag(start.name);
    if (local_name(start.name) == "math" && !start.self_closing) {
      math::MathXmlNode tree = read_math_subtree(t, std::move(start));
      if (b.in_head()) continue;
      if (auto eq = math::mathml_to_unicodemath(tree)) b.insert_equation(std::move(eq->first), eq->second);
      continue;
    }
    if (start.name == "ruby" && !start.self_closing) {
      auto [base, annotation] = read_ruby(t);
      if (!b.in_head()) b.insert_ruby(std::move(base), std::move(annotation));
      continue;
    }
    if (!start.self_closing &&
        (start.name == "style" || start.name == "script" || start.name == "noscript" || start.name == "template" ||
         start.name == "textarea")) {
      html_skip_raw_text(t, start.name);
      continue;
    }
    b.start_tag(start);
  }
  return b.finish();
}

wordmodel::WordDocument html_import(std::string_view text, const ResourceResolver& resolver,
                                    wordmodel::SectionProps page_setup) {
  flow::flow_import_warned_flags() = 0;
  flow::FlowDocument doc = html_to_flow(text, resolver, true);
  return flow::flow_import_blocks(doc, std::move(page_setup));
}

wordmodel::WordDocument html_import_document(std::string_view text, const ResourceResolver& resolver) {
  flow::flow_import_warned_flags() = 0;
  return flow::flow_to_wordmodel(html_to_flow(text, resolver, true));
}

wordmodel::WordDocument html_import_fragment(std::string_view text) {
  flow::flow_import_warned_flags() = 0;
  return flow::flow_to_wordmodel(html_to_flow(text, null_resolver(), false));
}

}  // namespace loom::html
