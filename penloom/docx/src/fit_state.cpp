// The shrink-to-fit state's custom XML part: its JSON text wrapped in a `penloomFit` root.

#include "loom/docx/xml_writer.hpp"
#include "loom/json/record.hpp"
#include "loom/xml/tree.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/docx/bridge.hpp"

namespace penloom::docx {

namespace {

constexpr std::string_view kFitNamespace = "urn:penloom:fit";
constexpr std::string_view kFitKind = "penloom-fit-v1";

std::string_view local_name(std::string_view qname) {
  const auto colon = qname.rfind(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

}  // namespace

std::string write_fit_state(const doc::FitState& state) { return loom::json::to_compact(state); }

std::string fit_state_to_part(const doc::FitState& state) {
  std::string out(loom::docx::kXmlDeclaration);
  out += "<penloomFit xmlns=\"";
  out += kFitNamespace;
  out += "\" kind=\"";
  out += kFitKind;
  out += "\"><fitState>";
  loom::docx::xml_escape(out, write_fit_state(state));
  out += "</fitState></penloomFit>";
  return out;
}

std::optional<doc::FitState> fit_state_from_part(std::span<const uint8_t> bytes) {
  // The part is ours: anything not well formed is not a part we wrote.
  loom::xml::XmlReadOptions options = loom::xml::xml_default_options();
  options.strict = true;
  options.check_end_tags = true;
  auto tree = loom::xml::xml_parse_document(options, bytes);
  if (!tree) return std::nullopt;
  const loom::xml::XmlElement root = tree->root();
  if (!root || local_name(root.name()) != "penloomFit") return std::nullopt;
  if (loom::xml::xml_attr_ignoring_prefix(root, "kind") != kFitKind) return std::nullopt;
  for (const auto& node : root.children()) {
    const loom::xml::XmlElement child = node.element();
    if (!child || local_name(child.name()) != "fitState") continue;
    const loom::xml::XmlMaybeOwned text = loom::xml::xml_element_text(child);
    auto state = loom::json::from_text<doc::FitState>(text.view());
    if (!state) return std::nullopt;
    return std::move(*state);
  }
  return std::nullopt;
}

}  // namespace penloom::docx
