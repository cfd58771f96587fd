#include "loom/docx/sdt_writer.hpp"

#include <cstdio>

#include "loom/docx/props_writer.hpp"
#include "loom/docx/values.hpp"
#include "loom/docx/xml_writer.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

// Kept "w:sdtPr" children that go before the kind element.
bool goes_first(std::string_view xml) {
  for (std::string_view name : {"w:dataBinding", "w:label", "w:tabIndex"}) {
    if (xml.size() <= name.size() + 1 || xml[0] != '<' || xml.substr(1, name.size()) != name) continue;
    const char next = xml[name.size() + 1];
    if (next == ' ' || next == '/' || next == '>') return true;
  }
  return false;
}

std::string code_point_hex(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
  return buf;
}

void write_list(std::string& out, std::string_view name, const std::vector<wm::ListItem>& items,
                const std::string& last_value) {
  if (last_value.empty())
    xml_push_start_tag(out, name, {});
  else
    xml_push_start_tag(out, name, {{"w:lastValue", last_value}});
  for (const auto& item : items)
    xml_push_empty_tag(out, "w:listItem",
                       {{"w:displayText", item.display}, {"w:value", item.value.empty() ? item.display : item.value}});
  xml_push_end_tag(out, name);
}

void write_state(std::string& out, std::string_view name, char32_t c, const std::string& font) {
  const std::string hex = code_point_hex(c);
  if (font.empty())
    xml_push_empty_tag(out, name, {{"w14:val", hex}});
  else
    xml_push_empty_tag(out, name, {{"w14:val", hex}, {"w14:font", font}});
}

void write_kind(std::string& out, const wm::ControlKind& kind) {
  if (const auto* t = std::get_if<wm::CtlText>(&kind)) {
    if (t->multiLine)
      xml_push_empty_tag(out, "w:text", {{"w:multiLine", "1"}});
    else
      xml_push_empty_tag(out, "w:text", {});
  } else if (const auto* c = std::get_if<wm::CtlCheckBox>(&kind)) {
    xml_push_start_tag(out, "w14:checkbox", {});
    xml_push_empty_tag(out, "w14:checked", {{"w14:val", c->checked ? "1" : "0"}});
    write_state(out, "w14:checkedState", c->checkedChar, c->checkedFont);
    write_state(out, "w14:uncheckedState", c->uncheckedChar, c->uncheckedFont);
    xml_push_end_tag(out, "w14:checkbox");
  } else if (const auto* cb = std::get_if<wm::CtlComboBox>(&kind)) {
    write_list(out, "w:comboBox", cb->items, cb->lastValue);
  } else if (const auto* dd = std::get_if<wm::CtlDropDown>(&kind)) {
    write_list(out, "w:dropDownList", dd->items, dd->lastValue);
  } else if (const auto* d = std::get_if<wm::CtlDate>(&kind)) {
    if (d->fullDate.empty())
      xml_push_start_tag(out, "w:date", {});
    else
      xml_push_start_tag(out, "w:date", {{"w:fullDate", d->fullDate}});
    if (!d->format.empty()) xml_push_val_element(out, "w:dateFormat", d->format);
    if (!d->lid.empty()) xml_push_val_element(out, "w:lid", d->lid);
    if (!d->storeAs.empty()) xml_push_val_element(out, "w:storeMappedDataAs", d->storeAs);
    if (!d->calendar.empty()) xml_push_val_element(out, "w:calendar", d->calendar);
    xml_push_end_tag(out, "w:date");
  } else if (std::holds_alternative<wm::CtlPicture>(kind)) {
    xml_push_empty_tag(out, "w:picture", {});
  } else if (const auto* g = std::get_if<wm::CtlGallery>(&kind)) {
    const std::string_view name = g->list ? "w:docPartList" : "w:docPartObj";
    xml_push_start_tag(out, name, {});
    if (!g->gallery.empty()) xml_push_val_element(out, "w:docPartGallery", g->gallery);
    if (!g->category.empty()) xml_push_val_element(out, "w:docPartCategory", g->category);
    if (g->unique) xml_push_empty_tag(out, "w:docPartUnique", {});
    xml_push_end_tag(out, name);
  } else if (const auto* r = std::get_if<wm::CtlRepeatingSection>(&kind)) {
    xml_push_start_tag(out, "w15:repeatingSection", {});
    if (!r->title.empty()) xml_push_val_element(out, "w15:sectionTitle", r->title);
    if (r->noInsertDelete) xml_push_empty_tag(out, "w15:doNotAllowInsertDeleteSection", {});
    xml_push_end_tag(out, "w15:repeatingSection");
  } else if (std::holds_alternative<wm::CtlRepeatingSectionItem>(kind)) {
    xml_push_empty_tag(out, "w15:repeatingSectionItem", {});
  }
}

}  // namespace

void docx_write_sdt_start(std::string& out, const wm::ContentControl& c) {
  const bool radio = c.radio && std::holds_alternative<wm::CtlCheckBox>(c.kind);
  out += "<w:sdt><w:sdtPr>";
  // Kept markup first; a control read into the model carries its run properties as a record.
  if (!c.rprXml.empty()) out += c.rprXml;
  else if (c.runProps) write_rpr_if_not_empty(out, *c.runProps);
  if (!c.title.empty()) xml_push_val_element(out, "w:alias", c.title);
  if (!c.tag.empty()) xml_push_val_element(out, "w:tag", c.tag);
  if (c.id) xml_push_val_element(out, "w:id", int_text(*c.id));
  if (radio) {
    const bool sdt = c.lock == wm::ControlLock::SdtLocked || c.lock == wm::ControlLock::SdtContentLocked;
    xml_push_val_element(out, "w:lock", sdt ? "sdtContentLocked" : "contentLocked");
  } else if (c.lock != wm::ControlLock::Unlocked) {
    xml_push_val_element(out, "w:lock", enum_name(c.lock));
  }
  if (!c.placeholder.empty()) {
    out += "<w:placeholder>";
    xml_push_val_element(out, "w:docPart", c.placeholder);
    out += "</w:placeholder>";
  }
  if (c.temporary) out += "<w:temporary/>";
  if (c.showingPlaceholder) out += "<w:showingPlcHdr/>";
  for (const auto& x : c.extra)
    if (goes_first(x)) out += x;
  if (!radio) write_kind(out, c.kind);
  for (const auto& x : c.extra)
    if (!goes_first(x)) out += x;
  out += "</w:sdtPr>";
  out += c.endPrXml;
  out += "<w:sdtContent>";
  if (radio && !c.title.empty()) {
    if (c.block) out += "<w:p>";
    out += "<w:r><w:t xml:space=\"preserve\">";
    xml_escape(out, c.title);
    out += " </w:t></w:r>";
    if (c.block) out += "</w:p>";
  }
}

}  // namespace loom::docx
