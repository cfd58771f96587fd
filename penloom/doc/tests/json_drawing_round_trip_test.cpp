// Drawing objects, their graphics and shape properties through the document's JSON form: every
// variant and every optional key read, written and read again gives the same record and the same
// text, from text and from a buffered value alike.

#include <gtest/gtest.h>

#include "loom/json/record.hpp"
#include "loom/json/value.hpp"
#include "penloom/doc/content_json.hpp"

namespace penloom::doc {
namespace {

namespace lj = loom::json;

// Each line is one inline object; together they set every key the drawing records have.
const char* const kObjects[] = {
    R"({"type":"image","media":"media/a.png","w":10,"h":20,"alt":"A","crop":[0.1,0,0,0.25],
        "fx":{"bright":10,"contrast":-5,"transparency":0},
        "ole":{"xml":"<o:OLEObject r:id=\"rId1\"/>","refs":[{"id":"rId1","kind":"oleObject","target":"embeddings/x.bin","external":false}]}})",
    R"({"type":"graphic","w":100,"h":50,"alt":"chart","graphic":{"kind":"diagram","items":[
        {"type":"shape","rect":[0,0,10,10],"kind":"roundedRectangle","fill":[255,0,0],"stroke":null,"stroke_width":0.5},
        {"type":"path","segs":[{"move":[0,0]},{"line":[5,5]},{"cubic":[1,2,3,4,5,6]},"close"],"fill":null,"stroke":[0,0,0],"stroke_width":1},
        {"type":"text","rect":[1,2,3,4],"text":"Label \"q\"","size":11,"color":[1,2,3],"bold":true,"align":"right","font":"Arial","angle":90},
        {"type":"text","rect":[1,2,3,4],"text":"","size":9,"color":[0,0,0],"bold":false,"align":"left","font":null,"angle":0},
        {"type":"image","rect":[0,0,1,1],"media":"media/b.png"}],
        "w":200,"h":120,"source":{"xml":"<dgm/>","refs":[{"id":"rId9","kind":"diagramData","target":"http://x","external":true}]}}})",
    R"({"type":"shape","kind":"elbowConnector","w":30,"h":40,
        "fill":{"type":"gradient","stops":[{"pos":0,"color":[0,0,0],"transparency":0},{"pos":1,"color":[255,255,255],"transparency":50}],
                "kind":{"type":"linear","angle":45,"scaled":true},"tile":[0,0,1,1],"rotWithShape":true,"flip":"xy"},
        "stroke":[9,9,9],"stroke_width":2,"story":7,
        "extra":{"id":5,"warp":{"preset":"textArchUp","adj":[["adj",50000],["adj2",-3]]},"start":{"id":1,"site":2},
                 "end":{"id":3,"site":0},"arrowStart":true,"arrowEnd":true,
                 "startStyle":{"kind":"stealth","width":"small","length":"large"},
                 "endStyle":{"kind":"oval","width":"large","length":"medium"},"corner":16667,
                 "dash":{"custom":[[300000,100000],[100000,100000]]},"cap":"round",
                 "outlineFill":{"type":"solid","color":[1,1,1],"transparency":25},"odfGeometry":"<draw:enhanced-geometry/>",
                 "hr":{"pct":50,"align":"center","standard":true}}})",
    R"({"type":"shape","kind":"ellipse","w":1,"h":1,"fill":{"type":"gradient","stops":[],"kind":{"type":"path","shape":"shape","focus":[0.5,0.5,0.5,0.5]},"rotWithShape":false},
        "stroke":null,"stroke_width":0,"story":null,"extra":{"dash":"longDashDot"}})",
    R"({"type":"group","w":100,"h":100,"ch_w":50,"ch_h":50,"children":[
        {"x":1,"y":2,"obj":{"type":"shape","kind":"star","w":5,"h":5,"fill":null,"stroke":null,"stroke_width":0,"story":null}},
        {"x":3,"y":4,"obj":{"type":"group","w":1,"h":1,"ch_w":0,"ch_h":0,"children":[]}}],
        "canvas":{"fill":[10,20,30],"stroke":null,"strokeWidth":0.75}})",
    R"({"type":"field","instr":" REF x ","result":"r","locked":true,"dirty":true,"code":true,"form":"Text1"})",
    R"({"type":"fieldStart","instr":" PAGE ","locked":false,"dirty":true})",
    R"({"type":"fieldEnd"})",
    R"({"type":"controlEnd"})",
    R"({"type":"noteRef","kind":"footnote","id":4,"custom":"*"})",
    R"({"type":"bookmarkStart","name":"b"})",
    R"({"type":"bookmarkEnd","name":"b"})",
    R"({"type":"commentStart","id":1})",
    R"({"type":"commentEnd","id":1})",
    R"({"type":"permStart","id":2,"group":"everyone","editor":"a@b"})",
    R"({"type":"permEnd","id":2})",
    R"({"type":"equation","linear":"x^2","display":true})",
    R"({"type":"ruby","base":"漢","ruby":"かん","align":"distributeSpace","size":5,"raise":10,"base_size":10.5,"lang":"ja-JP","props":{"bold":true}})",
    R"({"type":"positionalTab","align":"right","relative_to":"margin","leader":"dot"})",
    R"({"type":"opaque","format":"docx","xml":"<w:foo/>","text":"t"})",
};

lj::Result<InlineObject> read_buffered(std::string_view text) {
  auto v = lj::parse_value(text);
  if (!v) return loom::fail(v.error());
  return lj::from_value<InlineObject>(*v);
}

TEST(DocJsonDrawingRoundTrip, EveryObjectAndKeySurvives) {
  for (const char* input : kObjects) {
    auto first = lj::from_text<InlineObject>(input);
    ASSERT_TRUE(first) << first.error().message() << "\n" << input;
    const std::string written = lj::to_compact(*first);
    auto again = lj::from_text<InlineObject>(written);
    ASSERT_TRUE(again) << again.error().message() << "\n" << written;
    EXPECT_EQ(*again, *first) << written;
    EXPECT_EQ(lj::to_compact(*again), written);
    auto buffered = read_buffered(input);
    ASSERT_TRUE(buffered) << buffered.error().message();
    EXPECT_EQ(*buffered, *first) << input;

    // Every key of the input is written back (spaces and number forms aside).
    auto in = lj::parse_value(input);
    ASSERT_TRUE(in);
    for (const auto& m : in->members())
      EXPECT_NE(written.find("\"" + std::string(m.first) + "\":"), std::string::npos) << m.first << " lost from " << written;
  }
}

TEST(DocJsonDrawingRoundTrip, LeftOutKeysStayOut) {
  struct Case {
    const char* input;
    const char* absent;
  };
  const Case cases[] = {
      {R"({"type":"image","media":"m","w":1,"h":1,"fx":{"bright":0,"contrast":0,"transparency":0}})", R"("fx")"},
      {R"({"type":"image","media":"m","w":1,"h":1})", R"("ole")"},
      {R"({"type":"shape","kind":"line","w":1,"h":1,"fill":null,"stroke":null,"stroke_width":0,"story":null,"extra":{}})", R"("extra")"},
      {R"({"type":"shape","kind":"line","w":1,"h":1,"fill":null,"stroke":null,"stroke_width":0,"story":null,
          "extra":{"startStyle":{"kind":"triangle","width":"medium","length":"medium"},"cap":"flat"}})", R"("extra")"},
      {R"({"type":"group","w":1,"h":1,"ch_w":1,"ch_h":1,"children":[]})", R"("canvas")"},
      {R"({"type":"field","instr":"x","result":"","locked":false,"dirty":false,"code":false,"form":""})", R"("dirty")"},
      {R"({"type":"permStart","id":1,"group":"","editor":""})", R"("group")"},
      {R"({"type":"ruby","base":"b","ruby":"r","align":"center","size":1,"raise":1,"base_size":1,"lang":"","props":{}})", R"("props")"},
      {R"({"type":"graphic","w":1,"h":1,"graphic":{"kind":"chart","items":[],"w":0,"h":0}})", R"("source")"},
  };
  for (const Case& c : cases) {
    auto obj = lj::from_text<InlineObject>(c.input);
    ASSERT_TRUE(obj) << obj.error().message() << "\n" << c.input;
    EXPECT_EQ(lj::to_compact(*obj).find(c.absent), std::string::npos) << lj::to_compact(*obj);
  }
}

}  // namespace
}  // namespace penloom::doc
