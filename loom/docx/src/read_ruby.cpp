// Ruby (`w:ruby`): phonetic guide text over a base text, read into one ruby object.
#include <algorithm>

#include "loom/base/utf8.hpp"
#include "loom/docx/values.hpp"
#include "loom/wordmodel/ooxml_names.hpp"
#include "read_internal.hpp"

namespace loom::docx::read {

namespace {

// Guide and base texts are a few characters; anything longer is cut here.
constexpr std::size_t kMaxRubyText = 4096;
constexpr std::size_t kMaxRubyLang = 32;
constexpr float kMaxRubyPoints = 1584;

// The first `n` characters of UTF-8 text.
std::string_view first_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < n; ++count) i += std::max<std::size_t>(1, utf8::sequence_length(text, i));
  return text.substr(0, std::min(i, text.size()));
}

// Line breaks and tabs become spaces; other control characters and object markers go.
void append_clean(std::string& out, std::string_view t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (c == '\n' || c == '\r' || c == '\t') {
      out += ' ';
    } else if (c >= 0x20) {
      if (c == 0xEF && t.compare(i, 3, wm::kObjectMarker) == 0) {
        i += 2;
        continue;
      }
      out += static_cast<char>(c);
    }
  }
}

struct RubyPart {
  std::string text;
  wm::CharProps props;
};

RubyPart read_part(Reader& r, xml::XmlElement ruby, std::string_view name) {
  RubyPart out;
  const auto part = docx_xml_child(ruby, name);
  bool first = true;
  for (const auto n : part.children()) {
    const auto run = n.element();
    if (run.name() != "w:r") continue;
    if (first) {
      if (const auto rpr = docx_xml_child(run, "w:rPr")) out.props = docx_read_run_props(r.props, rpr);
      first = false;
    }
    for (const auto c : run.children()) {
      const auto e = c.element();
      if (e.name() != "w:t" && e.name() != "w:delText") continue;
      if (out.text.size() >= kMaxRubyText) break;
      append_clean(out.text, xml::xml_element_text(e).view());
    }
  }
  out.text = std::string(first_chars(out.text, kMaxRubyText));
  return out;
}

std::optional<float> half_points(xml::XmlElement pr, std::string_view name) {
  const auto v = docx_xml_attr(docx_xml_child(pr, name), "w:val");
  return v ? docx_parse_float(*v, 2.0f) : std::nullopt;
}

}  // namespace

std::optional<RubyRead> read_ruby(Reader& r, xml::XmlElement ruby, const wm::CharProps& run_props) {
  RubyPart base = read_part(r, ruby, "w:rubyBase");
  RubyPart guide = read_part(r, ruby, "w:rt");
  if (base.text.empty()) return std::nullopt;
  RubyRead out;
  out.props = std::move(base.props);
  out.props.link = run_props.link;
  out.props.linkHistory = run_props.linkHistory;
  out.props.ins = run_props.ins;
  out.props.del = run_props.del;
  if (guide.text.empty()) {
    out.text = std::move(base.text);
    return out;
  }
  const auto pr = docx_xml_child(ruby, "w:rubyPr");
  wm::ObjRuby obj;
  if (const auto v = half_points(pr, "w:hpsBaseText"); v && *v > 0) obj.base_size = std::min(*v, kMaxRubyPoints);
  else if (out.props.size) obj.base_size = std::min(*out.props.size, kMaxRubyPoints);
  float size = 5;
  if (const auto v = half_points(pr, "w:hps"); v && *v > 0) size = *v;
  else if (guide.props.size) size = *guide.props.size;
  else if (obj.base_size > 0) size = obj.base_size / 2;
  obj.size = std::clamp(size, 1.0f, kMaxRubyPoints);
  if (const auto v = half_points(pr, "w:hpsRaise"); v && *v >= 0) obj.raise = std::min(*v, kMaxRubyPoints);
  else obj.raise = std::min(0.2f * obj.size + 0.8f * std::max(obj.base_size, obj.size), kMaxRubyPoints);
  obj.align = wm::wordmodel_ruby_align_from_name(docx_xml_attr(docx_xml_child(pr, "w:rubyAlign"), "w:val").value_or(""))
                  .value_or(wm::RubyAlign::Center);
  obj.lang = std::string(first_chars(docx_xml_attr(docx_xml_child(pr, "w:lid"), "w:val").value_or(""), kMaxRubyLang));
  guide.props.size.reset();
  guide.props.sizeCs.reset();
  obj.props = guide.props.without_inherited(out.props);
  obj.base = std::move(base.text);
  obj.ruby = std::move(guide.text);
  out.object = std::move(obj);
  return out;
}

}  // namespace loom::docx::read
