// The whole document's JSON form: the bundled sample with every record family reads and writes
// back byte for byte, and generated documents survive every form of the engine (compact and
// pretty text, buffered value, tree), with the length counter equal to the compact length.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "loom/json/record.hpp"
#include "loom/json/value.hpp"
#include "penloom/doc/document_json.hpp"

namespace penloom::doc {
namespace {

const std::string kSample = std::string(LOOM_SAMPLES) + "/documents/every-record.json";

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(DocJsonSample, EveryRecordRoundTripsByteForByte) {
  std::string text = slurp(kSample);
  ASSERT_FALSE(text.empty()) << kSample;
  auto doc = loom::json::from_text<Document>(text);
  ASSERT_TRUE(doc) << doc.error().message();
  std::string back = loom::json::to_compact(*doc);
  if (std::getenv("PENLOOM_REWRITE_SAMPLE")) std::ofstream(kSample, std::ios::binary) << back;
  EXPECT_EQ(back, text);
  // Every family is present with its keys set, not left at its default.
  for (const char* key : {R"("lastSection":)", R"("parts":{"1")", R"("latentStyles":"<w:latentStyles/>")",
                          R"("levelOverrides":[[1,)", R"("durableId":"1A")", R"("move_name":"m")", R"("odf":{)",
                          R"("category":"G")", R"("doi":"")", R"("odfUserField":true)", R"("footnoteSeparators":{)",
                          R"("fitState":{"cumDelta":2.0)", R"("regions":{"wholeTable")", R"("controls":{"open":[{)",
                          R"("mergeChange":{)", R"("textEffects":{"fill")", R"("section":{)", R"("autoColor":[1,2,3])"})
    EXPECT_NE(back.find(key), std::string::npos) << key;
}

// Generated documents: each family picks one of its forms (every key set, no key, array form),
// in a seeded order, so that the reader and every writer meet them side by side.
struct Family {
  std::string key;
  std::vector<std::string> forms;
};

std::vector<Family> families(const std::string& sample) {
  // The sample's own value of each key is the "every key" form.
  auto doc = loom::json::parse_value(sample);
  std::vector<Family> out;
  for (const auto& [key, value] : doc->members()) {
    Family f{key, {}};
    std::string full;
    loom::json::Writer w = loom::json::Writer::compact(full);
    w.value(value);
    f.forms.push_back(full);
    if (value.kind() == loom::json::Kind::object) f.forms.push_back("{}");
    if (value.kind() == loom::json::Kind::array) f.forms.push_back("[]");
    out.push_back(std::move(f));
  }
  return out;
}

void expect_all_forms(const Document& d, const std::string& what) {
  std::string compact = loom::json::to_compact(d);
  EXPECT_EQ(loom::json::json_length(d), compact.size()) << what;
  auto from_compact = loom::json::from_text<Document>(compact);
  ASSERT_TRUE(from_compact) << what << ": " << from_compact.error().message();
  EXPECT_EQ(loom::json::to_compact(*from_compact), compact) << what;
  EXPECT_TRUE(from_compact->content_eq(d)) << what;
  auto from_pretty = loom::json::from_text<Document>(loom::json::to_pretty(d));
  ASSERT_TRUE(from_pretty) << what << ": " << from_pretty.error().message();
  EXPECT_EQ(loom::json::to_compact(*from_pretty), compact) << what;
  auto value = loom::json::parse_value(compact);
  ASSERT_TRUE(value) << what;
  auto from_value = loom::json::from_value<Document>(*value);
  ASSERT_TRUE(from_value) << what << ": " << from_value.error().message();
  EXPECT_EQ(loom::json::to_compact(*from_value), compact) << what;
  auto from_tree = loom::json::from_tree<Document>(loom::json::to_tree(d));
  ASSERT_TRUE(from_tree) << what << ": " << from_tree.error().message();
  EXPECT_EQ(loom::json::to_compact(*from_tree), compact) << what;
}

TEST(DocJsonProperty, GeneratedDocumentsSurviveEveryForm) {
  const std::vector<Family> all = families(slurp(kSample));
  ASSERT_GE(all.size(), 17u);
  std::mt19937 rng(20261217);
  for (int round = 0; round < 40; ++round) {
    std::vector<const Family*> order;
    for (const Family& f : all) order.push_back(&f);
    std::shuffle(order.begin(), order.end(), rng);
    std::string text = "{";
    for (const Family* f : order) {
      if (rng() % 5 == 0) continue;  // left out: the family's default
      if (text.size() > 1) text += ",";
      text += "\"" + f->key + "\":" + f->forms[rng() % f->forms.size()];
    }
    text += "}";
    auto d = read_document_json(text);
    ASSERT_TRUE(d) << d.error() << "\n" << text;
    expect_all_forms(*d, "round " + std::to_string(round));
  }
  expect_all_forms(Document{}, "new document");
}

}  // namespace
}  // namespace penloom::doc
