// Conformance of the document JSON form: graphics (drawing items, path segments, kept source,
// SmartArt) and chart records, each read from JSON text and from a buffered value.

#include "json_conformance_test_util.hpp"
#include "penloom/doc/content_json.hpp"
#include "penloom/doc/document_json.hpp"
#include "loom/wordmodel/json/content.hpp"

namespace penloom::doc {
namespace {

using conformance::Case;
using conformance::run;
namespace wm = loom::wordmodel;

// A chart is read where the document holds one: under the key "chart" of a graphic.
std::string chart(conformance::From from, std::string_view spec) {
  return run<Graphic>(from, R"({"kind":"chart","chart":)" + std::string(spec) + "}");
}

// An item is read as the one item of a graphic; a path segment as the one segment of a path.
std::string item(conformance::From from, std::string_view i) {
  return run<Graphic>(from, R"({"kind":"ink","items":[)" + std::string(i) + "]}");
}
std::string seg(conformance::From from, std::string_view s) {
  return run<Graphic>(from, R"({"kind":"ink","items":[{"type":"path","segs":[)" + std::string(s) + "]}]}");
}

// An equation tree is read where the document holds one: under "math" of an equation object; a
// run as the one node of that tree.
std::string math(conformance::From from, std::string_view m) {
  return run<InlineObject>(from, R"({"type":"equation","linear":"x","math":)" + std::string(m) + "}");
}
std::string mrun(conformance::From from, std::string_view r) {
  std::string v(r);
  // The node's tag goes first: in an object beside the keys, in an array as the first element.
  if (v.starts_with("[")) v = v == "[]" ? R"(["run"])" : R"(["run",)" + v.substr(1);
  else v = v == "{}" ? R"({"t":"run"})" : R"({"t":"run",)" + v.substr(1);
  return math(from, R"({"nodes":[)" + v + "]}");
}

// A freeform outline is read as the outline of a freeform shape; only its part of the written
// shape is kept, from "freeform" up to the shape's closing brace.
std::string freeform(conformance::From from, std::string_view f) {
  std::string r = run<InlineObject>(from, R"({"type":"shape","kind":"freeform","w":1,"h":1,"freeform":)" + std::string(f) + "}");
  if (!r.starts_with("ok ")) return r;
  const auto at = r.find(R"("freeform":)");
  return at == std::string::npos ? "ok (none)" : "ok " + r.substr(at + 11, r.size() - at - 12);
}

// A canvas style and a group member are read inside a group object.
std::string canvas(conformance::From from, std::string_view c) {
  return run<InlineObject>(from, R"({"type":"group","w":1,"h":1,"ch_w":1,"ch_h":1,"children":[],"canvas":)" + std::string(c) + "}");
}
std::string group_child(conformance::From from, std::string_view c) {
  return run<InlineObject>(from, R"({"type":"group","w":1,"h":1,"ch_w":1,"ch_h":1,"children":[)" + std::string(c) + "]}");
}

const std::map<std::string, conformance::Runner>& runners() {
  static const std::map<std::string, conformance::Runner> m = {
      {"Graphic", run<Graphic>},
      {"Item", item},
      {"Seg", seg},
      {"Embedded", run<wm::Embedded>},
      {"EmbeddedRef", run<wm::EmbeddedRef>},
      {"SmartArtSpec", run<wm::SmartArtSpec>},
      {"SmartArtItem", run<wm::SmartArtItem>},
      {"Chart", chart},
      {"Math", math},
      {"MRun", mrun},
      {"Freeform", freeform},
      {"Canvas", canvas},
      {"GroupChild", group_child},
      {"ChartAxis", run<wm::ChartAxis>},
      {"InlineObject", run<InlineObject>},
  };
  return m;
}

const Case kGraphics[] = {
    {"Graphic", R"({"kind":"chart"})", R"(ok {"kind":"chart","items":[],"w":0.0,"h":0.0})"},
    {"Graphic", R"(["diagram"])", R"(ok {"kind":"diagram","items":[],"w":0.0,"h":0.0})"},
    {"Graphic", "[]", R"(err invalid length 0, expected struct Graphic with 7 elements at line 1 column 2)"},
    {"Graphic", "{}", R"(err missing field `kind` at line 1 column 2)"},
    {"Graphic", "5", R"(err invalid type: integer `5`, expected struct Graphic at line 1 column 1)"},
    {"Graphic", R"({"kind":"ink","smartArt":{"layout":"venn"},"source":null})", R"(ok {"kind":"ink","items":[],"w":0.0,"h":0.0,"smartArt":{"layout":"venn","items":[],"colors":"accent1"}})"},
    {"Graphic", R"({"kind":"chart","source":{"xml":"<c/>"}})", R"(err missing field `refs` at line 1 column 39)"},
    {"Graphic", R"({"kind":"chart","source":{"xml":"<c/>","refs":[{"id":"rId1","kind":"image","target":"media/a.png","external":false}]}})", R"(ok {"kind":"chart","items":[],"w":0.0,"h":0.0,"source":{"xml":"<c/>","refs":[{"id":"rId1","kind":"image","target":"media/a.png","external":false}]}})"},
    {"Graphic", R"({"kind":"chart","items":5})", R"(err invalid type: integer `5`, expected a sequence at line 1 column 25)"},
    {"Item", R"({"type":"shape","rect":[0,0,10,20],"kind":"ellipse"})", R"(ok {"kind":"ink","items":[{"type":"shape","rect":[0.0,0.0,10.0,20.0],"kind":"ellipse","fill":null,"stroke":null,"stroke_width":0.0}],"w":0.0,"h":0.0})"},
    {"Item", R"({"type":"shape","rect":[0,0,10,20],"kind":"ellipse","strokeWidth":3})", R"(ok {"kind":"ink","items":[{"type":"shape","rect":[0.0,0.0,10.0,20.0],"kind":"ellipse","fill":null,"stroke":null,"stroke_width":0.0}],"w":0.0,"h":0.0})"},
    {"Item", R"(["shape",[0,0,10,20],"ellipse"])", R"(err invalid length 2, expected struct variant GraphicItem::Shape with 6 elements at line 1 column 54)"},
    {"Item", R"(["shape",[0,0,10,20],"ellipse",null,null])", R"(ok {"kind":"ink","items":[{"type":"shape","rect":[0.0,0.0,10.0,20.0],"kind":"ellipse","fill":null,"stroke":null,"stroke_width":0.0}],"w":0.0,"h":0.0})"},
    {"Item", R"(["shape",[0,0,10,20],"ellipse","FF0000",[0,0,255],2,0.5])", R"(ok {"kind":"ink","items":[{"type":"shape","rect":[0.0,0.0,10.0,20.0],"kind":"ellipse","fill":[255,0,0],"stroke":[0,0,255],"stroke_width":2.0,"alpha":0.5}],"w":0.0,"h":0.0})"},
    {"Item", R"({"type":"shape","kind":"ellipse"})", R"(err missing field `rect` at line 1 column 56)"},
    {"Item", R"({"type":"shape","rect":[0,0,10]})", R"(err invalid length 3, expected an array of length 4 at line 1 column 55)"},
    {"Item", R"({"type":"shape","rect":[0,0,10,20,5]})", R"(err invalid length 5, expected 4 elements in sequence at line 1 column 60)"},
    {"Item", R"({"type":"shape","rect":"x"})", R"(err invalid type: string "x", expected an array of length 4 at line 1 column 50)"},
    {"Item", R"({"type":"shape","rect":[0,0,10,20],"kind":"ellipse","fill":"auto"})", R"(err invalid value: string "auto", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 89)"},
    {"Item", R"({"type":"circle"})", R"(err unknown variant `circle`, expected one of `shape`, `path`, `text`, `image` at line 1 column 39)"},
    {"Item", R"({"rect":[0,0,1,1]})", R"(err missing field `type` at line 1 column 41)"},
    {"Item", "5", R"(err invalid type: integer `5`, expected internally tagged enum GraphicItem at line 1 column 24)"},
    {"Item", R"({"type":"path","segs":[{"move":[0,0]},{"line":[10,0]},{"cubic":[1,2,3,4,5,6]},"close"]})", R"(ok {"kind":"ink","items":[{"type":"path","segs":[{"move":[0.0,0.0]},{"line":[10.0,0.0]},{"cubic":[1.0,2.0,3.0,4.0,5.0,6.0]},"close"],"fill":null,"stroke":null,"stroke_width":0.0}],"w":0.0,"h":0.0})"},
    {"Item", R"({"type":"path"})", R"(err missing field `segs` at line 1 column 38)"},
    // A text item without alignment is left-aligned, as the item record itself starts.
    {"Item", R"({"type":"text","rect":[0,0,1,1],"text":"a","size":10,"color":[1,2,3]})", R"(ok {"kind":"ink","items":[{"type":"text","rect":[0.0,0.0,1.0,1.0],"text":"a","size":10.0,"color":[1,2,3],"bold":false,"align":"left","font":null,"angle":0.0}],"w":0.0,"h":0.0})"},
    {"Item", R"({"type":"text","rect":[0,0,1,1],"text":"a","color":[1,2,3]})", R"(err missing field `size` at line 1 column 82)"},
    {"Item", R"({"type":"text","rect":[0,0,1,1],"text":"a","size":10,"color":"auto"})", R"(err invalid value: string "auto", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 91)"},
    {"Item", R"({"type":"text","rect":[0,0,1,1],"text":"a","size":10,"color":null})", R"(err invalid type: null, expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at line 1 column 89)"},
    {"Item", R"(["text",[0,0,1,1],"a",10])", R"(err invalid length 3, expected struct variant GraphicItem::Text with 8 elements at line 1 column 48)"},
    {"Item", R"({"type":"image","rect":[0,0,1,1],"media":"m1"})", R"(ok {"kind":"ink","items":[{"type":"image","rect":[0.0,0.0,1.0,1.0],"media":"m1"}],"w":0.0,"h":0.0})"},
    {"Item", R"({"type":"image","rect":["a","b","c","d"],"media":"m1"})", R"(err invalid type: string "a", expected f32 at line 1 column 77)"},
    {"Item", R"({"type":"image","rect":[0,0,1,1]})", R"(err missing field `media` at line 1 column 56)"},
    {"Seg", R"({"line":[1,2,3]})", R"(err invalid length 3, expected 2 elements in sequence at line 1 column 64)"},
    {"Seg", R"({"line":[1]})", R"(err invalid length 1, expected tuple variant PathSeg::Line with 2 elements at line 1 column 60)"},
    {"Seg", R"({"cubic":[1,2,3,4,5]})", R"(err invalid length 5, expected tuple variant PathSeg::Cubic with 6 elements at line 1 column 69)"},
    {"Seg", R"({"move":5})", R"(err invalid type: integer `5`, expected tuple variant at line 1 column 58)"},
    {"Seg", R"("move")", R"(err invalid type: unit variant, expected tuple variant at line 1 column 54)"},
    {"Seg", R"({"close":null})", R"(ok {"kind":"ink","items":[{"type":"path","segs":["close"],"fill":null,"stroke":null,"stroke_width":0.0}],"w":0.0,"h":0.0})"},
    {"Seg", R"({"arc":[1,2]})", R"(err unknown variant `arc`, expected one of `move`, `line`, `cubic`, `close` at line 1 column 61)"},
    {"Embedded", R"(["<x/>"])", R"(err invalid length 1, expected struct Embedded with 2 elements at line 1 column 8)"},
    {"Embedded", R"([])", R"(err invalid length 0, expected struct Embedded with 2 elements at line 1 column 2)"},
    {"EmbeddedRef", R"({"id":"a","kind":"b","target":"c"})", R"(err missing field `external` at line 1 column 34)"},
    {"EmbeddedRef", R"(["a","b","c"])", R"(err invalid length 3, expected struct EmbeddedRef with 4 elements at line 1 column 13)"},
    {"SmartArtSpec", R"({"layout":"cycle"})", R"(ok {"layout":"cycle","items":[],"colors":"accent1"})"},
    {"SmartArtSpec", R"({})", R"(err missing field `layout` at line 1 column 2)"},
    {"SmartArtSpec", "[]", R"(err invalid length 0, expected struct SmartArtSpec with 3 elements at line 1 column 2)"},
    {"SmartArtSpec", R"({"layout":"cycle","colors":"accent7"})", R"(err unknown variant `accent7`, expected one of `accent1`, `accent2`, `accent3`, `accent4`, `accent5`, `accent6`, `colorful` at line 1 column 36)"},
    {"SmartArtItem", R"({"text":"a"})", R"(ok {"text":"a","level":0})"},
    {"SmartArtItem", R"({"text":"a","level":300})", R"(err invalid value: integer `300`, expected u8 at line 1 column 23)"},
    {"SmartArtItem", R"(["a",2,"FF0000"])", R"(ok {"text":"a","level":2,"color":[255,0,0]})"},
    {"SmartArtItem", R"(["a",2,"FF0000",50])", R"(ok {"text":"a","level":2,"color":[255,0,0],"opacity":50})"},
    {"SmartArtItem", "[]", R"(err invalid length 0, expected struct SmartArtItem with 4 elements at line 1 column 2)"},
    {"Chart", R"({"type":"scatter","series":[{"name":"s"}]})", R"(ok {"kind":"chart","items":[],"w":0.0,"h":0.0,"chart":{"type":"scatter","categories":[],"series":[{"name":"s","values":[],"fill":null,"noFill":false,"lineW":null,"noLine":true,"markers":null,"smooth":false,"labels":null,"fmt":null}],"title":null,"legend":null,"dataLabels":false,"catAxis":{"title":null,"min":null,"max":null,"fmt":null,"gridlines":false,"labels":true,"line":true},"valAxis":{"title":null,"min":null,"max":null,"fmt":null,"gridlines":true,"labels":true,"line":false}}})"},
    {"Chart", R"({"series":[{"name":"s"}],"type":"line"})", R"(ok {"kind":"chart","items":[],"w":0.0,"h":0.0,"chart":{"type":"line","categories":[],"series":[{"name":"s","values":[],"fill":null,"noFill":false,"lineW":null,"noLine":false,"markers":null,"smooth":false,"labels":null,"fmt":null}],"title":null,"legend":null,"dataLabels":false,"catAxis":{"title":null,"min":null,"max":null,"fmt":null,"gridlines":false,"labels":true,"line":true},"valAxis":{"title":null,"min":null,"max":null,"fmt":null,"gridlines":true,"labels":true,"line":false}}})"},
    {"Chart", R"({"type":"scatter","series":[{"name":"s","noLine":false}]})", R"(ok {"kind":"chart","items":[],"w":0.0,"h":0.0,"chart":{"type":"scatter","categories":[],"series":[{"name":"s","values":[],"fill":null,"noFill":false,"lineW":null,"noLine":false,"markers":null,"smooth":false,"labels":null,"fmt":null}],"title":null,"legend":null,"dataLabels":false,"catAxis":{"title":null,"min":null,"max":null,"fmt":null,"gridlines":false,"labels":true,"line":true},"valAxis":{"title":null,"min":null,"max":null,"fmt":null,"gridlines":true,"labels":true,"line":false}}})"},
    {"Chart", R"({"type":"bar","series":[{"name":"s","noLine":true,"noLine":true}]})", R"(err duplicate field `noLine` at line 1 column 83)"},
    {"Chart", R"({"type":"bar","series":[{"name":"s","noLine":1}]})", R"(err invalid type: integer `1`, expected a boolean at line 1 column 70)"},
    {"Chart", R"({"type":"bar","series":[["s"]]})", R"(err invalid type: sequence, expected struct StoredSeries at line 1 column 48)"},
    {"Chart", R"({"type":"bar","series":[{"values":[1]}]})", R"(err missing field `name` at line 1 column 62)"},
    {"Chart", R"({"type":"bar","series":[{"name":"s","values":[1,null,"x"]}]})", R"(err invalid type: string "x", expected f64 at line 1 column 82)"},
    {"Chart", R"({"type":"bar","series":[{"name":"s","name":"t"}]})", R"(err duplicate field `name` at line 1 column 71)"},
    {"Chart", R"({"categories":["a"]})", R"(err missing field `type` at line 1 column 44)"},
    {"Chart", "[]", R"(err invalid length 0, expected struct StoredSpec with 8 elements at line 1 column 26)"},
    {"Chart", R"(["pie"])", R"(ok {"kind":"chart","items":[],"w":0.0,"h":0.0,"chart":{"type":"pie","categories":[],"series":[],"title":null,"legend":null,"dataLabels":false,"catAxis":{"title":null,"min":null,"max":null,"fmt":null,"gridlines":false,"labels":true,"line":true},"valAxis":{"title":null,"min":null,"max":null,"fmt":null,"gridlines":true,"labels":true,"line":false}}})"},
    {"Chart", R"({"type":"pie","catAxis":null})", R"(err invalid type: null, expected struct ChartAxis at line 1 column 52)"},
    {"Chart", R"({"type":"pie","legend":null,"title":null,"valAxis":[null,1,2]})", R"(ok {"kind":"chart","items":[],"w":0.0,"h":0.0,"chart":{"type":"pie","categories":[],"series":[],"title":null,"legend":null,"dataLabels":false,"catAxis":{"title":null,"min":null,"max":null,"fmt":null,"gridlines":false,"labels":true,"line":true},"valAxis":{"title":null,"min":1.0,"max":2.0,"fmt":null,"gridlines":false,"labels":true,"line":true}}})"},
    {"ChartAxis", "[]", R"(ok {"title":null,"min":null,"max":null,"fmt":null,"gridlines":false,"labels":true,"line":true})"},
    {"ChartAxis", R"({"title":"t","min":0,"max":1.5,"fmt":"0%","gridlines":true,"labels":true,"line":true})", R"(ok {"title":"t","min":0.0,"max":1.5,"fmt":"0%","gridlines":true,"labels":true,"line":true})"},
};

// ---------------------------------------------------------------- equations

const Case kEquations[] = {
    {"Math", R"({})", R"(ok {"type":"equation","linear":"x","display":false})"},
    {"Math", R"([[],"","left"])", R"(ok {"type":"equation","linear":"x","display":false,"math":{"jc":"left"}})"},
    {"Math", R"({"jc":null})", R"(err invalid type: null, expected string or map at line 1 column 51)"},
    {"Math", R"({"jc":"Left"})", R"(err unknown variant `Left`, expected one of `centerGroup`, `center`, `left`, `right` at line 1 column 53)"},
    {"Math", R"({"jc":{"left":null}})", R"(ok {"type":"equation","linear":"x","display":false,"math":{"jc":"left"}})"},
    {"Math", R"({"jc":{"left":{}}})", R"(ok {"type":"equation","linear":"x","display":false,"math":{"jc":"left"}})"},
    {"Math", R"({"jc":{"left":1}})", R"(err invalid type: integer `1`, expected unit at line 1 column 57)"},
    {"Math", R"({"linear":1})", R"(err invalid type: integer `1`, expected a boolean at line 1 column 52)"},
    {"Math", R"([[],"","left",true,5])", R"(err invalid length 5, expected 4 elements in sequence at line 1 column 61)"},
    {"Math", R"(5)", R"(err invalid type: integer `5`, expected struct Math at line 1 column 41)"},
    {"Math", R"({"omml":"<m/>","omml":"<m/>"})", R"(err duplicate field `omml` at line 1 column 69)"},
    {"Math", R"({"nodes":null})", R"(err invalid type: null, expected a sequence at line 1 column 54)"},
    {"Math", R"({"nodes":[{"t":"frac","kind":"skewed","num":[],"den":[]}]})", R"(ok {"type":"equation","linear":"x","display":false,"math":{"nodes":[{"t":"frac","kind":"skewed","num":[],"den":[]}]}})"},
    {"Math", R"({"nodes":[{"kind":"bar"}]})", R"(err missing field `t` at line 1 column 66)"},
    {"Math", R"({"nodes":[["frac"]]})", R"(err invalid length 1, expected struct variant MNode::Frac with 3 elements at line 1 column 60)"},
    {"Math", R"({"nodes":[{"t":"acc","chr":"ab","e":[]}]})", R"(err invalid value: string "ab", expected a character at line 1 column 81)"},
    {"Math", R"({"nodes":[{"t":"borderBox","hide":[true,false],"e":[]}]})", R"(err invalid length 2, expected an array of length 4 at line 1 column 96)"},
    {"MRun", R"({"text":"x"})", R"(ok {"type":"equation","linear":"x","display":false,"math":{"nodes":[{"t":"run","text":"x"}]}})"},
    {"MRun", R"(["x"])", R"(ok {"type":"equation","linear":"x","display":false,"math":{"nodes":[{"t":"run","text":"x"}]}})"},
    {"MRun", R"([])", R"(err invalid length 0, expected struct MRun with 9 elements at line 1 column 59)"},
    {"MRun", R"({"text":"x","sty":null})", R"(ok {"type":"equation","linear":"x","display":false,"math":{"nodes":[{"t":"run","text":"x"}]}})"},
    {"MRun", R"({"text":"x","scr":null})", R"(err invalid type: null, expected string or map at line 1 column 85)"},
    {"MRun", R"({"text":"x","size":12})", R"(ok {"type":"equation","linear":"x","display":false,"math":{"nodes":[{"t":"run","text":"x","size":12.0}]}})"},
    {"MRun", R"({"text":"x","brk":256})", R"(err invalid value: integer `256`, expected u8 at line 1 column 84)"},
    {"MRun", R"({"text":"x","brk":0})", R"(ok {"type":"equation","linear":"x","display":false,"math":{"nodes":[{"t":"run","text":"x","brk":0}]}})"},
    {"MRun", R"({"text":"x","color":"#FF0000"})", R"(ok {"type":"equation","linear":"x","display":false,"math":{"nodes":[{"t":"run","text":"x","color":[255,0,0]}]}})"},
    {"MRun", R"({"text":"x","color":"ff0000"})", R"(ok {"type":"equation","linear":"x","display":false,"math":{"nodes":[{"t":"run","text":"x","color":[255,0,0]}]}})"},
    {"MRun", R"({"text":"x","color":[255,0,0]})", R"(ok {"type":"equation","linear":"x","display":false,"math":{"nodes":[{"t":"run","text":"x","color":[255,0,0]}]}})"},
    {"MRun", R"({"sty":"bold"})", R"(err missing field `text` at line 1 column 76)"},
    {"MRun", R"({"text":"x","sty":"heavy"})", R"(err unknown variant `heavy`, expected one of `plain`, `bold`, `italic`, `boldItalic` at line 1 column 88)"},
    {"MRun", R"(["x","bold","script",true,true,10,"00FF00","Cambria Math",2])", R"(ok {"type":"equation","linear":"x","display":false,"math":{"nodes":[{"t":"run","text":"x","sty":"bold","scr":"script","nor":true,"lit":true,"size":10.0,"color":[0,255,0],"font":"Cambria Math","brk":2}]}})"},
    {"MRun", R"(["x",null,"roman",false,false,null,null,null,null,1])", R"(err invalid length 10, expected 9 elements in sequence at line 1 column 110)"},
    {"MRun", R"({"text":"x","text":"y"})", R"(err duplicate field `text` at line 1 column 85)"},
};

TEST(DocJsonConformance, Equations) { conformance::check_table(runners(), kEquations, std::size(kEquations)); }

// ---------------------------------------------------------------- freeform drawings

const Case kFreeforms[] = {
    {"Freeform", R"({})", R"(ok {"w":0.0,"h":0.0,"paths":[],"alpha":1.0})"},
    {"Freeform", R"([])", R"(ok {"w":0.0,"h":0.0,"paths":[],"alpha":1.0})"},
    {"Freeform", R"([2,3])", R"(ok {"w":2.0,"h":3.0,"paths":[],"alpha":1.0})"},
    {"Freeform", R"({"paths":[{"pts":[[0,0],[5,5]]}],"ink":"highlighter","order":3})", R"(ok {"w":0.0,"h":0.0,"paths":[{"pts":[[0.0,0.0],[5.0,5.0]],"closed":false}],"alpha":1.0,"ink":"highlighter","order":3})"},
    {"Freeform", R"({"alpha":0})", R"(ok {"w":0.0,"h":0.0,"paths":[],"alpha":0.0})"},
    {"Freeform", R"({"ink":"Pen"})", R"(err unknown variant `Pen`, expected one of `pen`, `pencil`, `highlighter` at line 1 column 71)"},
    {"Freeform", R"({"order":-1})", R"(err invalid value: integer `-1`, expected u32 at line 1 column 70)"},
    {"Freeform", R"({"order":1.5})", R"(err invalid type: floating point `1.5`, expected u32 at line 1 column 71)"},
    {"Freeform", R"({"paths":[{"pts":[[0,0,1]]}]})", R"(err invalid length 3, expected 2 elements in sequence at line 1 column 87)"},
    {"Freeform", R"({"paths":[["x"]]})", R"(err invalid type: string "x", expected a sequence at line 1 column 75)"},
    {"Freeform", R"({"paths":[[[[1,2]],true]]})", R"(ok {"w":0.0,"h":0.0,"paths":[{"pts":[[1.0,2.0]],"closed":true}],"alpha":1.0})"},
};

TEST(DocJsonConformance, Freeforms) { conformance::check_table(runners(), kFreeforms, std::size(kFreeforms)); }

// ---------------------------------------------------------------- graphics, canvases and group members

const Case kGraphicRecords[] = {
    {"Graphic", R"({"kind":"ink","w":1,"h":2,"source":null,"smartArt":null,"chart":null,"items":[],"x":1})", R"(ok {"kind":"ink","items":[],"w":1.0,"h":2.0})"},
    {"Graphic", R"(["ink",[],0,0,null,null,null,5])", R"(err trailing characters at line 1 column 30)", R"(err invalid length 8, expected 7 elements in sequence)"},
    {"Graphic", R"({"kind":"Chart"})", R"(err unknown variant `Chart`, expected one of `chart`, `diagram`, `ink` at line 1 column 15)"},
    {"Graphic", R"({"kind":{"diagram":null}})", R"(ok {"kind":"diagram","items":[],"w":0.0,"h":0.0})"},
    {"Graphic", R"({"kind":{"diagram":1}})", R"(err invalid type: integer `1`, expected unit at line 1 column 20)"},
    {"Graphic", R"({"kind":"chart","w":null})", R"(err invalid type: null, expected f32 at line 1 column 24)"},
    {"Graphic", R"({"kind":"chart","items":null})", R"(err invalid type: null, expected a sequence at line 1 column 28)"},
    {"Graphic", R"({"kind":"diagram","smart_art":{}})", R"(ok {"kind":"diagram","items":[],"w":0.0,"h":0.0})"},
    {"SmartArtSpec", R"({"items":[]})", R"(err missing field `layout` at line 1 column 12)"},
    {"SmartArtItem", R"({"text":"A","level":8})", R"(ok {"text":"A","level":8})"},
    {"SmartArtItem", R"({"text":"A","level":1.0})", R"(err invalid type: floating point `1.0`, expected u8 at line 1 column 23)"},
    {"SmartArtItem", R"({"text":"A","color":"#FF0000"})", R"(ok {"text":"A","level":0,"color":[255,0,0]})"},
    {"SmartArtItem", R"({"text":"A","color":null})", R"(ok {"text":"A","level":0})"},
    {"EmbeddedRef", R"({"id":"a","kind":"b","target":"c","external":"yes"})", R"(err invalid type: string "yes", expected a boolean at line 1 column 50)"},
    {"EmbeddedRef", R"({"id":"a","kind":"b","external":true})", R"(err missing field `target` at line 1 column 37)"},
    {"Embedded", R"({"xml":"<a/>","refs":[]})", R"(ok {"xml":"<a/>","refs":[]})"},
    {"Canvas", R"({})", R"(ok {"type":"group","w":1.0,"h":1.0,"float":{"wrap":"inline","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,"distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]},"ch_w":1.0,"ch_h":1.0,"children":[],"canvas":{"fill":null,"stroke":null,"strokeWidth":0.0}})"},
    {"Canvas", R"([])", R"(ok {"type":"group","w":1.0,"h":1.0,"float":{"wrap":"inline","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,"distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]},"ch_w":1.0,"ch_h":1.0,"children":[],"canvas":{"fill":null,"stroke":null,"strokeWidth":0.0}})"},
    {"Canvas", R"([null,"00FF00"])", R"(ok {"type":"group","w":1.0,"h":1.0,"float":{"wrap":"inline","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,"distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]},"ch_w":1.0,"ch_h":1.0,"children":[],"canvas":{"fill":null,"stroke":[0,255,0],"strokeWidth":0.0}})"},
    {"Canvas", R"([null,null,0,1])", R"(err invalid length 4, expected 3 elements in sequence at line 1 column 85)"},
    {"Canvas", R"({"stroke_width":2})", R"(ok {"type":"group","w":1.0,"h":1.0,"float":{"wrap":"inline","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,"distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]},"ch_w":1.0,"ch_h":1.0,"children":[],"canvas":{"fill":null,"stroke":null,"strokeWidth":0.0}})"},
    {"Canvas", R"({"fill":"FF0000","stroke":[1,2,3],"strokeWidth":1.5})", R"(ok {"type":"group","w":1.0,"h":1.0,"float":{"wrap":"inline","hRel":"column","vRel":"column","x":0.0,"y":0.0,"dist":0.0,"distTop":0.0,"distBottom":0.0,"effect":[0.0,0.0,0.0,0.0]},"ch_w":1.0,"ch_h":1.0,"children":[],"canvas":{"fill":[255,0,0],"stroke":[1,2,3],"strokeWidth":1.5}})"},
    {"GroupChild", R"({"x":0,"y":0})", R"(err missing field `obj` at line 1 column 73)"},
    {"GroupChild", R"([1,2])", R"(err invalid length 2, expected struct GroupChild with 3 elements at line 1 column 65)"},
};

TEST(DocJsonConformance, GraphicRecords) {
  conformance::check_table(runners(), kGraphicRecords, std::size(kGraphicRecords));
}

TEST(DocJsonConformance, Graphics) { conformance::check_table(runners(), kGraphics, std::size(kGraphics)); }

}  // namespace
}  // namespace penloom::doc
