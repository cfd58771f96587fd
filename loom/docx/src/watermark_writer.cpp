// The document's text watermark written back into its headers as a VML text-path shape.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "loom/docx/vml_reader.hpp"
#include "loom/docx/xml_writer.hpp"

namespace loom::docx {

namespace {

std::string points(float v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::isfinite(v) ? v : 0.0f);
  return ec == std::errc() ? std::string(buf, end) + "pt" : std::string("0pt");
}

// The size Word gives a watermark of no stated size: a line of text across the page's text.
constexpr float kDefaultWidth = 468, kDefaultHeight = 117;

}  // namespace

std::string docx_write_watermark(const wordmodel::Watermark& mark, std::size_t position) {
  std::string text;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < mark.text.size() && chars < kWatermarkTextChars; ++chars) {
    std::size_t j = i + 1;
    while (j < mark.text.size() && (static_cast<unsigned char>(mark.text[j]) & 0xC0) == 0x80) ++j;
    text.append(mark.text, i, j - i);
    i = j;
  }
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return {};
  const auto size = mark.size.value_or(std::array<float, 2>{kDefaultWidth, kDefaultHeight});
  std::string style = "position:absolute;margin-left:0;margin-top:0;width:" + points(std::min(size[0], kWatermarkMaxSize)) +
                      ";height:" + points(std::min(size[1], kWatermarkMaxSize)) + ";";
  if (mark.diagonal) style += "rotation:315;";
  style += "z-index:-251654144;mso-position-horizontal:center;mso-position-horizontal-relative:margin;"
           "mso-position-vertical:center;mso-position-vertical-relative:margin";
  char color[8];
  std::snprintf(color, sizeof color, "#%02X%02X%02X", mark.color.r, mark.color.g, mark.color.b);
  std::string font = mark.font.empty() ? std::string("Aptos") : mark.font;
  std::string escaped_font;
  for (const char c : font) {
    if (c == '"' || c == '\\') escaped_font += '\\';
    escaped_font += c;
  }
  std::string out = "<w:r><w:rPr><w:noProof/></w:rPr><w:pict>"
                    "<v:shapetype id=\"_x0000_t136\" coordsize=\"21600,21600\" o:spt=\"136\">"
                    "<v:textpath on=\"t\" fitshape=\"t\"/></v:shapetype>";
  xml_push_start_tag(out, "v:shape",
                     {{"id", "PowerPlusWaterMarkObject" + std::to_string(position)},
                      {"o:spid", "_x0000_s" + std::to_string(2048 + position)},
                      {"type", "#_x0000_t136"},
                      {"style", style},
                      {"o:allowincell", "f"},
                      {"fillcolor", color},
                      {"stroked", "f"}});
  if (mark.semitransparent) xml_push_empty_tag(out, "v:fill", {{"opacity", ".5"}});
  xml_push_empty_tag(out, "v:textpath", {{"style", "font-family:\"" + escaped_font + "\";font-size:1pt"}, {"string", text}});
  xml_push_empty_tag(out, "w10:wrap", {{"anchorx", "margin"}, {"anchory", "margin"}});
  out += "</v:shape></w:pict></w:r>";
  return out;
}

void docx_insert_watermark(std::string& story_xml, std::string_view run) {
  if (run.empty()) return;
  std::size_t at = 0;
  while ((at = story_xml.find("<w:p", at)) != std::string::npos) {
    const char next = at + 4 < story_xml.size() ? story_xml[at + 4] : '\0';
    if (next == '>' || next == ' ') break;
    if (next == '/' && at + 5 < story_xml.size() && story_xml[at + 5] == '>') break;
    at += 4;
  }
  if (at == std::string::npos) {
    story_xml.insert(0, "<w:p>" + std::string(run) + "</w:p>");
    return;
  }
  const std::size_t close = story_xml.find('>', at);
  if (close == std::string::npos) return;
  if (story_xml[close - 1] == '/') {
    // An empty paragraph opens to hold the shape.
    story_xml.replace(close - 1, 2, ">" + std::string(run) + "</w:p>");
    return;
  }
  std::size_t insert = close + 1;
  if (story_xml.compare(insert, 8, "<w:pPr/>") == 0) {
    insert += 8;
  } else if (story_xml.compare(insert, 7, "<w:pPr>") == 0 || story_xml.compare(insert, 7, "<w:pPr ") == 0) {
    const std::size_t end = story_xml.find("</w:pPr>", insert);
    if (end != std::string::npos) insert = end + 8;
  }
  story_xml.insert(insert, run);
}

}  // namespace loom::docx
