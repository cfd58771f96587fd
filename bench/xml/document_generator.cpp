#include "document_generator.hpp"

#include <cstdint>
#include <string_view>

namespace {

struct Random {
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  std::uint32_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<std::uint32_t>(state >> 11);
  }
  std::uint32_t below(std::uint32_t n) { return next() % n; }
};

constexpr std::string_view kWords[] = {
    "the",     "document", "engine",  "paragraph", "style",   "layout",   "of",      "and",    "a",
    "table",   "section",  "heading", "report",    "with",    "résumé",   "naïve",   "café",   "—",
    "“quoted”", "value",   "results", "analysis",  "figure",  "between",  "market",  "growth", "Zürich",
    "données", "über",     "für",     "in",        "to",      "is",       "that",    "for",    "on"};
constexpr std::string_view kEntities[] = {" &amp; ", " &lt;tag&gt; ", " &quot;x&quot; ", "&#8217;s ", " &#x2014; "};
constexpr std::string_view kStyles[] = {"Normal", "Heading1", "Heading2", "ListParagraph", "BodyText", "Quote"};
constexpr std::string_view kFonts[] = {"Calibri", "Times New Roman", "Cambria", "Arial"};

void hex8(Random& r, std::string& out) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::uint32_t v = r.next();
  for (int i = 0; i < 8; ++i) out.push_back(digits[(v >> (28 - 4 * i)) & 15]);
}

void words(Random& r, std::string& out, int count) {
  for (int i = 0; i < count; ++i) {
    if (i) out.push_back(' ');
    if (r.below(20) == 0) {
      out += kEntities[r.below(5)];
    } else {
      out += kWords[r.below(std::size(kWords))];
    }
  }
}

void run(Random& r, std::string& out) {
  out += "<w:r w:rsidRPr=\"";
  hex8(r, out);
  out += "\"><w:rPr>";
  if (r.below(3) == 0) {
    std::string_view f = kFonts[r.below(4)];
    out += "<w:rFonts w:ascii=\"";
    out += f;
    out += "\" w:hAnsi=\"";
    out += f;
    out += "\" w:cs=\"Times New Roman\"/>";
  }
  if (r.below(4) == 0) out += "<w:b/><w:bCs/>";
  if (r.below(5) == 0) out += "<w:i/><w:iCs/>";
  if (r.below(6) == 0) out += "<w:color w:val=\"1F3864\" w:themeColor=\"accent1\" w:themeShade=\"80\"/>";
  out += "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:lang w:val=\"en-GB\" w:eastAsia=\"en-US\"/></w:rPr>";
  out += "<w:t xml:space=\"preserve\">";
  words(r, out, 3 + static_cast<int>(r.below(14)));
  out += " </w:t></w:r>";
}

void paragraph(Random& r, std::string& out, int& bookmark) {
  out += "<w:p w14:paraId=\"";
  hex8(r, out);
  out += "\" w14:textId=\"77777777\" w:rsidR=\"";
  hex8(r, out);
  out += "\" w:rsidRDefault=\"00D4E5F6\" w:rsidP=\"";
  hex8(r, out);
  out += "\"><w:pPr><w:pStyle w:val=\"";
  out += kStyles[r.below(std::size(kStyles))];
  out += "\"/><w:spacing w:before=\"240\" w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/>";
  if (r.below(3) == 0) out += "<w:ind w:left=\"720\" w:hanging=\"360\"/><w:jc w:val=\"both\"/>";
  out += "<w:rPr><w:lang w:val=\"en-GB\"/></w:rPr></w:pPr>";
  if (r.below(8) == 0) {
    out += "<w:bookmarkStart w:id=\"" + std::to_string(bookmark) + "\" w:name=\"_Toc" + std::to_string(100000 + bookmark) + "\"/>";
  }
  int runs = 1 + static_cast<int>(r.below(6));
  for (int i = 0; i < runs; ++i) {
    switch (r.below(10)) {
      case 0:
        out += "<w:hyperlink r:id=\"rId" + std::to_string(10 + r.below(50)) + "\" w:history=\"1\">";
        run(r, out);
        out += "</w:hyperlink>";
        break;
      case 1:
        out += "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
        break;
      case 2: out += "<w:r><w:tab/></w:r>"; break;
      default: run(r, out); break;
    }
  }
  if (r.below(8) == 0) out += "<w:bookmarkEnd w:id=\"" + std::to_string(bookmark++) + "\"/>";
  out += "</w:p>";
}

void table(Random& r, std::string& out, int& bookmark) {
  out += "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
         "<w:tblLook w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"1\" w:lastColumn=\"0\" w:noHBand=\"0\" w:noVBand=\"1\"/>"
         "</w:tblPr><w:tblGrid><w:gridCol w:w=\"3005\"/><w:gridCol w:w=\"3005\"/><w:gridCol w:w=\"3006\"/></w:tblGrid>";
  for (int row = 0; row < 4; ++row) {
    out += "<w:tr w:rsidR=\"";
    hex8(r, out);
    out += "\">";
    for (int col = 0; col < 3; ++col) {
      out += "<w:tc><w:tcPr><w:tcW w:w=\"3005\" w:type=\"dxa\"/></w:tcPr>";
      paragraph(r, out, bookmark);
      out += "</w:tc>";
    }
    out += "</w:tr>";
  }
  out += "</w:tbl>";
}

}  // namespace

std::string generate_document_xml(std::size_t target_bytes) {
  Random r;
  std::string out;
  out.reserve(target_bytes + 4096);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<w:document xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\" "
         "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
         "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
         "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
         "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
         "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
         "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
         "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
         "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
         "mc:Ignorable=\"w14 wp14\"><w:body>";
  int bookmark = 0;
  while (out.size() < target_bytes) {
    if (r.below(25) == 0) table(r, out, bookmark);
    else paragraph(r, out, bookmark);
  }
  out += "<w:sectPr w:rsidR=\"00A1B2C3\"><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
         "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"
         "</w:sectPr></w:body></w:document>";
  return out;
}
