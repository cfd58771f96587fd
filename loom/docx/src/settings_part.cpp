// The document settings part.
#include <cmath>

#include "loom/docx/parts.hpp"
#include "loom/docx/values.hpp"

namespace loom::docx {

namespace wm = wordmodel;

namespace {

void flag(std::string& out, std::string_view name, bool on) {
  if (on) xml_push_empty_tag(out, name, {});
}

void notes(std::string& out, std::string_view name, std::string_view child, const wm::NoteProps& pr,
           wm::NumFormat format, bool has_notes, const wm::NoteSeparators& seps) {
  xml_push_start_tag(out, name, {});
  if (pr.pos) xml_push_val_element(out, "w:pos", enum_name(*pr.pos));
  xml_push_val_element(out, "w:numFmt", enum_name(format));
  if (pr.numStart)
    xml_push_val_element(out, "w:numStart", int_text(*pr.numStart == 0 ? 1 : std::min<uint32_t>(*pr.numStart, 32767)));
  if (pr.numRestart) xml_push_val_element(out, "w:numRestart", enum_name(*pr.numRestart));
  if (has_notes) {
    xml_push_empty_tag(out, child, {{"w:id", "-1"}});
    xml_push_empty_tag(out, child, {{"w:id", "0"}});
    if (seps.continuationNotice) xml_push_empty_tag(out, child, {{"w:id", "1"}});
  }
  xml_push_end_tag(out, name);
}

bool differs(float v, float from) { return std::isfinite(v) && std::fabs(v - from) > 0.01f; }

}  // namespace

std::string docx_write_settings(const wm::WordDocument& doc, bool has_footnotes, bool has_endnotes,
                                std::optional<std::string_view> attached_template_id,
                                std::optional<std::string_view> mail_merge) {
  const auto& s = doc.settings;
  std::string out = xml_writer_new();
  xml_push_start_tag(out, "w:settings", docx_root_namespaces());
  if (!s.zoom) {
    xml_push_empty_tag(out, "w:zoom", {{"w:percent", "100"}});
  } else {
    const std::string pct = int_text(std::clamp<uint32_t>(s.zoom->percent.value_or(100), 10, 500));
    std::string_view fit;
    if (s.zoom->fit == "onePage") fit = "fullPage";
    else if (s.zoom->fit == "pageWidth") fit = "bestFit";
    else if (s.zoom->fit == "textWidth") fit = "textFit";
    if (!fit.empty())
      xml_push_empty_tag(out, "w:zoom", {{"w:val", fit}, {"w:percent", pct}});
    else
      xml_push_empty_tag(out, "w:zoom", {{"w:percent", pct}});
  }
  flag(out, "w:removePersonalInformation", s.removePersonalInfo);
  flag(out, "w:removeDateAndTime", s.removeDateTime);
  flag(out, "w:displayBackgroundShape", s.pageColor || s.pagePicture);
  flag(out, "w:mirrorMargins", s.mirrorMargins);
  flag(out, "w:gutterAtTop", s.gutterAtTop);
  flag(out, "w:hideSpellingErrors", s.hideSpellingErrors);
  flag(out, "w:hideGrammaticalErrors", s.hideGrammarErrors);
  if (attached_template_id) xml_push_empty_tag(out, "w:attachedTemplate", {{"r:id", *attached_template_id}});
  flag(out, "w:linkStyles", s.linkStyles);
  if (mail_merge) out += *mail_merge;
  flag(out, "w:trackRevisions", s.trackChanges);
  flag(out, "w:doNotTrackMoves", !s.trackMoves);
  if (s.protection) {
    XmlAttr attrs[3];
    std::size_t n = 0;
    if (*s.protection != "none") attrs[n++] = {"w:edit", *s.protection};
    if (s.protectFormatting) attrs[n++] = {"w:formatting", "1"};
    attrs[n++] = {"w:enforcement", "1"};
    xml_push_empty_tag(out, "w:documentProtection", std::span<const XmlAttr>(attrs, n));
  }
  xml_push_val_element(out, "w:defaultTabStop", twips_text(s.defaultTab, 1.0f, 1584.0f));
  flag(out, "w:autoHyphenation", s.autoHyphenation);
  if (s.consecutiveHyphenLimit)
    xml_push_val_element(out, "w:consecutiveHyphenLimit", int_text(std::min<uint32_t>(s.consecutiveHyphenLimit, 32767)));
  if (differs(s.hyphenationZone, 18))
    xml_push_val_element(out, "w:hyphenationZone", twips_text(s.hyphenationZone, 0.0f, 1584.0f));
  flag(out, "w:doNotHyphenateCaps", !s.hyphenateCaps);
  flag(out, "w:evenAndOddHeaders", s.evenOddHeaders);
  if (differs(s.gridH, 9))
    xml_push_val_element(out, "w:drawingGridHorizontalSpacing", twips_text(s.gridH, 0.5f, 1584.0f));
  if (differs(s.gridV, 9))
    xml_push_val_element(out, "w:drawingGridVerticalSpacing", twips_text(s.gridV, 0.5f, 1584.0f));
  xml_push_val_element(out, "w:characterSpacingControl", "doNotCompress");
  notes(out, "w:footnotePr", "w:footnote", s.footnotePr, s.footnoteFormat, has_footnotes, doc.footnote_separators);
  notes(out, "w:endnotePr", "w:endnote", s.endnotePr, s.endnoteFormat, has_endnotes, doc.endnote_separators);
  if (s.doNotExpandShiftReturn || s.sumParagraphSpacing || s.allowSpaceOfSameStyleInTable || s.compatMode) {
    xml_push_start_tag(out, "w:compat", {});
    flag(out, "w:doNotExpandShiftReturn", s.doNotExpandShiftReturn);
    flag(out, "w:doNotUseHTMLParagraphAutoSpacing", s.sumParagraphSpacing);
    flag(out, "w:allowSpaceOfSameStyleInTable", s.allowSpaceOfSameStyleInTable);
    if (s.compatMode) {
      const std::string mode = int_text(std::clamp<uint32_t>(*s.compatMode, 11, 15));
      xml_push_empty_tag(out, "w:compatSetting",
                         {{"w:name", "compatibilityMode"}, {"w:uri", "http://schemas.microsoft.com/office/word"},
                          {"w:val", mode}});
    }
    xml_push_end_tag(out, "w:compat");
  }
  xml_push_end_tag(out, "w:settings");
  return out;
}

}  // namespace loom::docx
