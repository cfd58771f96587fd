// Section properties and their sub-records in both models' JSON forms: every key defaulted from
// the default section, the named values with their aliases, the nested change history, and the
// exact refusals.

#include "json_both.hpp"
#include "loom/wordmodel/json/props.hpp"
#include "penloom/doc/props_json.hpp"

namespace {

namespace wm = loom::wordmodel;
namespace doc = penloom::doc;
using json_both::run_both;
using json_both::via;

TEST(DocxJsonSection, DefaultsAndForms) {
  EXPECT_EQ(via<doc::SectionProps>("{}"), via<doc::SectionProps>("[]"));
  EXPECT_EQ(via<wm::SectionProps>("{}"), via<wm::SectionProps>("[]"));
  run_both<doc::SectionProps, wm::SectionProps>({
      {"{}", R"(ok: {"start":"nextPage","pageW":612.0,"pageH":792.0,"landscape":false,"marginTop":72.0,)"
             R"("marginBottom":72.0,"marginLeft":72.0,"marginRight":72.0,"header":36.0,"footer":36.0,...)"},
      {R"(["continuous",595,842])", R"(ok: {"start":"continuous","pageW":595.0,"pageH":842.0,"landscape":false,...)"},
      {R"({"pageW":6.12e2})", R"(ok: {"start":"nextPage","pageW":612.0,...)"},
      {R"({"pageNumStart":1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 19"},
      {R"({"valign":"middle"})",
       "unknown variant `middle`, expected one of `top`, `center`, `both`, `justified`, `justify`, `bottom` at line 1 "
       "column 18"},
      {R"({"columns":null})", "invalid type: null, expected struct Columns at line 1 column 15"},
      {R"({"headers":null})", "invalid type: null, expected struct HeaderSet at line 1 column 15"},
      {R"({"footnotePr":null})", "invalid type: null, expected struct NoteProps at line 1 column 18"},
      {R"({"start":1})", "expected value at line 1 column 10"},
      {R"({"chapterStyle":256})", "invalid value: integer `256`, expected u8 at line 1 column 19"},
      {R"({"paperSrcFirst":65536})", "invalid value: integer `65536`, expected u16 at line 1 column 22"},
      {R"({"pageW":1e39})", "number out of range at line 1 column 13"},
      {R"({"fmtChange":{}})", "missing field `rev` at line 1 column 15"},
      {R"({"fmtChange":{"rev":1}})", "missing field `old` at line 1 column 22"},
      {R"({"fmtChange":[1]})", "invalid length 1, expected struct PropChange with 2 elements at line 1 column 16"},
      {R"({"pagew":[1,{"x":2}],"pageW":612,"pageW":1})", "duplicate field `pageW` at line 1 column 40"},
  });
  // Aliases and the object form of a named value read as the names they stand for.
  for (const char* v : {R"({"valign":"justify"})", R"({"valign":"justified"})", R"({"valign":{"both":null}})"}) {
    EXPECT_EQ(via<doc::SectionProps>(v), via<doc::SectionProps>(R"({"valign":"both"})")) << v;
    EXPECT_EQ(via<wm::SectionProps>(v), via<wm::SectionProps>(R"({"valign":"both"})")) << v;
  }
  EXPECT_EQ(via<doc::SectionProps>(R"({"textDirection":{"down":null}})"),
            via<doc::SectionProps>(R"({"textDirection":"down"})"));
  EXPECT_EQ(via<wm::SectionProps>(R"({"lineNumbers":null})"), via<wm::SectionProps>("{}"));
  EXPECT_EQ(via<doc::SectionProps>(R"({"lineNumbers":null})"), via<doc::SectionProps>("{}"));
  // A change whose previous properties hold a change of their own keeps both levels.
  const char* nested = R"({"fmtChange":{"rev":1,"old":{"pageW":500,"fmtChange":{"rev":2,"old":{"pageW":400}}}}})";
  const std::string p = via<doc::SectionProps>(nested), s = via<wm::SectionProps>(nested);
  EXPECT_NE(p.find(R"("rev":2,"old":{"start":"nextPage","pageW":400.0)"), std::string::npos) << p;
  EXPECT_NE(s.find(R"("rev":2,"old":{"start":"nextPage","pageW":400.0)"), std::string::npos) << s;
}

TEST(DocxJsonSection, SubRecords) {
  run_both<doc::NoteProps, wm::NoteProps>({
      {"[]", "ok: {}"},
      {R"({"numStart":null})", "ok: {}"},
      {R"([null,"upperRoman"])", R"(ok: {"numFmt":"upperRoman"})"},
      {R"({"numFmt":{"upperRoman":null}})", R"(ok: {"numFmt":"upperRoman"})"},
      {R"({"numFmt":"UpperRoman"})", "unknown variant `UpperRoman`, expected one of `decimal`, ..."},
      {R"({"pos":"docEnd","numRestart":"eachSect"})", R"(ok: {"pos":"docEnd","numRestart":"eachSect"})"},
  });
  run_both<doc::HeaderSet, wm::HeaderSet>({
      {R"({"first":3})", R"(ok: {"default":null,"first":3,"even":null})"},
      {R"({"default":0})", R"(ok: {"default":0,"first":null,"even":null})"},
  });
  run_both<doc::Columns, wm::Columns>({
      {"{}", R"(ok: {"count":1,"space":36.0,"separator":false,"widths":[]})"},
      {"[2]", R"(ok: {"count":2,"space":36.0,"separator":false,"widths":[]})"},
      {R"({"space":18})", R"(ok: {"count":1,"space":18.0,"separator":false,"widths":[]})"},
      {R"({"widths":[[100,12],[200,0]]})",
       R"(ok: {"count":1,"space":36.0,"separator":false,"widths":[[100.0,12.0],[200.0,0.0]]})"},
      {R"({"widths":[[100]]})", "invalid length 1, expected a tuple of size 2 at line 1 column 16"},
      {R"({"widths":[[1,2,3]]})", "trailing characters at line 1 column 17"},
      {R"({"widths":{}})", "invalid type: map, expected a sequence at line 1 column 10"},
      {R"({"count":2.0})", "invalid type: floating point `2.0`, expected u32 at line 1 column 12"},
      {"null", "invalid type: null, expected struct Columns at line 1 column 4"},
  });
  run_both<doc::LineNumbering, wm::LineNumbering>({
      {"{}", R"(ok: {"countBy":1,"start":1,"distance":0.0,"restart":"page"})"},
      {R"({"restart":null})", "expected value at line 1 column 12"},
  });
  run_both<doc::DocGrid, wm::DocGrid>({
      {"{}", R"(ok: {"type":"default","linePitch":18.0,"charSpace":0})"},
      {R"({"charSpace":-5,"linePitch":20})", R"(ok: {"type":"default","linePitch":20.0,"charSpace":-5})"},
      {R"({"type":null})", "expected value at line 1 column 9"},
  });
}

}  // namespace
