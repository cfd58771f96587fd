// Embedded OpenDocument objects written into and read from the shared model's part store.
#include "loom/flow/odf_objects.hpp"

namespace loom::flow {

namespace {

constexpr std::string_view kElement = "<penloom:odf-object";

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(s, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  out.append(s, pos);
  return out;
}

std::string prefix_of(unsigned n) { return "odf-object/" + std::to_string(n) + "/"; }

}  // namespace

std::optional<std::string> kept_attr_value(std::string_view xml, std::string_view name) {
  const std::string needle = " " + std::string(name) + "=\"";
  std::size_t at = xml.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t start = at + needle.size();
  std::size_t end = xml.find('"', start);
  if (end == std::string_view::npos) return std::nullopt;
  std::string v(xml.substr(start, end - start));
  v = replace_all(std::move(v), "&quot;", "\"");
  v = replace_all(std::move(v), "&lt;", "<");
  v = replace_all(std::move(v), "&gt;", ">");
  return replace_all(std::move(v), "&amp;", "&");
}

std::optional<Arc<wm::Embedded>> odf_object_to_embedded(wm::WordDocument& doc, const FlowOdfObject& obj) {
  auto& store = doc.passthrough;
  std::optional<unsigned> number;
  for (unsigned n = 0; n < kMaxOdfObjects && !number; ++n) {
    const std::string p = prefix_of(n);
    auto it = store.lower_bound(p);
    if (it == store.end() || !it->first.starts_with(p)) number = n;
  }
  if (!number) return std::nullopt;
  const std::string prefix = prefix_of(*number);
  wm::Embedded e;
  for (std::size_t k = 0; k < obj.files.size() && k < kMaxOdfFiles; ++k) {
    const std::string name = prefix + std::to_string(k);
    const auto& data = *obj.files[k].data;
    store.insert_or_assign(name, Arc<std::string>::make(std::string(data.begin(), data.end())));
    e.refs.push_back(wm::EmbeddedRef{obj.files[k].name, "file", name, false});
  }
  if (obj.replacement) {
    const std::string name = prefix + "replacement";
    const auto& data = **obj.replacement;
    store.insert_or_assign(name, Arc<std::string>::make(std::string(data.begin(), data.end())));
    e.refs.push_back(wm::EmbeddedRef{"", "replacement", name, false});
  }
  std::string mime = replace_all(obj.mime, "&", "&amp;");
  mime = replace_all(std::move(mime), "\"", "&quot;");
  mime = replace_all(std::move(mime), "<", "&lt;");
  mime = replace_all(std::move(mime), ">", "&gt;");
  e.xml = std::string(kElement) + " mime=\"" + mime + "\" ole=\"" + (obj.ole ? "true" : "false") + "\"/>";
  return Arc<wm::Embedded>::make(std::move(e));
}

std::optional<SharedOdfObject> odf_object_from_embedded(const wm::WordDocument& doc, const wm::Embedded& e) {
  if (!e.xml.starts_with(kElement)) return std::nullopt;
  FlowOdfObject obj;
  obj.mime = kept_attr_value(e.xml, "mime").value_or("");
  obj.ole = kept_attr_value(e.xml, "ole") == "true";
  std::size_t seen = 0;
  for (const auto& ref : e.refs) {
    if (++seen > kMaxOdfFiles + 1) break;
    auto it = doc.passthrough.find(ref.target);
    if (it == doc.passthrough.end()) return std::nullopt;
    const std::string& bytes = *it->second;
    auto data = SharedBytes::make(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    if (ref.kind == "file")
      obj.files.push_back(FlowOdfFile{ref.id, std::move(data)});
    else if (ref.kind == "replacement")
      obj.replacement = std::move(data);
  }
  if (obj.files.empty()) return std::nullopt;
  return SharedOdfObject::make(std::move(obj));
}

}  // namespace loom::flow
