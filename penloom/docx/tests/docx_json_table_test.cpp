// Table, row and cell properties in both models' JSON forms: defaults (the table look), colour
// forms, named values, change records and the exact refusals; both readers take and refuse the
// same texts.

#include "json_both.hpp"
#include "loom/wordmodel/json/props.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "penloom/doc/document_json.hpp"
#include "penloom/doc/props_json.hpp"

namespace {

namespace wm = loom::wordmodel;
namespace doc = penloom::doc;
using json_both::run_both;
using json_both::via;

template <class P, class S> void same_value(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  for (const auto& [a, b] : pairs) {
    EXPECT_EQ(via<P>(a), via<P>(b)) << "product: " << a << " vs " << b;
    EXPECT_EQ(via<S>(a), via<S>(b)) << "shared: " << a << " vs " << b;
    EXPECT_TRUE(via<P>(a).starts_with("ok")) << a << ": " << via<P>(a);
  }
}

TEST(DocxJsonTableProps, DefaultsFormsAndRefusals) {
  EXPECT_EQ(via<doc::TableProps>("{}"), via<doc::TableProps>("[]"));
  EXPECT_EQ(via<wm::TableProps>("{}"), via<wm::TableProps>("[]"));
  same_value<doc::TableProps, wm::TableProps>({
      {R"({"look":{}})", "{}"},
      {R"({"shading":"#d9E2f3"})", R"({"shading":[217,226,243]})"},
      {R"({"shading":" D9E2F3 "})", R"({"shading":[217,226,243]})"},
      {R"({"align":{"right":null}})", R"({"align":"right"})"},
      {R"({"style":null,"width":null,"borders":null,"shading":null,"float":null,"fmtChange":null})", "{}"},
      {R"({"Style":"x"})", "{}"},
  });
  run_both<doc::TableProps, wm::TableProps>({
      {R"({"look":{"totalRow":true}})", R"(ok: {...)"},
      {R"({"look":null})", "invalid type: null, expected struct TableLook at line 1 column 12"},
      {R"({"fixed":null})", "invalid type: null, expected a boolean at line 1 column 13"},
      {R"(["Grid",300,null])", R"(ok: {"style":"Grid","width":300.0,...)"},
      {"[null,null,null,null,null,null,null,false,{},null,null,null,null,null,false,null,null,null]",
       "trailing characters at line 1 column 87"},
      {R"({"cellMargins":[1,2,3]})", "invalid length 3, expected an array of length 4 at line 1 column 22"},
      {R"({"shading":"D9E2F"})", "invalid value: string \"D9E2F\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at ..."},
      {R"({"shading":"auto"})", "invalid value: string \"auto\", expected `[r, g, b]`, `RRGGBB` or `#RRGGBB` at ..."},
      {R"({"shading":[1,2,3,4]})", "..."},
      {R"({"align":"centre"})", "unknown variant `centre`, expected one of ..."},
      {R"({"float":{"hRel":null}})", "expected value at line 1 column 18"},
      {R"({"fmtChange":{"rev":4}})", "missing field `old` at line 1 column 22"},
      {R"({"style":"a","style":"a"})", "duplicate field `style` at line 1 column 20"},
  });
  // The look: an empty object is the default look; totalRow alone adds to it.
  const std::string look = via<doc::TableProps>(R"({"look":{"totalRow":true}})");
  EXPECT_NE(look.find(R"("headerRow":true,"totalRow":true,"bandedRows":true,"firstColumn":true,"lastColumn":false,)"
                      R"("bandedColumns":false)"),
            std::string::npos)
      << look;
  const std::string fl = via<wm::TableProps>(R"({"float":{"x":36}})");
  EXPECT_EQ(fl, via<doc::TableProps>(R"({"float":{"x":36}})"));
}

TEST(DocxJsonRowProps, DefaultsFormsAndRefusals) {
  EXPECT_EQ(via<doc::RowProps>("{}"), via<doc::RowProps>("[]"));
  same_value<doc::RowProps, wm::RowProps>({
      {R"({"heightRule":{"atLeast":null}})", R"({"heightRule":"atLeast"})"},
      {R"({"height":null,"wBefore":null,"wAfter":null,"exceptions":null,"fmtChange":null,"Height":1})", "{}"},
      {R"([20,"atLeast",true])", R"({"height":20,"heightRule":"atLeast","header":true})"},
  });
  run_both<doc::RowProps, wm::RowProps>({
      {R"({"heightRule":"AtLeast"})", "unknown variant `AtLeast`, expected one of ..."},
      {R"({"heightRule":null})", "expected value at line 1 column 15"},
      {R"({"header":null})", "invalid type: null, expected a boolean at line 1 column 14"},
      {R"({"gridBefore":2.5})", "invalid type: floating point `2.5`, expected u32 at line 1 column 17"},
      {R"({"gridBefore":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 16"},
      {R"({"fmtChange":{"old":{}}})", "missing field `rev` at line 1 column 23"},
      {R"({"fmtChange":[7]})", "invalid length 1, expected struct PropChange with 2 elements at line 1 column 16"},
      {R"({"height":1,"height":1})", "duplicate field `height` at line 1 column 20"},
      {R"("row")", "invalid type: string \"row\", expected struct RowProps at line 1 column 5"},
  });
  EXPECT_EQ(via<doc::RowProps>(R"({"gridBefore":4294967295})").substr(0, 3), "ok:");
  EXPECT_EQ(via<wm::RowProps>(R"({"exceptions":{}})"), via<wm::RowProps>(R"({"exceptions":[]})"));
}

TEST(DocxJsonCellProps, DefaultsFormsAndRefusals) {
  EXPECT_EQ(via<doc::CellProps>("{}"), via<doc::CellProps>("[]"));
  same_value<doc::CellProps, wm::CellProps>({
      {R"({"valign":{"bottom":null}})", R"({"valign":"bottom"})"},
      {R"({"valign":null})", "{}"},
      {R"({"shading":"d9e2f3"})", R"({"shading":[217,226,243]})"},
      {R"({"margins":[5.4,5.4,5.4,5.4]})", R"({"margins":[5.4,5.4,5.4,5.4]})"},
      {R"({"partialMargins":[null,7.2,null,7.2]})", R"({"partialMargins":[null,7.2,null,7.2]})"},
      {R"({"picture":{"media":"m.png","repeat":"tile"}})", R"({"picture":{"media":"m.png","repeat":"tile"}})"},
      {R"({"picture":null,"Span":3})", "{}"},
  });
  run_both<doc::CellProps, wm::CellProps>({
      {R"({"vmerge":"Restart"})", "unknown variant `Restart`, expected one of `none`, `restart`, `continue` at ..."},
      {R"({"vmerge":null})", "expected value at line 1 column 11"},
      {R"({"valign":"middle"})", "unknown variant `middle`, expected one of `top`, `center`, `bottom` at ..."},
      {R"({"margins":[1,2,3]})", "invalid length 3, expected an array of length 4 at line 1 column 18"},
      {R"({"margins":[1,2,null,4]})", "invalid type: null, expected f32 at ..."},
      {R"({"partialMargins":[null,null,null]})", "invalid length 3, expected an array of length 4 at ..."},
      {R"({"shading":"auto"})", "invalid value: string \"auto\", expected ..."},
      {R"({"picture":{"size":[1]}})", "invalid length 1, expected an array of length 2 at ..."},
      {R"({"picture":{"media":null}})", "invalid type: null, expected a string at ..."},
      {R"({"fmtChange":{"rev":1}})", "missing field `old` at line 1 column 22"},
      {R"({"span":1,"span":1})", "duplicate field `span` at line 1 column 16"},
  });
  const std::string p = via<doc::CellProps>(R"({"fmtChange":{"rev":1,"old":{"span":2}}})");
  EXPECT_NE(p.find(R"("fmtChange":{"rev":1,"old":{"width":null,"span":2,)"), std::string::npos) << p;
  EXPECT_EQ(via<wm::CellProps>(R"({"textDirection":"horizontal"})"), via<wm::CellProps>("{}"));
  // The merge change is the product's own: the shared reader drops it, whatever it holds.
  EXPECT_EQ(via<wm::CellProps>(R"({"mergeChange":{"vMerge":"none"}})"), via<wm::CellProps>("{}"));
  EXPECT_EQ(via<wm::CellProps>(R"({"mergeChange":[1,2,{}]})"), via<wm::CellProps>("{}"));
  EXPECT_TRUE(via<doc::CellProps>(R"({"mergeChange":{"vMerge":"none"}})")
                  .starts_with("unknown variant `none`, expected `continue` or `restart`"))
      << via<doc::CellProps>(R"({"mergeChange":{"vMerge":"none"}})");
}

}  // namespace

namespace {

TEST(DocxJsonTableStyleParts, RegionsAndBandSize) {
  json_both::run_both<doc::TableStyleParts, wm::TableStyleParts>({
      {R"({"regions":{"Firstrow":{}}})", "unknown variant `Firstrow`, expected one of ..."},
  });
  for (const auto& [a, b] : {std::pair{R"({"bandSize":null})", "{}"},
                             std::pair{R"({"regions":{"swCell":{},"wholeTable":{}}})",
                                       R"({"regions":{"wholeTable":{},"swCell":{}}})"}}) {
    EXPECT_EQ(via<doc::TableStyleParts>(a), via<doc::TableStyleParts>(b)) << a;
    EXPECT_EQ(via<wm::TableStyleParts>(a), via<wm::TableStyleParts>(b)) << a;
  }
  for (const char* t : {R"({"bandSize":1})", R"({"regions":{"firstRow":{}}})", R"({"indent":5})"}) {
    const std::string p = via<doc::TableStyleParts>(t);
    EXPECT_TRUE(p.starts_with("ok")) << p;
    EXPECT_EQ(p, via<wm::TableStyleParts>(t)) << t;
  }
  const std::string order = via<wm::TableStyleParts>(R"({"regions":{"swCell":{},"wholeTable":{}}})");
  EXPECT_LT(order.find("wholeTable"), order.find("swCell")) << order;
}

}  // namespace
