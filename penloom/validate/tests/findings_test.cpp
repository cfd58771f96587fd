// One hand-made package per finding code: each produces exactly its finding, in the report and
// in both printed forms.

#include <gtest/gtest.h>

#include <functional>

#include "loom/image_codecs/picture.hpp"
#include "package_builder.hpp"
#include "penloom/validate/validate.hpp"
#include "definition_readers.hpp"
#include "validate_report.hpp"

namespace penloom::validate {
namespace {

using testing::PackageBuilder;
using testing::Rel;

const std::string kSettingsType = "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml";
const std::string kStylesType = "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
const std::string kMainType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

// A small real PNG, to stand in a part that the package labels as another format.
std::string png_picture() {
  namespace ic = loom::image_codecs;
  auto image = ic::image_from_raw_buffer(4, 3, ic::ColorModel::Rgb, ic::SampleType::U8, std::vector<std::uint8_t>(36, 200));
  auto encoded = ic::image_encode_by_format(image.value(), ic::ImageFormat::Png, ic::EncodeOptions{});
  return std::string(encoded.value().begin(), encoded.value().end());
}

PackageBuilder with_picture(const std::string& name, std::string bytes) {
  PackageBuilder b;
  b.default_type("png", "image/png")
      .default_type("jpg", "image/jpeg")
      .part("word/media/" + name, std::move(bytes))
      .document_rel({"rId3", "image", "media/" + name})
      .body("<w:p><w:r><a:blip r:embed=\"rId3\"/></w:r></w:p>");
  return b;
}

std::string settings_xml(const std::string& inner) {
  return std::string("<w:settings xmlns:w=\"") + testing::kW + "\">" + inner + "</w:settings>";
}

PackageBuilder with_settings(const std::string& inner) {
  PackageBuilder b;
  b.part("word/settings.xml", settings_xml(inner))
      .override_type("/word/settings.xml", kSettingsType)
      .document_rel({"rId1", "settings", "settings.xml"});
  return b;
}

PackageBuilder with_styles(const std::string& styles, const std::string& body = "<w:p/>") {
  PackageBuilder b;
  b.part("word/styles.xml", std::string("<w:styles xmlns:w=\"") + testing::kW + "\">" + styles + "</w:styles>")
      .override_type("/word/styles.xml", kStylesType)
      .document_rel({"rId1", "styles", "styles.xml"})
      .body(body);
  return b;
}

std::string style(const std::string& id, const std::string& name, const std::string& type) {
  return "<w:style w:type=\"" + type + "\" w:styleId=\"" + id + "\"><w:name w:val=\"" + name + "\"/></w:style>";
}

const std::string kNumberingType = "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml";

struct FindingCase {
  const char* name;
  std::function<std::vector<std::uint8_t>()> package;
  Finding expected;
};

std::string json_of(const Finding& f) {
  std::string out = "    {\n      \"rule\": \"" + f.rule + "\",\n      \"severity\": \"" +
                    std::string(severity_name(f.severity)) + "\",\n      \"evidence\": \"" +
                    std::string(evidence_name(f.evidence)) + "\",\n      \"part\": ";
  out += f.part ? "\"" + *f.part + "\"" : std::string("null");
  out += ",\n      \"message\": \"" + f.message + "\"\n    }";
  return out;
}

std::string text_of(const Finding& f) {
  static const char* words[] = {"CORRUPT", "ERROR", "WARNING"};
  std::string out = std::string(words[static_cast<int>(f.severity)]) + " " + f.rule;
  if (f.part) out += " [" + *f.part + "]";
  return out + " " + f.message;
}

using S = Severity;
using E = Evidence;
const std::string doc = "word/document.xml";
const std::string rels = "word/_rels/document.xml.rels";

const std::vector<FindingCase>& finding_cases() {
  static const std::vector<FindingCase> cases{
      {"PkgNotZip", [] { return std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'z', 'i', 'p'}; },
       {"PKG-NOT-ZIP", S::Corrupt, E::ByConstruction, std::nullopt, "the input is not a readable zip archive"}},
      {"PkgDupEntry",
       [] {
         auto parts = PackageBuilder().parts();
         std::vector<std::pair<std::string, std::string>> entries;
         for (const auto& p : parts) entries.emplace_back(p.name, std::string(p.bytes.begin(), p.bytes.end()));
         entries.emplace_back("word/document.xml", entries.back().second);
         return testing::raw_zip(entries);
       },
       {"PKG-DUP-ENTRY", S::Error, E::Observed, std::nullopt,
        "the entry word/document.xml appears more than once in the archive"}},
      {"PkgCaseCollision",
       [] { return PackageBuilder().part("customXml/item.xml", "<a/>").part("customXml/Item.xml", "<a/>").build(); },
       {"PKG-CASE-COLLISION", S::Error, E::Observed, std::nullopt,
        "part names differ only by ASCII case: customXml/Item.xml, customXml/item.xml"}},
      {"PkgNoContentTypes",
       [] {
         auto parts = PackageBuilder().parts();
         parts.erase(parts.begin());
         return *loom::opc::opc_write_package(parts);
       },
       {"PKG-NO-CONTENT-TYPES", S::Corrupt, E::ByConstruction, std::nullopt,
        "the package has no [Content_Types].xml part, so part content types cannot be resolved"}},
      {"PkgNoMain", [] { return PackageBuilder().package_rels({}).build(); },
       {"PKG-NO-MAIN", S::Error, E::Observed, std::nullopt,
        "the package's _rels/.rels has no officeDocument relationship"}},
      {"CtUndeclared", [] { return PackageBuilder().part("word/extra.bin", "x").build(); },
       {"CT-UNDECLARED", S::Error, E::Observed, "word/extra.bin", "part word/extra.bin has no effective content type"}},
      {"CtMainType",
       [] {
         return PackageBuilder()
             .content_types_xml("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                                "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>")
             .build();
       },
       {"CT-MAIN-TYPE", S::Error, E::Observed, doc,
        "main part word/document.xml has content type application/xml, not a main-document content type"}},
      {"CtDupMain",
       [] {
         return PackageBuilder()
             .part("word/other.xml", "<a/>")
             .override_type("/word/other.xml", kMainType)
             .document_rel({"rId7", "http://example.com/rel/other", "other.xml"})
             .build();
       },
       {"CT-DUP-MAIN", S::Error, E::Observed, "word/other.xml",
        "word/other.xml carries the main document content type, but the package's officeDocument relationship reaches "
        "a different part; a package may have only one main document"}},
      {"CtDupDefault", [] { return PackageBuilder().default_type("png", "image/png").default_type("png", "image/png").build(); },
       {"CT-DUP-DEFAULT", S::Error, E::ByConstruction, "[Content_Types].xml",
        "[Content_Types].xml declares two Default entries for extension png"}},
      {"CtDupOverride", [] { return PackageBuilder().override_type("/word/document.xml", kMainType).build(); },
       {"CT-DUP-OVERRIDE", S::Error, E::ByConstruction, "[Content_Types].xml",
        "[Content_Types].xml declares two Override entries for part word/document.xml"}},
      {"XmlDoctype",
       [] {
         return PackageBuilder()
             .part("word/document.xml", "<!DOCTYPE w:document SYSTEM \"file:///etc/passwd\">" +
                                            testing::document_xml("<w:p/>").substr(56))
             .build();
       },
       {"XML-DOCTYPE", S::Error, E::Observed, doc,
        "word/document.xml contains a DOCTYPE declaration; see corpus/EVIDENCE.md for measured outcomes"}},
      {"XmlMalformed", [] { return PackageBuilder().body("<w:p></w:body>").build(); },
       {"XML-MALFORMED", S::Corrupt, E::ByConstruction, doc,
        "word/document.xml is not well-formed XML: end tag </w:body> does not match start tag <w:p>"}},
      {"XmlUndeclaredPrefix", [] { return PackageBuilder().body("<w:p><w15:x/></w:p>").build(); },
       {"XML-UNDECLARED-PREFIX", S::Corrupt, E::ByConstruction, doc,
        "the namespace prefix `w15` used in word/document.xml is not declared"}},
      {"XmlInvalidChar", [] { return PackageBuilder().body("<w:p><w:r><w:t>&#1;</w:t></w:r></w:p>").build(); },
       {"XML-INVALID-CHAR", S::Corrupt, E::ByConstruction, doc,
        "word/document.xml contains a character reference to U+0001, which is illegal in XML 1.0"}},
      {"StructEndP",
       [] {
         return PackageBuilder()
             .body("<w:tbl><w:tr><w:tc><w:p/><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl><w:p/>")
             .build();
       },
       {"STRUCT-END-P", S::Error, E::Observed, doc, "w:tc in word/document.xml does not end with a paragraph"}},
      {"StructTcNoP", [] { return PackageBuilder().body("<w:tbl><w:tr><w:tc><w:tcPr/></w:tc></w:tr></w:tbl><w:p/>").build(); },
       {"STRUCT-TC-NO-P", S::Error, E::Inferred, doc, "w:tc in word/document.xml has no block-level content"}},
      {"MathPlacement",
       [] { return PackageBuilder().body("<w:p><m:oMath><m:f><m:num><m:oMath/></m:num></m:f></m:oMath></w:p>").build(); },
       {"MATH-PLACEMENT", S::Error, E::MsDocumented, doc, "m:oMath in word/document.xml is nested inside another m:oMath"}},
      {"ProtectionPassword",
       [] { return with_settings("<w:documentProtection w:hashValue=\"AA\" w:saltValue=\"BB\"/>").build(); },
       {"PROTECTION-PASSWORD", S::Warning, E::MsDocumented, "word/settings.xml",
        "w:documentProtection in word/settings.xml carries password attributes without algorithmName, spinCount; "
        "MS-OI29500 documents algorithmName, hashValue, and spinCount as required together"}},
      {"HeaderSourcePresent",
       [] { return with_settings("<w:mailMerge><w:headerSource w:val=\"h.docx\"/></w:mailMerge>").build(); },
       {"HEADERSOURCE-PRESENT", S::Error, E::Observed, "word/settings.xml",
        "w:headerSource is present under w:mailMerge in word/settings.xml; Word fails to open documents in which this "
        "element is present"}},
      {"ContentPartType",
       [] {
         return PackageBuilder()
             .body("<w:p><w:r><w:contentPart r:id=\"rIdC\"/></w:r></w:p>")
             .part("word/ink.xml", "<ink/>")
             .override_type("/word/ink.xml", "application/inkml+xml")
             .document_rel({"rIdC", "customXml", "ink.xml"})
             .build();
       },
       {"CONTENTPART-TYPE", S::Error, E::Observed, doc,
        "w:contentPart in word/document.xml references word/ink.xml (relationship rIdC), whose content type is "
        "application/inkml+xml, not text/xml"}},
      {"RelDupId",
       [] {
         return PackageBuilder()
             .part("word/a.xml", "<a/>")
             .document_rel({"rId1", "http://example.com/rel/a", "a.xml"})
             .document_rel({"rId1", "http://example.com/rel/a", "a.xml"})
             .build();
       },
       {"REL-DUP-ID", S::Error, E::Observed, rels, "relationship id rId1 appears more than once in " + rels}},
      {"RelDangling", [] { return PackageBuilder().document_rel({"rId9", "http://example.com/rel/a", "missing.xml"}).build(); },
       {"REL-DANGLING", S::Error, E::Observed, rels,
        "relationship rId9 in " + rels + " targets word/missing.xml, which is missing from the package; the referenced "
        "content is lost"}},
      {"RelTyped",
       [] { return PackageBuilder().part("word/pic.xml", "<a/>").document_rel({"rId5", "image", "pic.xml"}).build(); },
       {"REL-TYPED", S::Error, E::Observed, rels,
        "image relationship rId5 targets word/pic.xml, whose content type is application/xml"}},
      {"RelRefMissing", [] { return PackageBuilder().body("<w:p><w:hyperlink r:id=\"rId77\"/></w:p>").build(); },
       {"REL-REF-MISSING", S::Error, E::Inferred, doc,
        "the r:id value rId77 in word/document.xml does not resolve to a relationship in that part's .rels"}},
      {"CtMismatch",
       [] {
         return PackageBuilder()
             .part("word/styles.xml", std::string("<w:styles xmlns:w=\"") + testing::kW + "\"/>")
             .document_rel({"rId2", "styles", "styles.xml"})
             .build();
       },
       {"CT-MISMATCH", S::Error, E::MsDocumented, "word/styles.xml",
        "relationship rId2 (styles) in " + rels + " targets word/styles.xml, whose content type application/xml is not "
        "the required " + kStylesType}},
      {"CommentRangeCount",
       [] {
         std::string body = "<w:p>";
         for (int i = 0; i < 32'768; ++i) body += "<w:commentRangeStart/>";
         return PackageBuilder().body(body + "</w:p>").build();
       },
       {"COMMENT-RANGE-COUNT", S::Error, E::MsDocumented, std::nullopt,
        "the document contains 32768 comment ranges (w:commentRangeStart), more than the 32767 Word will open"}},
      {"BookmarkCount",
       [] {
         std::string body = "<w:p>";
         for (int i = 0; i < 16'381; ++i) {
           body += "<w:bookmarkStart w:id=\"" + std::to_string(i) + "\"/><w:bookmarkEnd w:id=\"" + std::to_string(i) + "\"/>";
         }
         return with_settings("<w:compat><w:uiCompat97to2003/></w:compat>").body(body + "</w:p>").build();
       },
       {"BOOKMARK-COUNT", S::Warning, E::MsDocumented, std::nullopt,
        "the document contains 16381 bookmarks, more than the 16380 documented for Word when uiCompat97to2003 is set"}},
      {"PermCount",
       [] {
         std::string body = "<w:p>";
         for (int i = 0; i < 32'753; ++i) body += "<w:permStart/>";
         return with_settings("<w:compat><w:uiCompat97to2003 w:val=\"1\"/></w:compat>").body(body + "</w:p>").build();
       },
       {"PERM-COUNT", S::Warning, E::MsDocumented, std::nullopt,
        "the document contains 32753 range permissions, more than the 32752 documented for Word when uiCompat97to2003 is set"}},
      {"MoveRangeCount",
       [] {
         std::string body = "<w:p>";
         for (int i = 0; i < 32'752; ++i) {
           const std::string id = std::to_string(i);
           body += "<w:moveFromRangeStart w:id=\"" + id + "\"/><w:moveFromRangeEnd w:id=\"" + id + "\"/>";
         }
         return with_settings("<w:compat><w:uiCompat97to2003/></w:compat>").body(body + "</w:p>").build();
       },
       {"MOVE-RANGE-COUNT", S::Error, E::Observed, std::nullopt,
        "the document contains 32752 move ranges, more than the 32751 documented for Word when uiCompat97to2003 is set"}},
      {"IdCommentDup",
       [] {
         return PackageBuilder()
             .body("<w:p><w:r><w:commentReference w:id=\"1\"/></w:r></w:p>")
             .part("word/comments.xml", std::string("<w:comments xmlns:w=\"") + testing::kW +
                                            "\"><w:comment w:id=\"1\"><w:p/></w:comment><w:comment w:id=\"01\"><w:p/></w:comment></w:comments>")
             .override_type("/word/comments.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml")
             .document_rel({"rId4", "comments", "comments.xml"})
             .build();
       },
       {"ID-COMMENT-DUP", S::Error, E::Observed, "word/comments.xml", "duplicate w:comment id 01 in word/comments.xml"}},
      {"IdCommentRef", [] { return PackageBuilder().body("<w:p><w:r><w:commentReference w:id=\"7\"/></w:r></w:p>").build(); },
       {"ID-COMMENT-REF", S::Error, E::Observed, doc,
        "w:commentReference id 7 in word/document.xml has no definition in the package"}},
      {"IdDocPrDup",
       [] {
         const std::string wp = "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"";
         return PackageBuilder()
             .body("<w:p><wp:docPr " + wp + " id=\"5\" name=\"a\"/><wp:docPr " + wp + " id=\"5\" name=\"b\"/></w:p>")
             .build();
       },
       {"ID-DOCPR-DUP", S::Warning, E::Observed, doc, "duplicate wp:docPr id 5 (first in word/document.xml)"}},
      {"IdBookmarkDup",
       [] { return PackageBuilder().body("<w:p><w:bookmarkStart w:id=\"3\"/><w:bookmarkStart w:id=\"3\"/><w:bookmarkEnd w:id=\"3\"/></w:p>").build(); },
       {"ID-BOOKMARK-DUP", S::Warning, E::Observed, doc, "duplicate w:bookmarkStart id 3 (first in word/document.xml)"}},
      {"IdRevisionDup",
       [] { return PackageBuilder().body("<w:p><w:ins w:id=\"9\"/><w:del w:id=\"9\"/></w:p>").build(); },
       {"ID-REVISION-DUP", S::Warning, E::Observed, doc, "duplicate revision id 9 (first in word/document.xml)"}},
      {"NoteDup",
       [] {
         return PackageBuilder()
             .body("<w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>")
             .part("word/footnotes.xml", std::string("<w:footnotes xmlns:w=\"") + testing::kW +
                                             "\"><w:footnote w:id=\"1\"><w:p/></w:footnote><w:footnote w:id=\"1\"><w:p/></w:footnote></w:footnotes>")
             .override_type("/word/footnotes.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml")
             .document_rel({"rId4", "footnotes", "footnotes.xml"})
             .build();
       },
       {"NOTE-DUP", S::Error, E::MsDocumented, "word/footnotes.xml", "duplicate w:footnote id 1 in word/footnotes.xml"}},
      {"RefNote", [] { return PackageBuilder().body("<w:p><w:r><w:endnoteReference w:id=\"2\"/></w:r></w:p>").build(); },
       {"REF-NOTE", S::Error, E::Observed, doc,
        "w:endnoteReference id 2 in word/document.xml has no w:endnote definition; the note body is absent"}},
      {"RefHeader",
       [] {
         return PackageBuilder()
             .part("word/a.xml", "<a/>")
             .document_rel({"rId1", "http://example.com/rel/a", "a.xml"})
             .body("<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId8\"/></w:sectPr>")
             .build();
       },
       {"REF-HEADER", S::Error, E::Observed, doc, "w:headerReference r:id rId8 in word/document.xml has no matching relationship"}},
      {"BookmarkUnpaired", [] { return PackageBuilder().body("<w:p><w:bookmarkStart w:id=\"1\"/></w:p>").build(); },
       {"BOOKMARK-UNPAIRED", S::Warning, E::Observed, doc,
        "w:bookmarkStart with w:id 1 in word/document.xml has no matching w:bookmarkEnd"}},
      {"CommentRangeUnpaired", [] { return PackageBuilder().body("<w:p><w:commentRangeEnd w:id=\"4\"/></w:p>").build(); },
       {"COMMENT-RANGE-UNPAIRED", S::Warning, E::MsDocumented, doc,
        "w:commentRangeEnd with w:id 4 in word/document.xml has no matching w:commentRangeStart; Word anchors the comment "
        "at its commentReference instead of the range"}},
      {"ParaIdDup",
       [] { return PackageBuilder().body("<w:p w14:paraId=\"0001ABCD\"/><w:p w14:paraId=\"1abcd\"/>").build(); },
       {"PARAID-DUP", S::Warning, E::MsDocumented, doc,
        "w14:paraId value 0001ABCD appears on more than one element in word/document.xml; MS-DOCX requires a paraId to "
        "be unique within the document part"}},
      {"ParaIdValue", [] { return PackageBuilder().body("<w:p w14:paraId=\"80000000\"/>").build(); },
       {"PARAID-VALUE", S::Warning, E::MsDocumented, doc,
        "w14:paraId value 80000000 on w:p in word/document.xml is out of range; MS-DOCX requires values greater than 0 "
        "and less than 0x80000000"}},
      {"FldUnbalanced",
       [] { return PackageBuilder().body("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r></w:p>").build(); },
       {"FLD-UNBALANCED", S::Error, E::Observed, doc, "word/document.xml has 1 unclosed w:fldChar begin(s)"}},
      {"StructDelText",
       [] { return PackageBuilder().body("<w:p><w:ins w:id=\"1\"><w:r><w:delText>x</w:delText></w:r></w:ins></w:p>").build(); },
       {"STRUCT-DELTEXT", S::Warning, E::Observed, doc, "a w:delText element appears outside a w:del in word/document.xml"}},
      {"StructMoveUnpaired",
       [] {
         return PackageBuilder()
             .body("<w:p><w:moveFromRangeStart w:id=\"1\" w:name=\"m\"/><w:moveFromRangeEnd w:id=\"1\"/>"
                   "<w:moveToRangeStart w:id=\"2\" w:name=\"m\"/></w:p>")
             .build();
       },
       {"STRUCT-MOVE-UNPAIRED", S::Warning, E::Observed, doc,
        "w:moveToRangeStart with w:id 2 in word/document.xml has no matching w:moveToRangeEnd"}},
      {"CustomXmlSchema",
       [] { return PackageBuilder().body("<w:p><w:ins w:id=\"1\"><w:customXml w:element=\"x\"/></w:ins></w:p>").build(); },
       {"CUSTOMXML-SCHEMA", S::Error, E::MsDocumented, doc,
        "a w:customXml appears inside a revision or move wrapper in word/document.xml; MS-OI29500 says Word will not "
        "open such a document"}},
      {"RefStyle",
       [] { return with_styles(style("heading1", "heading 1", "paragraph"), "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr></w:p>").build(); },
       {"REF-STYLE", S::Warning, E::Observed, doc, "style id Heading1 in word/document.xml has no definition in the package"}},
      {"StyleDupId",
       [] { return with_styles(style("Normal", "normal", "paragraph") + style("normal", "My Normal", "paragraph")).build(); },
       {"STYLE-DUP-ID", S::Warning, E::Observed, "word/styles.xml",
        "styleId Normal is defined more than once in word/styles.xml (again as normal)"}},
      {"StyleDupName",
       [] { return with_styles(style("A", "Mine", "paragraph") + style("B", " mine ", "paragraph")).build(); },
       {"STYLE-DUP-NAME", S::Warning, E::Observed, "word/styles.xml",
        "primary style name Mine is used by more than one style in word/styles.xml (again as mine)"}},
      {"StyleReservedName", [] { return with_styles(style("H1", " Heading 1 ", "character")).build(); },
       {"STYLE-RESERVED-NAME", S::Warning, E::MsDocumented, "word/styles.xml",
        "style name Heading 1 in word/styles.xml is a reserved built-in name requiring type paragraph, but the style has "
        "type character; Word renames the style or changes its type on load"}},
      {"StyleReservedId", [] { return with_styles(style("TableNormal", "My table", "paragraph")).build(); },
       {"STYLE-RESERVED-ID", S::Warning, E::MsDocumented, "word/styles.xml",
        "style TableNormal in word/styles.xml has type paragraph; MS-OI29500 documents this id as a table style whose "
        "child elements Word ignores"}},
      {"StyleCount",
       [] {
         std::string styles;
         for (int i = 0; i < 4080; ++i) styles += style("S" + std::to_string(i), "Style " + std::to_string(i), "paragraph");
         return with_styles(styles).build();
       },
       {"STYLE-COUNT", S::Warning, E::MsDocumented, "word/styles.xml",
        "word/styles.xml defines 4080 styles; MS-OI29500 states Word does not open a document containing more than 4,079 "
        "styles (Word for the web was observed opening 4,080 cleanly)"}},
      {"StyleIdLength", [] { return with_styles(style(std::string(254, 'x'), "Long", "paragraph")).build(); },
       {"STYLE-ID-LENGTH", S::Warning, E::Inferred, "word/styles.xml",
        "styleId " + std::string(254, 'x') + " in word/styles.xml is longer than 253 characters; MS-OI29500 states Word "
        "ignores such a value, leaving the style unreferenceable"}},
      {"FontDupName",
       [] {
         return PackageBuilder()
             .part("word/fontTable.xml", std::string("<w:fonts xmlns:w=\"") + testing::kW +
                                             "\"><w:font w:name=\"Arial\"/><w:font w:name=\"arial\"/><w:font w:name=\"ARIAL\"/></w:fonts>")
             .override_type("/word/fontTable.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml")
             .document_rel({"rId1", "fontTable", "fontTable.xml"})
             .build();
       },
       {"FONT-DUP-NAME", S::Warning, E::Observed, "word/fontTable.xml",
        "font name Arial appears more than once in word/fontTable.xml (again as arial)"}},
      {"PropDupName",
       [] {
         return PackageBuilder()
             .part("docProps/custom.xml",
                   "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\">"
                   "<property name=\"Äpfel\" pid=\"2\"/><property name=\"äpfel\" pid=\"3\"/></Properties>")
             .override_type("/docProps/custom.xml", "application/vnd.openxmlformats-officedocument.custom-properties+xml")
             .build();
       },
       {"PROP-DUP-NAME", S::Error, E::Observed, "docProps/custom.xml",
        "custom property name Äpfel appears more than once in docProps/custom.xml (again as äpfel); property names must "
        "be case-insensitively unique, and Word shows a corruption notice for this collision"}},
      {"NumDangling",
       [] {
         return PackageBuilder()
             .part("word/numbering.xml", std::string("<w:numbering xmlns:w=\"") + testing::kW +
                                             "\"><w:abstractNum w:abstractNumId=\"0\"/><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>")
             .override_type("/word/numbering.xml", kNumberingType)
             .document_rel({"rId1", "numbering", "numbering.xml"})
             .body("<w:p><w:pPr><w:numPr><w:numId w:val=\"5\"/></w:numPr></w:pPr></w:p>"
                   "<w:p><w:pPr><w:numPr><w:numId w:val=\"5\"/></w:numPr></w:pPr></w:p>"
                   "<w:p><w:pPr><w:numPr><w:numId w:val=\"0\"/></w:numPr></w:pPr></w:p>")
             .build();
       },
       {"NUM-DANGLING", S::Warning, E::Inferred, doc, "w:numPr references numId 5, which has no w:num definition"}},
      {"NotePrListing",
       [] {
         return with_settings("")
             .part("word/footnotes.xml", std::string("<w:footnotes xmlns:w=\"") + testing::kW +
                                             "\"><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:footnote></w:footnotes>")
             .override_type("/word/footnotes.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml")
             .document_rel({"rId4", "footnotes", "footnotes.xml"})
             .build();
       },
       {"NOTE-PR-LISTING", S::Error, E::Observed, "word/footnotes.xml",
        "the footnote with id -1 in word/footnotes.xml has type separator but is not listed in its owner's footnotePr; "
        "ECMA-376 says such a note shall not be loaded"}},
      {"NotePrDangling", [] { return with_settings("<w:footnotePr><w:footnote w:id=\"5\"/></w:footnotePr>").build(); },
       {"NOTE-PR-DANGLING", S::Warning, E::Inferred, std::nullopt,
        "a footnotePr lists footnote id 5, but no footnote with that id is defined for its owner"}},
      {"CommentExLink",
       [] {
         return PackageBuilder()
             .body("<w:p><w:r><w:commentReference w:id=\"1\"/></w:r></w:p>")
             .part("word/comments.xml", std::string("<w:comments xmlns:w=\"") + testing::kW +
                                            "\" xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\">"
                                            "<w:comment w:id=\"1\"><w:p w14:paraId=\"0000001A\"/></w:comment></w:comments>")
             .override_type("/word/comments.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml")
             .document_rel({"rId4", "comments", "comments.xml"})
             .part("word/commentsExtended.xml",
                   "<w15:commentsEx xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\">"
                   "<w15:commentEx w15:paraId=\"1A\"/><w15:commentEx w15:paraId=\"2B\"/></w15:commentsEx>")
             .override_type("/word/commentsExtended.xml",
                            "application/vnd.openxmlformats-officedocument.wordprocessingml.commentsExtended+xml")
             .document_rel({"rId5", "http://schemas.microsoft.com/office/2011/relationships/commentsExtended",
                            "commentsExtended.xml"})
             .build();
       },
       {"COMMENTEX-LINK", S::Warning, E::Inferred, "word/commentsExtended.xml",
        "w15:commentEx paraId 2B has no paragraph with that w14:paraId in comments.xml"}},
      {"DmlCoordinateAtOnce",
       [] {
         return PackageBuilder()
             .body("<w:p><a:custGeom><a:pathLst><a:path w=\"10\" h=\"10\"><a:arcTo wR=\"10.5\" hR=\"3\" stAng=\"0\" "
                   "swAng=\"0\"/></a:path></a:pathLst></a:custGeom></w:p>")
             .build();
       },
       {"DML-COORDINATE", S::Error, E::Observed, doc,
        "a:arcTo attribute wR has invalid coordinate or angle value 10.5 in word/document.xml"}},
      {"DmlCoordinatePending",
       [] {
         return PackageBuilder()
             .body("<w:p><a:custGeom><a:pathLst><a:path w=\"10\" h=\"10\"><a:lnTo><a:pt x=\"0\" "
                   "y=\"27273042316901\"/></a:lnTo></a:path></a:pathLst></a:custGeom></w:p>")
             .build();
       },
       {"DML-COORDINATE", S::Warning, E::MsDocumented, doc,
        "a:pt attribute y has invalid coordinate or angle value 27273042316901 in word/document.xml"}},
      {"MediaMagicUnreferenced",
       [] { return PackageBuilder().default_type("png", "image/png").part("word/media/x.png", "not a picture").build(); },
       {"MEDIA-MAGIC", S::Warning, E::Observed, "word/media/x.png",
        "word/media/x.png does not have the magic bytes of a png file"}},
      {"MediaMagicReferenced",
       [] {
         return PackageBuilder()
             .default_type("png", "image/png")
             .part("word/media/x.png", "not a picture")
             .document_rel({"rId3", "image", "media/x.png"})
             .body("<w:p><w:r><a:blip r:embed=\"rId3\"/></w:r></w:p>")
             .build();
       },
       {"MEDIA-MAGIC", S::Error, E::Observed, "word/media/x.png",
        "word/media/x.png does not have the magic bytes of a png file"}},
      {"MediaMagicDecodableOtherFormat", [] { return with_picture("x.jpg", png_picture()).build(); },
       {"MEDIA-MAGIC", S::Warning, E::Observed, "word/media/x.jpg",
        "word/media/x.jpg does not have the magic bytes of a jpeg file"}},
      {"MediaMagicUndecodableOtherFormat",
       [] {
         std::string png = png_picture();
         png.resize(png.size() / 2);  // cut inside the image data
         return with_picture("x.jpg", png).build();
       },
       {"MEDIA-MAGIC", S::Error, E::Observed, "word/media/x.jpg",
        "word/media/x.jpg does not have the magic bytes of a jpeg file"}},
  };
  return cases;
}

class ValidateFindings : public ::testing::TestWithParam<FindingCase> {};

TEST_P(ValidateFindings, EachPackageGivesExactlyItsFinding) {
  const FindingCase& c = GetParam();
  const ValidationReport report = validate_docx_bytes(c.package());
  ASSERT_EQ(report.findings.size(), 1u) << cli::validation_report_text(report);
  EXPECT_EQ(report.findings.front(), c.expected) << cli::validation_report_text(report);
  const std::string text = cli::validation_report_text(report);
  const std::size_t first_line = text.find('\n');
  EXPECT_EQ(text.substr(first_line + 1, text.find('\n', first_line + 1) - first_line - 1), text_of(c.expected));
  const std::string json = cli::validation_report_json(report);
  EXPECT_NE(json.find("\"findings\": [\n" + json_of(c.expected) + "\n  ]"), std::string::npos) << json;
  const bool failing = c.expected.severity != Severity::Warning;
  EXPECT_EQ(report.verdict, failing ? Verdict::Fail : (report.coverage_notes.empty() ? Verdict::Pass : report.verdict));
}

INSTANTIATE_TEST_SUITE_P(Codes, ValidateFindings, ::testing::ValuesIn(finding_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ValidatePackage, UnattachedCustomXmlSchemasAreInformativeNotes) {
  const ValidationReport report = validate_docx_bytes(
      with_settings("<w:attachedSchema w:val=\"urn:attached\"/>")
          .part("customXml/itemProps1.xml",
                "<ds:datastoreItem xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\" "
                "ds:itemID=\"{1}\"><ds:schemaRefs><ds:schemaRef ds:uri=\"urn:attached\"/>"
                "<ds:schemaRef ds:uri=\"urn:other\"/></ds:schemaRefs></ds:datastoreItem>")
          .override_type("/customXml/itemProps1.xml", "application/vnd.openxmlformats-officedocument.customXmlProperties+xml")
          .part("customXml/item1.xml", "<root/>")
          .part("customXml/_rels/item1.xml.rels", PackageBuilder::rels_xml({{"rId1", "customXmlProps", "itemProps1.xml"}}))
          .document_rel({"rId9", "customXml", "../customXml/item1.xml"})
          .build());
  EXPECT_EQ(report.verdict, Verdict::Pass) << cli::validation_report_text(report);
  EXPECT_EQ(report.coverage_notes, std::vector<std::string>{"custom XML part customXml/itemProps1.xml declares schema "
                                                            "urn:other, which is not attached in settings.xml"});
}

TEST(ValidatePackage, ParaIdsInTwoBranchesOfOneAlternateContentAreNotRepeats) {
  const std::string ac =
      "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:p w14:paraId=\"1A\"/></mc:Choice>"
      "<mc:Fallback><w:p w14:paraId=\"1A\"/></mc:Fallback></mc:AlternateContent></w:r></w:p>";
  auto count = [](const ValidationReport& r) {
    return std::count_if(r.findings.begin(), r.findings.end(), [](const Finding& f) { return f.rule == "PARAID-DUP"; });
  };
  EXPECT_EQ(count(validate_docx_bytes(PackageBuilder().body(ac).build())), 0);
  EXPECT_EQ(count(validate_docx_bytes(PackageBuilder().body(ac + "<w:p w14:paraId=\"0001a\"/>").build())), 1);
  const std::string twice_in_choice =
      "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:p w14:paraId=\"1A\"/><w:p w14:paraId=\"1A\"/>"
      "</mc:Choice></mc:AlternateContent></w:r></w:p>";
  EXPECT_EQ(count(validate_docx_bytes(PackageBuilder().body(twice_in_choice).build())), 1);
}

TEST(ValidatePackage, StoriesNoDocumentOwnsAreLeftOutOfTheJoins) {
  // A header reached from the package relationships, not from the main document.
  const ValidationReport report = validate_docx_bytes(
      PackageBuilder()
          .package_rels({{"rId1", "officeDocument", "word/document.xml"}, {"rId2", "header", "word/header9.xml"}})
          .part("word/header9.xml", std::string("<w:hdr xmlns:w=\"") + testing::kW +
                                        "\"><w:p><w:r><w:commentReference w:id=\"3\"/></w:r></w:p></w:hdr>")
          .override_type("/word/header9.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml")
          .build());
  EXPECT_TRUE(report.findings.empty()) << cli::validation_report_text(report);
  EXPECT_EQ(report.coverage_notes.back(),
            "1 established-unowned parts contain references excluded from owner-local note/comment/style/numbering "
            "joins (out of scope)");
  EXPECT_EQ(report.verdict, Verdict::Pass);
}

TEST(ValidatePackage, ReservedStyleNamesAreTheBuiltInOnes) {
  EXPECT_EQ(reserved_style_name_count(), 267u);
  EXPECT_EQ(reserved_style_type("medium grid 1 accent 3"), "table");
  EXPECT_EQ(reserved_style_type("hyperlink"), "character");
  EXPECT_EQ(reserved_style_type("toc 9"), "paragraph");
  EXPECT_EQ(reserved_style_type("outline list 3"), "numbering");
  EXPECT_EQ(reserved_style_type("heading 10"), std::nullopt);
}

TEST(ValidatePackage, AWrittenPackagePassesWithNothingToSay) {
  const ValidationReport report =
      validate_docx_bytes(PackageBuilder()
                              .part("word/styles.xml", std::string("<w:styles xmlns:w=\"") + testing::kW + "\"/>")
                              .override_type("/word/styles.xml", kStylesType)
                              .document_rel({"rId1", "styles", "styles.xml"})
                              .build());
  EXPECT_EQ(report.verdict, Verdict::Pass);
  EXPECT_TRUE(report.findings.empty());
  EXPECT_TRUE(report.coverage_notes.empty()) << cli::validation_report_text(report);
  EXPECT_EQ(cli::validation_report_text(report), "PASS\n");
  const std::vector<std::string> expected_checks{
      "PKG-NOT-ZIP",    "PKG-DUP-ENTRY",        "PKG-CASE-COLLISION", "PKG-NO-CONTENT-TYPES", "PKG-NO-MAIN",
      "XML-DOCTYPE",    "CT-UNDECLARED",        "CT-MAIN-TYPE",       "CT-DUP-MAIN",          "CT-DUP-DEFAULT",
      "CT-DUP-OVERRIDE", "XML-MALFORMED",       "XML-UNDECLARED-PREFIX", "XML-INVALID-CHAR", "STRUCT-END-P",
      "MATH-PLACEMENT", "PROTECTION-PASSWORD",  "HEADERSOURCE-PRESENT", "REL-DUP-ID",        "REL-DANGLING",
      "REL-TYPED",      "REL-REF-MISSING",      "CT-MISMATCH",        "CONTENTPART-TYPE"};
  ASSERT_GE(report.checks_run.size(), expected_checks.size());
  EXPECT_TRUE(std::equal(expected_checks.begin(), expected_checks.end(), report.checks_run.begin()));
  EXPECT_EQ(report.checks_run.back(), "MEDIA-MAGIC");
}

}  // namespace
}  // namespace penloom::validate
