#include "loom/testsupport/hostile_docx.hpp"

#include <fmt/format.h>

#include <iterator>

#include "loom/testsupport/zip_builder.hpp"

namespace loom::testsupport {

namespace {

constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kCt = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

constexpr HostileShapeInfo kShapes[] = {
    {HostileShape::hyperlinks, "hyperlinks"},
    {HostileShape::root_attributes, "root attributes"},
    {HostileShape::style_chains, "style chains"},
    {HostileShape::paragraphs, "paragraphs"},
    {HostileShape::merged_table, "merged table"},
    {HostileShape::nested_tables, "nested tables"},
    {HostileShape::crossing_bookmarks, "crossing bookmarks"},
    {HostileShape::comments, "comments"},
    {HostileShape::revisions, "revisions"},
    {HostileShape::fonts, "fonts"},
    {HostileShape::content_controls, "content controls"},
    {HostileShape::footnotes, "footnotes"},
    {HostileShape::headers, "headers"},
    {HostileShape::sections, "sections"},
};

// A package under construction: the main document's body, its relationships, extra parts.
struct Package {
  std::string body;
  std::string rels;                     // <Relationship/> elements of the main part
  std::string overrides;                // <Override/> elements
  std::vector<std::pair<std::string, std::string>> parts;  // name, XML
  std::string root_attributes;          // on both package roots
  std::string styles;                   // <w:style/> elements

  void part(std::string name, std::string_view content_type, std::string_view rel_type, std::string xml) {
    rels += fmt::format(R"(<Relationship Id="rIdP{}" Type="{}{}" Target="{}"/>)", parts.size(), kRel, rel_type, name);
    overrides += fmt::format(R"(<Override PartName="/word/{}" ContentType="{}{}"/>)", name, kCt, content_type);
    parts.emplace_back("word/" + name, std::move(xml));
  }

  std::vector<uint8_t> zip() const {
    std::vector<RawEntry> entries;
    auto add = [&](std::string name, const std::string& xml) { entries.emplace_back(std::move(name), bytes_of(xml), 8); };
    add("[Content_Types].xml",
        fmt::format(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"{}>)"
                    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                    R"(<Default Extension="xml" ContentType="application/xml"/>)"
                    R"(<Override PartName="/word/document.xml" ContentType="{}document.main+xml"/>)"
                    R"(<Override PartName="/word/styles.xml" ContentType="{}styles+xml"/>{}</Types>)",
                    root_attributes, kCt, kCt, overrides));
    add("_rels/.rels",
        fmt::format(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"{}>)"
                    R"(<Relationship Id="rId1" Type="{}officeDocument" Target="word/document.xml"/></Relationships>)",
                    root_attributes, kRel));
    add("word/_rels/document.xml.rels",
        fmt::format(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                    R"(<Relationship Id="rIdStyles" Type="{}styles" Target="styles.xml"/>{}</Relationships>)",
                    kRel, rels));
    add("word/styles.xml", fmt::format(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles xmlns:w="{}">{}</w:styles>)",
                                       kW, styles));
    add("word/document.xml",
        fmt::format(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="{}" xmlns:r="{}"><w:body>{}</w:body></w:document>)",
                    kW, kR, body));
    for (const auto& [name, xml] : parts) add(name, xml);
    return build_zip(entries);
  }
};

std::string para(std::string_view text) { return fmt::format("<w:p><w:r><w:t>{}</w:t></w:r></w:p>", text); }

std::string part_xml(std::string_view root, const std::string& content) {
  return fmt::format(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:{} xmlns:w="{}" xmlns:r="{}">{}</w:{}>)",
                     root, kW, kR, content, root);
}

}  // namespace

std::span<const HostileShapeInfo> hostile_shapes() { return kShapes; }

std::vector<uint8_t> hostile_docx(HostileShape shape, uint32_t n) {
  Package p;
  auto out = std::back_inserter(p.body);
  switch (shape) {
    case HostileShape::hyperlinks:
      for (uint32_t i = 0; i < n; ++i) {
        fmt::format_to(out, R"(<w:p><w:hyperlink r:id="rIdH{}"><w:r><w:t>link {}</w:t></w:r></w:hyperlink></w:p>)", i, i);
        p.rels += fmt::format(R"(<Relationship Id="rIdH{}" Type="{}hyperlink" Target="https://example.com/{}" TargetMode="External"/>)",
                              i, kRel, i);
      }
      break;
    case HostileShape::root_attributes:
      for (uint32_t i = 0; i < n; ++i) p.root_attributes += fmt::format(R"( a{}="v")", i);
      p.body = para("root");
      break;
    case HostileShape::style_chains:
      for (uint32_t i = 0; i < n; ++i) {
        const std::string based = i ? fmt::format(R"(<w:basedOn w:val="P{}"/>)", i - 1) : std::string();
        const std::string cbased = i ? fmt::format(R"(<w:basedOn w:val="C{}"/>)", i - 1) : std::string();
        p.styles += fmt::format(
            R"(<w:style w:type="paragraph" w:styleId="P{0}"><w:name w:val="p{0}"/>{1}<w:link w:val="C{0}"/></w:style>)"
            R"(<w:style w:type="character" w:styleId="C{0}"><w:name w:val="c{0}"/>{2}<w:link w:val="P{0}"/></w:style>)",
            i, based, cbased);
      }
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t deep = n - 1 - i % 64;
        fmt::format_to(out, R"(<w:p><w:pPr><w:pStyle w:val="P{0}"/></w:pPr><w:r><w:rPr><w:rStyle w:val="C{0}"/></w:rPr><w:t>styled {1}</w:t></w:r></w:p>)",
                       deep, i);
      }
      break;
    case HostileShape::paragraphs:
      for (uint32_t i = 0; i < n; ++i) p.body += "<w:p><w:r><w:t>w</w:t></w:r></w:p>";
      break;
    case HostileShape::merged_table: {
      p.body += "<w:tbl><w:tblGrid>";
      for (int c = 0; c < 100; ++c) p.body += R"(<w:gridCol w:w="100"/>)";
      p.body += "</w:tblGrid>";
      for (uint32_t r = 0; r < n; ++r) {
        fmt::format_to(out, R"(<w:tr><w:tc><w:tcPr><w:vMerge{}/></w:tcPr><w:p><w:r><w:t>m</w:t></w:r></w:p></w:tc>)",
                       r == 0 ? R"( w:val="restart")" : "");
        for (int c = 1; c < 100; ++c) p.body += "<w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc>";
        p.body += "</w:tr>";
      }
      p.body += "</w:tbl><w:p/>";
      break;
    }
    case HostileShape::nested_tables: {
      std::string table = para("core");
      for (int d = 0; d < 80; ++d) table = "<w:tbl><w:tr><w:tc>" + table + "<w:p/></w:tc></w:tr></w:tbl>";
      for (uint32_t i = 0; i < n; ++i) p.body += table + "<w:p/>";
      break;
    }
    case HostileShape::crossing_bookmarks:
      for (uint32_t i = 0; i < n; ++i) {
        fmt::format_to(out, R"(<w:p><w:bookmarkStart w:id="{0}" w:name="b{0}"/>)", i);
        if (i) fmt::format_to(out, R"(<w:bookmarkEnd w:id="{}"/>)", i - 1);
        fmt::format_to(out, "<w:r><w:t>mark {}</w:t></w:r></w:p>", i);
      }
      if (n) fmt::format_to(out, R"(<w:p><w:bookmarkEnd w:id="{}"/></w:p>)", n - 1);
      break;
    case HostileShape::comments: {
      std::string comments;
      for (uint32_t i = 0; i < n; ++i) {
        fmt::format_to(out, R"(<w:p><w:commentRangeStart w:id="{0}"/><w:r><w:t>noted {0}</w:t></w:r><w:commentRangeEnd w:id="{0}"/>)"
                            R"(<w:r><w:commentReference w:id="{0}"/></w:r></w:p>)", i);
        comments += fmt::format(R"(<w:comment w:id="{0}" w:author="a" w:initials="a"><w:p><w:r><w:t>comment {0}</w:t></w:r></w:p></w:comment>)", i);
      }
      p.part("comments.xml", "comments+xml", "comments", part_xml("comments", comments));
      break;
    }
    case HostileShape::revisions:
      for (uint32_t i = 0; i < n; ++i)
        fmt::format_to(out, R"(<w:p><w:ins w:id="{0}" w:author="a"><w:r><w:t>in {1}</w:t></w:r></w:ins>)"
                            R"(<w:del w:id="{2}" w:author="b"><w:r><w:delText>out {1}</w:delText></w:r></w:del></w:p>)",
                       2 * i, i, 2 * i + 1);
      break;
    case HostileShape::fonts: {
      std::string fonts;
      for (uint32_t i = 0; i < n; ++i) {
        fonts += fmt::format(R"(<w:font w:name="Font {}"><w:family w:val="roman"/></w:font>)", i);
        fmt::format_to(out, R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Font {0}" w:hAnsi="Font {0}"/></w:rPr><w:t>face {0}</w:t></w:r></w:p>)", i);
      }
      p.part("fontTable.xml", "fontTable+xml", "fontTable", part_xml("fonts", fonts));
      break;
    }
    case HostileShape::content_controls:
      for (uint32_t i = 0; i < n; ++i)
        fmt::format_to(out, R"(<w:p><w:sdt><w:sdtPr><w:alias w:val="c{0}"/><w:tag w:val="t{0}"/><w:id w:val="{0}"/></w:sdtPr>)"
                            R"(<w:sdtContent><w:r><w:t>control {0}</w:t></w:r></w:sdtContent></w:sdt></w:p>)", i);
      break;
    case HostileShape::footnotes: {
      std::string notes = R"(<w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>)"
                          R"(<w:footnote w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>)";
      for (uint32_t i = 1; i <= n; ++i) {
        fmt::format_to(out, R"(<w:p><w:r><w:t>cited {0}</w:t></w:r><w:r><w:footnoteReference w:id="{0}"/></w:r></w:p>)", i);
        notes += fmt::format(R"(<w:footnote w:id="{0}"><w:p><w:r><w:t>note {0}</w:t></w:r></w:p></w:footnote>)", i);
      }
      p.part("footnotes.xml", "footnotes+xml", "footnotes", part_xml("footnotes", notes));
      break;
    }
    case HostileShape::headers:
      for (uint32_t i = 0; i < n; ++i) {
        const std::string id = fmt::format("rIdP{}", p.parts.size());
        p.part(fmt::format("header{}.xml", i), "header+xml", "header",
               part_xml("hdr", para(fmt::format("header {}", i))));
        fmt::format_to(out, R"(<w:p><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="{}"/></w:sectPr></w:pPr><w:r><w:t>section {}</w:t></w:r></w:p>)",
                       id, i);
      }
      break;
    case HostileShape::sections:
      for (uint32_t i = 0; i < n; ++i)
        fmt::format_to(out, R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="{}" w:h="15840"/></w:sectPr></w:pPr><w:r><w:t>section {}</w:t></w:r></w:p>)",
                       12240 + i % 100, i);
      break;
  }
  return p.zip();
}

}  // namespace loom::testsupport
