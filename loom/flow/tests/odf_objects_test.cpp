#include <gtest/gtest.h>

#include "helpers.hpp"
#include "loom/flow/odf_objects.hpp"

namespace {

using namespace flowtest;

fl::FlowOdfObject formula(std::size_t files, bool replacement) {
  fl::FlowOdfObject o;
  o.mime = "application/vnd.oasis.opendocument.formula";
  for (std::size_t k = 0; k < files; ++k)
    o.files.push_back({k == 0 ? "content.xml" : "styles.xml" + std::to_string(k),
                       fl::SharedBytes::make(std::vector<uint8_t>{uint8_t(k), 1})});
  if (replacement) o.replacement = fl::SharedBytes::make(std::vector<uint8_t>{9});
  return o;
}

TEST(FlowOdfObjects, WrittenIntoThePartStoreAndReadBack) {
  wm::WordDocument d;
  auto e = fl::odf_object_to_embedded(d, formula(2, true));
  ASSERT_TRUE(e);
  ASSERT_EQ((*e)->refs.size(), 3u);
  EXPECT_EQ((*e)->refs[0].target, "odf-object/0/0");
  EXPECT_EQ((*e)->refs[2].target, "odf-object/0/replacement");
  EXPECT_EQ((*e)->refs[2].id, "");
  EXPECT_EQ((*e)->xml, "<penloom:odf-object mime=\"application/vnd.oasis.opendocument.formula\" ole=\"false\"/>");
  auto back = fl::odf_object_from_embedded(d, **e);
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)->files.size(), 2u);
  EXPECT_EQ(*(*back)->files[1].data, (std::vector<uint8_t>{1, 1}));
  EXPECT_TRUE((*back)->replacement);
  // The next object takes the next free number; a missing part drops the whole object.
  auto e2 = fl::odf_object_to_embedded(d, formula(1, false));
  EXPECT_EQ((*e2)->refs[0].target, "odf-object/1/0");
  d.passthrough.erase("odf-object/0/1");
  EXPECT_FALSE(fl::odf_object_from_embedded(d, **e));
}

TEST(FlowOdfObjects, NumbersFilesEscapesAndFlags) {
  wm::WordDocument d;
  d.passthrough.emplace("odf-object/10/0", loom::Arc<std::string>::make("x"));
  EXPECT_EQ((*fl::odf_object_to_embedded(d, formula(1, false)))->refs[0].target, "odf-object/0/0");
  auto many = fl::odf_object_to_embedded(d, formula(300, false));
  EXPECT_EQ((*many)->refs.size(), 256u);
  fl::FlowOdfObject odd = formula(1, false);
  odd.mime = "a\"b&c&lt;";
  odd.ole = true;
  auto e = fl::odf_object_to_embedded(d, odd);
  auto back = fl::odf_object_from_embedded(d, **e);
  EXPECT_EQ((*back)->mime, "a\"b&c&lt;");
  EXPECT_TRUE((*back)->ole);
  wm::Embedded upper = **e;
  upper.xml = "<penloom:odf-object mime=\"x\" ole=\"TRUE\"/>";
  EXPECT_FALSE((*fl::odf_object_from_embedded(d, upper))->ole);
  wm::Embedded other;
  other.xml = "<w:object/>";
  EXPECT_FALSE(fl::odf_object_from_embedded(d, other));
  EXPECT_FALSE(fl::odf_object_from_embedded(d, **fl::odf_object_to_embedded(d, formula(0, true))));
}

}  // namespace
