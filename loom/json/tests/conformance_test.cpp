// Conformance table: input text -> value (its compact text) or exact message, per flavour.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstring>
#include <functional>
#include <random>
#include <map>

#include "loom/base/utf8.hpp"
#include "probe_records.hpp"
#include "test_records.hpp"

using namespace loom::json;
using namespace loom::json::testing;

namespace {

enum class F { text, buffered, tree, strict };

template <class T> std::string run(F f, std::string_view input) {
  Result<T> r = loom::fail(Error{});
  if (f == F::text) {
    r = from_text<T>(input);
  } else if (f == F::buffered) {
    auto v = parse_value(input);
    if (!v) return "parse: " + v.error().message();
    r = from_value<T>(*v);
  } else {
    auto t = parse_tree(input);
    if (!t) return "parse: " + t.error().message();
    r = from_tree<T>(*t, TreeOptions{f == F::strict, {}});
  }
  if (!r) return "err " + r.error().message();
  return "ok " + to_compact(*r);
}

using Runner = std::function<std::string(F, std::string_view)>;
const std::map<std::string, Runner>& runners() {
  static const std::map<std::string, Runner> m = {
      {"value", run<Value>},
      {"bool", run<Holder<bool>>},
      {"u8", run<Holder<uint8_t>>},
      {"u32", run<Holder<uint32_t>>},
      {"i32", run<Holder<int32_t>>},
      {"u64", run<Holder<uint64_t>>},
      {"i64", run<Holder<int64_t>>},
      {"f32", run<Holder<float>>},
      {"f64", run<Holder<double>>},
      {"string", run<Holder<std::string>>},
      {"char", run<Holder<char32_t>>},
      {"optstr", run<Holder<std::optional<std::string>>>},
      {"list", run<Holder<std::vector<uint32_t>>>},
      {"pair", run<Holder<std::pair<std::string, std::string>>>},
      {"four", run<Holder<std::array<float, 4>>>},
      {"idmap", run<Holder<std::map<uint32_t, std::string>>>},
      {"strmap", run<Holder<std::map<std::string, uint32_t>>>},
      {"Zoom", run<Zoom>},
      {"Span", run<Span>},
      {"Trio", run<Trio>},
      {"One", run<One>},
      {"Two", run<Two>},
      {"Many", run<Many>},
      {"None", run<None>},
      {"Block", run<Block>},
      {"Inline", run<Inline>},
      {"Dash", run<Dash>},
      {"Either", run<Either>},
      {"LineSpacing", run<LineSpacing>},
      {"TabStop", run<TabStop>},
      {"CharProps", run<doc::CharProps>},
      {"WmCharProps", run<wordmodel::CharProps>},
  };
  return m;
}

struct Case {
  const char* type;
  std::string input;
  // Expected per flavour; "=" repeats the previous column; "" means not applicable.
  std::string text;
  const char* buffered = "";
  const char* tree = "";
  const char* strict = "";
};

std::string testing_hex(std::string_view s) {
  std::string out;
  for (unsigned char c : s) out += fmt::format("{:02x} ", c);
  return out;
}

std::string nest(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }
std::string nest_obj(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "{\"a\":";
  s += "1";
  for (int i = 0; i < depth; ++i) s += "}";
  return s;
}

// ---------------------------------------------------------------- text syntax (one flavour)

const Case kSyntax[] = {
    {"value", "", "err EOF while parsing a value at line 1 column 0"},
    {"value", "  \n", "err EOF while parsing a value at line 2 column 0"},
    {"value", "[", "err EOF while parsing a list at line 1 column 1"},
    {"value", "[1", "err EOF while parsing a list at line 1 column 2"},
    {"value", "[1,", "err EOF while parsing a value at line 1 column 3"},
    {"value", "{", "err EOF while parsing an object at line 1 column 1"},
    {"value", "{\"a\"", "err EOF while parsing an object at line 1 column 4"},
    {"value", "{\"a\":", "err EOF while parsing a value at line 1 column 5"},
    {"value", "\"abc", "err EOF while parsing a string at line 1 column 4"},
    {"value", "{\"a\" 1}", "err expected `:` at line 1 column 6"},
    {"value", "[1 2]", "err expected `,` or `]` at line 1 column 4"},
    {"value", "{\"a\":1 \"b\":2}", "err expected `,` or `}` at line 1 column 8"},
    {"value", "nul", "err EOF while parsing a value at line 1 column 3"},
    {"value", "nulx", "err expected ident at line 1 column 4"},
    {"value", "trux", "err expected ident at line 1 column 4"},
    {"value", "fals", "err EOF while parsing a value at line 1 column 4"},
    {"value", "x", "err expected value at line 1 column 1"},
    {"value", "+1", "err expected value at line 1 column 1"},
    {"value", ".5", "err expected value at line 1 column 1"},
    {"value", "\xEF\xBB\xBF{}", "err expected value at line 1 column 1"},
    // numbers
    {"value", "01", "err invalid number at line 1 column 2"},
    {"value", "-", "err EOF while parsing a value at line 1 column 1"},
    {"value", "-a", "err invalid number at line 1 column 2"},
    {"value", "1.", "err EOF while parsing a value at line 1 column 2"},
    {"value", "1.a", "err invalid number at line 1 column 3"},
    {"value", "1e", "err EOF while parsing a value at line 1 column 2"},
    {"value", "1e+", "err EOF while parsing a value at line 1 column 3"},
    {"value", "1ea", "err invalid number at line 1 column 3"},
    {"value", "1e+a", "err invalid number at line 1 column 4"},
    {"value", "1e400", "err number out of range at line 1 column 5"},
    {"value", "-1e400", "err number out of range at line 1 column 6"},
    {"value", "1e-400", "ok 0.0"},
    {"value", "0e999999999999", "ok 0.0"},
    {"value", "-0", "ok -0.0"},
    {"value", "18446744073709551615", "ok 18446744073709551615"},
    {"value", "18446744073709551616", "ok 1.8446744073709552e19"},
    {"value", "-9223372036854775808", "ok -9223372036854775808"},
    {"value", "-9223372036854775809", "ok -9.223372036854776e18"},
    // strings and escapes
    {"value", "\"\\x\"", "err invalid escape at line 1 column 3"},
    {"value", "\"\\u12\"", "err invalid escape at line 1 column 6"},
    {"value", "\"\\u12", "err EOF while parsing a string at line 1 column 5"},
    {"value", "\"\\ud800\"", "err unexpected end of hex escape at line 1 column 8"},
    {"value", "\"\\ud800\\x\"", "err unexpected end of hex escape at line 1 column 9"},
    {"value", "\"\\udc00\"", "err lone leading surrogate in hex escape at line 1 column 7"},
    {"value", "\"\\ud800\\u0041\"", "err lone leading surrogate in hex escape at line 1 column 13"},
    {"value", "\"\\ud83d\\ude00\"", "ok \"\xF0\x9F\x98\x80\""},
    {"value", "\"\\u00e9\\/\\b\\f\\n\\r\\t\\\"\\\\\"", "ok \"\xC3\xA9/\\b\\f\\n\\r\\t\\\"\\\\\""},
    {"value", "\"a\x01" "b\"", "err control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
    {"value", "\"a\nb\"", "err control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
    {"value", "\"\xFF\"", "err invalid unicode code point at line 1 column 3"},
    {"value", "\"\xC3\"", "err invalid unicode code point at line 1 column 3"},
    {"value", "\"\\\"", "err EOF while parsing a string at line 1 column 3"},
    // objects and arrays
    {"value", "{1:2}", "err key must be a string at line 1 column 2"},
    {"value", "{\"a\":1,2:3}", "err key must be a string at line 1 column 8"},
    {"value", "[1,]", "err trailing comma at line 1 column 4"},
    {"value", "{\"a\":1,}", "err trailing comma at line 1 column 8"},
    {"value", "{\"a\":1,\"a\":2}", "ok {\"a\":1,\"a\":2}"},
    {"value", "1 2", "err trailing characters at line 1 column 3"},
    {"value", "{} x", "err trailing characters at line 1 column 4"},
    {"value", "{}\nx", "err trailing characters at line 2 column 1"},
    {"value", "{}{}", "err trailing characters at line 1 column 3"},
    {"value", std::string("{}\0", 3), "err trailing characters at line 1 column 3"},
    {"value", "{}\r\nx", "err trailing characters at line 2 column 1"},
    {"value", "{}\rx", "err trailing characters at line 1 column 4"},
    {"value", "\"\xC3\xA9\" x", "err trailing characters at line 1 column 6"},
    {"value", "[1,\n  \"\xC3\xA9\xC3\xA9\",\n  x]", "err expected value at line 3 column 3"},
    {"value", " {}\t\r\n ", "ok {}"},
    // nesting
    {"value", nest(127), "ok " + nest(127)},
    {"value", nest(128), "err recursion limit exceeded at line 1 column 128"},
    {"value", nest_obj(127), "ok " + nest_obj(127)},
    {"value", nest_obj(128), "err recursion limit exceeded at line 1 column 636"},
};


// ---------------------------------------------------------------- records per flavour

const Case kFlavours[] = {
    // type, input, text, buffered, tree, strict ("=": as the column before)
    {"bool", R"({"v":true})", "ok {\"v\":true}", "=", "=", "="},
    {"bool", R"({"v":1})", "err invalid type: integer `1`, expected a boolean at line 1 column 6",
     "err invalid type: integer `1`, expected a boolean", "=", "err `v`: invalid type: integer `1`, expected a boolean"},
    {"bool", R"({"v":"true"})", "err invalid type: string \"true\", expected a boolean at line 1 column 11",
     "err invalid type: string \"true\", expected a boolean", "=", "err `v`: invalid type: string \"true\", expected a boolean"},
    {"bool", R"({"v":null})", "err invalid type: null, expected a boolean at line 1 column 9",
     "err invalid type: null, expected a boolean", "=", "err `v`: invalid type: null, expected a boolean"},
    {"u8", R"({"v":255})", "ok {\"v\":255}", "=", "=", "="},
    {"u8", R"({"v":256})", "err invalid value: integer `256`, expected u8 at line 1 column 8",
     "err invalid value: integer `256`, expected u8", "=", "err `v`: invalid value: integer `256`, expected u8"},
    {"u8", R"({"v":1.0})", "err invalid type: floating point `1.0`, expected u8 at line 1 column 8",
     "err invalid type: floating point `1.0`, expected u8", "=", "err `v`: invalid type: floating point `1.0`, expected u8"},
    {"u32", R"({"v":-1})", "err invalid value: integer `-1`, expected u32 at line 1 column 7",
     "err invalid value: integer `-1`, expected u32", "=", "err `v`: invalid value: integer `-1`, expected u32"},
    {"u32", R"({"v":4294967296})", "err invalid value: integer `4294967296`, expected u32 at line 1 column 15",
     "err invalid value: integer `4294967296`, expected u32", "=", "err `v`: invalid value: integer `4294967296`, expected u32"},
    {"u32", R"({"v":1e3})", "err invalid type: floating point `1000.0`, expected u32 at line 1 column 8",
     "err invalid type: floating point `1000.0`, expected u32", "=", "err `v`: invalid type: floating point `1000.0`, expected u32"},
    {"u32", R"({"v":1.5e300})", "err invalid type: floating point `1.5e300`, expected u32 at line 1 column 12",
     "err invalid type: floating point `1.5e300`, expected u32", "=", "err `v`: invalid type: floating point `1.5e300`, expected u32"},
    {"u32", R"({"v":"7"})", "err invalid type: string \"7\", expected u32 at line 1 column 8",
     "err invalid type: string \"7\", expected u32", "=", "err `v`: invalid type: string \"7\", expected u32"},
    {"Span", R"({"len":-1})", "err invalid value: integer `-1`, expected usize at line 1 column 9",
     "err invalid value: integer `-1`, expected usize", "=", "err `len`: invalid value: integer `-1`, expected usize"},
    {"i32", R"({"v":-2147483648})", "ok {\"v\":-2147483648}", "=", "=", "="},
    {"i32", R"({"v":2147483648})", "err invalid value: integer `2147483648`, expected i32 at line 1 column 15",
     "err invalid value: integer `2147483648`, expected i32", "=", "err `v`: invalid value: integer `2147483648`, expected i32"},
    {"u64", R"({"v":18446744073709551615})", "ok {\"v\":18446744073709551615}", "=", "=", "="},
    // plain integers take a shorter path over text; whatever it declines goes the long way
    {"u64", R"({"v":9999999999999999999 })", "ok {\"v\":9999999999999999999}", "=", "=", "="},
    {"u8", R"({"v":0})", "ok {\"v\":0}", "=", "=", "="},
    {"u8", R"({"v":1E2})", "err invalid type: floating point `100.0`, expected u8 at line 1 column 8",
     "err invalid type: floating point `100.0`, expected u8", "=", "err `v`: invalid type: floating point `100.0`, expected u8"},
    {"u64", R"({"v":00})", "err invalid number at line 1 column 7", "parse: invalid number at line 1 column 7", "=", "="},
    {"i64", R"({"v":-9223372036854775808})", "ok {\"v\":-9223372036854775808}", "=", "=", "="},
    // 32-bit floats: converted once over text, through 64 bits elsewhere
    {"f32", R"({"v":3})", "ok {\"v\":3.0}", "=", "=", "="},
    {"f32", R"({"v":0.1})", "ok {\"v\":0.1}", "=", "=", "="},
    {"f32", R"({"v":612})", "ok {\"v\":612.0}", "=", "=", "="},
    {"f32", R"({"v":1e-7})", "ok {\"v\":1e-7}", "=", "=", "="},
    {"f32", R"({"v":-0})", "ok {\"v\":-0.0}", "=", "=", "="},
    {"f32", R"({"v":16777217})", "ok {\"v\":16777216.0}", "=", "=", "="},
    {"f32", R"({"v":1.0000000596046447754})", "ok {\"v\":1.0000001}", "ok {\"v\":1.0}", "=", "="},
    {"f32", R"({"v":1e39})", "err number out of range at line 1 column 9", "ok {\"v\":null}", "=", "="},
    {"f32", R"({"v":1e-50})", "ok {\"v\":0.0}", "=", "=", "="},
    {"f32", R"({"v":"11"})", "err invalid type: string \"11\", expected f32 at line 1 column 9",
     "err invalid type: string \"11\", expected f32", "=", "err `v`: invalid type: string \"11\", expected f32"},
    {"f64", R"({"v":0.1})", "ok {\"v\":0.1}", "=", "=", "="},
    {"f64", R"({"v":1e16})", "ok {\"v\":1e16}", "=", "=", "="},
    {"string", R"({"v":5})", "err invalid type: integer `5`, expected a string at line 1 column 6",
     "err invalid type: integer `5`, expected a string", "=", "err `v`: invalid type: integer `5`, expected a string"},
    {"string", R"({"v":"tab\there \"q\" \u0001"})", "ok {\"v\":\"tab\\there \\\"q\\\" \\u0001\"}", "=", "=", "="},
    {"char", R"({"v":"\u00e9"})", "ok {\"v\":\"\u00e9\"}", "=", "=", "="},
    {"char", R"({"v":"ab"})", "err invalid value: string \"ab\", expected a character at line 1 column 9",
     "err invalid value: string \"ab\", expected a character", "=", "err `v`: invalid value: string \"ab\", expected a character"},
    {"char", R"({"v":""})", "err invalid value: string \"\", expected a character at line 1 column 7",
     "err invalid value: string \"\", expected a character", "=", "err `v`: invalid value: string \"\", expected a character"},
    {"char", R"({"v":1})", "err invalid type: integer `1`, expected a character at line 1 column 6",
     "err invalid type: integer `1`, expected a character", "=", "err `v`: invalid type: integer `1`, expected a character"},
    {"optstr", R"({"v":null})", "ok {\"v\":null}", "=", "=", "="},
    {"optstr", R"({"v":nul})", "err expected ident at line 1 column 9", "parse: expected ident at line 1 column 9", "", ""},
    // lists, fixed groups, maps
    {"list", R"({"v":[]})", "ok {\"v\":[]}", "=", "=", "="},
    {"list", R"({"v":{}})", "err invalid type: map, expected a sequence at line 1 column 5",
     "err invalid type: map, expected a sequence", "=", "err `v`: invalid type: map, expected a sequence"},
    {"list", R"({"v":[1,"x"]})", "err invalid type: string \"x\", expected u32 at line 1 column 11",
     "err invalid type: string \"x\", expected u32", "=", "err `v[1]`: invalid type: string \"x\", expected u32"},
    {"pair", R"({"v":["a","b"]})", "ok {\"v\":[\"a\",\"b\"]}", "=", "=", "="},
    {"pair", R"({"v":["a"]})", "err invalid length 1, expected a tuple of size 2 at line 1 column 10",
     "err invalid length 1, expected a tuple of size 2", "=", "err `v`: invalid length 1, expected a tuple of size 2"},
    {"pair", R"({"v":["a","b","c"]})", "err trailing characters at line 1 column 15",
     "err invalid length 3, expected 2 elements in sequence", "err invalid length 3, expected fewer elements in array",
     "err `v`: invalid length 3, expected fewer elements in array"},
    {"four", R"({"v":[1,2]})", "err invalid length 2, expected an array of length 4 at line 1 column 10",
     "err invalid length 2, expected an array of length 4", "=", "err `v`: invalid length 2, expected an array of length 4"},
    {"idmap", R"({"v":{"10":"a","2":"b","2":"c"}})", "ok {\"v\":{\"2\":\"c\",\"10\":\"a\"}}", "=", "=", "="},
    {"idmap", R"({"v":{"x":"a"}})", "err invalid value: expected key to be a number in quotes at line 1 column 7",
     "err invalid value: expected key to be a number in quotes", "=", "err `v`: invalid value: expected key to be a number in quotes"},
    {"idmap", R"({"v":{" 3":"a"}})", "err invalid value: expected key to be a number in quotes at line 1 column 7",
     "err invalid value: expected key to be a number in quotes", "=", "err `v`: invalid value: expected key to be a number in quotes"},
    {"idmap", R"({"v":{"3 ":"a"}})", "err expected `\"` at line 1 column 9",
     "err invalid value: expected key to be a number in quotes", "=", "err `v`: invalid value: expected key to be a number in quotes"},
    {"idmap", R"({"v":{"-1":"a"}})", "err invalid value: integer `-1`, expected u32 at line 1 column 11",
     "err invalid value: integer `-1`, expected u32", "=", "err `v`: invalid value: integer `-1`, expected u32"},
    {"strmap", R"({"v":{"b":1,"a":2,"b":3}})", "ok {\"v\":{\"a\":2,\"b\":3}}", "=", "=", "="},
    // records: object and array forms
    {"Zoom", R"({"percent":100,"fit":"onePage"})", "ok {\"percent\":100,\"fit\":\"onePage\"}", "=", "=", "="},
    {"Zoom", "  {}  ", "err missing field `percent` at line 1 column 4", "err missing field `percent`", "=", "="},
    {"Zoom", R"({"fit":"onePage"})", "err missing field `percent` at line 1 column 17", "err missing field `percent`", "=", "="},
    {"Zoom", R"({"percent":1,"percent":2})", "err duplicate field `percent` at line 1 column 22",
     "err duplicate field `percent`", "ok {\"percent\":2}", "="},
    {"Zoom", R"({"fit":null,"fit":"x","percent":1})", "err duplicate field `fit` at line 1 column 17",
     "err duplicate field `fit`", "ok {\"percent\":1,\"fit\":\"x\"}", "="},
    {"Zoom", R"({"percent":null})", "err invalid type: null, expected u32 at line 1 column 15",
     "err invalid type: null, expected u32", "=", "err `percent`: invalid type: null, expected u32"},
    {"Zoom", R"({"Percent":1,"percent":2})", "ok {\"percent\":2}", "=", "=",
     "err unknown field `Percent`, expected `percent` or `fit`"},
    {"Zoom", R"({"perc\u0065nt":5})", "ok {\"percent\":5}", "=", "=", "="},
    {"Zoom", R"({"zzz":[[1,2],{"a":null}],"percent":5,"zzz":1})", "ok {\"percent\":5}", "=", "=",
     "err unknown field `zzz`, expected `percent` or `fit`"},
    {"Zoom", R"({"zzz":[1,],"percent":5})", "err trailing comma at line 1 column 11", "parse: trailing comma at line 1 column 11", "", ""},
    {"Zoom", R"({"zzz":[1 2]})", "err expected `,` or `]` at line 1 column 11", "", "", ""},
    {"Zoom", R"({"zzz":{"a" 1}})", "err expected `:` at line 1 column 13", "", "", ""},
    {"Zoom", R"({"zzz":"\q"})", "err invalid escape at line 1 column 10", "", "", ""},
    {"Zoom", R"({"zzz":"\ud800"})", "err missing field `percent` at line 1 column 16", "", "", ""},  // skipping checks escapes, not pairs
    {"Zoom", R"({"percent":5,})", "err trailing comma at line 1 column 14", "", "", ""},
    {"Zoom", R"({"percent" 5})", "err expected `:` at line 1 column 12", "", "", ""},
    {"Zoom", R"({"percent":5 "fit":"x"})", "err expected `,` or `}` at line 1 column 14", "", "", ""},
    {"Zoom", R"("x")", "err invalid type: string \"x\", expected struct Zoom at line 1 column 3",
     "err invalid type: string \"x\", expected struct Zoom", "=", "="},
    {"Zoom", R"([100])", "err invalid length 1, expected struct Zoom with 2 elements at line 1 column 5",
     "err invalid length 1, expected struct Zoom with 2 elements", "=", "="},
    {"Zoom", R"([100,null])", "ok {\"percent\":100}", "=", "=", "="},
    {"Zoom", R"([100,"x",1])", "err trailing characters at line 1 column 10",
     "err invalid length 3, expected 2 elements in sequence", "err invalid length 3, expected fewer elements in array",
     "ok {\"percent\":100,\"fit\":\"x\"}"},  // the strict reader ignores surplus elements
    {"Zoom", R"([100,"x",])", "err trailing comma at line 1 column 10", "parse: trailing comma at line 1 column 10", "", ""},
    {"Zoom", R"([])", "err invalid length 0, expected struct Zoom with 2 elements at line 1 column 2",
     "err invalid length 0, expected struct Zoom with 2 elements", "=", "="},
    {"Trio", R"([1])", "err invalid length 2, expected struct Trio with 3 elements at line 1 column 3",
     "err invalid length 2, expected struct Trio with 3 elements", "=", "="},
    {"Trio", R"([1,2,3])", "ok {\"a\":1,\"b\":2,\"c\":3}", "=", "=", "="},
    // unit enumerations
    {"Two", R"("left")", "ok \"left\"", "=", "=", "="},
    {"Two", R"("Left")", "err unknown variant `Left`, expected `left` or `right` at line 1 column 6",
     "err unknown variant `Left`, expected `left` or `right`", "=", "="},
    {"One", R"("x")", "err unknown variant `x`, expected `only` at line 1 column 3", "err unknown variant `x`, expected `only`", "=", "="},
    {"Many", R"("x")", "err unknown variant `x`, expected one of `top`, `center`, `justify`, `bottom` at line 1 column 3",
     "err unknown variant `x`, expected one of `top`, `center`, `justify`, `bottom`", "=", "="},
    {"Many", R"("justified")", "ok \"justify\"", "=", "=", "="},
    {"None", R"("x")", "err unknown variant `x`, there are no variants at line 1 column 3",
     "err unknown variant `x`, there are no variants", "=", "="},
    {"Two", R"({"left":null})", "ok \"left\"", "=", "=", "="},
    {"Two", R"( { "right" : null } )", "ok \"right\"", "=", "=", "="},
    {"Two", R"({"left":1})", "err invalid type: integer `1`, expected unit at line 1 column 9",
     "err invalid type: integer `1`, expected unit", "=", "="},
    {"Two", R"({"left":{}})", "err invalid type: map, expected unit at line 1 column 8", "ok \"left\"",
     "err invalid type: map, expected unit", "="},
    {"Two", R"({})", "err expected value at line 1 column 2", "err invalid value: map, expected map with a single key", "=",
     "err invalid type: map, expected enum Two"},
    {"Two", R"({"left":null,"right":null})", "err expected value at line 1 column 12",
     "err invalid value: map, expected map with a single key", "=", "err invalid type: map, expected enum Two"},
    {"Two", R"({"up":null})", "err unknown variant `up`, expected `left` or `right` at line 1 column 5",
     "err unknown variant `up`, expected `left` or `right`", "=", "="},
    {"Two", R"({1:null})", "err invalid type: integer `1`, expected variant identifier at line 1 column 2", "", "", ""},
    {"Two", R"({"left":null)", "err EOF while parsing an object at line 1 column 12", "", "", ""},
    {"Two", R"(5)", "err expected value at line 1 column 1", "err invalid type: integer `5`, expected string or map", "=",
     "err invalid type: integer `5`, expected enum Two"},
    {"Two", R"([])", "err expected value at line 1 column 1", "err invalid type: sequence, expected string or map", "=",
     "err invalid type: sequence, expected enum Two"},
    {"Two", R"(null)", "err expected value at line 1 column 1", "err invalid type: null, expected string or map", "=",
     "err invalid type: null, expected enum Two"},
    // internally tagged
    {"Block", R"({"kind":"para","text":"a"})", "ok {\"kind\":\"para\",\"text\":\"a\"}", "=", "=", "="},
    {"Block", R"({"text":"a","kind":"para"})", "ok {\"kind\":\"para\",\"text\":\"a\"}", "=", "=", "="},
    {"Block", R"({"Kind":"para","text":"a"})", "err missing field `kind` at line 1 column 26", "err missing field `kind`", "=", "="},
    {"Block", R"({"kind":"para","kind":"para","text":"a"})", "err duplicate field `kind` at line 1 column 21",
     "err duplicate field `kind`", "ok {\"kind\":\"para\",\"text\":\"a\"}", "="},
    {"Block", R"({"kind":"para"})", "err missing field `text` at line 1 column 15", "err missing field `text`", "=", "="},
    {"Block", R"({"kind":"Para"})", "err unknown variant `Para`, expected one of `para`, `table`, `br` at line 1 column 14",
     "err unknown variant `Para`, expected one of `para`, `table`, `br`", "=",
     "err `kind`: unknown variant `Para`, expected one of `para`, `table`, `br`"},
    {"Block", R"({"kind":1})", "err invalid type: integer `1`, expected variant identifier at line 1 column 9",
     "ok {\"kind\":\"table\",\"rows\":0}", "err invalid type: integer `1`, expected variant identifier",
     "ok {\"kind\":\"table\",\"rows\":0}"},
    {"Block", R"({"kind":7})", "err invalid type: integer `7`, expected variant identifier at line 1 column 9",
     "err invalid value: integer `7`, expected variant index 0 <= i < 3",
     "err invalid type: integer `7`, expected variant identifier",
     "err `kind`: invalid value: integer `7`, expected variant index 0 <= i < 3"},
    {"Block", R"({"kind":"br","x":[1]})", "ok {\"kind\":\"br\"}", "=", "=", "="},
    // Inside a tagged value the rules of buffered values hold, whether or not the tag comes first:
    // 32-bit floats pass through 64 bits, and skipped values count against the nesting budget.
    {"Block", R"({"kind":"table","width":1.0000000596046447754})", "ok {\"kind\":\"table\",\"rows\":0,\"width\":1.0}",
     "=", "=", "="},
    {"Block", R"({"width":1.0000000596046447754,"kind":"table"})", "ok {\"kind\":\"table\",\"rows\":0,\"width\":1.0}",
     "=", "=", "="},
    {"Block", "{\"kind\":\"br\",\"x\":" + nest(126) + "}", "ok {\"kind\":\"br\"}", "", "", ""},
    {"Block", "{\"kind\":\"br\",\"x\":" + nest(127) + "}", "err recursion limit exceeded at line 1 column 144", "", "", ""},
    {"Zoom", "{\"percent\":1,\"x\":" + nest(127) + "}", "ok {\"percent\":1}", "", "", ""},
    {"Block", R"(["para","x"])", "ok {\"kind\":\"para\",\"text\":\"x\"}", "=", "=", "="},
    {"Block", R"(["para","x",[],9])", "err invalid length 3, expected 2 elements in sequence at line 1 column 17",
     "err invalid length 3, expected 2 elements in sequence", "=", "="},
    {"Block", R"(["br",1])", "err invalid length 1, expected 0 elements in sequence at line 1 column 8",
     "err invalid length 1, expected 0 elements in sequence", "=", "="},
    {"Block", R"([])", "err missing field `kind` at line 1 column 2", "err missing field `kind`", "=", "="},
    {"Block", R"("para")", "err invalid type: string \"para\", expected internally tagged enum Block at line 1 column 6",
     "err invalid type: string \"para\", expected internally tagged enum Block", "=", "="},
    {"Block", R"({"kind":"para","text":5})", "err invalid type: integer `5`, expected a string at line 1 column 24",
     "err invalid type: integer `5`, expected a string", "=", "="},
    {"Block", R"({"kind":"para","text":"a","items":[{"type":1}]})",
     "ok {\"kind\":\"para\",\"text\":\"a\",\"items\":[{\"type\":\"tab\"}]}", "=", "=", "="},
    {"Inline", R"({"type":1})", "err invalid type: integer `1`, expected variant identifier at line 1 column 9",
     "ok {\"type\":\"tab\"}", "err invalid type: integer `1`, expected variant identifier", "ok {\"type\":\"tab\"}"},
    {"Block", "{\"kind\":\"para\",\n\"text\":\"a\",\"items\":[{\"type\":\"text\"}]}",
     "err missing field `t` at line 2 column 37", "err missing field `t`", "=", "="},
    // externally tagged with data
    {"Dash", R"("solid")", "ok \"solid\"", "=", "=", "="},
    {"Dash", R"({"custom":[1,2.5]})", "ok {\"custom\":[1.0,2.5]}", "=", "=", "="},
    {"Dash", R"("custom")", "err invalid type: unit variant, expected newtype variant at line 1 column 8",
     "err invalid type: unit variant, expected newtype variant", "=", "="},
    {"Dash", R"({"solid":null,"x":1})", "err expected value at line 1 column 13", "err invalid value: map, expected map with a single key", "=", "="},
    // untagged
    {"Either", R"({"a":1})", "ok {\"a\":1}", "=", "=", "="},
    {"Either", R"("w")", "ok \"w\"", "=", "=", "="},
    {"Either", R"(5)", "err data did not match any variant of untagged enum Either at line 1 column 1",
     "err data did not match any variant of untagged enum Either", "=", "="},
    // adjacently tagged: line spacing
    {"LineSpacing", R"({"rule":"exactly","value":12})", "ok {\"rule\":\"exactly\",\"value\":12.0}", "=", "=", "="},
    {"LineSpacing", R"({"value":12,"rule":"exactly"})", "ok {\"rule\":\"exactly\",\"value\":12.0}", "=", "=", "="},
    {"LineSpacing", R"({"rule":"atLeast","other":[1],"value":0})", "ok {\"rule\":\"atLeast\",\"value\":0.0}", "=", "=",
     "err unknown field `other`, expected `rule` or `value`"},
    {"LineSpacing", R"(["atLeast",3])", "ok {\"rule\":\"atLeast\",\"value\":3.0}", "=", "=", "="},
    {"LineSpacing", R"({"rule":"exactly"})", "err missing field `value` at line 1 column 18", "err missing field `value`", "=", "="},
    {"LineSpacing", R"({"value":1})", "err missing field `rule` at line 1 column 11", "err missing field `rule`", "=", "="},
    {"LineSpacing", R"({"rule":"Multiple","value":1})",
     "err unknown variant `Multiple`, expected one of `multiple`, `atLeast`, `exactly` at line 1 column 18",
     "err unknown variant `Multiple`, expected one of `multiple`, `atLeast`, `exactly`", "=",
     "err `rule`: unknown variant `Multiple`, expected one of `multiple`, `atLeast`, `exactly`"},
    {"LineSpacing", R"({"rule":"exactly","value":null})", "err invalid type: null, expected f32 at line 1 column 30",
     "err invalid type: null, expected f32", "=", "err `value`: invalid type: null, expected f32"},
    {"LineSpacing", R"({"value":"x","rule":"exactly"})", "err invalid type: string \"x\", expected f32 at line 1 column 30",
     "err invalid type: string \"x\", expected f32", "=", "err `value`: invalid type: string \"x\", expected f32"},
    {"LineSpacing", R"({"rule":"exactly","rule":"exactly","value":1})", "err duplicate field `rule` at line 1 column 24",
     "err duplicate field `rule`", "ok {\"rule\":\"exactly\",\"value\":1.0}", "="},
    {"LineSpacing", R"(["atLeast"])", "err invalid length 1, expected adjacently tagged enum LineSpacing at line 1 column 11",
     "err invalid length 1, expected adjacently tagged enum LineSpacing", "=", "="},
    {"LineSpacing", R"(["atLeast",1,2])", "err trailing characters at line 1 column 14",
     "err invalid length 3, expected 2 elements in sequence", "err invalid length 3, expected fewer elements in array",
     "ok {\"rule\":\"atLeast\",\"value\":1.0}"},
    {"LineSpacing", R"({"rule":{"atLeast":null},"value":2})", "err invalid type: map, expected variant identifier at line 1 column 8",
     "err invalid type: map, expected variant identifier", "=", "ok {\"rule\":\"atLeast\",\"value\":2.0}"},
    {"LineSpacing", R"({"rule":5,"value":2})", "err invalid type: integer `5`, expected variant identifier at line 1 column 9",
     "err invalid value: integer `5`, expected variant index 0 <= i < 3", "err invalid type: integer `5`, expected variant identifier",
     "err `rule`: invalid type: integer `5`, expected variant of enum LineSpacing"},
    {"LineSpacing", R"([2,7])", "err invalid type: integer `2`, expected variant identifier at line 1 column 2",
     "ok {\"rule\":\"exactly\",\"value\":7.0}", "err invalid type: integer `2`, expected variant identifier",
     "ok {\"rule\":\"exactly\",\"value\":7.0}"},
    {"LineSpacing", R"(5)", "err invalid type: integer `5`, expected adjacently tagged enum LineSpacing at line 1 column 1",
     "err invalid type: integer `5`, expected adjacently tagged enum LineSpacing", "=", "="},
    {"TabStop", R"({"pos":72})", "ok {\"pos\":72.0,\"align\":\"left\",\"leader\":\"none\"}", "=", "=", "="},
    {"TabStop", R"({"align":"decimal"})", "err missing field `pos` at line 1 column 19", "err missing field `pos`", "=", "="},
};

std::string expand(const Case& c, int column, std::string& prev) {
  const char* v = column == 0 ? c.text.c_str() : column == 1 ? c.buffered : column == 2 ? c.tree : c.strict;
  if (std::string_view(v) == "=") return prev;
  prev = v;
  return prev;
}

}  // namespace

TEST(JsonConformance, Flavours) {
  const F flavours[] = {F::text, F::buffered, F::tree, F::strict};
  for (const auto& c : kFlavours) {
    std::string prev;
    for (int col = 0; col < 4; ++col) {
      std::string want = expand(c, col, prev);
      if (want.empty()) continue;
      std::string got = runners().at(c.type)(flavours[col], c.input);
      EXPECT_EQ(got, want) << c.type << " " << c.input << " flavour " << col;
    }
  }
}

TEST(JsonConformance, TextSyntax) {
  for (const auto& c : kSyntax) {
    std::string got = runners().at(c.type)(F::text, c.input);
    EXPECT_EQ(got, c.text) << "input: " << c.input;
  }
}

// Every decimal converts to the nearest value at the asked width, whichever path the reader takes.
TEST(JsonConformance, NumbersConvertOnceToTheNearestValue) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    if (rng() % 4 == 0) t += '-';
    int int_digits = 1 + static_cast<int>(rng() % 12);
    t += static_cast<char>('1' + rng() % 9);
    for (int k = 1; k < int_digits; ++k) t += static_cast<char>('0' + rng() % 10);
    if (rng() % 2) {
      t += '.';
      int frac = 1 + static_cast<int>(rng() % 12);
      for (int k = 0; k < frac; ++k) t += static_cast<char>('0' + rng() % 10);
    }
    if (rng() % 3 == 0) t += "e" + std::to_string(static_cast<int>(rng() % 50) - 25);
    float want32 = 0;
    double want64 = 0;
    std::from_chars(t.data(), t.data() + t.size(), want32);
    std::from_chars(t.data(), t.data() + t.size(), want64);
    auto f = from_text<float>(t);
    auto d = from_text<double>(t);
    ASSERT_TRUE(f && d) << t;
    if (std::strchr(t.c_str(), '.') || std::strchr(t.c_str(), 'e')) {
      ASSERT_EQ(std::bit_cast<uint32_t>(*f), std::bit_cast<uint32_t>(want32)) << t;
    }
    ASSERT_EQ(std::bit_cast<uint64_t>(*d), std::bit_cast<uint64_t>(want64)) << t;
  }
}

// Strings are checked for UTF-8 exactly as the shared UTF-8 rules check text.
TEST(JsonConformance, StringsMustBeUtf8) {
  std::mt19937 rng(11);
  static const unsigned char bytes[] = {'a', 'Z', ' ', 0x7F, 0x80, 0xBF, 0xC2, 0xC3, 0xDF, 0xE0, 0xE1, 0xED,
                                        0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0xA0, 0x9F, 0x90, 0x8F};
  for (int i = 0; i < 20000; ++i) {
    std::string body;
    int n = static_cast<int>(rng() % 24);
    for (int k = 0; k < n; ++k) body += static_cast<char>(bytes[rng() % std::size(bytes)]);
    auto r = from_text<std::string>("\"" + body + "\"");
    ASSERT_EQ(r.has_value(), loom::utf8::is_valid(body)) << testing_hex(body);
    if (r) {
      ASSERT_EQ(*r, body);
    }
  }
}

// Skipping tolerates numbers beyond the float range, and an error met later still names its own
// line and column, however many such numbers came before and whichever lines the reader went
// back to.
TEST(JsonConformance, PositionsAfterToleratedErrors) {
  std::string text = "{\"zzz\":[";
  for (int i = 0; i < 100000; ++i) text += i % 1000 == 999 ? "1e999999,\n" : "1e999999,";
  text += "-1e999999],\n  \"zoom\": tru}";
  Reader r(text);
  ASSERT_EQ(r.peek(), '{');
  r.bump();
  std::string_view key;
  ASSERT_TRUE(r.peek() == '"' && r.string(key) && r.colon());
  ASSERT_EQ(r.peek(), '[');
  ASSERT_TRUE(r.skip()) << r.error().message();
  int state = 0;
  ASSERT_TRUE(r.object_next(false, state) && state == 1);
  ASSERT_TRUE(r.string(key) && r.colon());
  const std::size_t at = r.offset();
  ASSERT_EQ(r.peek(), 't');
  EXPECT_FALSE(r.literal("rue"));
  EXPECT_EQ(r.error().message(), "expected ident at line 102 column 14");
  // Back to an earlier line, then a fault there.
  r.rewind(0, Reader::kDepthBudget);
  r.bump();
  EXPECT_FALSE(r.colon());
  EXPECT_EQ(r.error().message(), "expected `:` at line 1 column 2");
  r.rewind(at, Reader::kDepthBudget);
  r.peek();
  EXPECT_FALSE(r.literal("rue"));
  EXPECT_EQ(r.error().message(), "expected ident at line 102 column 14");
}
