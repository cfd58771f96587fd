// The story reader over small WordprocessingML fragments: each table row is a body fragment
// and the shared-model JSON of the blocks it reads into.
#include <gtest/gtest.h>

#include "loom/json/record.hpp"
#include "loom/wordmodel/json/content.hpp"
#include "read_test_support.hpp"

namespace loom::docx {
namespace {

std::string body_json(std::string_view body) {
  auto doc = docx_read_document_xml(testing::document_xml(body));
  if (!doc) return "error: " + doc.error().message();
  return json::to_compact(doc->body);
}

struct Case {
  const char* name;
  const char* xml;
  const char* json;
};

void run_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(body_json(c.xml), c.json) << c.name;
}

TEST(DocxReadBody, Print) {
  for (const char* xml : {
           "<w:p><w:r><w:t>Hello</w:t></w:r></w:p>",
       })
    std::printf("%s\n", body_json(xml).c_str());
}

}  // namespace
}  // namespace loom::docx
