#include "loom/wordmodel/style_fixups.hpp"

#include "loom/base/ascii.hpp"
#include "loom/base/utf8.hpp"
#include "loom/wordmodel/json/props.hpp"
#include "loom/wordmodel/resolve.hpp"

namespace loom::wordmodel {

namespace {

const Style* find_by_id(const std::vector<Style>& styles, std::string_view id) {
  for (const auto& s : styles)
    if (s.id == id) return &s;
  return nullptr;
}

Style* find_doc_style(std::vector<Style>& styles, const Style& b) {
  for (auto& s : styles)
    if (s.id == b.id) return &s;
  for (auto& s : styles)
    if (ascii_iequals(s.name, b.name)) return &s;
  return nullptr;
}

bool strong_rtl(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// The run's text with each object marker replaced by the shown result of a field, or by nothing.
std::string run_text(const Paragraph& p, uint64_t start, uint64_t end, std::size_t& object) {
  std::string out;
  const std::string& t = p.text;
  bool valid = start <= end && end <= t.size() && utf8::is_char_boundary(t, start) && utf8::is_char_boundary(t, end);
  std::size_t i = std::min<uint64_t>(start, t.size());
  const std::size_t stop = std::min<uint64_t>(end, t.size());
  while (i < stop) {
    std::size_t j = t.find(kObjectMarker, i);
    if (j == std::string::npos || j >= stop) {
      if (valid) out.append(t, i, stop - i);
      break;
    }
    if (valid) {
      out.append(t, i, j - i);
      if (object < p.objects.size())
        if (const auto* f = p.objects[object].get_if<ObjField>(); f && !f->code) out += f->result;
    }
    ++object;
    i = j + kObjectMarker.size();
  }
  return out;
}

}  // namespace

void wordmodel_merge_builtin_quick_styles(std::vector<Style>& styles) {
  const StyleSheet builtin = default_style_sheet();
  for (const Style& b : builtin.styles) {
    if (!b.quick || b.kind == StyleKind::Table) continue;
    if (Style* d = find_doc_style(styles, b)) {
      if (d->builtin && d->kind == b.kind) {
        d->quick = true;
        if (!d->priority) d->priority = b.priority;
      }
      continue;
    }
    std::vector<std::string> ids{b.id};
    if (b.linked) ids.push_back(*b.linked);
    for (const std::string& id : ids) {
      const Style* s = find_by_id(builtin.styles, id);
      if (!s) continue;
      bool present = false;
      for (const auto& d : styles)
        if (d.id == id || d.id == s->name || ascii_iequals(d.name, s->name)) present = true;
      if (!present) styles.push_back(*s);
    }
  }
}

void wordmodel_fix_complex_script_flags(const StyleSheet& sheet, Paragraph& p, const CharProps* layer) {
  const std::string_view para_style = p.props.style ? std::string_view(*p.props.style) : std::string_view("Normal");
  uint64_t offset = 0;
  std::size_t object = 0;
  for (Run& run : p.runs) {
    const uint64_t start = offset;
    offset += run.len;
    std::string text = run_text(p, start, offset, object);
    bool rtl_text = false, indic = false;
    for (char32_t c : utf8::CodePoints(text)) {
      rtl_text = rtl_text || strong_rtl(c);
      indic = indic || (c >= 0x0900 && c <= 0x0EFF);
    }
    if (text.empty() || rtl_text) continue;
    CharProps own = *run.props;
    CharProps unstyled = own;
    unstyled.style.reset();
    const ResolvedRunProps a = wordmodel_effective_run_props(sheet, para_style, layer, unstyled);
    ResolvedRunProps b = wordmodel_effective_run_props(sheet, para_style, layer, own);
    bool a_rtl = a.rtl;
    bool changed = false;
    if (b.rtl && !a.rtl) {
      own.rtl = false;
      changed = true;
      b = wordmodel_effective_run_props(sheet, para_style, layer, own);
      a_rtl = false;
    }
    if (a_rtl || a.cs) {
      if (!b.cs && !b.rtl) {
        own.cs = true;
        changed = true;
      }
    } else if (!b.rtl) {
      if (b.cs || (!b.csOff && indic)) {
        own.cs = false;
        changed = true;
      }
    }
    if (changed) run.props = Shared<CharProps>(std::move(own));
  }
}

CharProps wordmodel_run_props_over_styles(const StyleSheet& sheet, std::optional<std::string_view> para_style,
                                          std::optional<std::string_view> char_style, const CharProps& props) {
  CharProps start = sheet.defaultChr;
  CharProps own = props;
  own.style.reset();
  start.apply(own);
  CharProps x = wordmodel_style_run_props(sheet.styles, para_style, char_style, std::move(start));
  CharProps y = wordmodel_style_run_props(sheet.styles, para_style, char_style, sheet.defaultChr);
  return wordmodel_char_props_difference(x, y);
}

ParaProps wordmodel_para_props_over_styles(const StyleSheet& sheet, const ParaProps& styled, const ParaProps& props) {
  const std::string_view id = styled.style ? std::string_view(*styled.style) : std::string_view("Normal");
  ParaProps start = sheet.defaultPara;
  ParaProps own = props;
  own.style.reset();
  start.apply(own);
  ParaProps x = wordmodel_resolve_paragraph_style(sheet.styles, id, std::move(start), CharProps{}).para;
  ParaProps y = wordmodel_resolve_paragraph_style(sheet.styles, id, sheet.defaultPara, CharProps{}).para;
  return wordmodel_para_props_difference(x, y);
}

}  // namespace loom::wordmodel
